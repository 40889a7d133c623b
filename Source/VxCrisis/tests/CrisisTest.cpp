#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "VxCrisis/CrisisChannel.h"
#include "VxCrisis/CrisisTesting.h"
#include "VxCrisis/VxCrisis.h"
#include "VxLMsg.h"
#include "VxPlatform/NamedObject.h"
#include "WattloreTesting/RecordingPower.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

[[maybe_unused]] auto* const kWatchEnv =
    ::testing::AddGlobalTestEnvironment(new wtest::WatchLevelEnvironment({"VxCrisis.dll"}, WATCH_INFO));

using Calls = std::vector<std::string>;
using namespace std::chrono_literals;

// The start times the library sends, as the companion sees them: one (id, value) per
// item, in channel order.
class StartTimes : public CVxLMsg {
 public:
  using Items = std::vector<std::pair<UINT, int>>;
  void OnReceive(CVxkDataGroup* g, UINT) override {
    std::lock_guard<std::mutex> l(m_);
    for (int i = 0; i < g->GetSize(); ++i) {
      const UINT id = g->GetID(i);
      if (id >= MSGID_CRISIS_AC_START && id <= MSGID_CRISIS_UPSOFF_START) items_.push_back({id, g->GetAt(i).Get_int()});
    }
  }
  Items Take() {
    std::lock_guard<std::mutex> l(m_);
    return std::exchange(items_, {});
  }
  // Waits until `n` items have come, then takes them.
  Items Take(size_t n) {
    wtest::WaitFor([&] {
      std::lock_guard<std::mutex> l(m_);
      return items_.size() >= n;
    });
    return Take();
  }

 private:
  std::mutex m_;
  Items items_;
};

CVxkDataGroup Settings(BYTE kind, int cause, BYTE enabled, UINT delay) {
  static constexpr UINT kEnable[3] = {MSGID_CRISIS_IS_AC, MSGID_CRISIS_IS_BATLOW, MSGID_CRISIS_IS_UPSOFF};
  static constexpr UINT kDelay[3] = {MSGID_CRISIS_AC_DELAY, MSGID_CRISIS_BATLOW_DELAY, MSGID_CRISIS_UPSOFF_DELAY};
  CVxkDataGroup g;
  g.Add(static_cast<unsigned char>(0), MSGID_CRISIS_MANAGED);
  g.Add(kind, MSGID_CRISIS_ACTTYPE);
  g.Add(enabled, kEnable[cause]);
  g.Add(delay, kDelay[cause]);
  return g;
}

CVxkDataGroup One(UINT id, int value) {
  CVxkDataGroup g;
  g.Add(value, id);
  return g;
}

class Crisis : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(sender_.InitEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS,
                                 CRISIS_CHANNEL_SLOT_SIZE),
              1);
  }

  void Start() {
    crisis_ = std::make_unique<CVxCrisis>();
    CrisisTestAccess::SetClock(*crisis_, [this] { return base_ + std::chrono::seconds(seconds_.load()); });
    CrisisTestAccess::SetTimeOfDay(*crisis_, [this] { return (kMorning + seconds_.load()) % 86400; });
    ASSERT_NE(crisis_->Initalize(0), 0);
  }

  // Sends a group and waits until the library has taken it.
  void Send(const CVxkDataGroup& g) {
    const int before = CrisisTestAccess::Received(*crisis_);
    ASSERT_EQ(sender_.SendMsg(g, 0), 1);
    ASSERT_TRUE(wtest::WaitFor([&] { return CrisisTestAccess::Received(*crisis_) > before; }));
  }

  void Advance(int seconds) {
    seconds_ += seconds;
    CrisisTestAccess::Tick(*crisis_);
  }

  static constexpr int kMorning = 8 * 3600;  // the time of day at which each test begins
  wtest::WatchCapture watch_;
  wtest::RecordingPower power_{folder_};
  CVxLMsg sender_;
  std::unique_ptr<CVxCrisis> crisis_;
  std::chrono::steady_clock::time_point base_ = std::chrono::steady_clock::now();
  std::atomic<int> seconds_{0};
};

// The library's thread sleeps until the nearest countdown ends, and without limit while
// none runs, so an idle computer is not woken every second.
TEST_F(Crisis, ThreadSleepsUntilTheNearestCountdownEnds) {
  using std::chrono::milliseconds;
  Start();
  EXPECT_EQ(CrisisTestAccess::TimeToNextDue(*crisis_), std::nullopt);
  Send(Settings(0, CRISIS_CAUSE_AC, 1, 60));
  Send(Settings(0, CRISIS_CAUSE_BATLOW, 1, 30));
  EXPECT_EQ(CrisisTestAccess::TimeToNextDue(*crisis_), std::nullopt) << "settings start no countdown";
  Send(One(MSGID_CRISIS_AC_FAIL, 1));
  EXPECT_EQ(CrisisTestAccess::TimeToNextDue(*crisis_), milliseconds(60000));
  seconds_ += 20;
  Send(One(MSGID_CRISIS_BAT_LOW, 1));
  EXPECT_EQ(CrisisTestAccess::TimeToNextDue(*crisis_), milliseconds(30000)) << "the nearer of the two";
  seconds_ += 45;
  EXPECT_EQ(CrisisTestAccess::TimeToNextDue(*crisis_), milliseconds(0)) << "overdue";
  Send(One(MSGID_CRISIS_USER_CANCEL, 1));
  EXPECT_EQ(CrisisTestAccess::TimeToNextDue(*crisis_), std::nullopt);
  EXPECT_TRUE(power_.Calls().empty());
}

