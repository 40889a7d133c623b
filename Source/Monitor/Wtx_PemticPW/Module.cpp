// The export of the diagram plug-in: the library's one object, counted.
#include "PlugDlg.h"

extern "C" __attribute__((visibility("default"))) int CreatePlugObject(CPlugObject** ppObj) {
  return plugcore::CreateWtxStatus(ppObj, WtxPemtic::StatusParams());
}
