// The library object: the type library, the two class factories, the seven page
// classes and the three exports.
#include "PowerDialApp.h"

#include "PowerDial.h"
#include "PowerDialIds.h"

namespace {

using namespace powerdial;

tagControlClassInfo ControlInfo(const tagClassIds& ids) {
  return {ids.clsid, ids.progId, PowerDialString(ids.typeNameId).toStdString(), ids.toolboxBitmap, ids.insertable,
          kMiscStatus};
}

template <class Page>
CVxControlModule::Page PageInfo(const tagPageIds& ids) {
  return {ids.clsid, ids.factoryName, PowerDialString(ids.nameId).toStdString(), [] { return new Page; }};
}

CVxClassFactoryOf<CUpsBatteryCtrlCtrl> gBatteryFactory;
CVxClassFactoryOf<CUpsGenericCtrlCtrl> gGenericFactory;

}  // namespace

CPowerDialApp::CPowerDialApp()
    : CVxControlModule("PowerDial", {kLibid, 1, 0, kLibHelp},
                       {{ControlInfo(kGeneric), &gGenericFactory}, {ControlInfo(kBattery), &gBatteryFactory}},
                       {PageInfo<CUpsGenericCtrlPropPage>(kGenericGeneralPage),
                        PageInfo<CUpsGenericCtrlStylePropPage>(kGenericStylePage),
                        PageInfo<CUpsGenericCtrlColorPropPage>(kGenericColorPage),
                        PageInfo<CUpsGenericCtrlFontPropPage>(kGenericFontPage),
                        PageInfo<CUpsBatteryCtrlPropPage>(kBatteryGeneralPage),
                        PageInfo<CUpsBatteryCtrlPolePropPage>(kBatteryPolePage),
                        PageInfo<CUpsBatteryCtrlColorPropPage>(kBatteryColorPage)}) {}

const CPowerDialApp theApp;

VX_CONTROL_MODULE_EXPORTS(theApp)
