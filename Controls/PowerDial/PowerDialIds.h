// The identities of the PowerDial library. Stored dialogs and the registry name the
// classes by these; they never change.
#pragma once

#include <cstdint>

namespace powerdial {

inline constexpr const char* kLibName = "POWERDIALLib";
inline constexpr const char* kLibid = "{BC4C3780-D758-4DF7-B2C4-55836A6A0EAA}";
inline constexpr const char* kLibHelp = "PowerDial ActiveX Control module";
inline constexpr uint32_t kMiscStatus = 131473;

struct tagClassIds {
  const char* clsid;
  const char* progId;
  const char* dispatchIid;
  const char* dispatchHelp;
  const char* eventsIid;
  const char* eventsHelp;
  int typeNameId;
  int toolboxBitmap;
  bool insertable;
};

inline constexpr tagClassIds kBattery = {
    "{7CAA40DD-DFCA-4EBC-A043-C7728B3B0A60}", "POWERDIAL.UpsBatteryCtrlCtrl.1",
    "{A206FB03-2D11-4B24-8602-4EE99EDC44A7}", "Dispatch interface for UpsBatteryCtrl Control",
    "{A28B9310-1CFF-4439-8199-0C31322705A5}", "Event interface for UpsBatteryCtrl Control", 3, 2, true};
inline constexpr tagClassIds kGeneric = {
    "{0E55A3BE-F95C-4A49-B816-6D8D8629A2DF}", "POWERDIAL.UpsGenericCtrlCtrl.1",
    "{3376D5E3-FF08-477F-B9B2-59E425FCF212}", "Dispatch interface for UpsGenericCtrl Control",
    "{1FCC48AF-5BEE-43B0-BD53-418E72B64098}", "Event interface for UpsGenericCtrl Control", 1, 1, false};

struct tagPageIds {
  const char* clsid;
  const char* factoryName;
  int dialogId;
  int captionId;
  int nameId;
};

inline constexpr tagPageIds kBatteryGeneralPage = {"{D9DB20E3-9B7F-4ED3-A704-57FD5655D6D7}",
                                                   "POWERDIAL.UpsBatteryCtrlPropPage.1", 201, 201, 4};
inline constexpr tagPageIds kBatteryPolePage = {"{3AB1E3C1-B472-46A3-AEEC-66B690AA6E04}",
                                                "PowerDial.CUpsBatteryCtrlPolePropPage", 206, 211, 210};
inline constexpr tagPageIds kBatteryColorPage = {"{A344779E-9044-4D85-88BA-57E29BEC9C30}",
                                                 "PowerDial.CUpsBatteryCtrlColorPropPage", 205, 209, 208};
inline constexpr tagPageIds kGenericGeneralPage = {"{5D18F39C-668B-4F51-B73D-4F5BC9B830D9}",
                                                   "POWERDIAL.UpsGenericCtrlPropPage.1", 200, 200, 2};
inline constexpr tagPageIds kGenericStylePage = {"{EDAF862E-522A-4A4D-A824-0D8DE3B72223}",
                                                 "PowerDial.CUpsGenericCtrlStylePropPage", 202, 202, 203};
inline constexpr tagPageIds kGenericColorPage = {"{7FD9D406-64E8-4E6C-8A84-3FE5DCB7EE0D}",
                                                 "PowerDial.CUpsGenericCtrlColorPropPage", 203, 204, 205};
inline constexpr tagPageIds kGenericFontPage = {"{5808B042-DA26-4D89-8637-199BDA8B00CB}",
                                                "PowerDial.CUpsGenericCtrlFontPropPage", 204, 207, 206};

}  // namespace powerdial
