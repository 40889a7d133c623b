// Watch lines of the companion program.
#pragma once

#include "VxAPI.h"

namespace sevui {

inline constexpr const char* kModule = "WattloreSESevUI.exe";

inline void SevWatch(int level, const char* text) {
  InitWatch(kModule, level);
  Watch("%s", text);
}

}  // namespace sevui
