#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <string>

#include "VxThread.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

// The progress lines (level 200) are part of what these tests check.
[[maybe_unused]] auto* const kWatchEnv =
    ::testing::AddGlobalTestEnvironment(new wtest::WatchLevelEnvironment({"VxThread.dll"}, WATCH_INFO));

std::string Hex(UINT v, const char* format = "0x%X") {
  char b[16];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

// Records where and how often its slots ran. Every subclass stops its worker in its
// own destructor, as the library expects.
class Recorder : public CVxThread {
 public:
  ~Recorder() override { ShutdownThread(); }
  std::atomic<int> entries{0}, passes{0}, exits{0};
  std::atomic<UINT> entryThread{0}, exitThread{0};

 protected:
  void ThreadEntry() override {
    entryThread = static_cast<UINT>(gettid());
    ++entries;
  }
  void ThreadExit() override {
    exitThread = static_cast<UINT>(gettid());
    ++exits;
  }
};

// A Run that sleeps a minute per pass: only a stop can end it in time.
class Sleeper : public Recorder {
 protected:
  int Run() override {
    ++passes;
    Sleep(60000);
    return 1;
  }
};

TEST(CVxThreadTest, StopWakesASleepingWorker) {
  wtest::WatchCapture watch;
  Sleeper t;
  ASSERT_EQ(t.CreateThread(0), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return t.passes > 0; }));
  EXPECT_EQ(t.ShutdownThread(), 1);
  EXPECT_FALSE(watch.Contains("TIME OUT"));  // the 10 s bound was never reached
  EXPECT_EQ(t.entries, 1);
  EXPECT_EQ(t.exits, 1);
  EXPECT_EQ(t.entryThread, t.GetThreadID());
  EXPECT_EQ(t.exitThread, t.GetThreadID());
  EXPECT_NE(t.GetThreadID(), static_cast<UINT>(gettid()));
  EXPECT_TRUE(watch.Contains("Thread:" + Hex(t.GetThreadID()) + " Create Successs...\n"));
  EXPECT_TRUE(watch.Contains("Try Stop Thread:" + Hex(t.GetThreadID()) + " ...\n"));
  // Stopped once: the second stop has nothing to do.
  EXPECT_EQ(t.ShutdownThread(), 0);
  EXPECT_EQ(t.Sleep(1000), 0);
}

TEST(CVxThreadTest, DefaultSlotsWriteTheirLines) {
  wtest::WatchCapture watch;
  CVxThread t;
  ASSERT_EQ(t.CreateThread(0), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return watch.Contains("Entry...."); }));
  EXPECT_EQ(t.ShutdownThread(), 1);  // the default Run's 5 s sleep ends at the stop
  EXPECT_TRUE(watch.Contains("Thread " + Hex(t.GetThreadID()) + " Entry....\n"));
  EXPECT_TRUE(watch.Contains("Thread " + Hex(t.GetThreadID()) + " Exit ...\n"));
}

TEST(CVxThreadTest, CreateTwiceIsRefused) {
  wtest::WatchCapture watch;
  Sleeper t;
  ASSERT_EQ(t.CreateThread(0), 1);
  UINT id = t.GetThreadID();
  EXPECT_EQ(t.CreateThread(0), 0);
  EXPECT_TRUE(watch.Contains("The Thread Start Already.....\n"));
  EXPECT_EQ(t.GetThreadID(), id);
  EXPECT_EQ(t.ShutdownThread(), 1);
  EXPECT_EQ(t.CreateThread(0), 0);  // a stopped object is not started again
}

TEST(CVxThreadTest, CreatedSuspendedThenStopped) {
  Sleeper t;
  ASSERT_EQ(t.CreateThread(1), 1);
  EXPECT_NE(t.GetThreadID(), 0u);
  EXPECT_EQ(t.entries, 0);  // nothing runs before a resume
  EXPECT_EQ(t.ShutdownThread(), 1);
  EXPECT_EQ(t.entries, 1);
  EXPECT_EQ(t.passes, 0);  // the stop is seen before the first pass
  EXPECT_EQ(t.exits, 1);
}

// Runs one pass that waits for the test, then counts passes.
class Gated : public Recorder {
 public:
  std::promise<void> open;
  std::atomic<bool> inFirst{false}, firstDone{false};

 protected:
  int Run() override {
    if (!firstDone) {
      inFirst = true;
      open.get_future().wait();
      firstDone = true;
      return 1;
    }
    ++passes;
    return Sleep(1);
  }
};

TEST(CVxThreadTest, SuspendedWorkerPausesBetweenPassesUntilResumed) {
  Gated t;
  ASSERT_EQ(t.CreateThread(0), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return t.inFirst.load(); }));
  EXPECT_EQ(t.SuspendThread(), 1);
  t.open.set_value();
  ASSERT_TRUE(wtest::WaitFor([&] { return t.firstDone.load(); }));
  EXPECT_EQ(t.passes, 0);
  EXPECT_EQ(t.ResumeThread(), 1);
  EXPECT_TRUE(wtest::WaitFor([&] { return t.passes > 0; }));
  EXPECT_EQ(t.ShutdownThread(), 1);
}

