// The library object: the type library, the lamp's class factory, its page and the
// three exports.
#include "FlipImageApp.h"

#include "FlipImage.h"
#include "FlipImageIds.h"

namespace {
using namespace flipimage;
CVxClassFactoryOf<CFlipImageCtrl> gFactory;
}  // namespace

CFlipImageApp::CFlipImageApp()
    : CVxControlModule(
          "FlipImage", {kLibid, 1, 0, kLibHelp},
          {{{kClsid, kProgId, kTypeName, kToolboxBitmap, true, kMiscStatus, kViProgId}, &gFactory}},
          {{kPageClsid, kPageProgId, kPageTypeName, [] { return new CFlipImageCtrlPP; }, true, kPageViProgId}}) {}

const CFlipImageApp theApp;

VX_CONTROL_MODULE_EXPORTS(theApp)
