// Watch lines of the message senders.
#pragma once

#include "VxAPI.h"

namespace vxwarn {

inline constexpr const char* kModule = "VXWARND.dll";

// One watch line; `text` goes in as data, never as a format.
inline void Log(int level, const char* text) {
  InitWatch(kModule, level);
  Watch("%s", text);
}

}  // namespace vxwarn

#define VXWARN_REPORT(member) VX_WATCH_ERROR(vxwarn::kModule, member)
