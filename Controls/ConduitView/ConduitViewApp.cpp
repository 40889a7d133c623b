// The library object: the type library, the eight class factories and the three exports.
#include "ConduitViewApp.h"

#include "ConduitView.h"
#include "ConduitViewIds.h"

namespace {

using namespace conduitview;

tagControlClassInfo ControlInfo(const tagClassIds& ids) {
  return {ids.clsid, ids.progId, ConduitViewString(ids.typeNameId).toStdString(), ids.toolboxBitmap, true, kMiscStatus};
}

template <class Page>
CVxControlModule::Page PageInfo(const tagPageIds& ids) {
  return {ids.clsid, ids.progId, ConduitViewString(ids.typeNameId).toStdString(), [] { return new Page; }};
}

CVxClassFactoryOf<CHorConduitView> gHorFactory;
CVxClassFactoryOf<CVerConduitView> gVerFactory;
CVxClassFactoryOf<CLeftTopConduitView> gLeftTopFactory;
CVxClassFactoryOf<CRightTopConduitView> gRightTopFactory;

}  // namespace

CConduitViewApp::CConduitViewApp()
    : CVxControlModule("ConduitView", {kLibid, 1, 0, kLibHelp},
                       {{ControlInfo(kHorPipeFlow), &gHorFactory},
                        {ControlInfo(kVerPipeFlow), &gVerFactory},
                        {ControlInfo(kLeftTopPipeFlow), &gLeftTopFactory},
                        {ControlInfo(kRightTopPipeFlow), &gRightTopFactory}},
                       {PageInfo<CHorPipeFlowPropPage>(kHorPipeFlowPage),
                        PageInfo<CVerPipeFlowPropPage>(kVerPipeFlowPage),
                        PageInfo<CLeftTopPipeFlowPropPage>(kLeftTopPipeFlowPage),
                        PageInfo<CRightTopPipeFlowPropPage>(kRightTopPipeFlowPage)}) {}

const CConduitViewApp theApp;

VX_CONTROL_MODULE_EXPORTS(theApp)
