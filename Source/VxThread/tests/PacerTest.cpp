#include <gtest/gtest.h>

#include <vector>

#include "Pacer.h"

namespace {

using namespace std::chrono_literals;
using Clock = CPacer::Clock;

// A clock that moves only when the pacer sleeps or the test says so; it records each
// deadline the pacer slept until, as milliseconds from the start.
struct FakeTime {
  Clock::time_point start = Clock::time_point() + 1h;
  Clock::time_point now = start;
  std::vector<long> slept;
  CPacer::Hooks Hooks() {
    return {[this] { return now; },
            [this](Clock::time_point until) {
              slept.push_back(long((until - start) / 1ms));
              now = until;
            }};
  }
};

// Every step is due at start + k * step however long each step took, a step that is
// already due does not wait, and a run far behind starts again from the present.
TEST(CPacerTest, StepsAreDueAtAbsoluteDeadlines) {
  struct Case {
    const char* name;
    Clock::duration step;
    std::vector<Clock::duration> work;  // what each step costs before the next
    std::vector<long> slept;            // deadlines slept until, ms from the start
  } cases[] = {
      {"no work", 1ms, {0ms, 0ms, 0ms}, {1, 2, 3}},
      // A sleep of one step after each send would give 1.3, 2.6, 3.9.
      {"work shorter than a step", 1ms, {300us, 300us, 300us}, {1, 2, 3}},
      {"one slow step is made up", 1ms, {2500us, 0ms, 0ms, 0ms}, {3, 4}},
      {"far behind: afresh", 1ms, {50ms, 0ms, 0ms}, {51, 52}},
      {"no pacing", 0ms, {0ms, 0ms}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTime t;
    CPacer pacer(c.step, t.Hooks());
    for (Clock::duration w : c.work) {
      t.now += w;
      pacer.Next();
    }
    EXPECT_EQ(t.slept, c.slept);
  }
}

}  // namespace
