#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>

#include "VxCrisis/CrisisChannel.h"
#include "VxCrisis/CrisisTesting.h"
#include "VxCrisis/VxCrisis.h"
#include "VxLMsg.h"
#include "VxPlatform/NamedObject.h"
#include "WattloreTesting/RecordingPower.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using Calls = std::vector<std::string>;
using namespace std::chrono_literals;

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

  wtest::RecordingPower power_{folder_};
  CVxLMsg sender_;
  std::unique_ptr<CVxCrisis> crisis_;
  std::chrono::steady_clock::time_point base_ = std::chrono::steady_clock::now();
  std::atomic<int> seconds_{0};
};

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

TEST_F(Crisis, ShutdownRequestRunsAtOnceButNotTwice) {
  Start();
  Send(Settings(1, CRISIS_CAUSE_AC, 1, 60));
  Send(One(MSGID_CRISIS_SHUTDOWN, 1));
  ASSERT_TRUE(wtest::WaitFor([&] { return power_.Calls().size() == 1; }));  // by the library's own thread
  EXPECT_EQ(power_.Calls(), Calls{"Hibernate"});
  // The companion's countdown ending after ours has run.
  Send(One(MSGID_CRISIS_SHUTDOWN, 1));
  Advance(0);
  EXPECT_EQ(power_.Calls(), Calls{"Hibernate"});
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
