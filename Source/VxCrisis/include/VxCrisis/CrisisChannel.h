// The crisis channel: settings and triggers of the orderly shutdown of a computer when
// its UPS reports a mains failure, a low battery or its own turn-off. Every id has
// device 0 and kind 0xF.
#pragma once

#include "VxData.h"

// The service computer's channel and a shutdown client's; both 1024 slots of 128 bytes.
inline constexpr const char* CRISIS_CHANNEL_SERVICE = "Global\\WattloreSECrisis";
inline constexpr const char* CRISIS_CHANNEL_CLIENT = "WattloreSECrisis";
inline constexpr int CRISIS_CHANNEL_SLOTS = 1024;
inline constexpr int CRISIS_CHANNEL_SLOT_SIZE = 128;

enum : UINT {
  MSGID_CRISIS_ACTTYPE = 0xF1066,        // BYTE: 0 power off, 1 hibernate
  MSGID_CRISIS_IS_AC = 0xF1067,          // BYTE: act on mains failure
  MSGID_CRISIS_AC_DELAY = 0xF1068,       // UINT seconds
  MSGID_CRISIS_IS_BATLOW = 0xF1069,      // BYTE: act on low battery
  MSGID_CRISIS_AC_START = 0xF106A,       // int: local time of day in seconds at which the
  MSGID_CRISIS_BATLOW_START = 0xF106B,   //   crisis library's countdown of the cause started,
  MSGID_CRISIS_UPSOFF_START = 0xF106C,   //   -1 when none runs
  MSGID_CRISIS_USER_CANCEL = 0xF106D,    // int 1: drop the pending shutdown
  MSGID_CRISIS_SHUTDOWN = 0xF106E,       // int 1: shut down now, if a countdown is pending
  MSGID_CRISIS_BATLOW_DELAY = 0xF1070,   // UINT seconds
  MSGID_CRISIS_IS_UPSOFF = 0xF1071,      // BYTE: act on UPS turn-off
  MSGID_CRISIS_UPSOFF_DELAY = 0xF1072,   // UINT seconds
  MSGID_CRISIS_MANAGED = 0xF1073,        // BYTE: managed by a server
  MSGID_CRISIS_CANCEL = 0xF1074,         // a crisis alarm ended: 0 mains, 1 battery, 2 UPS off
  MSGID_CRISIS_AC_FAIL = 0xF1075,        // 1: mains failure began
  MSGID_CRISIS_BAT_LOW = 0xF1076,        // 1: low battery began
  MSGID_CRISIS_UPS_OFF = 0xF1077,        // 1: UPS turn-off began
  MSGID_CRISIS_AUTOSAVE = 0xF1078,       // BYTE: save documents before shutting down
};

// The three causes, numbered as MSGID_CRISIS_CANCEL numbers them.
enum CRISIS_CAUSE : int { CRISIS_CAUSE_AC = 0, CRISIS_CAUSE_BATLOW = 1, CRISIS_CAUSE_UPSOFF = 2 };
