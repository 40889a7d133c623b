// The agent's trace: leveled lines to standard output and/or a pair of alternating
// files, switched per level by parameter strings from the command line (-d) or from
// the control pipe.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

struct TRACE_PIPE_CTRL {
  int nPipeFd = -1;
  uint32_t nMaxFileSize = 1048576;
  uint8_t nFlags = 1;  // bit 0 time stamp, bit 1 date, bit 2 echo to standard output
  char* pFileSwitch = nullptr;  // the last character of szFilePath, '0' or '1'
  char szFilePath[256] = {};
  uint32_t LevelMask[64] = {};  // levels 0..2047
  uint32_t nFileSize = 0;
};

enum : uint8_t { TRACE_FLAG_TIME = 1, TRACE_FLAG_DATE = 2, TRACE_FLAG_STDOUT = 4 };
inline constexpr unsigned TRACE_MAX_LEVEL = 2047;
inline constexpr const char* TRACE_PIPE_NAME = "dez_idederu.pipe";

class CDezTrace {
 public:
  CDezTrace() = default;
  ~CDezTrace();
  CDezTrace(const CDezTrace&) = delete;
  CDezTrace& operator=(const CDezTrace&) = delete;

  // Applies the start parameters, then (pipe name given) makes the control pipe anew
  // in its folder, which must be private to the agent's user, and opens it for
  // reading without blocking. Returns 1.
  int VxTraceInit(const char* param, const char* pipeName);
  int VxTrace(unsigned level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  int VxTraceV(unsigned level, const char* format, va_list args);
  // Applies a parameter string from the command line.
  void VxTParamInit(const char* param);
  // Switches a range list on or off; returns the position after what it read.
  const char* ParseLvlString(const char* ranges, int on);

  bool LevelOn(unsigned level) const {
    return level <= TRACE_MAX_LEVEL && (gs_hVxTP.LevelMask[level / 32] >> (level % 32) & 1u);
  }
  // Only files in this folder may be named through the pipe.
  void SetLogFolder(const std::string& folder) { m_strLogFolder = folder; }
  // Where echoed lines go (standard output unless a test says otherwise).
  void SetEcho(FILE* out) { m_pEcho = out; }
  // Why the pipe was not opened; empty when it was.
  const std::string& PipeError() const { return m_strPipeError; }

  TRACE_PIPE_CTRL gs_hVxTP;

 private:
  void ApplyParams(const char* param, bool fromPipe);
  void SetFile(const std::string& value, bool fromPipe);
  void PollPipe();

  FILE* m_pEcho = stdout;
  bool m_bApplying = false;  // a refusal traced while a pipe string is applied reads no more
  std::string m_strLogFolder;
  std::string m_strPipeError;
};

// The pipe's folder: made mode 0700 when missing; refused unless it is a real folder
// of the agent's user that nobody else can enter. Empty result: usable.
std::string PreparePrivateFolder(const std::string& folder);
