// The identities of the Arrow library. Stored dialogs and the registry name the
// classes by these; they never change.
#pragma once

#include <cstdint>

namespace arrow {

inline constexpr const char* kLibName = "ARROWLib";
inline constexpr const char* kLibid = "{B8A7BF01-6AFB-4002-ACF8-840F4EDED46E}";
inline constexpr const char* kLibHelp = "Arrow 1.0 Type Library";

inline constexpr const char* kClsid = "{9A08C901-899F-4E31-BDAE-1BB4D5FCF699}";
inline constexpr const char* kProgId = "Arrow.ArrowCtrl.1";
inline constexpr const char* kViProgId = "Arrow.ArrowCtrl";
inline constexpr const char* kTypeName = "ArrowCtrl Class";
inline constexpr const char* kIid = "{BC67156E-E51A-4712-9FF4-15016AE971A6}";
inline constexpr const char* kIidHelp = "IArrowCtrl Interface";
inline constexpr const char* kEventsIid = "{534E22AB-D732-4390-AF1E-903FC84ABB93}";
inline constexpr const char* kEventsHelp = "_IArrowCtrlEvents Interface";

struct tagPageIds {
  const char* clsid;
  const char* progId;
  const char* viProgId;
  const char* typeName;
};
inline constexpr tagPageIds kParamPage = {"{CF950F75-D8B1-442B-9FCE-0E9BF6D21835}", "Arrow.ArrowCtrlPP.1",
                                          "Arrow.ArrowCtrlPP", "ArrowCtrlPP Class"};
inline constexpr tagPageIds kStylePage = {"{A7E1E6FE-EB5C-4633-A0D9-7183C9423CE7}", "Arrow.ArrowCtrlStylePP.1",
                                          "Arrow.ArrowCtrlStylePP", "ArrowCtrlStylePP Class"};

inline constexpr int kToolboxBitmap = 101;
inline constexpr uint32_t kMiscStatus = 131473;

}  // namespace arrow
