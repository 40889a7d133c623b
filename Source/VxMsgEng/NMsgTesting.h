// Hooks for the tests of the network engine; not for production code.
#pragma once

#include <chrono>
#include <functional>

#include "VxNMsg.h"

struct NMsgTestAccess {
  // Holds the worker between two messages (or lets it go on). Returns once it is held.
  static void SetPaused(CVxNMsg& engine, bool paused);
  // Bytes taken in by every connection of the engine so far.
  static unsigned long long ReceivedBytes(CVxNMsg& engine);
  // Connections being served.
  static int Connections(CVxNMsg& engine);
  // New connections that had to wait for the clean-up to release ended ones.
  static unsigned long PileWaits(CVxNMsg& engine);
  // The clock the idle time-out is measured with (empty: the steady clock again).
  static void SetClock(CVxNMsg& engine, std::function<std::chrono::steady_clock::time_point()> clock);
  // One pass of the idle check, as the worker does it between messages.
  static void DropStalled(CVxNMsg& engine);
};
