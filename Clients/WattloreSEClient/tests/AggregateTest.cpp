#include <gtest/gtest.h>

#include "CrisisAggregate.h"
#include "StatusParser.h"
#include "VxCrisis/CrisisChannel.h"

inline void PrintTo(const CrisisMessage& m, std::ostream* os) { *os << std::hex << m.id << "=" << std::dec << m.value; }

namespace {

struct Event {
  int index;
  BYTE flags;
  std::vector<CrisisMessage> expected;
};


constexpr BYTE AC = UPS_EVENT_AC_FAIL, LOW = UPS_EVENT_BAT_LOW, OFF = UPS_EVENT_UPS_OFF;
const CrisisMessage AcFail{MSGID_CRISIS_AC_FAIL, 1}, BatLow{MSGID_CRISIS_BAT_LOW, 1}, UpsOff{MSGID_CRISIS_UPS_OFF, 1},
    AcEnd{MSGID_CRISIS_CANCEL, 0}, LowEnd{MSGID_CRISIS_CANCEL, 1}, OffEnd{MSGID_CRISIS_CANCEL, 2};

TEST(CrisisAggregate, Table) {
  const CCrisisAggregate::Switches all{true, true, true}, acOnly{false, false, true}, noBatLow{true, false, true},
      lowAndAc{false, true, true};
  const struct {
    const char* name;
    size_t adapters;
    CCrisisAggregate::Switches on;
    std::vector<Event> events;
  } cases[] = {
      {"one adapter fails, returns, repeats", 1, acOnly,
       {{0, AC, {AcFail}}, {0, 0, {AcEnd}}, {0, 0, {}}}},
      {"two adapters: the first failure only cancels", 2, acOnly,
       {{0, AC, {AcEnd}}, {1, AC, {AcFail}}, {0, 0, {AcEnd}}}},
      {"battery low counts as mains failure", 1, lowAndAc, {{0, LOW, {BatLow, AcFail}}, {0, 0, {LowEnd, AcEnd}}}},
      {"UPS off switched on: its first change is a cancel", 1, all,
       {{0, LOW, {OffEnd, BatLow, AcFail}}, {0, 0, {LowEnd, AcEnd}}}},
      {"UPS off is graver than both", 1, all, {{0, OFF, {UpsOff, BatLow, AcFail}}}},
      {"battery low switched off", 1, noBatLow, {{0, LOW, {OffEnd, AcFail}}, {0, LOW | AC, {}}, {0, 0, {AcEnd}}}},
      {"three of eight adapters: the missing ones make a cancel", 3, acOnly,
       {{0, 0, {AcEnd}}, {1, AC, {AcEnd}}, {2, AC, {AcEnd}}, {0, AC, {AcFail}}}},
      {"an index past eight leaves the masks", 1, acOnly, {{8, AC, {AcEnd}}, {0, AC, {AcFail}}, {9, 0, {}}}},
      {"nothing switched on", 1, {}, {{0, AC | LOW | OFF, {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCrisisAggregate agg;
    agg.SetAdapterCount(c.adapters);
    for (size_t i = 0; i < c.events.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(agg.OnPowerEvent(c.events[i].index, c.events[i].flags, c.on), c.events[i].expected);
    }
  }
}

TEST(CrisisAggregate, AllAdaptersMaskAndWatchLines) {
  CCrisisAggregate agg;
  const std::pair<size_t, BYTE> masks[] = {{0, 0}, {1, 1}, {3, 7}, {8, 0xFF}, {12, 0xFF}};
  for (auto [n, mask] : masks) {
    agg.SetAdapterCount(n);
    EXPECT_EQ(agg.AllAdaptersMask(), mask) << n;
  }
  agg.SetAdapterCount(2);
  std::vector<std::string> lines;
  agg.OnPowerEvent(0, OFF, {true, true, true}, &lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"Send UpsOff:F1074 nUpsOffMask:FD\r\n",
                                             "Send BatLow:F1074 nBatLowMask:FD\r\n",
                                             "Send ACFail:F1074 nACFailMask:FD\r\n"}));
}

}  // namespace
