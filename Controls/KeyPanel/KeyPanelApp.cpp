// The library object: the type library, the legend's class factory, its two pages and
// the three exports.
#include "KeyPanelApp.h"

#include "KeyPanel.h"
#include "KeyPanelIds.h"

namespace {
using namespace keypanel;
CVxClassFactoryOf<CKeyPanelCtrl> gFactory;

template <class Page>
CVxControlModule::Page PageInfo(const tagPageIds& ids) {
  return {ids.clsid, ids.factoryName, KeyPanelString(ids.nameId).toStdString(), [] { return new Page; }};
}
}  // namespace

CKeyPanelApp::CKeyPanelApp()
    : CVxControlModule("KeyPanel", {kLibid, 1, 0, kLibHelp},
                       {{{kClsid, kProgId, KeyPanelString(kTypeNameId).toStdString(), kToolboxBitmap, true,
                          kMiscStatus},
                         &gFactory}},
                       {PageInfo<CKeyPanelPropPage>(kTextPage), PageInfo<CKeyPanelColorPage>(kColorPage)}) {}

const CKeyPanelApp theApp;

VX_CONTROL_MODULE_EXPORTS(theApp)
