// Watch lines of the alarm action module.
#pragma once

#include "VxAPI.h"

inline constexpr const char* kWarnActModule = "VxWarnAct.dll";

#define WARNACT_WATCH(level, ...) (InitWatch(kWarnActModule, (level)), Watch(__VA_ARGS__))
#define WARNACT_REPORT(text) VX_WATCH_ERROR(kWarnActModule, (text))

// A message box of the module: a service shows none, so it is an error line in the
// watch log and a line on standard error.
void WarnActMessageBox(const char* text);
