// Hooks for the tests of the crisis library and its callers; not for production code.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "VxCrisis/VxCrisis.h"

struct CrisisTestAccess {
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The clock of the countdowns (set before the triggers it should time).
  static void SetClock(CVxCrisis& crisis, Clock clock);
  // Seconds since local midnight, for the start times the library sends.
  static void SetTimeOfDay(CVxCrisis& crisis, std::function<int()> timeOfDay);
  // Carries out, on the calling thread, what is due now; returns when a shutdown that
  // was due has run.
  static void Tick(CVxCrisis& crisis);
  // Messages taken from the channel so far.
  static int Received(CVxCrisis& crisis);
  // The shutdown kind and the delay of a cause as the library holds them.
  static int ActType(CVxCrisis& crisis);
  static unsigned Delay(CVxCrisis& crisis, int cause);
  static bool Pending(CVxCrisis& crisis, int cause);
  // What the library's thread sleeps for: until the nearest countdown ends, none while
  // no countdown runs (it then sleeps until a message wakes it).
  static std::optional<std::chrono::milliseconds> TimeToNextDue(CVxCrisis& crisis);
};