// Suspends itself inside its pass and then sleeps: the sleep lasts until the stop.
class SelfSuspender : public Recorder {
 public:
  std::atomic<int> sleepResult{-1};
  std::atomic<bool> suspended{false};

 protected:
  int Run() override {
    SuspendThread();
    suspended = true;
    sleepResult = Sleep(0);
    return 0;
  }
};

TEST(CVxThreadTest, SuspendedWorkerStaysInItsSleep) {
  SelfSuspender t;
  ASSERT_EQ(t.CreateThread(0), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return t.suspended.load(); }));
  EXPECT_EQ(t.ShutdownThread(), 1);
  EXPECT_EQ(t.sleepResult, 0);  // woken by the stop, not by the time
  EXPECT_EQ(t.exits, 1);
}

// Sleeps without limit each pass and counts how its sleeps ended.
class Waiter : public Recorder {
 public:
  std::atomic<int> woken{0}, stopped{0};

 protected:
  int Run() override {
    ++passes;
    (Sleep(-1) ? woken : stopped)++;
    return 1;
  }
};

// A wake ends a sleep without limit as its time running out would (1), one that comes
// before the sleep ends the next sleep at once, and only one sleep per wake; a stop
// still ends it with 0.
TEST(CVxThreadTest, WakeEndsASleepWithoutLimitAndStopStillEndsIt) {
  for (bool wakeFirst : {false, true}) {
    SCOPED_TRACE(wakeFirst);
    Waiter t;
    if (wakeFirst) t.WakeThread();
    ASSERT_EQ(t.CreateThread(0), 1);
    if (!wakeFirst) {
      ASSERT_TRUE(wtest::WaitFor([&] { return t.passes == 1; }));
      t.WakeThread();
    }
    ASSERT_TRUE(wtest::WaitFor([&] { return t.woken == 1 && t.passes == 2; }));
    EXPECT_EQ(t.ShutdownThread(), 1);
    EXPECT_EQ(t.woken, 1) << "one wake ended more than one sleep";
    EXPECT_EQ(t.stopped, 1);
  }
}

// Tries to stop itself, then ends by returning 0.
class SelfStopper : public Recorder {
 public:
  std::atomic<int> result{-1};

 protected:
  int Run() override {
    result = ShutdownThread();
    return 0;
  }
};

TEST(CVxThreadTest, StopFromTheWorkerIsRefusedAndAnEndedWorkerIsReported) {
  wtest::WatchCapture watch;
  SelfStopper t;
  ASSERT_EQ(t.CreateThread(0), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return t.ResumeThread() == 0; }));  // the worker is gone
  EXPECT_EQ(t.result, 0);
  EXPECT_TRUE(watch.Contains("*** ERROR  *** Termianl Thread By MySelf ****\n"));
  EXPECT_TRUE(watch.Reported());
  EXPECT_EQ(t.exits, 1);
  EXPECT_EQ(t.ShutdownThread(), 0);
  EXPECT_TRUE(watch.Contains("The Thread already exit.. " + Hex(t.GetThreadID(), "%x") + "..\n"));
  EXPECT_EQ(t.ShutdownThread(), 0);
  EXPECT_EQ(t.Sleep(10), 0);  // no stop event once the worker has ended
}

// A Run that ignores the stop until the test lets it go.
class Stuck : public Recorder {
 public:
  std::promise<void> release;
  std::atomic<bool>* returned = nullptr;

 protected:
  int Run() override {
    ++passes;
    release.get_future().wait();
    *returned = true;
    return 0;
  }
};

TEST(CVxThreadTest, WorkerThatDoesNotStopIsAbandonedAfterTheBound) {
  wtest::WatchCapture watch;
  std::atomic<bool> returned{false};
  {
    Stuck t;
    t.returned = &returned;
    t.SetStopTimeout(200);
    ASSERT_EQ(t.CreateThread(0), 1);
    ASSERT_TRUE(wtest::WaitFor([&] { return t.passes > 0; }));
    EXPECT_EQ(t.ShutdownThread(), 1);
    EXPECT_TRUE(watch.Contains("TIME OUT:" + Hex(t.GetThreadID()) + " ...\n"));
    EXPECT_EQ(t.ShutdownThread(), 0);
    t.release.set_value();
    ASSERT_TRUE(wtest::WaitFor([&] { return returned.load(); }));
    EXPECT_EQ(t.exits, 0);  // an abandoned worker calls its object no more
  }
}

// Forgets to stop its worker in its destructor.
class Careless : public CVxThread {
 protected:
  int Run() override { return Sleep(60000); }
};

