#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "WattloreTesting/TestSupport.h"
#include "WndSchedule.h"

namespace {

struct Step {
  int device, wdId, status, minute;
  bool operator==(const Step&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Step& s) {
  return o << "{" << s.device << "," << s.wdId << "," << s.status << " @" << s.minute << "}";
}

// Definitions by (device, wd_id) as (wd_warntime, wd_spacetime); records every step.
class Owner : public CWarnScheduleOwner {
 public:
  std::map<std::pair<int, int>, std::pair<int, int>> defines;
  std::vector<Step> steps;
  int minute = 0;
  std::function<void(int, int, int)> onExecute;

  void ExecuteWarn(int device, int wdId, int status) override {
    steps.push_back({device, wdId, status, minute});
    if (onExecute) onExecute(device, wdId, status);
  }
  int GetWarnRepeat(int device, int wdId, tagWARN_REPEAT* r) override {
    auto it = defines.find({device, wdId});
    if (it == defines.end()) return 0;
    auto [times, space] = it->second;
    *r = {device, wdId, 1, times, space, space, times};
    return 1;
  }
};

class Schedule : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sched_.Create());
    sched_.SetMsgEngine(&owner_);
  }
  void Minutes(int n) {
    for (int i = 0; i < n; ++i) {
      ++owner_.minute;
      sched_.RepeatPass();
    }
  }
  std::vector<int> RaisedMinutes(int device, int wdId) {
    std::vector<int> m;
    for (const Step& s : owner_.steps)
      if (s.device == device && s.wdId == wdId && s.status == 1) m.push_back(s.minute);
    return m;
  }

  Owner owner_;
  CWndSchedule sched_;
};

TEST_F(Schedule, RepeatsByCountAndInterval) {
  struct Case {
    int times, space;
    std::vector<int> minutes;  // executions within the first 35 minutes
    bool scheduledAtEnd;
  } cases[] = {
      {3, 5, {0, 5, 10}, false},
      {1, 7, {0}, false},
      {0, 10, {0, 10, 20, 30}, true},  // without end, every interval
      {3, 0, {0}, false},              // no interval: no repeat
      {0, 0, {0}, false},
      {2, 1, {0, 1}, false},
  };
  int device = 0;
  for (const Case& c : cases) {
    ++device;
    SCOPED_TRACE(testing::Message() << c.times << "," << c.space);
    owner_.minute = 0;
    owner_.defines[{device, 6}] = {c.times, c.space};
    sched_.PutWarn(device, 6, CWndSchedule::WARN_RAISE);
    Minutes(35);
    EXPECT_EQ(RaisedMinutes(device, 6), c.minutes);
    EXPECT_EQ(sched_.GetEntry(device, 6).has_value(), c.scheduledAtEnd);
    sched_.PutWarn(device, 6, CWndSchedule::WARN_STOP);
  }
}

TEST_F(Schedule, CancelAndStop) {
  // The cancel of an alarm never raised (and without a definition) still executes.
  sched_.PutWarn(4, 9, CWndSchedule::WARN_CANCEL);
  EXPECT_EQ(owner_.steps, (std::vector<Step>{{4, 9, 0, 0}}));
  // A stop without an entry, or an unknown command, executes nothing.
  EXPECT_EQ(sched_.PutWarn(4, 9, CWndSchedule::WARN_STOP), 1);
  EXPECT_EQ(sched_.PutWarn(4, 9, 3), 0);
  EXPECT_EQ(owner_.steps.size(), 1u);

  owner_.defines[{1, 6}] = {0, 2};
  owner_.defines[{2, 6}] = {0, 2};
  sched_.PutWarn(1, 6, CWndSchedule::WARN_RAISE);
  sched_.PutWarn(2, 6, CWndSchedule::WARN_RAISE);
  sched_.PutWarn(1, 6, CWndSchedule::WARN_CANCEL);  // ends the repeats, executing the cancel
  sched_.PutWarn(2, 6, CWndSchedule::WARN_STOP);    // acknowledged: nothing executed
  owner_.steps.clear();
  Minutes(10);
  EXPECT_TRUE(owner_.steps.empty());
  // A raise of an alarm whose definition is not cached executes and schedules nothing.
  sched_.PutWarn(8, 8, CWndSchedule::WARN_RAISE);
  EXPECT_EQ(owner_.steps, (std::vector<Step>{{8, 8, 1, 10}}));
  EXPECT_FALSE(sched_.GetEntry(8, 8));
}

