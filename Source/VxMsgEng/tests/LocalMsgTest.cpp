#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>

#include <future>
#include <numeric>
#include <optional>
#include <random>
#include <thread>

#include "LMsgTestSupport.h"
#include "VxPlatform/Window.h"
#include "WindowThread.h"

namespace {

using namespace std::chrono_literals;
using namespace lmsgtest;

constexpr const char* kChannel = "Wattlore2004";
constexpr UINT X = VxMakeDataID(1, DATA_KIND_MEASURE, 0x10);
constexpr UINT Y = VxMakeDataID(1, DATA_KIND_MEASURE, 0x11);
constexpr UINT Z = VxMakeDataID(2, DATA_KIND_SYSTEM, 0x1005);

// Children are forked before the parent starts engine threads: a thread that holds a
// lock at the fork would leave the child's copy locked for ever.

TEST_F(LMsgTest, DeliveryBetweenProcessesAndEnginesOfOneProcess) {
  Signal toParent, toChild;
  pid_t child = wtest::ForkChild([&] {
    Inbox inbox;
    Engine b(inbox);
    if (!Attach(b, kChannel)) return 2;
    toParent.Send('r');
    if (!inbox.WaitCount(1)) return 3;
    auto first = inbox.Got()[0];
    if (first.param != 1 || first.group.GetSize() != 1 || first.group[X].Get_int() != 10) return 4;
    if (!b.SendMsg(Ints({{Y, 20}}), 2)) return 5;
    if (toChild.Wait() != 'q') return 6;
    // B saw A's messages but not its own; the second may still be on its way.
    if (!inbox.WaitCount(2)) return 8;
    return inbox.Params() == std::vector<UINT>{1, 3} ? 0 : 7;
  });
  ASSERT_EQ(toParent.Wait(), 'r');

  Inbox aIn, a2In;
  Engine a(aIn), a2(a2In);
  ASSERT_EQ(Attach(a, kChannel), 1);
  ASSERT_EQ(Attach(a2, kChannel), 1);
  ASSERT_EQ(a.SendMsg(Ints({{X, 10}}), 1), 1);
  ASSERT_TRUE(a2In.WaitCount(2));
  ASSERT_TRUE(aIn.WaitCount(1));
  EXPECT_EQ(a2In.Params(), (std::vector<UINT>{1, 2}));  // same process, other engine
  EXPECT_EQ(aIn.Params(), (std::vector<UINT>{2}));      // never its own
  EXPECT_EQ(aIn.Got()[0].group[Y].Get_int(), 20);

  // A newcomer gets no earlier message, but the latest value of every id.
  Inbox nIn;
  Engine n(nIn);
  ASSERT_EQ(Attach(n, kChannel), 1);
  ASSERT_EQ(a.SendMsg(Ints({{Z, 30}, {X, 11}}), 3), 1);
  ASSERT_TRUE(nIn.WaitCount(1));
  ASSERT_TRUE(a2In.WaitCount(3));
  EXPECT_EQ(nIn.Params(), (std::vector<UINT>{3}));
  CVxkDataGroup now = Ints({{0x777, 1}});  // what the caller held stays
  ASSERT_EQ(n.GetData(now), 1);
  EXPECT_EQ(now.GetSize(), 4);
  EXPECT_EQ(now[X].Get_int(), 11);  // sent twice: the later value
  EXPECT_EQ(now[Y].Get_int(), 20);
  EXPECT_EQ(now[Z].Get_int(), 30);
  EXPECT_EQ(now[0x777].Get_int(), 1);

  toChild.Send('q');
  EXPECT_EQ(wtest::WaitChild(child), 0);

  // X took one table slot: X, Y, Z fill the first three, the fourth is free.
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  auto tableId = [&](int slot) { return static_cast<UINT>(raw.Word(4194572 + 128 * size_t(slot))); };
  EXPECT_EQ(tableId(0), X);
  EXPECT_EQ(tableId(1), Y);
  EXPECT_EQ(tableId(2), Z);
  EXPECT_EQ(tableId(3), 0u);
}

// A window that records the engine's window messages on its own thread.
class RecordingWindow {
 public:
  static constexpr UINT kMsg = 8024;
  HWND hwnd() const { return window_.hwnd(); }
  Inbox inbox;

 private:
  WindowThread window_{[this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kMsg) inbox.Add(*reinterpret_cast<CVxkDataGroup*>(w), static_cast<UINT>(l));
    return 0;
  }};
};

TEST_F(LMsgTest, SubscriptionListFiltersWhatIsDeliveredAndCached) {
  RecordingWindow window;
  Inbox sIn, tIn, s2In;
  Engine t(tIn);
  ASSERT_EQ(Attach(t, kChannel), 1);
  ASSERT_EQ(t.SendMsg(Ints({{X, 1}, {Y, 1}}), 9), 1);  // before the subscriber came
  Engine s(sIn);
  ASSERT_EQ(s.InitEngine(kChannel, {X}, window.hwnd(), RecordingWindow::kMsg, 1000, 128), 1);

  ASSERT_EQ(t.SendMsg(Ints({{Y, 2}}), 1), 1);
  ASSERT_EQ(t.SendMsg(Ints({{Y, 3}, {X, 3}}), 2), 1);
  ASSERT_TRUE(sIn.WaitCount(2));
  ASSERT_TRUE(window.inbox.WaitCount(2));
  for (Inbox* in : {&sIn, &window.inbox}) {
    auto got = in->Got();
    EXPECT_EQ(got[0].param, 1u);
    EXPECT_EQ(got[0].group.GetSize(), 0);  // only B: an empty group, delivered all the same
    EXPECT_EQ(got[1].param, 2u);
    ASSERT_EQ(got[1].group.GetSize(), 1);
    EXPECT_EQ(got[1].group[X].Get_int(), 3);
  }

  // The cache holds the subscribed ids: what was in the table at the start, then what
  // arrived and what this engine sent itself.
  CVxkDataGroup cached;
  ASSERT_EQ(s.GetData(cached), 1);
  ASSERT_EQ(cached.GetSize(), 1);
  EXPECT_EQ(cached[X].Get_int(), 3);
  Engine s2(s2In);
  ASSERT_EQ(Attach(s2, kChannel, {X, Z}), 1);
  ASSERT_EQ(s2.GetData(cached), 1);
  ASSERT_EQ(cached.GetSize(), 1);
  EXPECT_EQ(cached[X].Get_int(), 3);
  ASSERT_EQ(s2.SendMsg(Ints({{Z, 4}, {Y, 4}}), 3), 1);
  ASSERT_EQ(s2.GetData(cached), 1);
  EXPECT_EQ(cached.GetSize(), 2);
  EXPECT_EQ(cached[Z].Get_int(), 4);
}

