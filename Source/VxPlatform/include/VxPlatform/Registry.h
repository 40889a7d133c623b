// The registry store: every registry key the suite uses is a section of
// <program folder>/registry.ini, named by the full key path. A REG_SZ value is its
// text; a DWORD value is written "dword:xxxxxxxx" (hexadecimal).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vxp::reg {

// The suite's own key.
inline constexpr const char* kSuiteKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Wattlore2004";

std::string StorePath();

enum class Type { String, Dword };
struct Value {
  Type type = Type::String;
  std::string text;   // REG_SZ text, or the decimal DWORD
  uint32_t dword = 0;  // DWORD value, or 0 for text
};

std::optional<Value> ReadValue(std::string_view key, std::string_view name);
// A DWORD value read as text gives its decimal form; text read as DWORD gives nothing.
std::optional<std::string> ReadString(std::string_view key, std::string_view name);
std::optional<uint32_t> ReadDword(std::string_view key, std::string_view name);

bool WriteString(std::string_view key, std::string_view name, std::string_view value);
bool WriteDword(std::string_view key, std::string_view name, uint32_t value);
bool DeleteValue(std::string_view key, std::string_view name);
bool KeyExists(std::string_view key);

}  // namespace vxp::reg
