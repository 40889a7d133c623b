// The library's names: the watch module and the prefix of its built-in pictures.
#pragma once

namespace wtxdevmgn {

inline constexpr const char* kModule = "Wtx_DevMgn.dll";
inline constexpr const char* kResourcePrefix = ":/Wtx_DevMgn/";

}  // namespace wtxdevmgn