TEST_F(LMsgTest, StalledReaderLosesTheOldestAndTheSenderWaitsForIt) {
  Signal toParent, toChild;
  pid_t child = wtest::ForkChild([&] {
    Inbox inbox;
    Engine b(inbox);
    if (!Attach(b, kChannel)) return 2;
    LMsgTestAccess::SetPaused(b, true);
    toParent.Send('p');
    if (toChild.Wait() != 'g') return 3;
    LMsgTestAccess::SetPaused(b, false);
    if (!inbox.WaitCount(31)) return 4;
    toParent.Send('c');
    if (!inbox.WaitCount(32)) return 5;
    std::vector<UINT> want;
    for (UINT k = 2; k <= 32; ++k) want.push_back(k);
    want.push_back(100);
    return inbox.Params() == want ? 0 : 6;
  });
  ASSERT_EQ(toParent.Wait(), 'p');

  Inbox aIn;
  Engine a(aIn);
  ASSERT_EQ(Attach(a, kChannel), 1);
  const int aSlot = LMsgTestAccess::ReaderSlot(a);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  for (UINT k = 1; k <= 32; ++k) {
    // The sender's own reader has read everything, so only the stalled one can be full.
    ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(aSlot) == raw.Write(); }));
    const int before = LMsgTestAccess::BackPressureWaits(a);
    ASSERT_EQ(a.SendMsg(Ints({{X, int(k)}}), k), 1);
    EXPECT_EQ(LMsgTestAccess::BackPressureWaits(a) - before, k == 32 ? 6 : 0) << "send " << k;
  }
  auto overload = LinesContaining("OVER LOAD");
  ASSERT_EQ(overload.size(), 1u);
  EXPECT_EQ(overload[0], "******  OVER LOAD  *******  Detail:Data 0\n");  // the child holds reader 0

  toChild.Send('g');
  ASSERT_EQ(toParent.Wait(), 'c');
  ASSERT_EQ(a.SendMsg(Ints({{X, 100}}), 100), 1);
  EXPECT_EQ(wtest::WaitChild(child), 0);
  EXPECT_EQ(LinesWith("OVER LOAD"), 1);
}

// A receiver that holds on to its first message until released.
class HoldingEngine : public CVxLMsg {
 public:
  HoldingEngine(Inbox& inbox, std::shared_future<void> release) : inbox_(inbox), release_(std::move(release)) {}
  ~HoldingEngine() override { StopEngine(); }  // no OnReceive on a half-destroyed engine
  void OnReceive(CVxkDataGroup* group, UINT param) override {
    inbox_.Add(*group, param);
    if (param == 1) release_.wait();
  }

 private:
  Inbox& inbox_;
  std::shared_future<void> release_;
};

TEST_F(LMsgTest, ReaderOverrunWhileDeliveringKeepsItsPlace) {
  std::promise<void> release;
  Inbox aIn, bIn;
  Engine a(aIn);
  HoldingEngine b(bIn, release.get_future().share());
  ASSERT_EQ(Attach(b, kChannel), 1);
  ASSERT_EQ(Attach(a, kChannel), 1);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  const int aSlot = LMsgTestAccess::ReaderSlot(a);
  ASSERT_EQ(a.SendMsg(Ints({{X, 1}}), 1), 1);
  ASSERT_TRUE(bIn.WaitCount(1));  // b is inside its first delivery now
  for (UINT k = 2; k <= 32; ++k) {
    ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(aSlot) == raw.Write(); }));
    ASSERT_EQ(a.SendMsg(Ints({{X, int(k)}}), k), 1);
  }
  // The last send found b full and pushed it past the slot it is delivering.
  EXPECT_EQ(LinesWith("OVER LOAD"), 1);
  release.set_value();
  ASSERT_TRUE(bIn.WaitCount(32));
  std::vector<UINT> want;
  for (UINT k = 1; k <= 32; ++k) want.push_back(k);
  EXPECT_EQ(bIn.Params(), want);
}

TEST_F(LMsgTest, SilentReaderSlotIsReclaimedByAge) {
  struct Case {
    int reclaimAge;
    int silentFor;
    bool reclaimed;
  };
  const Case cases[] = {{60, 59, false}, {60, 61, true}, {5, 4, false}, {5, 6, true}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string channel = "Reclaim" + std::to_string(n++);
    Inbox in;
    Engine first(in);
    ASSERT_EQ(Attach(first, channel.c_str()), 1);
    RawRegion raw(channel);
    ASSERT_TRUE(raw.ok());
    // Reader 1 as a dead process left it.
    raw.SetWord(12 + 4, raw.Write());
    raw.SetWord(140 + 4, LMsgHeartbeatNow() - c.silentFor);
    const int linesBefore = LinesWith("回收资源");

    Engine next(in);
    CVxLMsg::Timing timing;
    timing.reclaimAge = std::chrono::seconds(c.reclaimAge);
    next.SetTiming(timing);
    ASSERT_EQ(Attach(next, channel.c_str()), 1);
    EXPECT_EQ(LMsgTestAccess::ReaderSlot(next), c.reclaimed ? 1 : 2) << c.silentFor;
    EXPECT_EQ(LinesWith("回收资源  readptr 1\n") - linesBefore, c.reclaimed ? 1 : 0) << c.silentFor;
  }
}

// The heartbeat clock of the engines of one test, shared with forked children.
class SharedClock {
 public:
  SharedClock() {
    void* p = mmap(nullptr, sizeof(std::atomic<int32_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    now_ = p == MAP_FAILED ? nullptr : new (p) std::atomic<int32_t>(LMsgHeartbeatNow());
  }
  ~SharedClock() {
    if (now_) munmap(now_, sizeof *now_);
  }
  bool ok() const { return now_ != nullptr; }
  int32_t Now() const { return now_->load(); }
  void Advance(int seconds) { now_->fetch_add(seconds); }
  CVxLMsg::Timing Timing() const {
    CVxLMsg::Timing t;
    std::atomic<int32_t>* now = now_;
    t.clock = [now] { return now->load(); };
    return t;
  }

 private:
  std::atomic<int32_t>* now_;
};

// A forked child that ends with the test, also when the test fails.
struct ChildProcess {
  pid_t pid = -1;
  ~ChildProcess() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

TEST_F(LMsgTest, DeadReaderWithAFullRingDoesNotSlowSenders) {
  SharedClock clock;
  ASSERT_TRUE(clock.ok());
  const CVxLMsg::Timing timing = clock.Timing();
  Signal toParent;
  ChildProcess child;
  child.pid = wtest::ForkChild([&] {
    Inbox inbox;
    Engine reader(inbox);
    reader.SetTiming(timing);
    LMsgTestAccess::SetPaused(reader, true);  // holds its slot, never reads
    if (!Attach(reader, kChannel)) return 2;
    toParent.Send('r');
    pause();
    return 0;
  });
  ASSERT_EQ(toParent.Wait(), 'r');

  Inbox in;
  Engine sender(in);
  sender.SetTiming(timing);
  ASSERT_EQ(Attach(sender, kChannel), 1);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  const int own = LMsgTestAccess::ReaderSlot(sender);
  for (UINT k = 1; k <= 31; ++k) {
    ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(own) == raw.Write(); }));
    ASSERT_EQ(sender.SendMsg(Ints({{X, int(k)}}), k), 1);
  }
  ASSERT_EQ(raw.Read(0), (raw.Write() + 1) % 32);  // the child's ring is full