TEST_F(Crisis, TriggerThenItsDelayRunsTheShutdownKind) {
  struct Case {
    BYTE kind;
    UINT trigger;
    int cause;
    UINT delay;
    const char* command;
  } cases[] = {
      {0, MSGID_CRISIS_AC_FAIL, CRISIS_CAUSE_AC, 30, "PowerOff"},
      {1, MSGID_CRISIS_BAT_LOW, CRISIS_CAUSE_BATLOW, 5, "Hibernate"},
      {0, MSGID_CRISIS_UPS_OFF, CRISIS_CAUSE_UPSOFF, 1, "PowerOff"},
  };
  Calls expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Start();
    Send(Settings(c.kind, c.cause, 1, c.delay));
    Send(One(c.trigger, 1));
    EXPECT_TRUE(CrisisTestAccess::Pending(*crisis_, c.cause));
    Advance(static_cast<int>(c.delay) - 1);
    EXPECT_EQ(power_.Calls(), expected);  // not yet
    Advance(1);
    expected.push_back(c.command);
    EXPECT_EQ(power_.Calls(), expected);
    EXPECT_FALSE(CrisisTestAccess::Pending(*crisis_, c.cause));
    crisis_.reset();
  }
}

TEST_F(Crisis, RepeatedTriggerKeepsItsCountdown) {
  Start();
  Send(Settings(0, CRISIS_CAUSE_AC, 1, 60));
  Send(One(MSGID_CRISIS_AC_FAIL, 1));
  Advance(40);
  Send(One(MSGID_CRISIS_AC_FAIL, 1));  // the alarm repeated
  Advance(20);
  EXPECT_EQ(power_.Calls(), Calls{"PowerOff"});
}

// Any program of the group can send the request: it may only bring a pending
// countdown of the library's own forward.
TEST_F(Crisis, ShutdownRequestOnlyHastensAPendingCountdown) {
  constexpr const char* kIgnored = "shutdown request ignored, no countdown is pending";
  Start();
  Send(Settings(1, CRISIS_CAUSE_AC, 1, 60));
  Send(One(MSGID_CRISIS_SHUTDOWN, 1));
  Advance(0);
  EXPECT_TRUE(power_.Calls().empty()) << "a request with nothing pending started a shutdown";
  EXPECT_EQ(watch_.Count(kIgnored), 1u);

  Send(One(MSGID_CRISIS_AC_FAIL, 1));
  Send(One(MSGID_CRISIS_SHUTDOWN, 1));
  ASSERT_TRUE(wtest::WaitFor([&] { return power_.Calls().size() == 1; }));  // by the library's own thread
  EXPECT_EQ(power_.Calls(), Calls{"Hibernate"});
  EXPECT_FALSE(CrisisTestAccess::Pending(*crisis_, CRISIS_CAUSE_AC));
  // The companion's countdown ending after ours has run.
  Send(One(MSGID_CRISIS_SHUTDOWN, 1));
  Advance(0);
  EXPECT_EQ(power_.Calls(), Calls{"Hibernate"});
  EXPECT_EQ(watch_.Count(kIgnored), 2u);

  // A request whose countdown ends before it is carried out runs nothing.
  Send(One(MSGID_CRISIS_AC_FAIL, 1));
  CVxkDataGroup late;
  late.Add(1, MSGID_CRISIS_SHUTDOWN);
  late.Add(CRISIS_CAUSE_AC, MSGID_CRISIS_CANCEL);
  Send(late);
  Advance(0);
  EXPECT_EQ(power_.Calls(), Calls{"Hibernate"});
}

