#include "VxSettings/DBSetting.h"

#include "VxAPI.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"

namespace {

constexpr size_t kBufferSize = 64;
constexpr std::string_view kProtectedPrefix = "enc1:";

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
  if (raw.compare(0, kProtectedPrefix.size(), kProtectedPrefix) == 0) {
    InitWatch("VxSettings", WATCH_ERROR);
    Watch(
        "WattloreSE.ini [DATABASE] DB_PASS is stored protected (enc1:), which this build cannot read yet; "
        "store it in clear text\n");
    return {};
  }
  return ReadKey("DB_PASS");
}
