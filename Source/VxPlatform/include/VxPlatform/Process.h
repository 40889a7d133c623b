// Starting programs: posix_spawn with an argument vector, never a shell.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vxp {

struct SpawnOptions {
  bool detach = false;           // own session, not reaped by us (a daemon)
  bool captureOutput = false;    // standard output and error into RunResult::output
  std::string workingDirectory;  // empty: inherit
};

// Starts argv[0] (looked up on PATH when it has no '/'). The pid, or -1 with errno.
// Children that are not detached must be reaped with WaitProcess.
pid_t SpawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Waits for a child: its exit code, 128 + signal, or nothing on time-out (the child
// is then left running). A negative time-out waits without limit.
std::optional<int> WaitProcess(pid_t pid, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

struct RunResult {
  int exitCode = -1;  // -1: could not be started
  std::string output;
};

// Runs a program to its end; standard output and error are captured (bounded to 1 MiB).
RunResult RunProgram(const std::vector<std::string>& argv);

// Whether `path` names an executable regular file.
bool IsExecutableFile(const std::string& path);

// Whether only root can change the file `st` describes: root owns it and neither its
// group nor others may write it. What root runs must pass, or whoever can change the
// file runs code as root.
bool OnlyRootCanChange(const struct stat& st);

}  // namespace vxp
