#include "VxPlatform/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Profile.h"

namespace vxp::reg {
namespace {
constexpr std::string_view kDwordTag = "dword:";
constexpr std::string_view kStringTag = "sz:";  // escapes a text that would read as tagged
}  // namespace

std::string StorePath() { return ProgramFolder() + "registry.ini"; }

std::optional<Value> ReadValue(std::string_view key, std::string_view name) {
  auto raw = ini::Read(StorePath(), key, name);
  if (!raw) return std::nullopt;
  Value v;
  std::string_view s(*raw);
  if (s.substr(0, kDwordTag.size()) == kDwordTag) {
    std::string hex(s.substr(kDwordTag.size()));
    char* end = nullptr;
    unsigned long n = std::strtoul(hex.c_str(), &end, 16);
    if (hex.empty() || *end != 0 || n > 0xFFFFFFFFul) return std::nullopt;
    v.type = Type::Dword;
    v.dword = static_cast<uint32_t>(n);
    v.text = std::to_string(v.dword);
    return v;
  }
  if (s.substr(0, kStringTag.size()) == kStringTag) s.remove_prefix(kStringTag.size());
  v.text = std::string(s);
  return v;
}

std::optional<std::string> ReadString(std::string_view key, std::string_view name) {
  auto v = ReadValue(key, name);
  if (!v) return std::nullopt;
  return v->text;
}

std::optional<uint32_t> ReadDword(std::string_view key, std::string_view name) {
  auto v = ReadValue(key, name);
  if (!v || v->type != Type::Dword) return std::nullopt;
  return v->dword;
}

bool WriteString(std::string_view key, std::string_view name, std::string_view value) {
  std::string stored(value);
  bool tagged = value.substr(0, kDwordTag.size()) == kDwordTag || value.substr(0, kStringTag.size()) == kStringTag;
  bool padded = !value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '"' ||
                                   value.front() == '\'' || value.front() == '\t' || value.back() == '\t');
  if (tagged || padded) stored = std::string(kStringTag) + stored;
  if (padded) stored = "\"" + stored + "\"";
  return ini::WriteString(StorePath(), key, name, stored);
}

bool WriteDword(std::string_view key, std::string_view name, uint32_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "dword:%08x", value);
  return ini::WriteString(StorePath(), key, name, buf);
}

bool DeleteValue(std::string_view key, std::string_view name) { return ini::DeleteKey(StorePath(), key, name); }

bool KeyExists(std::string_view key) {
  for (const std::string& s : ini::Sections(StorePath()))
    if (s.size() == key.size() && strncasecmp(s.c_str(), std::string(key).c_str(), s.size()) == 0) return true;
  return false;
}

}  // namespace vxp::reg
