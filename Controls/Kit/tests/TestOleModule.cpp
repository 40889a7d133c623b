// A self-registering test library: one control and its page. Built a second time with
// KIT_BAD_CLASS, whose second class id cannot be registered.
#include "TestOleControl.h"

namespace {
CVxClassFactoryOf<COleGauge> gFactory;

const CVxControlModule gModule(
#ifdef KIT_BAD_CLASS
    "KitOleBadClass",
#else
    "KitOleControls",
#endif
    {kOleLibid, 1, 0, "Kit test controls"},
    {
        {{kOleGaugeClsid, kOleGaugeProgId, "OleGauge Control", 1, true, 0xA0191}, &gFactory},
#ifdef KIT_BAD_CLASS
        {{"{not-a-class-id}", "KitTest.Bad.1", "Bad Control", 2, false, 0}, &gFactory},
#endif
    },
    {{kOleGaugePageClsid, "KitTest.OleGaugePage.1", "OleGauge Property Page", [] {
        return new CVxPropertyPage("General", 250, 62);
      }}});
}  // namespace

VX_CONTROL_MODULE_EXPORTS(gModule)
