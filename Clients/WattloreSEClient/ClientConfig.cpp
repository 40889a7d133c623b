#include "ClientConfig.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>

#include "VxAPI.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSecret/VxSecret.h"

namespace {
const char* const kServer = "Server";
const char* const kCrisis = "CRISISMANAGE";

std::string Cut(std::string text, size_t chars) { return std::string(vxp::Utf8Prefix(text, chars)); }

bool Write(const std::string& ini, const char* section, const std::string& key, const std::string& value,
           std::string* error) {
  errno = 0;
  if (vxp::ini::WriteString(ini, section, key, value)) return true;
  if (error) *error = errno ? std::strerror(errno) : "the file cannot be written";
  return false;
}
}  // namespace

std::string ClientIniPath() { return vxp::ResolveInProgramFolder("WattloreSEClient.ini"); }

void ReloadCrisisKeys(const std::string& ini, CClientConfig& c) {
  c.isAcFailed = vxp::ini::ReadInt(ini, kCrisis, "IsAcFailed", 1);
  c.isBatLow = vxp::ini::ReadInt(ini, kCrisis, "IsBatLow", 1);
  c.isUpsTurnoff = vxp::ini::ReadInt(ini, kCrisis, "IsUpsTurnoff", 0);
  c.acDelay = vxp::ini::ReadInt(ini, kCrisis, "ACDelayTime", 60);
  c.batDelay = vxp::ini::ReadInt(ini, kCrisis, "BatDelayTime", 60);
  c.upsOffDelay = vxp::ini::ReadInt(ini, kCrisis, "UpsOffDelayTime", 60);
  c.actType = vxp::ini::ReadInt(ini, kCrisis, "ACTTYPE", 0);
  c.autoSave = vxp::ini::ReadInt(ini, kCrisis, "IsAutoSave", 1);
}

CClientConfig LoadClientConfig(const std::string& ini) {
  CClientConfig c;
  int count = vxp::ini::ReadInt(ini, kServer, "UPSServ_Count", 0);
  for (int k = 1; k <= count && k <= 255; ++k) {
    std::string def = "192.168.0." + std::to_string(k + 1);
    c.adapters.push_back(
        CompactAddress(Cut(vxp::ini::ReadString(ini, kServer, "UPSServ_IP" + std::to_string(k), def), 19)));
  }
  std::string code = Cut(vxp::ini::ReadString(ini, kServer, "CODE", "MAPLEKIT"), 255);
  if (IsProtectedSecret(code)) {
    std::string why;
    auto clear = UnprotectSecret(code, &why);
    if (!clear) {
      InitWatch(CLIENT_MODULE, WATCH_ERROR);
      Watch("[Server] CODE of WattloreSEClient.ini cannot be read (%s): adapters are queried without a code",
            why.c_str());
    }
    code = clear.value_or("");
  }
  c.code = code;
  c.serverIp = Cut(vxp::ini::ReadString(ini, kServer, "Server_IP", "192.168.0.1"), 19);
  c.managed = vxp::ini::ReadInt(ini, kCrisis, "ManagedMode", 0);
  ReloadCrisisKeys(ini, c);
  return c;
}

bool SaveServerSection(const std::string& ini, const CClientConfig& c, std::string* error) {
  if (!Write(ini, kServer, "Server_IP", c.serverIp, error)) return false;
  if (!Write(ini, kServer, "UPSServ_Count", std::to_string(c.adapters.size()), error)) return false;
  for (size_t k = 0; k < c.adapters.size(); ++k)
    if (!Write(ini, kServer, "UPSServ_IP" + std::to_string(k + 1), c.adapters[k], error)) return false;
  return true;
}

bool SaveCrisisSection(const std::string& ini, const CClientConfig& c, std::string* error) {
  const std::pair<const char*, int> keys[] = {
      {"ManagedMode", c.managed},       {"IsACFailed", c.isAcFailed},     {"IsBatLow", c.isBatLow},
      {"IsUpsTurnoff", c.isUpsTurnoff}, {"ACDelayTime", c.acDelay},       {"BatDelayTime", c.batDelay},
      {"UpsOffDelayTime", c.upsOffDelay}, {"ACTTYPE", c.actType},         {"IsAutoSave", c.autoSave & 0xFF},
  };
  for (const auto& [key, value] : keys)
    if (!Write(ini, kCrisis, key, std::to_string(value), error)) return false;
  return true;
}

CVxkDataGroup SettingsGroup(const CClientConfig& c) {
  CVxkDataGroup g;
  g.Add(c.managed, MSGID_CRISIS_MANAGED);
  g.Add(c.isAcFailed, MSGID_CRISIS_IS_AC);
  g.Add(c.isBatLow, MSGID_CRISIS_IS_BATLOW);
  g.Add(c.isUpsTurnoff, MSGID_CRISIS_IS_UPSOFF);
  g.Add(c.actType, MSGID_CRISIS_ACTTYPE);
  g.Add(c.autoSave, MSGID_CRISIS_AUTOSAVE);
  g.Add(UINT(c.acDelay), MSGID_CRISIS_AC_DELAY);
  g.Add(UINT(c.batDelay), MSGID_CRISIS_BATLOW_DELAY);
  g.Add(UINT(c.upsOffDelay), MSGID_CRISIS_UPSOFF_DELAY);
  return g;
}

const std::vector<UINT>& SettingsIds() {
  static const std::vector<UINT> ids = {MSGID_CRISIS_MANAGED,    MSGID_CRISIS_IS_AC,       MSGID_CRISIS_IS_BATLOW,
                                        MSGID_CRISIS_IS_UPSOFF,  MSGID_CRISIS_AC_DELAY,    MSGID_CRISIS_BATLOW_DELAY,
                                        MSGID_CRISIS_UPSOFF_DELAY, MSGID_CRISIS_ACTTYPE,   MSGID_CRISIS_AUTOSAVE};
  return ids;
}

std::string PaddedAddress(const std::string& dotted) {
  in_addr a{};
  if (inet_pton(AF_INET, dotted.c_str(), &a) != 1) return dotted;
  const BYTE* b = reinterpret_cast<const BYTE*>(&a.s_addr);
  char text[24];
  std::snprintf(text, sizeof text, "%4d.%4d.%4d.%4d", b[0], b[1], b[2], b[3]);
  return text;
}

std::string CompactAddress(const std::string& shown) {
  std::string out;
  for (char ch : shown)
    if (ch != ' ' && ch != '\t') out += ch;
  return out;
}
