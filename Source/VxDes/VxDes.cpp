#include "VxDes/VxDes.h"

#include "VxDes/StandardDes.h"

void VxDes(const BYTE* input, BYTE* output, const BYTE* key, WORD mode) {
  // A schedule of its own per call: no state is shared between callers.
  vxdes::StandardDesSchedule schedule;
  vxdes::StandardDesMakeSchedule(key, mode == 1, schedule);
  vxdes::StandardDesBlock(schedule, input, output);
}