TEST_F(Crisis, StartTimesFollowTheCountdowns) {
  StartTimes seen;
  ASSERT_EQ(seen.InitEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE), 1);
  using Items = StartTimes::Items;
  constexpr UINT AC = MSGID_CRISIS_AC_START, BAT = MSGID_CRISIS_BATLOW_START, UPS = MSGID_CRISIS_UPSOFF_START;
  const int t0 = kMorning;
  Start();
  EXPECT_EQ(seen.Take(3), (Items{{AC, -1}, {BAT, -1}, {UPS, -1}})) << "Initalize";
  Send(Settings(0, CRISIS_CAUSE_AC, 1, 100));
  Send(Settings(0, CRISIS_CAUSE_BATLOW, 1, 100));
  Send(Settings(0, CRISIS_CAUSE_UPSOFF, 1, 30));
  struct Step {
    const char* what;
    int advance;  // seconds before the message
    UINT id;      // 0: no message, only the clock moves
    int value;
    Items sent;
  } steps[] = {
      {"mains failure starts", 10, MSGID_CRISIS_AC_FAIL, 1, {{AC, t0 + 10}}},
      {"repeated: its countdown and start time stay", 5, MSGID_CRISIS_AC_FAIL, 1, {}},
      {"low battery starts", 5, MSGID_CRISIS_BAT_LOW, 1, {{BAT, t0 + 20}}},
      {"mains failure ends", 1, MSGID_CRISIS_CANCEL, CRISIS_CAUSE_AC, {{AC, -1}}},
      {"an end of what does not run", 1, MSGID_CRISIS_CANCEL, CRISIS_CAUSE_AC, {}},
      {"the user cancels", 1, MSGID_CRISIS_USER_CANCEL, 1, {{BAT, -1}}},
      {"mains failure again", 1, MSGID_CRISIS_AC_FAIL, 1, {{AC, t0 + 24}}},
      {"UPS turn-off", 1, MSGID_CRISIS_UPS_OFF, 1, {{UPS, t0 + 25}}},
      {"the UPS countdown ends: every countdown goes", 30, 0, 0, {{AC, -1}, {UPS, -1}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.id) {
      seconds_ += s.advance;
      Send(One(s.id, s.value));
    } else {
      Advance(s.advance);
    }
    EXPECT_EQ(seen.Take(s.sent.size()), s.sent);
  }
  EXPECT_EQ(power_.Calls(), Calls{"PowerOff"});
}

TEST_F(Crisis, CancelAndAlarmEndDropThePendingShutdown) {
  Start();
  Send(Settings(0, CRISIS_CAUSE_AC, 1, 10));
  Send(Settings(0, CRISIS_CAUSE_BATLOW, 1, 20));
  Send(One(MSGID_CRISIS_AC_FAIL, 1));
  Send(One(MSGID_CRISIS_USER_CANCEL, 1));
  Advance(30);
  EXPECT_TRUE(power_.Calls().empty());

  // The end of one crisis alarm drops only that cause's countdown.
  Send(One(MSGID_CRISIS_AC_FAIL, 1));
  Send(One(MSGID_CRISIS_BAT_LOW, 1));
  Send(One(MSGID_CRISIS_CANCEL, CRISIS_CAUSE_AC));
  EXPECT_FALSE(CrisisTestAccess::Pending(*crisis_, CRISIS_CAUSE_AC));
  Advance(15);
  EXPECT_TRUE(power_.Calls().empty());
  Advance(5);
  EXPECT_EQ(power_.Calls(), Calls{"PowerOff"});
}

TEST_F(Crisis, CauseSwitchedOffStartsNothing) {
  Start();
  Send(Settings(0, CRISIS_CAUSE_UPSOFF, 0, 5));
  Send(One(MSGID_CRISIS_UPS_OFF, 1));
  EXPECT_FALSE(CrisisTestAccess::Pending(*crisis_, CRISIS_CAUSE_UPSOFF));
  Advance(100);
  EXPECT_TRUE(power_.Calls().empty());
}

TEST_F(Crisis, StaleTriggerOnTheChannelDoesNothingButEarlierSettingsCount) {
  // Left in the latest values by an earlier crisis, before the library started.
  CVxkDataGroup earlier = Settings(1, CRISIS_CAUSE_AC, 1, 7);
  earlier.Add(1, MSGID_CRISIS_AC_FAIL);
  ASSERT_EQ(sender_.SendMsg(earlier, 0), 1);
  ASSERT_EQ(sender_.SendMsg(One(MSGID_CRISIS_SHUTDOWN, 1), 0), 1);
  Start();
  EXPECT_EQ(CrisisTestAccess::ActType(*crisis_), 1);
  EXPECT_EQ(CrisisTestAccess::Delay(*crisis_, CRISIS_CAUSE_AC), 7u);
  Advance(100);
  EXPECT_FALSE(CrisisTestAccess::Pending(*crisis_, CRISIS_CAUSE_AC));
  EXPECT_TRUE(power_.Calls().empty());

  Send(One(MSGID_CRISIS_AC_FAIL, 1));
  Advance(7);
  EXPECT_EQ(power_.Calls(), Calls{"Hibernate"});
}

TEST(CrisisOpen, InitalizeFailsWhenTheChannelCannotBeOpened) {
  wtest::TempProgramFolder folder;
  CVxCrisis client;
  // The client's channel name is taken by something that is not a channel.
  ASSERT_EQ(mkdir(vxp::ObjectPath(CRISIS_CHANNEL_CLIENT).c_str(), 0700), 0);
  struct Cleanup {
    ~Cleanup() { rmdir(vxp::ObjectPath(CRISIS_CHANNEL_CLIENT).c_str()); }
  } cleanup;
  EXPECT_EQ(client.Initalize(), 0);
}

}  // namespace