  kill(child.pid, SIGKILL);
  ASSERT_EQ(wtest::WaitChild(child.pid), 128 + SIGKILL);
  child.pid = -1;
  clock.Advance(3);
  // The sender's own reader may fall behind here; it is paused so that only heartbeats,
  // not its pace, decide.
  LMsgTestAccess::SetPaused(sender, true);
  const int before = LMsgTestAccess::BackPressureWaits(sender);
  for (int k = 0; k < 1000; ++k) ASSERT_EQ(sender.SendMsg(Ints({{Y, k}}), 200), 1) << k;
  EXPECT_EQ(LMsgTestAccess::BackPressureWaits(sender) - before, 0);
  // Senders stop waiting for it, but its slot is reclaimed only by age.
  EXPECT_NE(raw.Read(0), -1);
  EXPECT_EQ(LinesWith("回收资源"), 0);
}

// A reader busy with one message is waited for while its heartbeat is fresh.
TEST_F(LMsgTest, SendersWaitOnlyForReadersWithAFreshHeartbeat) {
  struct Case {
    int silentFor;  // seconds since the busy reader's last heartbeat
    bool waits;     // whether the send that finds it full waits for it
  };
  const Case cases[] = {{0, true}, {2, true}, {3, false}, {30, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.silentFor);
    const std::string channel = "Pressure" + std::to_string(n++);
    SharedClock clock;
    ASSERT_TRUE(clock.ok());
    std::promise<void> release;
    Inbox sIn, rIn;
    Engine sender(sIn);
    HoldingEngine reader(rIn, release.get_future().share());
    sender.SetTiming(clock.Timing());
    reader.SetTiming(clock.Timing());
    ASSERT_EQ(Attach(reader, channel.c_str()), 1);
    ASSERT_EQ(Attach(sender, channel.c_str()), 1);
    RawRegion raw(channel);
    ASSERT_TRUE(raw.ok());
    const int own = LMsgTestAccess::ReaderSlot(sender);
    ASSERT_EQ(sender.SendMsg(Ints({{X, 1}}), 1), 1);
    ASSERT_TRUE(rIn.WaitCount(1));  // inside its first delivery now
    for (UINT k = 2; k <= 31; ++k) {
      ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(own) == raw.Write(); }));
      ASSERT_EQ(sender.SendMsg(Ints({{X, int(k)}}), k), 1);
    }
    ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(own) == raw.Write(); }));
    clock.Advance(c.silentFor);
    const int before = LMsgTestAccess::BackPressureWaits(sender);
    ASSERT_EQ(sender.SendMsg(Ints({{X, 32}}), 32), 1);
    // How many timed waits a full reader costs depends on the scheduler; that there are
    // any is the rule.
    EXPECT_EQ(LMsgTestAccess::BackPressureWaits(sender) - before > 0, c.waits);
    release.set_value();
  }
}

TEST_F(LMsgTest, QuietEngineKeepsItsSlotByItsIdleHeartbeat) {
  struct Case {
    bool polls;  // a paused engine stands for one whose idle heartbeat is missing
    bool reclaimed;
  };
  const Case cases[] = {{true, false}, {false, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.polls);
    const std::string channel = "Quiet" + std::to_string(n++);
    SharedClock clock;
    ASSERT_TRUE(clock.ok());
    Inbox in;
    Engine first(in), quiet(in);
    CVxLMsg::Timing timing = clock.Timing();
    timing.idleWake = 100ms;
    first.SetTiming(timing);
    quiet.SetTiming(timing);
    ASSERT_EQ(Attach(first, channel.c_str()), 1);
    if (!c.polls) LMsgTestAccess::SetPaused(quiet, true);
    ASSERT_EQ(Attach(quiet, channel.c_str()), 1);
    const int slot = LMsgTestAccess::ReaderSlot(quiet);
    RawRegion raw(channel);
    ASSERT_TRUE(raw.ok());
    // A minute passes with nothing sent; the idle heartbeat comes every 100 ms.
    clock.Advance(61);
    const int firstSlot = LMsgTestAccess::ReaderSlot(first);
    ASSERT_TRUE(wtest::WaitFor([&] { return raw.Beat(firstSlot) == clock.Now(); }));
    if (c.polls) {
      ASSERT_TRUE(wtest::WaitFor([&] { return raw.Beat(slot) == clock.Now(); }));
    }
    const int linesBefore = LinesWith("回收资源");
    Engine next(in);
    next.SetTiming(clock.Timing());
    ASSERT_EQ(Attach(next, channel.c_str()), 1);
    EXPECT_EQ(LMsgTestAccess::ReaderSlot(next) == slot, c.reclaimed);
    EXPECT_EQ(LinesWith("回收资源  readptr " + std::to_string(slot) + "\n") - linesBefore, c.reclaimed ? 1 : 0);
  }
}

// Holds an engine thread after it found nothing unread and before it sleeps, a given
// number of times. Open() lets a held thread go and holds no more.
class SleepGate {
 public:
  explicit SleepGate(int holds) : holds_(holds) { gate_ = this; }
  ~SleepGate() { gate_ = nullptr; }
  void Open() {
    {
      std::lock_guard<std::mutex> l(m_);
      holds_ = held_;
      go_ = true;
    }
    cv_.notify_all();
  }
  static void Hook() { gate_->Hold(); }
  bool WaitHeld(int n) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, 10s, [&] { return held_ >= n && waiting_; });
  }
  void Go() {
    {
      std::lock_guard<std::mutex> l(m_);
      go_ = true;
    }
    cv_.notify_all();
  }

 private:
  void Hold() {
    std::unique_lock<std::mutex> l(m_);
    if (held_ >= holds_) return;
    ++held_;
    waiting_ = true;
    cv_.notify_all();
    cv_.wait(l, [&] { return go_; });
    go_ = waiting_ = false;
  }
  static inline SleepGate* gate_ = nullptr;
  std::mutex m_;
  std::condition_variable cv_;
  int holds_, held_ = 0;
  bool go_ = false, waiting_ = false;
};

