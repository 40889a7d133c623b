// A module of its own that traces through its own copy of WriteTrace.
#include "VxSettings/WriteTrace.h"

extern "C" __attribute__((visibility("default"))) int VxSettingsProbeTrace(int bit, int value) {
  return WriteTrace(bit, "probe %d", value);
}
