#include "SuiteDatabase.h"

#include <optional>

#include "VxAPI.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSecret/VxSecret.h"

namespace vxdb {

namespace {

constexpr size_t kBufferSize = 64;

std::string IniFile() { return vxp::ProgramFolder() + "WattloreSE.ini"; }

}  // namespace

std::string SuiteDbSetting(const char* key) {
  char buf[kBufferSize] = {};
  GetPrivateProfileString("DATABASE", key, "", buf, sizeof buf, IniFile().c_str());
  return buf;
}

std::string SuiteDbPassword() {
  // Read whole first: a protected value is longer than the clear buffer holds.
  std::string raw = vxp::ini::ReadString(IniFile(), "DATABASE", "DB_PASS");
  if (!IsProtectedSecret(raw)) return SuiteDbSetting("DB_PASS");
  std::string error;
  std::optional<std::string> clear = UnprotectSecret(raw, &error);
  if (!clear) {
    InitWatch("VxSettings", WATCH_ERROR);
    Watch("WattloreSE.ini [DATABASE] DB_PASS cannot be unprotected: %s\n", error.c_str());
    return {};
  }
  return *clear;
}

}  // namespace vxdb
