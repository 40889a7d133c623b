// WattloreSEClient.ini: the adapters to watch, the managing server and the shutdown
// settings.
#pragma once

#include <string>
#include <vector>

#include "VxData.h"

inline constexpr const char* CLIENT_MODULE = "WattloreSEClient.exe";
inline constexpr size_t CLIENT_MAX_ADAPTERS = 8;

struct CClientConfig {
  std::string serverIp = "192.168.0.1";
  int managed = 0;
  int isAcFailed = 1;
  int isBatLow = 1;
  int isUpsTurnoff = 0;
  int acDelay = 60;
  int batDelay = 60;
  int upsOffDelay = 60;
  int actType = 0;
  int autoSave = 1;
  std::vector<std::string> adapters;  // dotted texts, without blanks
  std::string code = "MAPLEKIT";     // the adapters' verify code in clear; never logged
};

// The settings file in the program folder.
std::string ClientIniPath();

// Reads both sections. A protected CODE that cannot be read gives an empty code and
// one watch line.
CClientConfig LoadClientConfig(const std::string& ini);
// The eight CRISISMANAGE keys other than ManagedMode, into `cfg`.
void ReloadCrisisKeys(const std::string& ini, CClientConfig& cfg);
// [Server]: Server_IP, UPSServ_Count and UPSServ_IP1..n. False with the reason.
bool SaveServerSection(const std::string& ini, const CClientConfig& cfg, std::string* error);
// [CRISISMANAGE] as the settings receiver writes it: its order and spelling.
bool SaveCrisisSection(const std::string& ini, const CClientConfig& cfg, std::string* error);

// The nine crisis settings of the channel.
CVxkDataGroup SettingsGroup(const CClientConfig& cfg);
// The ids of the settings group, each once.
const std::vector<UINT>& SettingsIds();
// "%4d.%4d.%4d.%4d" of a dotted address, as the list shows it; the text itself when
// it is not one.
std::string PaddedAddress(const std::string& dotted);
// The stored form: every blank removed.
std::string CompactAddress(const std::string& shown);
