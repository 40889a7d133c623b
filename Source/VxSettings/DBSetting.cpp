#include "VxSettings/DBSetting.h"

#include <optional>

#include "VxAPI.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSecret/VxSecret.h"

namespace {

constexpr size_t kBufferSize = 64;

std::string IniFile() { return vxp::ProgramFolder() + "WattloreSE.ini"; }

std::string ReadKey(const char* key) {
  char buf[kBufferSize] = {};
  GetPrivateProfileString("DATABASE", key, "", buf, sizeof buf, IniFile().c_str());
  return buf;
}

}  // namespace

std::string GetDBName() { return ReadKey("DB_NAME"); }
std::string GetDBHost() { return ReadKey("DB_HOST"); }
std::string GetDBUser() { return ReadKey("DB_USER"); }

std::string GetDBPass() {
  // Read whole first: a protected value is longer than the clear buffer holds.
  std::string raw = vxp::ini::ReadString(IniFile(), "DATABASE", "DB_PASS");
  if (!IsProtectedSecret(raw)) return ReadKey("DB_PASS");
  std::string error;
  std::optional<std::string> clear = UnprotectSecret(raw, &error);
  if (!clear) {
    InitWatch("VxSettings", WATCH_ERROR);
    Watch("WattloreSE.ini [DATABASE] DB_PASS cannot be unprotected: %s\n", error.c_str());
    return {};
  }
  return *clear;
}
