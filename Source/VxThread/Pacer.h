// Paces a run of steps against absolute deadlines: step k of a run is due at
// start + k * step, so the time each step and each wake-up take does not add up over
// the run (a sleep of one step after each would). A run that fell far behind (the
// process was stopped, the machine was overloaded) starts afresh from the present
// instead of taking every step it owes at once.
#pragma once

#include <chrono>
#include <functional>

class CPacer {
 public:
  using Clock = std::chrono::steady_clock;
  // Tests bring their own clock and sleep; empty: the steady clock and sleep_until.
  struct Hooks {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleepUntil;
  };
  // How many steps a run may lag behind before it starts afresh.
  static constexpr int kMaxLagSteps = 10;

  // Starts the run now. A step of zero or less never waits.
  explicit CPacer(Clock::duration step, Hooks hooks = {});
  // Waits until the next step is due; returns at once when it is already due.
  void Next();

 private:
  Clock::time_point Now() const;

  Clock::duration m_step;
  Hooks m_hooks;
  Clock::time_point m_due;
};
