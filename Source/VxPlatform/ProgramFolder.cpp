#include "VxPlatform/ProgramFolder.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace vxp {

namespace {
std::string ReadSelfExe() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string HomeOverride() {
  const char* home = std::getenv("WATTLORE_HOME");
  if (!home || !*home) return {};
  std::string h = NormalizePath(home);
  if (h.back() != '/') h += '/';
  return h;
}
}  // namespace

std::string NormalizePath(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string ExecutableName() {
  std::string exe = ReadSelfExe();
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

std::string ExecutablePath() {
  std::string home = HomeOverride();
  if (!home.empty()) return home + ExecutableName();
  return ReadSelfExe();
}

std::string ProgramFolder() {
  std::string home = HomeOverride();
  if (!home.empty()) return home;
  std::string exe = ReadSelfExe();
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string ResolveInProgramFolder(std::string_view path) {
  std::string p = NormalizePath(path);
  if (p.empty() || p.front() == '/') return p;
  return ProgramFolder() + p;
}

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t cut = maxBytes;
  // Step back over continuation bytes, then drop a lead byte whose sequence is cut.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace vxp
