// Bit-switched developer trace. Each module (program or shared library) that holds a
// CVxTrace object gets 2048 trace bits, each routed to the debugger output and/or a
// daily log file under <program folder>log/. The switches of all modules of a process
// live in one shared block named after the process id, so a control tool can switch
// another process's tracing while it runs; the block can be saved to
// <program folder><program>.dbg and is loaded again at the next start.
#pragma once

#include <cstdarg>
#include <string>

#include "VxPlatform/WinTypes.h"

// Option bits of the block (SetVxTraceOption / GetVxTraceOption).
enum : DWORD {
  VXTRACE_OPTION_ON = 0x1,           // tracing on
  VXTRACE_OPTION_ONE_FILE = 0x2,     // one log file per process instead of one per module
  VXTRACE_OPTION_LOAD_SAVED = 0x4,   // load the saved block at the next start
};

class CVxTrace {
 public:
  // Opens or creates this process's block and registers the module whose memory holds
  // the object (a function-static object in a library registers that library).
  CVxTrace();
  // Opens the existing block of process `pid` for a control tool; registers nothing.
  // Without such a block (or one owned by another user) the object has no block.
  explicit CVxTrace(int pid);
  virtual ~CVxTrace();
  CVxTrace(const CVxTrace&) = delete;
  CVxTrace& operator=(const CVxTrace&) = delete;

  // Writes "<bit>-[thread id]" + the formatted message when tracing is on and the
  // module's debugger or file switch of `bit` is set. Returns the text's length,
  // 0 when nothing was written.
  int DbgTrace(int bit, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
  // Whether DbgTrace would write a line of `bit` now, so a caller can skip formatting
  // and calls in a loop. The switches may change at any time: the answer is a snapshot.
  bool IsOn(int bit) const;

  // 1 when the block is open and `module` is null or names a registered module.
  int AbetVxTrace(const char* module);
  // Selects the registered module entry that Set/GetVxTraceConfig act on (initially
  // the object's own module); 0 when no entry has that name.
  int SetVxTraceModule(const char* module);
  // Sets or clears the two switches of trace bit `bit` (0..2047) of the selected entry.
  int SetVxTraceConfig(int bit, int toDebugger, int toFile);
  int GetVxTraceConfig(int bit, int& toDebugger, int& toFile);
  // Copies the bits of `flags` selected by `mask` (bits 0..2 only) into the block.
  int SetVxTraceOption(DWORD flags, DWORD mask);
  DWORD GetVxTraceOption();
  // Stamps the block and writes it to the saved-block file; 1 on success.
  int SaveVxTraceConfig();

  // Process-wide: file lines stamped to the millisecond, "<%04d>[hh:mm:ss.mmm]" in
  // per-module files and "[hh:mm:ss.mmm]" with one file per process (off: to the second).
  static void SetMillisecondStamps(bool on);

  // Hex dump: per line of at most perLine bytes "%02X" per byte, a blank after every
  // `group` bytes, then "   *", the bytes as characters and "*\r\n". Returns the
  // text's length. `out` must hold lines * (3 * perLine + perLine / group + 7) + 1
  // bytes (after the rules: group 0 is 1, perLine 0 is 8, group at most perLine).
  static int TraceMem(char* out, const void* data, UINT length, UINT group, UINT perLine);
  static int TraceMem(std::string& out, const void* data, UINT length, UINT group, UINT perLine);

 private:
  struct Impl;
  Impl* m_pImpl;
};
