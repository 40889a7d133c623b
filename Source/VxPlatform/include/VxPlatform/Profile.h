// INI profile files with the semantics of the Windows profile calls: sections and keys
// are case-insensitive, values are trimmed (a value in matching quotes loses them),
// missing files and keys give the default, and writes keep every other line.
// Writes are atomic (temporary file + rename) and serialised between processes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VxPlatform/WinTypes.h"

namespace vxp::ini {

// The value of `key` in `section`, or nothing when the file, section or key is missing.
std::optional<std::string> Read(const std::string& file, std::string_view section, std::string_view key);
std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                       std::string_view def = {});
// Missing or empty value: `def`. Otherwise the leading decimal number ("12abc" is 12,
// "abc" is 0), like GetPrivateProfileInt.
int ReadInt(const std::string& file, std::string_view section, std::string_view key, int def);

bool WriteString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value);
bool WriteInt(const std::string& file, std::string_view section, std::string_view key, int value);
bool DeleteKey(const std::string& file, std::string_view section, std::string_view key);
bool DeleteSection(const std::string& file, std::string_view section);

std::vector<std::string> Keys(const std::string& file, std::string_view section);
std::vector<std::string> Sections(const std::string& file);

// Leading decimal number of a text as the profile calls read it.
int ParseLeadingInt(std::string_view text);

}  // namespace vxp::ini

// The Windows-style calls the suite's code is written against. A file name without a
// folder is taken from the program folder.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* out,
                              DWORD size, const char* file);
UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);
// key null deletes the section, value null deletes the key.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
