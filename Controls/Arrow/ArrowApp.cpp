// The library object: the type library, the frame's class factory, its two pages and
// the three exports.
#include "ArrowApp.h"

#include "Arrow.h"
#include "ArrowIds.h"

namespace {
using namespace arrow;
CVxClassFactoryOf<CArrowCtrl> gFactory;

template <class Page>
CVxControlModule::Page PageInfo(const tagPageIds& ids) {
  return {ids.clsid, ids.progId, ids.typeName, [] { return new Page; }, true, ids.viProgId};
}
}  // namespace

CArrowApp::CArrowApp()
    : CVxControlModule("Arrow", {kLibid, 1, 0, kLibHelp},
                       {{{kClsid, kProgId, kTypeName, kToolboxBitmap, true, kMiscStatus, kViProgId}, &gFactory}},
                       {PageInfo<CArrowCtrlPP>(kParamPage), PageInfo<CArrowCtrlStylePP>(kStylePage)}) {}

const CArrowApp theApp;

VX_CONTROL_MODULE_EXPORTS(theApp)
