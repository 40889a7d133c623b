#include "SvcEnrol.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include "VxAPI.h"
#include "VxShell.h"

namespace {

std::mutex gLock;
// The current service name, shared by the three exports; guarded by gLock.
std::string gServiceName;

// Held for the whole call, so one caller's steps never interleave with another's.
std::unique_lock<std::mutex> Enter(const char* name) {
  std::unique_lock<std::mutex> lock(gLock);
  gServiceName = name ? name : "";
  return lock;
}

// The name becomes a file name and a systemctl argument.
bool ValidName(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '.' && c != '@' && c != '-') return false;
  return true;
}

// A line break would add lines of the caller's choosing to the unit.
bool ValidCommand(const char* command) {
  return command && *command && std::strpbrk(command, "\r\n") == nullptr;
}

// The error box of the NT functions, without a desktop.
void ReportError(int err) {
  std::string text = err ? std::strerror(err) : "Error number not foud";
  InitWatch("SvcEnrol", WATCH_ERROR);
  Watch("Error: %s\n", text.c_str());
  std::fprintf(stderr, "Error: %s\n", text.c_str());
  std::fflush(stderr);
}

std::optional<std::string> UnitExecStart(const std::string& name) {
  std::ifstream f(CVxSysSrv::UnitFilePath(name));
  if (!f) return std::nullopt;
  for (std::string line; std::getline(f, line);)
    if (line.rfind("ExecStart=", 0) == 0) return line.substr(10);
  return std::string();
}

CVxSysSrv::Unit BootUnit(const std::string& name, const char* command) {
  // Error control "ignore": a unit that fails stays down.
  return CVxSysSrv::Unit{name, command, false};
}

}  // namespace

extern "C" void W95SvcEnrol(const char* name, const char* command, int remove) {
  auto lock = Enter(name);
  if (!ValidName(gServiceName) || !ValidCommand(command)) return;
  std::optional<std::string> current = UnitExecStart(gServiceName);
  if (current && *current == command) {
    if (remove) CVxSysSrv::RemoveUnit(gServiceName);
    return;
  }
  if (!remove) CVxSysSrv::InstallUnit(BootUnit(gServiceName, command));
}

extern "C" void WNTSvcEnrol(const char* name, const char* path) {
  auto lock = Enter(name);
  if (!ValidName(gServiceName) || !ValidCommand(path)) return ReportError(EINVAL);
  struct stat st {};
  if (lstat(CVxSysSrv::UnitFilePath(gServiceName).c_str(), &st) == 0) return ReportError(EEXIST);
  if (errno != ENOENT) return ReportError(errno);
  if (!CVxSysSrv::InstallUnit(BootUnit(gServiceName, path))) ReportError(errno);
}

extern "C" void WNTUnSvcEnrol(const char* name) {
  auto lock = Enter(name);
  if (!ValidName(gServiceName)) return ReportError(EINVAL);
  struct stat st {};
  if (lstat(CVxSysSrv::UnitFilePath(gServiceName).c_str(), &st) != 0) return ReportError(errno);
  if (!CVxSysSrv::RemoveUnit(gServiceName)) ReportError(errno);
}
