#include "VxPlatform/SerialPort.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>

#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Profile.h"

namespace vxp {
namespace {

constexpr std::string_view kSection = "COMPORTS";

std::string ConfigFile() { return ResolveInProgramFolder("WattloreSE.ini"); }

std::string Key(int com) { return "COM" + std::to_string(com); }

// "COM12" (any case) gives 12; anything else gives 0.
int ComNumber(std::string_view name) {
  if (name.size() <= 3) return 0;
  for (size_t i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
  if (name[3] == '0') return 0;  // "COM03" would never be looked up as COM3
  int n = 0;
  auto [end, ec] = std::from_chars(name.data() + 3, name.data() + name.size(), n);
  if (ec != std::errc() || end != name.data() + name.size() || n < 1) return 0;
  return n;
}

bool IsCharDevice(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The legacy serial driver creates ttyS nodes for UARTs that are not fitted; sysfs
// gives those the type 0. No type file means another driver: take the node as a port.
bool HasUart(const SerialDeviceRoots& roots, const std::string& name) {
  std::ifstream f(roots.sysTty + "/" + name + "/type");
  if (!f) return true;
  int type = 0;
  return (f >> type) && type != 0;
}

}  // namespace

std::string SerialPortPath(int com, const SerialDeviceRoots& roots) {
  if (com < 1) return {};
  std::string mapped = ini::ReadString(ConfigFile(), kSection, Key(com));
  if (!mapped.empty()) return mapped;
  return roots.dev + "/ttyS" + std::to_string(com - 1);
}

std::vector<int> ListSerialPorts(const SerialDeviceRoots& roots) {
  std::set<int> ports;
  std::set<int> mapped;
  const std::string file = ConfigFile();
  for (const std::string& key : ini::Keys(file, kSection)) {
    int com = ComNumber(key);
    if (com == 0) continue;
    std::string path = ini::ReadString(file, kSection, key);
    if (path.empty()) continue;  // an empty entry leaves the default in force
    mapped.insert(com);
    if (IsCharDevice(path)) ports.insert(com);
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(roots.dev, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("ttyS", 0) != 0 || (name.size() > 5 && name[4] == '0')) continue;
    int k = -1;
    auto [end, err] = std::from_chars(name.data() + 4, name.data() + name.size(), k);
    if (err != std::errc() || end != name.data() + name.size() || k < 0 || k == INT32_MAX) continue;
    if (mapped.count(k + 1)) continue;
    if (IsCharDevice(entry.path().string()) && HasUart(roots, name)) ports.insert(k + 1);
  }
  return {ports.begin(), ports.end()};
}

}  // namespace vxp
