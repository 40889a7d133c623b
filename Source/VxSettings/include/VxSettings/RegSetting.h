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

  // Latest-value slots of the service channel, the one size rule of every program that
  // opens it: MsgSize x DevMax (1024 when not positive), or more when the live adapters
  // of the database need more: per adapter the values of its type (at least MsgSize),
  // its device record, link state, alarm count and one alarm state per definition of
  // its type, and one alarm count per area. Without a database, MsgSize x DevMax.
  int GetChannelSize();
  // The rule itself, for `adapterSlots` slots wanted by the live adapters and areas.
  static int ChannelSize(int msgSize, int devMax, long long adapterSlots);
  // Slots wanted by `devices` live adapters of one type with `params` values and
  // `alarms` alarm definitions.
  static long long AdapterSlots(int msgSize, long long devices, long long params, long long alarms);
};