// A sender skips the wake call while no reader sleeps; a reader that is between its
// look at the ring and its sleep when a message comes must still deliver it.
TEST_F(LMsgTest, MessageSentAsTheReaderGoesToSleepIsDelivered) {
  constexpr int kRounds = 3;
  SleepGate gate(kRounds);
  Inbox aIn, bIn;
  Engine a(aIn), b(bIn);
  struct Opener {
    SleepGate& gate;
    ~Opener() { gate.Open(); }  // before the engines stop, also when an assertion fails
  } opener{gate};
  LMsgTestAccess::SetBeforeWait(b, &SleepGate::Hook);
  ASSERT_EQ(Attach(b, kChannel), 1);
  ASSERT_EQ(Attach(a, kChannel), 1);
  for (int k = 1; k <= kRounds; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(gate.WaitHeld(k));
    ASSERT_EQ(a.SendMsg(Ints({{X, k}}), UINT(k)), 1);
    gate.Go();
    ASSERT_TRUE(bIn.WaitCount(size_t(k)));
  }
  std::vector<UINT> want;
  for (int k = 1; k <= kRounds; ++k) want.push_back(UINT(k));
  EXPECT_EQ(bIn.Params(), want);
}

// Messages back to back, a little apart and one at a time: the reader looks for the
// next one awhile in a burst, sleeps when none comes, and a sender of its process
// makes no wake call while it is awake. Each message is delivered, in order; one that
// waits to be delivered before the next is sent shows a lost wake-up at once.
TEST_F(LMsgTest, EveryMessageOfBurstsAndPausesIsDelivered) {
  Inbox aIn, bIn;
  Engine a(aIn), b(bIn);
  ASSERT_EQ(Attach(a, kChannel), 1);
  ASSERT_EQ(Attach(b, kChannel), 1);
  std::mt19937 rng(20041);
  auto pause = [](std::chrono::microseconds d) {
    for (auto until = std::chrono::steady_clock::now() + d; std::chrono::steady_clock::now() < until;) {
    }
  };
  constexpr int kSends = 2000;
  for (int k = 1; k <= kSends; ++k) {
    ASSERT_EQ(a.SendMsg(Ints({{X, k}}), UINT(k)), 1);
    // Never near a full ring: a reader the machine holds up must not lose any.
    if (k - int(bIn.Count()) >= 16) {
      ASSERT_TRUE(bIn.WaitCount(size_t(k - 8))) << k;
    }
    switch (rng() % 4) {
      case 0:
        break;  // the next at once
      case 1:
        pause(10us);
        break;
      case 2:
        pause(100us);
        break;
      default:
        ASSERT_TRUE(bIn.WaitCount(size_t(k))) << k;
    }
  }
  ASSERT_TRUE(bIn.WaitCount(kSends));
  std::vector<UINT> want(kSends);
  std::iota(want.begin(), want.end(), 1u);
  EXPECT_EQ(bIn.Params(), want);
  EXPECT_EQ(LinesWith("OVER LOAD"), 0);
}

// A sender's own engine is moved past its message only when it has read everything:
// what others sent before stays unread for it.
TEST_F(LMsgTest, SendersOwnEngineSkipsItsMessageOnlyWhenCaughtUp) {
  Inbox aIn, bIn;
  Engine a(aIn), b(bIn);
  ASSERT_EQ(Attach(a, kChannel), 1);
  ASSERT_EQ(Attach(b, kChannel), 1);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  const int aSlot = LMsgTestAccess::ReaderSlot(a);
  ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(aSlot) == raw.Write(); }));
  LMsgTestAccess::SetPaused(a, true);
  ASSERT_EQ(b.SendMsg(Ints({{X, 1}}), 1), 1);
  ASSERT_EQ(a.SendMsg(Ints({{X, 10}}), 10), 1);
  ASSERT_EQ(b.SendMsg(Ints({{X, 2}}), 2), 1);
  EXPECT_EQ((raw.Write() - raw.Read(aSlot) + 32) % 32, 3);  // a is still to read all three
  LMsgTestAccess::SetPaused(a, false);
  ASSERT_TRUE(aIn.WaitCount(2));
  ASSERT_TRUE(bIn.WaitCount(1));
  EXPECT_EQ(aIn.Params(), (std::vector<UINT>{1, 2}));
  ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(aSlot) == raw.Write(); }));
  LMsgTestAccess::SetPaused(a, true);  // so only the send can move its pointer
  ASSERT_EQ(a.SendMsg(Ints({{X, 11}}), 11), 1);
  EXPECT_EQ(raw.Read(aSlot), raw.Write());
  LMsgTestAccess::SetPaused(a, false);
  ASSERT_TRUE(bIn.WaitCount(2));
  EXPECT_EQ(bIn.Params(), (std::vector<UINT>{10, 11}));
  EXPECT_EQ(aIn.Count(), 2u);
}

// A send wakes only the readers with something to read: the sender's own engine,
// caught up, sleeps through what its sender writes.
TEST_F(LMsgTest, SendersOwnCaughtUpEngineIsNotWoken) {
  static std::atomic<int> sleeps{0};
  Inbox aIn, bIn;
  Engine a(aIn), b(bIn);
  LMsgTestAccess::SetBeforeWait(a, [] { ++sleeps; });
  ASSERT_EQ(Attach(a, kChannel), 1);
  ASSERT_EQ(Attach(b, kChannel), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return sleeps.load() > 0; }));
  const int before = sleeps.load();
  constexpr int kSends = 50;
  for (int k = 1; k <= kSends; ++k) {
    ASSERT_EQ(a.SendMsg(Ints({{X, k}}), UINT(k)), 1);
    ASSERT_TRUE(bIn.WaitCount(size_t(k)));
  }
  // Woken for each message, it would have gone back to sleep about once per send.
  EXPECT_LT(sleeps.load() - before, 5);
  // It still wakes for what another engine sends.
  ASSERT_EQ(b.SendMsg(Ints({{X, 99}}), 99), 1);
  ASSERT_TRUE(aIn.WaitCount(1));
  EXPECT_EQ(aIn.Params(), (std::vector<UINT>{99}));
}

// A plain engine without a window or subscription list delivers nothing: a sender of
// its process moves it past each message instead of waking it, so it never falls
// behind.
TEST_F(LMsgTest, EngineThatDeliversNothingSleepsThroughTheSendsOfItsProcess) {
  static std::atomic<int> sleeps{0};
  Inbox aIn, bIn;
  Engine a(aIn), b(bIn);
  CVxLMsg deaf;
  LMsgTestAccess::SetBeforeWait(deaf, [] { ++sleeps; });
  ASSERT_EQ(Attach(deaf, kChannel), 1);
  ASSERT_EQ(Attach(a, kChannel), 1);
  ASSERT_EQ(Attach(b, kChannel), 1);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  const int slot = LMsgTestAccess::ReaderSlot(deaf);
  ASSERT_TRUE(wtest::WaitFor([&] { return sleeps.load() > 0 && raw.Read(slot) == raw.Write(); }));
  const int before = sleeps.load();
  constexpr int kSends = 64;  // twice the ring
  for (int k = 1; k <= kSends; ++k) {
    ASSERT_EQ(a.SendMsg(Ints({{X, k}}), UINT(k)), 1);
    ASSERT_TRUE(bIn.WaitCount(size_t(k)));
    EXPECT_EQ(raw.Read(slot), raw.Write()) << k;
  }
  EXPECT_LT(sleeps.load() - before, 5);
  EXPECT_EQ(LinesWith("OVER LOAD"), 0);
  EXPECT_EQ(LMsgTestAccess::BackPressureWaits(a), 0);
  // It still sends, and a derived engine with the same settings still delivers.
  ASSERT_EQ(deaf.SendMsg(Ints({{X, 100}}), 100), 1);
  ASSERT_TRUE(aIn.WaitCount(1));
  EXPECT_EQ(aIn.Params(), (std::vector<UINT>{100}));
}

