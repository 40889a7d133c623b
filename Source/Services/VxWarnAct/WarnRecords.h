// The cached records of an alarm engine and the ids it reads, shared by the service's
// alarm action module and the companion window program.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "VxData.h"

class CVxDB;

// Codes of kind 0xF (data id: device << 20 | 0xF0000 | code).
enum : UINT {
  MSGID_WARN_STATUS_FIRST = 1,  // alarm states: code = wd_id, int 1 raised, 0 ended
  MSGID_WARN_STATUS_LAST = 999,
  MSGID_DEV_IP = 0x1006,
  MSGID_DEV_TYPE = 0x1007,
  MSGID_DEV_AREA = 0x100C,
  MSGID_DEV_CODE = 0x100E,
  MSGID_DEV_NAME = 0x100F,
  MSGID_DEV_ADD = 0x1015,
  MSGID_DEV_MODIFY = 0x1016,
  MSGID_DEV_DELETE = 0x1017,
  MSGID_RECEIVER_ADD = 0x101B,
  MSGID_RECEIVER_MODIFY = 0x101C,
  MSGID_RECEIVER_DELETE = 0x101D,
  MSGID_RECEIVER_TYPE = 0x1041,
  MSGID_RECEIVER_TARGET = 0x1042,
  MSGID_RECEIVER_MEMO = 0x1043,
  MSGID_WARN_CONFIRM = 0x1046,
  MSGID_DEFINE_ENABLE = 0x1048,
  MSGID_CRISIS_SET = 0x1065,
  MSGID_DEFINE_FIELD1 = 0x1090,  // wd_id; 0x1091 ab_t_id ... 0x109B wd_spacetime
  MSGID_DEFINE_TYPE = 0x1091,
  MSGID_SET_WARNWND = 0x1020,
  MSGID_SET_SOUND = 0x1021,
};

constexpr UINT VxSystemID(UINT device, UINT code) { return VxMakeDataID(device, DATA_KIND_SYSTEM, code); }

struct tagWARN_DEVICE {
  int ab_id = 0;
  int ab_t_id = 0;
  int a_id = 0;
  std::string ab_name;
  std::string ab_code;  // the device code in decimal digits
  std::string ab_ip;
};

struct tagWARN_DEFINE {
  int wd_index = 0;
  int wd_id = 0;
  int ab_t_id = 0;
  int wd_enable = 0;
  int wd_cancelenable = 0;
  int wd_programenable = 0;
  int wd_cancelproenable = 0;
  int wd_warntime = 0;
  int wd_spacetime = 0;
  int wd_confirm = 0;
  int wd_bpwarn = 0;
  int wd_bpcancelwarn = 0;
  std::string wd_warncontent;
  std::string wd_warncontent2;
  std::string wd_soundfile;
  std::string wd_soundfile2;
  std::string wd_propath;
  std::string wd_propath2;
};

// Key of the definition cache.
constexpr UINT WarnDefineKey(int abTypeId, int wdId) {
  return (static_cast<UINT>(abTypeId) << 16) | (static_cast<UINT>(wdId) & 0xFFFFu);
}

// The device record carried by a device added or changed message: the items of the
// triggering item's device and kind; a missing item leaves 0 or an empty text.
tagWARN_DEVICE ReadWarnDevice(const CVxkDataGroup& group, UINT triggerId);

using WarnDeviceMap = std::map<int, tagWARN_DEVICE>;
using WarnDefineMap = std::map<UINT, tagWARN_DEFINE>;

extern const char* const kWarnDeviceQuery;
extern const char* const kWarnDefineQuery;

// The live devices and every definition, added to the maps (a later row with the same
// key replaces an earlier one). 0 when the query cannot be opened: "Open t_ambrel
// Fail!,SQL:%s" at level 400 under `module`.
int LoadWarnDevices(CVxDB& db, WarnDeviceMap& devices, const char* module);
int LoadWarnDefines(CVxDB& db, WarnDefineMap& defines, const char* module, const char* where = nullptr);
// The definition of the current row of a query of kWarnDefineQuery's columns.
tagWARN_DEFINE ReadWarnDefineRow(CVxDB& db);

// The sounds of one alarm step, in order: the device announcement, the device code
// character by character, then the alarm's own sound. `folder` ends with '/'. A sound
// file name that would leave the sound folder is refused (no last path).
std::vector<std::string> WarnSoundPaths(const std::string& folder, std::string_view code, std::string_view soundFile);