TEST(CVxThreadTest, DestroyingARunningThreadIsReportedAndStillStopsIt) {
  wtest::WatchCapture watch;
  auto* t = new Careless;
  ASSERT_EQ(t->CreateThread(0), 1);
  UINT id = t->GetThreadID();
  delete t;
  EXPECT_TRUE(watch.Contains("Try Stop Thread:" + Hex(id) + " ...\n"));
  EXPECT_TRUE(watch.Contains("ShutdownThread() before the destructor"));
  EXPECT_FALSE(watch.Contains("TIME OUT"));
}

// Deletes itself on its first pass.
class SelfDeleter : public CVxThread {
 public:
  std::atomic<bool>* exited = nullptr;

 protected:
  int Run() override {
    delete this;
    return 0;
  }
  void ThreadExit() override { *exited = true; }  // a use after free if it ran
};

TEST(CVxThreadTest, DeletingFromTheWorkerLeavesTheObjectAlone) {
  wtest::WatchCapture watch;
  std::atomic<bool> exited{false};
  auto* t = new SelfDeleter;
  t->exited = &exited;
  ASSERT_EQ(t->CreateThread(0), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return watch.Contains("*** ERROR  *** Release Thread By MySelf ****\n"); }));
  // The error report follows that line on the worker.
  EXPECT_TRUE(wtest::WaitFor([&] { return watch.Contains("-----WATCH_ERROR_END-----"); }));
  EXPECT_TRUE(watch.Reported());
  EXPECT_FALSE(exited);
}

TEST(CVxThreadTest, WithoutAWorker) {
  CVxThread t;
  EXPECT_EQ(t.GetThreadID(), 0u);
  EXPECT_EQ(t.GetThreadPriority(), -1);
  EXPECT_EQ(t.SetThreadPriority(THREAD_PRIORITY_LOWEST), 0);
  EXPECT_EQ(t.SuspendThread(), 0);
  EXPECT_EQ(t.ResumeThread(), 0);
  EXPECT_EQ(t.Sleep(10), 0);
  EXPECT_EQ(t.ShutdownThread(), 0);
}

// A worker that ends by itself on its first pass.
class OnePass : public Recorder {
 protected:
  int Run() override { return 0; }
};

// Every stop that finds no worker returns 0 and writes the same error line.
TEST(CVxThreadTest, StopWithNoWorkerSaysItAlreadyExited) {
  struct Case {
    const char* what;
    void (*prepare)(Sleeper&, OnePass&);
    bool useOnePass;
  };
  const Case cases[] = {
      {"never created", [](Sleeper&, OnePass&) {}, false},
      {"stopped before",
       [](Sleeper& s, OnePass&) {
         ASSERT_EQ(s.CreateThread(0), 1);
         ASSERT_EQ(s.ShutdownThread(), 1);
       },
       false},
      {"ended by itself",
       [](Sleeper&, OnePass& o) {
         ASSERT_EQ(o.CreateThread(0), 1);
         ASSERT_TRUE(wtest::WaitFor([&] { return o.exits == 1; }));
       },
       true},
  };
  for (const Case& c : cases) {
    Sleeper s;
    OnePass o;
    c.prepare(s, o);
    CVxThread& t = c.useOnePass ? static_cast<CVxThread&>(o) : s;
    for (int round = 0; round < 2; ++round) {
      wtest::WatchCapture watch;
      EXPECT_EQ(t.ShutdownThread(), 0) << c.what << ", stop " << round;
      EXPECT_TRUE(watch.Contains("The Thread already exit.. " + Hex(t.GetThreadID(), "%x") + "..\n"))
          << c.what << ", stop " << round;
    }
  }
}

class Ticker : public Recorder {
 public:
  std::atomic<int> slept{-1};

 protected:
  int Run() override {
    slept = Sleep(1);
    return 1;
  }
};

TEST(CVxThreadTest, SleepRunsOutAndPriorityIsTheWorkers) {
  Ticker t;
  ASSERT_EQ(t.CreateThread(0), 1);
  EXPECT_TRUE(wtest::WaitFor([&] { return t.slept == 1; }));
  EXPECT_EQ(t.SetThreadPriority(THREAD_PRIORITY_BELOW_NORMAL), 1);  // lowering needs no privilege
  EXPECT_EQ(t.GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_EQ(t.SetThreadPriority(7), 0);  // no such priority
  EXPECT_EQ(t.GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
  // Raising again needs the privilege; the result says whether it happened.
  int raised = t.SetThreadPriority(THREAD_PRIORITY_NORMAL);
  EXPECT_EQ(raised == 1, t.GetThreadPriority() == THREAD_PRIORITY_NORMAL);
  EXPECT_EQ(t.ShutdownThread(), 1);
  EXPECT_EQ(t.GetThreadPriority(), -1);
}

}  // namespace