// An engine that takes only some messages is passed over for the others: a sender of
// its process does not wake it for them, and when it reads them after a pause it does
// not deliver them either.
TEST_F(LMsgTest, EngineTakesOnlyWhatItsFilterAccepts) {
  static std::atomic<int> sleeps{0};
  Inbox aIn, bIn;
  Engine a(aIn), b(bIn);
  b.SetTakes([](const CVxkDataGroup& g) { return g.GetIndex(Y) >= 0; });
  LMsgTestAccess::SetBeforeWait(b, [] { ++sleeps; });
  ASSERT_EQ(Attach(a, kChannel), 1);
  ASSERT_EQ(Attach(b, kChannel), 1);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  const int slot = LMsgTestAccess::ReaderSlot(b);
  const int own = LMsgTestAccess::ReaderSlot(a);
  ASSERT_TRUE(wtest::WaitFor([&] { return sleeps.load() > 0 && raw.Read(slot) == raw.Write(); }));
  const int before = sleeps.load();
  for (int k = 1; k <= 40; ++k) {
    ASSERT_EQ(a.SendMsg(Ints({{X, k}}), UINT(k)), 1);
    EXPECT_EQ(raw.Read(slot), raw.Write()) << k;
  }
  EXPECT_LT(sleeps.load() - before, 5);
  ASSERT_EQ(a.SendMsg(Ints({{X, 1}, {Y, 2}}), 50), 1);
  ASSERT_TRUE(bIn.WaitCount(1));
  // Behind, it reads what it does not take and drops it unseen.
  LMsgTestAccess::SetPaused(b, true);
  ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(own) == raw.Write(); }));
  ASSERT_EQ(a.SendMsg(Ints({{X, 3}}), 51), 1);
  ASSERT_EQ(a.SendMsg(Ints({{Y, 4}}), 52), 1);
  ASSERT_EQ(a.SendMsg(Ints({{X, 5}}), 53), 1);
  // Caught up, it was passed over for the first; the other two wait for it.
  EXPECT_EQ((raw.Write() - raw.Read(slot) + 32) % 32, 2);
  LMsgTestAccess::SetPaused(b, false);
  ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(slot) == raw.Write(); }));
  ASSERT_TRUE(bIn.WaitCount(2));
  EXPECT_EQ(bIn.Params(), (std::vector<UINT>{50, 52}));
}

// A reader asleep far longer than the senders' stale limit is waited for when a burst
// fills its ring before its first pass: the first message it has to read counts as its
// poll.
TEST_F(LMsgTest, LongSleepingReaderFilledByABurstIsWaitedFor) {
  SharedClock clock;
  ASSERT_TRUE(clock.ok());
  Inbox sIn, rIn;
  Engine sender(sIn), reader(rIn);
  sender.SetTiming(clock.Timing());
  reader.SetTiming(clock.Timing());
  ASSERT_EQ(Attach(reader, kChannel), 1);
  ASSERT_EQ(Attach(sender, kChannel), 1);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  const int slot = LMsgTestAccess::ReaderSlot(reader);
  const int own = LMsgTestAccess::ReaderSlot(sender);
  clock.Advance(10);  // no idle beat comes in this test's time
  // Paused, it stands for a reader woken but not yet run.
  LMsgTestAccess::SetPaused(reader, true);
  for (UINT k = 1; k <= 31; ++k) {
    ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(own) == raw.Write(); }));
    ASSERT_EQ(sender.SendMsg(Ints({{X, int(k)}}), k), 1);
  }
  EXPECT_EQ(raw.Beat(slot), clock.Now());
  ASSERT_TRUE(wtest::WaitFor([&] { return raw.Read(own) == raw.Write(); }));
  const int before = LMsgTestAccess::BackPressureWaits(sender);
  ASSERT_EQ(sender.SendMsg(Ints({{X, 32}}), 32), 1);
  EXPECT_GT(LMsgTestAccess::BackPressureWaits(sender) - before, 0);
  LMsgTestAccess::SetPaused(reader, false);
  ASSERT_TRUE(rIn.WaitCount(31));
}

TEST_F(LMsgTest, CreatorHoldsItsSlotBeforeItsFirstPoll) {
  Inbox in;
  Engine creator(in);
  LMsgTestAccess::SetPaused(creator, true);  // it never polls, so only attach wrote its heartbeat
  ASSERT_EQ(Attach(creator, kChannel), 1);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  EXPECT_GE(raw.Beat(0), LMsgHeartbeatNow() - 1);
  Engine next(in);
  ASSERT_EQ(Attach(next, kChannel), 1);
  EXPECT_EQ(LMsgTestAccess::ReaderSlot(next), 1);
  EXPECT_EQ(raw.Read(0), 0);
  EXPECT_EQ(LinesWith("回收资源"), 0);
}

TEST_F(LMsgTest, KilledMutexHolderDoesNotBlockTheChannelAndTheLastHolderTakesItAway) {
  Signal toParent;
  pid_t child = wtest::ForkChild([&] {
    Inbox in;
    Engine c(in);
    if (!Attach(c, kChannel)) return 2;
    if (!c.SendMsg(Ints({{X, 1}}), 1)) return 3;
    auto m = vxp::NamedMutex::Create(std::string(kChannel) + "_BBB");
    if (m->Lock(1000ms) != vxp::NamedMutex::LockResult::Acquired) return 4;
    toParent.Send('l');
    pause();
    return 0;
  });
  ASSERT_EQ(toParent.Wait(), 'l');
  {
    auto raw = std::make_unique<RawRegion>(kChannel);  // keeps the region while the child dies
    ASSERT_TRUE(raw->ok());
    kill(child, SIGKILL);
    ASSERT_EQ(wtest::WaitChild(child), 128 + SIGKILL);
    Inbox in;
    Engine e(in);
    ASSERT_EQ(Attach(e, kChannel), 1);
    CVxkDataGroup now;
    ASSERT_EQ(e.GetData(now), 1);
    EXPECT_EQ(now[X].Get_int(), 1);
    EXPECT_EQ(e.SendMsg(Ints({{Y, 2}}), 2), 1);
    raw.reset();
  }
  EXPECT_FALSE(vxp::NamedObjectExists(kChannel));
  Inbox in;
  Engine fresh(in);
  ASSERT_EQ(Attach(fresh, kChannel), 1);
  EXPECT_EQ(LMsgTestAccess::ReaderSlot(fresh), 0);
  CVxkDataGroup now;
  ASSERT_EQ(fresh.GetData(now), 1);
  EXPECT_EQ(now.GetSize(), 0);
  EXPECT_EQ(RawRegion(kChannel).Write(), 0);
}

