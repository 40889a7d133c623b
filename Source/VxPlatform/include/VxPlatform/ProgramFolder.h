// Where the running program lives. The program folder holds the INI files, language
// files, logs and the registry store.
#pragma once

#include <string>
#include <string_view>

namespace vxp {

// Full path of the running executable, from /proc/self/exe. With $WATTLORE_HOME set,
// the executable is taken to live there (tests and non-standard installs).
std::string ExecutablePath();

// File name of the running executable (no folder).
std::string ExecutableName();

// The program folder with a trailing '/'.
std::string ProgramFolder();

// Backslashes become '/', so paths written the suite's way work here.
std::string NormalizePath(std::string_view path);

// A relative file name is taken relative to the program folder (services run with
// '/' as their working folder); absolute paths stay as they are.
std::string ResolveInProgramFolder(std::string_view path);

// Cuts `text` to at most `maxBytes` bytes without splitting a UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

}  // namespace vxp
