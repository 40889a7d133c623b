// The identities of the KeyPanel library. Stored dialogs and the registry name the
// classes by these; they never change.
#pragma once

#include <cstdint>

namespace keypanel {

inline constexpr const char* kLibName = "KEYPANELLib";
inline constexpr const char* kLibid = "{874AC0EA-B7DA-49A8-9EC4-03260BC50A95}";
inline constexpr const char* kLibHelp = "KeyPanel ActiveX Control module";
inline constexpr uint32_t kMiscStatus = 131473;

inline constexpr const char* kClsid = "{258E6F2B-B80A-4630-86A0-F71B97DDA8C6}";
inline constexpr const char* kProgId = "KEYPANEL.KeyPanelCtrl.1";
inline constexpr const char* kDispatchIid = "{E31B4D45-922C-4AC4-A568-FB6176344C58}";
inline constexpr const char* kDispatchHelp = "Dispatch interface for KeyPanel Control";
inline constexpr const char* kEventsIid = "{B600ACFC-BF83-4916-AE8B-7865D186CDF3}";
inline constexpr const char* kEventsHelp = "Event interface for KeyPanel Control";
inline constexpr int kTypeNameId = 1;
inline constexpr int kToolboxBitmap = 1;

struct tagPageIds {
  const char* clsid;
  const char* factoryName;
  int nameId;
};
inline constexpr tagPageIds kTextPage = {"{E9960D9C-CEA3-45FB-A334-EDDDB544E483}", "KEYPANEL.KeyPanelPropPage.1", 2};
inline constexpr tagPageIds kColorPage = {"{8BAB109E-66B7-4FEE-909E-992A896D2799}", "KeyPanel.CKeyPanelColorPage",
                                          201};

}  // namespace keypanel
