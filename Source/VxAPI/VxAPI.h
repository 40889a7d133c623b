// Watch log and program folder: the leveled diagnostic log every library writes to,
// configured per module in <program folder><program>_VxDebug.ini, and the functions
// that tell where the running program lives.
#pragma once

#include <cstdarg>
#include <functional>
#include <string_view>

#include "VxPlatform/WinTypes.h"

// Watch levels.
enum : int { WATCH_INFO = 100, WATCH_PROGRESS = 200, WATCH_WARNING = 300, WATCH_ERROR = 400 };

// Takes the process's log lock (released by the next Watch on this thread) and sets
// the module and level of that message. A null module returns 0 and changes nothing.
int InitWatch(const char* module, int level);
// Writes one message of the module and level set by InitWatch.
void Watch(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments as a va_list, for a module's own log function.
void WatchV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Hex dump of `length` bytes as one message.
void Watch(const BYTE* data, int length, const char* unused);

// Three level-400 lines naming the source place and the failed condition.
void WatchErrorReport(const char* module, const char* file, int line, const char* text);
#define VX_WATCH_ERROR(module, text) WatchErrorReport((module), __FILE__, __LINE__, (text))
// Evaluates to the condition; reports it when it is false.
#define VX_WATCH_CHECK(module, cond) \
  ((cond) ? true : (WatchErrorReport((module), __FILE__, __LINE__, #cond), false))

// Folder of the running program with its trailing '/'. Returns the length of the
// program's full path; -1 on a null or too small buffer.
int GetProcessPath(char* out, int size);
// File name of the running program; same result rule as GetProcessPath.
int GetProcessExeName(char* out, int size);
// File name of the module that contains `module` (null: the program); the name's
// length, or -1.
int GetModuleName(char* out, DWORD size, HINSTANCE module);

namespace vxapi {
// Debugger output: dropped unless WATTLORE_DEBUG_OUTPUT=1 (standard error) or a sink
// is set (tests). Pass an empty function to remove the sink.
void SetDebugOutputSink(std::function<void(std::string_view)> sink);
// Sends a text to the debugger output (the sink, or standard error as above).
void DebugOutput(std::string_view text);
// The hex dump text that Watch(data, length, ...) writes.
std::string FormatHexDump(const BYTE* data, int length);
}  // namespace vxapi