TEST_F(Schedule, PassGoesOnAfterAnEntryRunsOut) {
  // Both due in the same minute; the first one has its last execution there.
  owner_.defines[{1, 6}] = {2, 3};
  owner_.defines[{2, 6}] = {0, 3};
  sched_.PutWarn(1, 6, CWndSchedule::WARN_RAISE);
  sched_.PutWarn(2, 6, CWndSchedule::WARN_RAISE);
  Minutes(3);
  EXPECT_EQ(RaisedMinutes(1, 6), (std::vector<int>{0, 3}));
  EXPECT_EQ(RaisedMinutes(2, 6), (std::vector<int>{0, 3}));
}

TEST_F(Schedule, EntryRemovedOrRaisedDuringItsExecutionIsNotRevived) {
  owner_.defines[{1, 6}] = {5, 1};
  owner_.defines[{2, 6}] = {5, 1};
  owner_.defines[{3, 6}] = {5, 1};
  for (int d : {1, 2, 3}) sched_.PutWarn(d, 6, CWndSchedule::WARN_RAISE);
  // While a repeat executes, the engine thread raises device 1 anew (its definition
  // now repeats twice, 4 minutes apart) and acknowledges device 2.
  bool done1 = false, done2 = false;
  owner_.onExecute = [&](int device, int, int status) {
    if (status != 1 || owner_.minute != 1) return;
    if (device == 1 && !done1) {
      done1 = true;
      owner_.defines[{1, 6}] = {2, 4};
      sched_.PutWarn(1, 6, CWndSchedule::WARN_RAISE);
    } else if (device == 2 && !done2) {
      done2 = true;
      sched_.PutWarn(2, 6, CWndSchedule::WARN_STOP);
    }
  };
  Minutes(1);
  ASSERT_TRUE(sched_.GetEntry(1, 6));  // the new raise's entry, not the pass's copy
  EXPECT_EQ(sched_.GetEntry(1, 6)->nCountdown, 4);
  EXPECT_EQ(sched_.GetEntry(1, 6)->nRemaining, 1);
  EXPECT_FALSE(sched_.GetEntry(2, 6));
  Minutes(4);
  EXPECT_EQ(RaisedMinutes(1, 6), (std::vector<int>{0, 1, 1, 5}));
  EXPECT_EQ(RaisedMinutes(2, 6), (std::vector<int>{0, 1}));
  EXPECT_EQ(RaisedMinutes(3, 6), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(Schedule, DevicesShareAnEntryByTheLowSixteenBits) {
  owner_.defines[{1, 6}] = {0, 1};
  owner_.defines[{65537, 6}] = {0, 1};
  sched_.PutWarn(1, 6, CWndSchedule::WARN_RAISE);
  sched_.PutWarn(65537, 6, CWndSchedule::WARN_RAISE);
  Minutes(1);
  EXPECT_EQ(RaisedMinutes(1, 6), (std::vector<int>{0}));
  EXPECT_EQ(RaisedMinutes(65537, 6), (std::vector<int>{0, 1}));
}

TEST(ScheduleWindow, TimerRunsThePassAndCloseDetachesTheOwner) {
  Owner owner;
  owner.defines[{1, 6}] = {0, 1};
  CWndSchedule sched(20);
  ASSERT_TRUE(sched.Create());
  sched.SetMsgEngine(&owner);
  sched.PutWarn(1, 6, CWndSchedule::WARN_RAISE);
  MSG msg;
  ASSERT_TRUE(wtest::WaitFor([&] {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    vxp::WaitForMessages(std::chrono::milliseconds(5));
    return owner.steps.size() >= 3;
  }));
  // After WM_CLOSE the window is gone and nothing reaches the owner.
  SendMessage(sched.GetSafeHwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(sched.GetSafeHwnd(), nullptr);
  const size_t steps = owner.steps.size();
  sched.PutWarn(1, 6, CWndSchedule::WARN_CANCEL);
  EXPECT_EQ(owner.steps.size(), steps);
}

}  // namespace
