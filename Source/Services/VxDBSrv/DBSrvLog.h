// Watch lines and message boxes of the history writer.
#pragma once

namespace vxdbsrv {

inline constexpr const char* kModule = "VxDBSrv.dll";

void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A service has no desktop: the box becomes a level-400 line and a line on stderr.
void MessageBox(const char* text);

}  // namespace vxdbsrv
