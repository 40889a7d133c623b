// The crisis settings as the alarm action module sends them on the crisis channel:
// read from WattloreSE.ini [ServiceCrisis] at start, or taken from the monitor's crisis
// dialog (code 0x1065), always sent as one group of fixed order and item types.
#pragma once

#include <string>

#include "VxData.h"

struct tagCRISIS_SETTINGS {
  BYTE byActType = 0;  // 0 shut down, 1 hibernate
  BYTE bIsAC = 0;
  BYTE bIsBatLow = 0;
  BYTE bIsUpsOff = 0;
  UINT nACDelay = 0;  // seconds
  UINT nBatLowDelay = 0;
  UINT nUpsOffDelay = 0;
  BYTE bAutoSave = 0;
};

// [ServiceCrisis] of `iniFile`, with this module's defaults; switches keep the low byte.
tagCRISIS_SETTINGS ReadCrisisSettings(const std::string& iniFile);

// The monitor's crisis group. Items are converted by value whatever their type (the
// dialog and its readers disagree on int or byte); a missing item counts as 0. The
// dialog carries its save-documents switch under 0x1073.
tagCRISIS_SETTINGS CrisisSettingsFromMonitor(const CVxkDataGroup& group);

// The group for the crisis channel: 0x1073 (managed, always 0), the four switches, the
// three delays, the save-documents switch.
CVxkDataGroup CrisisSettingsGroup(const tagCRISIS_SETTINGS& settings);
