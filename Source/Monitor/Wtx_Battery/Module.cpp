// The battery plug-in's export: a new object per call.
#include "PlugDlg.h"
#include "VxAPI.h"

namespace {

// The library's start and end in the watch log.
struct ModuleLife {
  ModuleLife() {
    InitWatch(WtxBattery::kModule, 0);
    Watch("WTX_BATTERY.DLL Initializing!\n");
  }
  ~ModuleLife() {
    InitWatch(WtxBattery::kModule, 0);
    Watch("WTX_BATTERY.DLL Terminating!\n");
  }
} gModuleLife;

}  // namespace

extern "C" __attribute__((visibility("default"))) int CreatePlugObject(CPlugObject** ppObj) {
  return plugcore::CreateWtxStatus(ppObj, WtxBattery::StatusParams());
}
