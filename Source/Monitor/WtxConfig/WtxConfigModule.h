// The library's names: the watch module and the prefix of its built-in pictures.
#pragma once

namespace wtxconfig {

inline constexpr const char* kModule = "WtxConfig.dll";
inline constexpr const char* kResourcePrefix = ":/WtxConfig/";

}  // namespace wtxconfig
