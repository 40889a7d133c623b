// One device's process: the switch and signal filters and the decisions on when a
// state change is due, delayed definitions included (the time is passed in).
#include <gtest/gtest.h>

#include "DevProcess.h"

namespace {

using namespace warnsrv;

using namespace std::chrono_literals;

constexpr int kDev = 5;
constexpr UINT M(UINT code) { return VxMakeDataID(kDev, DATA_KIND_MEASURE, code); }

TEST(DevProcessTest, SwitchAndSignalFilters) {
  struct Case {
    const char* name;
    int type, powerOption, signalOption;
    DWORD powerMask, signalMask;
    UINT id;
    bool kept;
  };
  constexpr DWORD kAllButSwitch3 = ~(1u << 2);
  const Case cases[] = {
      {"switch 3 in use", 1, 1, 0, 0x4, 0, M(217), true},
      {"switch 3 unused: 217", 1, 1, 0, kAllButSwitch3, 0, M(217), false},
      {"switch 3 unused: 0x8082", 1, 1, 0, kAllButSwitch3, 0, M(0x8082), false},
      {"switch 3 unused: 0x808A", 1, 1, 0, kAllButSwitch3, 0, M(0x808A), false},
      {"switch 11 from 0x80C2", 1, 1, 0, 1u << 10, 0, M(0x80C2), true},
      {"switch 11 unused", 1, 1, 0, ~(1u << 10), 0, M(0x80C2), false},
      {"switch 16 from 230", 1, 1, 0, 1u << 15, 0, M(230), true},
      {"128 needs bit 24", 1, 1, 0, 1u << 24, 0, M(128), true},
      {"127 needs bit 24", 1, 1, 0, 1u << 25, 0, M(127), false},
      {"113 needs bit 31", 1, 1, 0, 1u << 31, 0, M(113), true},
      {"0x8031 needs bit 25", 1, 1, 0, 1u << 24, 0, M(0x8031), false},
      {"0x80BF with one of switches 1-8", 1, 1, 0, 1u << 7, 0, M(0x80BF), true},
      {"0x80BF without", 1, 1, 0, 0xFFFFFF00u, 0, M(0x80BF), false},
      {"0x80FF with one of switches 9-16", 1, 1, 0, 1u << 8, 0, M(0x80FF), true},
      {"0x80FF without", 1, 1, 0, 0xFFu, 0, M(0x80FF), false},
      {"other codes pass", 1, 1, 0, 0, 0, M(8), true},
      {"option off", 1, 0, 0, 0, 0, M(217), true},
      {"switches only on type 1", 10, 1, 0, 0, 0, M(217), true},
      {"ratings are not filtered", 1, 1, 0, 0, 0, VxMakeDataID(kDev, DATA_KIND_RATING, 217), true},
      {"signal 2 in use", 1, 0, 1, 0, 0x2, M(0x8F81), true},
      {"signal 2 unused", 10, 0, 1, 0, ~0x2u, M(0x8F81), false},
      {"signal board with one signal", 1, 0, 1, 0, 1u << 15, M(0x8F9F), true},
      {"signal board without", 1, 0, 1, 0, 0xFFFF0000u, M(0x8F9F), false},
      {"signals not on type 12", 12, 0, 1, 0, 0, M(0x8F81), true},
      {"signal option off", 1, 0, 0, 0, 0, M(0x8F81), true},
  };
  for (const Case& c : cases) {
    CDevProcess p(kDev, 3001, c.type, c.powerOption, c.signalOption);
    p.m_dwPowerSwitchMask = c.powerMask;
    p.m_dwSignalMask = c.signalMask;
    EXPECT_EQ(p.Store(CVxkData(1, c.id)), c.kept) << c.name;
    EXPECT_EQ(p.m_hData.GetIndex(c.id) >= 0, c.kept) << c.name;
  }
}

class DueTest : public ::testing::Test {
 protected:
  DueTest() : p_(kDev, 3001, 1, 0, 0), mains_(nullptr, 6, 0), once_(nullptr, 7, 1), delayed_(nullptr, 20, 0) {
    mains_.AddCond(0x8007, 5, 1, 0, DATA_KIND_MEASURE);
    once_.AddCond(0x8002, 5, 1, 0, DATA_KIND_MEASURE);
    delayed_.AddCond(0x8007, 5, 1, 0, DATA_KIND_MEASURE);
  }
  // wd_id of the states due at `t` after storing `values`, each committed as sent.
  std::vector<int> Step(std::initializer_list<std::pair<UINT, int>> values, WarnClock::duration t) {
    for (auto [code, v] : values) p_.Store(CVxkData(v, M(code)));
    std::vector<tagDevWarnDef*> due;
    p_.Evaluate(t0_ + t, due);
    return Commit(due);
  }
  std::vector<int> Tick(WarnClock::duration t) {
    std::vector<tagDevWarnDef*> due;
    p_.DueDelayed(t0_ + t, due);
    return Commit(due);
  }
  static std::vector<int> Commit(const std::vector<tagDevWarnDef*>& due) {
    std::vector<int> ids;
    for (tagDevWarnDef* d : due) {
      ids.push_back(d->pWarnProcess->GetWarnID() * (d->nNewStatus ? 1 : -1));
      CDevProcess::Commit(*d);
    }
    return ids;
  }
  using Ids = std::vector<int>;  // wd_id raised, -wd_id cancelled

