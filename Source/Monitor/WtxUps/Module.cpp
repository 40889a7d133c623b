// The export of one UPS plug-in; WTX_THREE_PHASE picks the variant of this module.
#include "PlugDlg.h"
#include "VxAPI.h"

namespace {

#if WTX_THREE_PHASE
constexpr WtxUps::Variant kVariant = WtxUps::Variant::ThreePhase;
constexpr const char* kModule = "Wtx_ThreeUPS.dll";
constexpr const char* kUpper = "WTX_THREEUPS.DLL";
#else
constexpr WtxUps::Variant kVariant = WtxUps::Variant::SinglePhase;
constexpr const char* kModule = "Wtx_UPS.dll";
constexpr const char* kUpper = "WTX_UPS.DLL";
#endif

// The library's start and end in the watch log.
struct ModuleLife {
  ModuleLife() {
    InitWatch(kModule, 0);
    Watch("%s Initializing!\n", kUpper);
  }
  ~ModuleLife() {
    InitWatch(kModule, 0);
    Watch("%s Terminating!\n", kUpper);
  }
} gModuleLife;

}  // namespace

extern "C" __attribute__((visibility("default"))) int CreatePlugObject(CPlugObject** ppObj) {
  return plugcore::CreateWtxStatus(ppObj, WtxUps::StatusParams(kVariant));
}
