// Crisis channel ids until the crisis library's header is shared.
#pragma once

#include "VxData.h"

inline constexpr const char* CRISIS_CHANNEL_SERVICE = "Global\\WattloreSECrisis";
inline constexpr int CRISIS_CHANNEL_SLOTS = 1024;
inline constexpr int CRISIS_CHANNEL_SLOT_SIZE = 128;

enum : UINT {
  MSGID_CRISIS_ACTTYPE = 0xF1066,
  MSGID_CRISIS_IS_AC = 0xF1067,
  MSGID_CRISIS_AC_DELAY = 0xF1068,
  MSGID_CRISIS_IS_BATLOW = 0xF1069,
  MSGID_CRISIS_BATLOW_DELAY = 0xF1070,
  MSGID_CRISIS_IS_UPSOFF = 0xF1071,
  MSGID_CRISIS_UPSOFF_DELAY = 0xF1072,
  MSGID_CRISIS_MANAGED = 0xF1073,
  MSGID_CRISIS_AUTOSAVE = 0xF1078,
};
