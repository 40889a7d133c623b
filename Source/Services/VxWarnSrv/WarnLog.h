// The module's watch lines and console lines.
#pragma once

namespace warnsrv {

inline constexpr const char* kModule = "VxWarnSrv.dll";

// One watch line of the module at `level`.
void WarnWatch(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A line for standard output while the console switch is on.
void Console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetConsole(int on);
// What would be a message box: a service has no desktop, so an error line in the
// watch log and on standard error.
void MessageBoxLine(const char* text);

}  // namespace warnsrv
