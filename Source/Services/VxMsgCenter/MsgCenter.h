// The message centre program: relays every message that one client writes to the pipe
// named on the command line to every other client, and ends once it has had no client
// for six checks in a row.
#pragma once

#include <cstdio>
#include <functional>

#include "VxPlatform/CmdLineArgs.h"

struct MsgCenterOptions {
  FILE* out = stdout;
  // Waits for the next check; false when the program is to stop. Empty: one second,
  // during which the console signals are handled (SIGINT and SIGQUIT are reported and
  // ignored, SIGHUP and SIGTERM stop).
  std::function<bool()> waitCheck;
};

// Runs the program; the result is its exit code (-1 for a second centre of one name).
int MsgCenterMain(const CCmdLineArgs& args, const MsgCenterOptions& options = {});

// Blocks the console signals in the calling thread, so that only the checks see them.
// Threads made afterwards inherit the mask. False when they cannot be blocked.
bool BlockConsoleSignals();