TEST_F(LMsgTest, RegionLayoutIsTheSharedFormat) {
  Inbox in;
  Engine e(in);
  ASSERT_EQ(Attach(e, "Global\\WattloreSECrisis", {}, 10, 128), 1);
  ASSERT_EQ(e.SendMsg(Ints({{X, 7}}), 0x55), 1);
  RawRegion raw("WattloreSECrisis");  // the session prefix names the same object
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(raw.Size(), 10u * 128u + 4194572u);
  EXPECT_EQ(raw.Word(0), 10);
  EXPECT_EQ(raw.Word(4), 128);
  EXPECT_EQ(raw.Word(8), 1);  // nWrite
  for (int r = 1; r < 32; ++r) EXPECT_EQ(raw.Read(r), -1) << r;
  EXPECT_GT(raw.Beat(0), 0);
  EXPECT_EQ(raw.Beat(1), 0);

  // Ring slot 0: sender tag, parameter, the group's archive form.
  const BYTE* slot = raw.Bytes() + 268;
  const BYTE item[] = {0x10, 0x00, 0x16, 0x00, 5, 4, 0, 7, 0, 0, 0};  // id, RD_int, length 4, value 7
  EXPECT_NE(raw.Word(268), 0);
  EXPECT_EQ(raw.Word(272), 0x55);
  EXPECT_EQ(raw.Word(276), 1);  // item count
  EXPECT_EQ(std::memcmp(slot + 12, item, sizeof item), 0);
  // Latest-value table: the item's archive form, the rest of the slot zero.
  const BYTE* table = raw.Bytes() + 4194572;
  EXPECT_EQ(std::memcmp(table, item, sizeof item), 0);
  for (size_t i = sizeof item; i < 256; ++i) ASSERT_EQ(table[i], 0) << i;

  // Owner and group only, for the region and its mutex.
  for (const char* name : {"WattloreSECrisis", "WattloreSECrisis_BBB"}) {
    struct stat st {};
    ASSERT_EQ(stat(vxp::ObjectPath(name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0660u) << name;
  }
}

// What the root service creates, the programs of the installation's group can open.
TEST_F(LMsgTest, ChannelOpensForTheProgramFolderGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder a group and the child another user";
  constexpr gid_t kSuite = 4242, kOther = 4243;
  constexpr uid_t kUser = 4244;
  ASSERT_EQ(chown(folder_.Path().c_str(), static_cast<uid_t>(-1), kSuite), 0);
  struct Case {
    bool member;
    int attached;
  };
  const Case cases[] = {{true, 1}, {false, 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const std::string channel = "Grouped" + std::to_string(n++);
    Signal toChild;
    ChildProcess child;
    child.pid = wtest::ForkChild([&] {
      if (toChild.Wait() != 'g') return 2;
      const gid_t groups[] = {kSuite};
      if (setgroups(c.member ? 1 : 0, groups) != 0 || setgid(kOther) != 0 || setuid(kUser) != 0) return 3;
      Inbox in;
      Engine e(in);
      const int attached = Attach(e, channel.c_str());
      if (attached != c.attached) return 4;
      if (!attached) return 0;
      CVxkDataGroup now;
      if (e.GetData(now) != 1 || now.GetIndex(X) < 0 || now[X].Get_int() != 5) return 5;
      return e.SendMsg(Ints({{Y, 6}}), 2) == 1 ? 0 : 6;
    });
    Inbox in;
    Engine creator(in);
    ASSERT_EQ(Attach(creator, channel.c_str()), 1);
    ASSERT_EQ(creator.SendMsg(Ints({{X, 5}}), 1), 1);
    for (const std::string& name : {channel, channel + "_BBB"}) {
      for (const std::string& path : {vxp::ObjectPath(name), vxp::ObjectPath(name) + ".lock"}) {
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_gid, kSuite) << path;
        EXPECT_EQ(st.st_mode & 0777, 0660u) << path;
      }
    }
    toChild.Send('g');
    EXPECT_EQ(wtest::WaitChild(child.pid), 0);
    child.pid = -1;
    if (c.member) {
      ASSERT_TRUE(in.WaitCount(1));
      EXPECT_EQ(in.Got()[0].group[Y].Get_int(), 6);
    }
  }
}

TEST_F(LMsgTest, TableKeepsOnlyWhatFitsAndNoPasswords) {
  struct Case {
    UINT id;
    std::string text;
    bool kept;
  };
  const Case cases[] = {
      {X, "short", true},
      {Y, std::string(200, 'a'), false},  // 207 bytes in archive form: more than a slot
      {VxMakeDataID(0, DATA_KIND_SYSTEM, 0x1031), "user", true},
      {VxMakeDataID(0, DATA_KIND_SYSTEM, 0x1032), "enc1:Z2F0ZXdheQ==", false},
      {VxMakeDataID(0, DATA_KIND_SYSTEM, 0x1038), "enc1:bWFpbA==", false},
      {VxMakeDataID(3, DATA_KIND_SYSTEM, 0x102F), "dial", false},
      {VxMakeDataID(7, DATA_KIND_SYSTEM, 0x100A), "enc1:dmVyaWZ5", false},  // an adapter's verify code
      {VxMakeDataID(7, DATA_KIND_SYSTEM, 0x1009), "verify interval", true},
      {VxMakeDataID(0, DATA_KIND_MEASURE, 0x1032), "not a password", true},
  };
  CVxkDataGroup group;
  for (const Case& c : cases) group.Add(c.text.c_str(), c.id);
  Inbox in;
  Engine sender(in), receiver(in);
  ASSERT_EQ(Attach(sender, kChannel), 1);
  ASSERT_EQ(Attach(receiver, kChannel), 1);
  ASSERT_EQ(sender.SendMsg(group, 1), 1);
  ASSERT_TRUE(in.WaitCount(1));
  const CVxkDataGroup got = in.Got()[0].group;
  CVxkDataGroup kept;
  ASSERT_EQ(receiver.GetData(kept), 1);
  for (const Case& c : cases) {
    EXPECT_STREQ(got[c.id].Get_string(), c.text.c_str()) << std::hex << c.id;  // the message carries all
    EXPECT_EQ(kept.GetIndex(c.id) >= 0, c.kept) << std::hex << c.id;
  }
}

// A table slot holds its id's latest item in archive form and zeros after it, whatever
// the slot held before (a longer item, or bytes that do not read as one).
TEST_F(LMsgTest, TableSlotHoldsTheLatestItemAndZerosAfterIt) {
  Inbox in;
  Engine sender(in);
  ASSERT_EQ(Attach(sender, kChannel), 1);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  BYTE* slot = raw.Bytes() + LMSG_OFF_TABLE;
  const struct {
    const char* name;
    CVxkData item;
    bool damageFirst;
  } steps[] = {
      {"a long text", CVxkData("a text of some length", X), false},
      {"a shorter number", CVxkData(7, X), false},
      {"a short text", CVxkData("ab", X), false},
      {"a number over bytes that do not read", CVxkData(8, X), true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.damageFirst) {
      vxp::NamedMutexLock g(raw.Mutex(), std::chrono::milliseconds(1000));
      std::memset(slot + 4, 0xFF, 124);  // the id stays, the rest does not read
    }
    CVxkDataGroup g;
    g.Add(step.item);
    ASSERT_EQ(sender.SendMsg(g, 0), 1);
    CArchive ar;
    const_cast<CVxkData&>(step.item).Serialize(ar);
    std::vector<BYTE> want = ar.Detach();
    want.resize(128, 0);
    vxp::NamedMutexLock g2(raw.Mutex(), std::chrono::milliseconds(1000));
    EXPECT_EQ(std::vector<BYTE>(slot, slot + 128), want);
  }
}

// Each engine remembers where ids sit in the table; what another engine put there
// must still be found, and a full table still takes new values of the ids it holds.
TEST_F(LMsgTest, EveryEngineUpdatesTheSameTableSlots) {
  Inbox in;
  Engine a(in), b(in);
  ASSERT_EQ(Attach(a, kChannel, {}, 2, 128), 1);
  ASSERT_EQ(Attach(b, kChannel, {}, 2, 128), 1);
  const UINT W = VxMakeDataID(2, DATA_KIND_MEASURE, 0x12);
  const struct {
    Engine* engine;
    UINT id;
    int value;
  } sends[] = {
      {&a, X, 1}, {&b, Y, 2}, {&a, Y, 3}, {&b, X, 4},
      {&a, W, 5},  // no room left
      {&a, X, 6}, {&b, Y, 7},
  };
  for (const auto& s : sends) ASSERT_EQ(s.engine->SendMsg(Ints({{s.id, s.value}}), 0), 1);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  CVxkDataGroup table;
  for (int slot = 0; slot < 2; ++slot) {
    CArchive ar(raw.Bytes() + 4194572 + 128 * slot, 128);
    CVxkData item;
    item.Serialize(ar);
    table.Add(item);
  }
  EXPECT_EQ(table.GetSize(), 2);
  EXPECT_EQ(table.GetID(0), X);
  EXPECT_EQ(table[X].Get_int(), 6);
  EXPECT_EQ(table[Y].Get_int(), 7);
}

// Slots are never given back, so a table full of measurements would refuse every later
// alarm: alarm states, alarm counts and link states take the slots of other ids.
TEST_F(LMsgTest, FullTableStillKeepsAlarmAndLinkStates) {
  auto measure = [](UINT code) { return VxMakeDataID(1, DATA_KIND_MEASURE, code); };
  const UINT alarm = VxMakeDataID(1, DATA_KIND_SYSTEM, 6), alarm2 = VxMakeDataID(2, DATA_KIND_SYSTEM, 999),
             alarm3 = VxMakeDataID(3, DATA_KIND_SYSTEM, 1), link = VxMakeDataID(1, DATA_KIND_SYSTEM, 0x1005),
             count = VxMakeDataID(1, DATA_KIND_SYSTEM, 0x1000), record = VxMakeDataID(1, DATA_KIND_SYSTEM, 0x100F);
  Inbox in;
  Engine a(in), b(in);
  ASSERT_EQ(Attach(a, kChannel, {}, 4, 128), 1);
  ASSERT_EQ(Attach(b, kChannel, {}, 4, 128), 1);
  const struct {
    Engine* engine;
    UINT id;
    int value;
  } sends[] = {
      {&a, measure(1), 1}, {&a, measure(2), 2}, {&a, measure(3), 3}, {&a, measure(4), 4},
      {&a, measure(5), 5},  // no room: not kept
      {&a, record, 5},      // nor is a device record
      {&b, alarm, 1},       // takes the last slot, from measure(4)
      {&a, link, 0},        // a learns what b did, takes measure(3)'s slot
      {&a, count, 0x0100},  {&a, alarm, 0},  // a updates the slot b gave the alarm
      {&b, measure(1), 11}, {&a, measure(4), 44},
      {&b, alarm2, 1},      // the last measurement's slot
      {&a, alarm3, 1},      // nothing left to take
  };
  for (const auto& s : sends) ASSERT_EQ(s.engine->SendMsg(Ints({{s.id, s.value}}), 0), 1);

  const struct {
    UINT id;
    std::optional<int> value;
  } want[] = {{alarm, 0},          {alarm2, 1},         {link, 0},           {count, 0x0100},
              {measure(1), std::nullopt}, {measure(2), std::nullopt}, {measure(3), std::nullopt},
              {measure(4), std::nullopt}, {measure(5), std::nullopt}, {record, std::nullopt},
              {alarm3, std::nullopt}};
  Inbox lateIn;
  Engine late(lateIn);
  ASSERT_EQ(Attach(late, kChannel), 1);
  CVxkDataGroup table;
  ASSERT_EQ(late.GetData(table), 1);
  EXPECT_EQ(table.GetSize(), 4);
  for (const auto& w : want) {
    SCOPED_TRACE(VxFormatDataID(w.id));
    ASSERT_EQ(table.GetIndex(w.id) >= 0, w.value.has_value());
    if (w.value) {
      EXPECT_EQ(table[w.id].Get_int(), *w.value);
    }
  }
  // One line for each engine that found the table full, with its figures.
  EXPECT_EQ(LinesWith("latest-value table full: 4 slots of 128 bytes"), 2);
}

TEST_F(LMsgTest, LaterOpenerJoinsAtTheCreatorsSize) {
  struct Case {
    int creatorSize, joinerSize;
  };
  const Case cases[] = {{6, 1000}, {6, 2}, {6, 6}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joinerSize);
    const std::string channel = "Sized" + std::to_string(n++);
    Inbox in;
    Engine creator(in), joiner(in);
    ASSERT_EQ(Attach(creator, channel.c_str(), {}, c.creatorSize, 128), 1);
    for (int i = 1; i < c.creatorSize; ++i)
      ASSERT_EQ(creator.SendMsg(Ints({{VxMakeDataID(1, DATA_KIND_MEASURE, UINT(i)), i}}), 0), 1);
    ASSERT_EQ(Attach(joiner, channel.c_str(), {}, c.joinerSize, 128), 1);
    RawRegion raw(channel);
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(raw.Size(), size_t(c.creatorSize) * 128u + 4194572u);
    // The joiner fills the creator's last slot, and no slot beyond it.
    const UINT last = VxMakeDataID(1, DATA_KIND_MEASURE, UINT(c.creatorSize));
    const UINT beyond = VxMakeDataID(1, DATA_KIND_MEASURE, UINT(c.creatorSize + 1));
    ASSERT_EQ(joiner.SendMsg(Ints({{last, 100}, {beyond, 101}}), 0), 1);
    CVxkDataGroup table;
    ASSERT_EQ(creator.GetData(table), 1);
    EXPECT_EQ(table.GetSize(), c.creatorSize);
    EXPECT_EQ(table[last].Get_int(), 100);
    EXPECT_EQ(table.GetIndex(beyond), -1);
    CVxkDataGroup seen;
    ASSERT_EQ(joiner.GetData(seen), 1);
    EXPECT_EQ(seen.GetSize(), c.creatorSize);
  }
}

TEST_F(LMsgTest, EnginesSurviveADamagedRegion) {
  Inbox aIn, bIn;
  Engine a(aIn), b(bIn);
  ASSERT_EQ(Attach(a, kChannel, {}, 64, 128), 1);
  ASSERT_EQ(Attach(b, kChannel, {}, 64, 128), 1);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  std::mt19937 rng(7);
  for (UINT round = 1; round <= 20; ++round) {
    {
      vxp::NamedMutexLock g(raw.Mutex(), 1000ms);
      BYTE* base = raw.Bytes();
      // Ring slots and table slots full of noise, some with a plausible item head.
      for (size_t i = 268; i < raw.Size(); i += 4) {
        uint32_t v = rng();
        if (rng() % 8 == 0) v = rng() % 64;  // small counts, lengths and ids
        std::memcpy(base + i, &v, 4);
      }
      for (size_t off : {size_t(8), size_t(12 + 4), size_t(12 + 4 * 5)}) {
        int32_t v = int32_t(rng());
        std::memcpy(base + off, &v, 4);
      }
    }
    // The engines step over what they cannot read and go on. A reader whose own place
    // was damaged starts again with nothing unread, so it may miss what came first.
    ASSERT_TRUE(wtest::WaitFor([&] {
      for (const Received& r : bIn.Got())
        if (r.param == 1000 + round) return true;
      EXPECT_EQ(a.SendMsg(Ints({{X, int(round)}}), 1000 + round), 1);
      return false;
    })) << round;
    CVxkDataGroup now;
    EXPECT_EQ(b.GetData(now), 1);
  }
}

TEST_F(LMsgTest, The33rdEngineFindsNoReaderSlot) {
  Inbox in;
  std::vector<std::unique_ptr<Engine>> engines;
  for (int i = 0; i < 32; ++i) {
    engines.push_back(std::make_unique<Engine>(in));
    ASSERT_EQ(Attach(*engines.back(), kChannel), 1) << i;
  }
  Engine extra(in);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Attach(extra, kChannel), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("消息引擎申请不到可用的共享资源"), std::string::npos);
  EXPECT_EQ(LinesWith("消息引擎申请不到可用的共享资源"), 1);
  EXPECT_EQ(extra.SendMsg(Ints({{X, 1}}), 1), 0);
  // A slot that is given back can be taken.
  engines.pop_back();
  Engine late(in);
  EXPECT_EQ(Attach(late, kChannel), 1);
}

