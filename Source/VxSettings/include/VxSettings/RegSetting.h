// The suite's registry settings: channel names and sizes, adapter polling. Values live
// in the registry store (key SOFTWARE\Orvane\Wattlore2004 of the local machine) as
// decimal or plain texts; a missing value is written back with its default.
#pragma once

#include <string>

#include "VxPlatform/WinTypes.h"

class CRegSetting {
 public:
  CRegSetting() = default;
  virtual ~CRegSetting() = default;

  // Writes all six values with their defaults, over what is there. FALSE when the
  // store cannot be written.
  BOOL CreateDefaults();

  int GetMsgSize();                 // MsgSize, default 40
  int GetDevMax();                  // DevMax, default 25
  std::string GetServiceMsgName();  // ServiceMsgName, default "Wattlore2004"
  std::string GetClientMsgName();   // ClientMsgName, default "Wattlore2004_Client"
  int GetCutTime();                 // CutTime, default 2
  int GetItinerantTime();           // ItinerantTime, default 2
};
