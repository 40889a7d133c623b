// The identities of the ConduitView library: class ids, ProgIDs, the dispatch and
// event interfaces with their help strings, and the type library. Stored dialogs and
// the registry name the classes by these; they never change.
#pragma once

#include <cstdint>

namespace conduitview {

struct tagClassIds {
  const char* clsid;
  const char* progId;
  const char* dispatchName;
  const char* dispatchIid;
  const char* dispatchHelp;
  const char* eventsName;
  const char* eventsIid;
  const char* eventsHelp;
  const char* coclass;
  int typeNameId;
  int toolboxBitmap;
};

inline constexpr tagClassIds kHorPipeFlow = {
    "{0BC2D8E9-6902-49CE-B885-7E989DC88EE3}", "CONDUITVIEW.HorConduitView.1",
    "_DHorPipeFlow", "{B76F5AE9-14A1-4A4D-B0D7-1E77B2368812}", "Dispatch interface for HorPipeFlow Control",
    "_DHorPipeFlowEvents", "{20055499-332C-4C98-8B0F-CA9C4C8E436F}", "Event interface for HorPipeFlow Control",
    "HorPipeFlow", 1, 1};
inline constexpr tagClassIds kVerPipeFlow = {
    "{05DD1DED-31C1-4F2F-AC3D-6BA13FD1AA1E}", "CONDUITVIEW.VerConduitView.1",
    "_DVerPipeFlow", "{94D1C33E-D1DC-4FE0-8364-0BD1BB29F6EA}", "Dispatch interface for VerPipeFlow Control",
    "_DVerPipeFlowEvents", "{003ED2A8-C757-40E4-B48D-A9F6C3EB29F2}", "Event interface for VerPipeFlow Control",
    "VerPipeFlow", 3, 2};
inline constexpr tagClassIds kLeftTopPipeFlow = {
    "{98032F49-3105-4144-BDFA-579F577D8109}", "CONDUITVIEW.LeftTopConduitView.1",
    "_DLeftTopPipeFlow", "{CF961C3E-6DCF-46F1-A621-DD19A1E15FC1}", "Dispatch interface for LeftTopPipeFlow Control",
    "_DLeftTopPipeFlowEvents", "{DEA445F6-E11F-4FE3-9BD7-EAB46391838D}", "Event interface for LeftTopPipeFlow Control",
    "LeftTopPipeFlow", 5, 3};
inline constexpr tagClassIds kRightTopPipeFlow = {
    "{9AE2CA2A-03CD-41D2-A654-640D72A3A549}", "CONDUITVIEW.RightTopConduitView.1",
    "_DRightTopPipeFlow", "{9194409F-68A8-4F4B-809E-42B58874F58C}", "Dispatch interface for RightTopPipeFlow Control",
    "_DRightTopPipeFlowEvents", "{1F19521C-4FAA-4A26-80E1-7112003C3BD1}", "Event interface for RightTopPipeFlow Control",
    "RightTopPipeFlow", 7, 4};

struct tagPageIds {
  const char* clsid;
  const char* progId;
  int typeNameId;
};

inline constexpr tagPageIds kHorPipeFlowPage = {"{0090932B-8F07-4B93-9851-3F67D5A406C1}",
                                                "CONDUITVIEW.HorPipeFlowPropPage.1", 2};
inline constexpr tagPageIds kVerPipeFlowPage = {"{C9F32201-C0F8-4BC0-9CFB-EE229316423F}",
                                                "CONDUITVIEW.VerPipeFlowPropPage.1", 4};
inline constexpr tagPageIds kLeftTopPipeFlowPage = {"{661E5CE0-B646-4FCD-8B0A-FC55B9700AF1}",
                                                    "CONDUITVIEW.LeftTopPipeFlowPropPage.1", 6};
inline constexpr tagPageIds kRightTopPipeFlowPage = {"{1145088A-1367-4236-A2B1-0843A7C437F0}",
                                                     "CONDUITVIEW.RightTopPipeFlowPropPage.1", 8};

inline constexpr const char* kLibName = "CONDUITVIEWLib";
inline constexpr const char* kLibid = "{65B7DF0B-844C-4DF1-A56D-01E560014103}";
inline constexpr const char* kLibHelp = "ConduitView ActiveX Control module";
inline constexpr uint32_t kMiscStatus = 0xA0191;

}  // namespace conduitview