TEST_F(LMsgTest, RefusedCallsChangeNothing) {
  Inbox in;
  Engine idle(in);
  CVxkDataGroup g = Ints({{X, 1}});
  EXPECT_EQ(idle.SendMsg(g, 1), 0);
  EXPECT_EQ(idle.GetData(g), 0);
  EXPECT_EQ(LinesWith("本地引擎没有初始化"), 2);

  struct InitCase {
    const char* name;
    int maxSize, dataSize;
    const char* report;
  };
  const InitCase bad[] = {
      {nullptr, 10, 128, "lpszEngineName && pVxkLMsg"},
      {kChannel, 10, 0, "nDataSize > 0"},
      {kChannel, -1, 128, "nMaxSize > 0"},
  };
  for (const InitCase& c : bad) {
    Engine e(in);
    EXPECT_EQ(e.InitEngine(c.name, {}, nullptr, 0, c.maxSize, c.dataSize), 0) << c.report;
    EXPECT_EQ(LinesWith(c.report), 1) << c.report;
  }
  EXPECT_FALSE(vxp::NamedObjectExists(kChannel));

  Engine e(in);
  ASSERT_EQ(Attach(e, kChannel), 1);
  EXPECT_EQ(Attach(e, kChannel), 0);
  EXPECT_EQ(LinesWith("已经初始化过了"), 1);

  CVxkDataGroup tooMany, tooBig, empty;
  for (UINT i = 1; i <= 1025; ++i) tooMany.Add(int(i), i);
  std::vector<BYTE> bytes(60000, 0xAB);
  for (UINT i = 1; i <= 3; ++i) tooBig.Add(bytes.data(), WORD(bytes.size()), i);
  RawRegion raw(kChannel);
  ASSERT_TRUE(raw.ok());
  for (const CVxkDataGroup* refused : {&tooMany, &tooBig, &empty})
    EXPECT_EQ(e.SendMsg(*refused, 1), 0) << refused->GetSize();
  EXPECT_EQ(LinesWith("发送的数据集数量大于1024"), 1);
  EXPECT_EQ(LinesWith("hDataGroup.GetSize()"), 1);
  EXPECT_EQ(raw.Write(), 0);
  CVxkDataGroup now;
  ASSERT_EQ(e.GetData(now), 1);
  EXPECT_EQ(now.GetSize(), 0);
}

}  // namespace

