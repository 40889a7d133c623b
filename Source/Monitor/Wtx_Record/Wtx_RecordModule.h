// The library's names: the watch module and the prefix of its built-in pictures.
#pragma once

namespace wtxrecord {

inline constexpr const char* kModule = "Wtx_Record.dll";
inline constexpr const char* kResourcePrefix = ":/Wtx_Record/";

}  // namespace wtxrecord