  CDevProcess p_;
  CWarnProcess mains_, once_, delayed_;
  WarnClock::time_point t0_{std::chrono::hours(1)};
};

TEST_F(DueTest, ChangesAreDueOnceAndAContinuedAlarmIsNeverCancelled) {
  p_.AddDefine(4, 0, &mains_);
  p_.AddDefine(2, 0, &once_);
  EXPECT_EQ(Step({{0x8007, 0}}, 0s), Ids{}) << "nothing held at start: nothing sent";
  EXPECT_EQ(Step({{0x8007, 1}, {0x8002, 1}}, 1s), (Ids{6, 7}));
  EXPECT_EQ(Step({{0x8007, 1}}, 2s), Ids{}) << "unchanged";
  EXPECT_EQ(Step({{0x8007, 0}, {0x8002, 0}}, 3s), (Ids{-6}));
  EXPECT_EQ(Step({{0x8002, 1}}, 4s), Ids{}) << "wd_continue 1 stays raised";
}

TEST_F(DueTest, ADelayedDefinitionIsRaisedOnceItHeldForItsDelay) {
  p_.AddDefine(4, 0, &mains_);
  p_.AddDefine(4, 30, &delayed_);
  EXPECT_EQ(Step({{0x8007, 1}}, 0s), (Ids{6}));
  EXPECT_EQ(Tick(29s), Ids{});
  EXPECT_EQ(Step({{0x8007, 1}}, 29500ms), Ids{});
  EXPECT_EQ(Tick(30s), (Ids{20}));
  EXPECT_EQ(Tick(31s), Ids{}) << "raised once";
  // Cancelled at once, like an undelayed definition.
  EXPECT_EQ(Step({{0x8007, 0}}, 40s), (Ids{-6, -20}));
  // A break starts the delay again.
  EXPECT_EQ(Step({{0x8007, 1}}, 50s), (Ids{6}));
  EXPECT_EQ(Step({{0x8007, 0}}, 70s), (Ids{-6}));
  EXPECT_EQ(Step({{0x8007, 1}}, 75s), (Ids{6}));
  EXPECT_EQ(Tick(100s), Ids{}) << "held 25 s since the break";
  EXPECT_EQ(Step({{0x8007, 1}}, 105s), (Ids{20})) << "a value after the delay raises it too";
}

// What the delayed check sleeps until: the earliest deadline of the raises under way.
TEST_F(DueTest, NextDelayedIsTheEarliestDeadlineUnderWay) {
  CWarnProcess shortDelay(nullptr, 21, 0);
  shortDelay.AddCond(0x8007, 5, 1, 0, DATA_KIND_MEASURE);
  p_.AddDefine(4, 30, &delayed_);
  p_.AddDefine(4, 10, &shortDelay);
  EXPECT_EQ(p_.NextDelayed(), std::nullopt) << "nothing under way";
  EXPECT_EQ(Step({{0x8007, 1}}, 2s), Ids{});
  EXPECT_EQ(p_.NextDelayed(), t0_ + 12s);
  EXPECT_EQ(Tick(12s), (Ids{21}));
  EXPECT_EQ(p_.NextDelayed(), t0_ + 32s);
  EXPECT_EQ(Step({{0x8007, 0}}, 20s), (Ids{-21}));
  EXPECT_EQ(p_.NextDelayed(), std::nullopt) << "a break ends the raise under way";
}

TEST_F(DueTest, AChangeThatWasNotSentIsDueAgain) {
  p_.AddDefine(4, 0, &mains_);
  p_.AddDefine(4, 5, &delayed_);
  p_.Store(CVxkData(1, M(0x8007)));
  std::vector<tagDevWarnDef*> due;
  p_.Evaluate(t0_, due);
  ASSERT_EQ(due.size(), 1u);  // not committed: the send failed
  EXPECT_EQ(Step({}, 1s), (Ids{6}));
  due.clear();
  p_.DueDelayed(t0_ + 5s, due);
  ASSERT_EQ(due.size(), 1u);  // not committed
  EXPECT_EQ(Tick(6s), (Ids{20}));
}

}  // namespace