namespace {

// A derived engine that stops its engine first never sees OnReceive during its own
// destruction, and the engine refuses to send afterwards.
TEST(LocalEngineStop, StopEngineEndsDeliveryAndSending) {
  wtest::TempProgramFolder folder;
  struct Counting : CVxLMsg {
    std::atomic<int> received{0};
    ~Counting() override { StopEngine(); }
    void OnReceive(CVxkDataGroup*, UINT) override { ++received; }
  };
  CVxLMsg sender;
  Counting receiver, witness;
  ASSERT_EQ(sender.InitEngine("StopChannel", {}, nullptr, 0, 40, 25), 1);
  ASSERT_EQ(receiver.InitEngine("StopChannel", {}, nullptr, 0, 40, 25), 1);
  ASSERT_EQ(witness.InitEngine("StopChannel", {}, nullptr, 0, 40, 25), 1);
  CVxkDataGroup g;
  g.Add(VxMakeDataID(1, 0xF, 0x1005), 0);
  ASSERT_EQ(sender.SendMsg(g, 0), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return receiver.received == 1; }));
  receiver.StopEngine();
  receiver.StopEngine();  // idempotent
  EXPECT_EQ(receiver.SendMsg(g, 0), 0);
  ASSERT_EQ(sender.SendMsg(g, 0), 1);
  // Once the witness has the second message, a running receiver would have it too.
  ASSERT_TRUE(wtest::WaitFor([&] { return witness.received == 2; }));
  CVxkDataGroup latest;
  EXPECT_EQ(receiver.GetData(latest), 0);
  EXPECT_EQ(receiver.received, 1);
}

}  // namespace
