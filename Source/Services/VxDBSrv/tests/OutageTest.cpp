// The database away during a mains failure and its return: the writer must end with
// the same events, intervals and history rows as a run in which it never went away.
#include <string>
#include <vector>

#include "DBSrvTestSupport.h"
#include "WattloreTesting/TcpProxy.h"
#include "WattloreTesting/WatchCapture.h"

using namespace dbsrvtest;

namespace {

UINT Mains(int device) { return VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, 6); }

enum Step { kHistory, kRaise, kCancel, kCut, kRestore };

// Device 1 (a single-phase UPS saving every 5 minutes) loses the mains twice; its
// history pass runs at the start of each window. In 2025, after the fixture's
// intervals.
constexpr std::time_t kBase = kWindowStart + 400 * 86400;
struct Timed {
  std::time_t at;
  Step step;
};
const std::vector<Timed> kMainsScript = {
    {kBase, kHistory},       {kBase + 10, kRaise},    {kBase + 300, kHistory},
    {kBase + 310, kCancel},  {kBase + 600, kHistory}, {kBase + 610, kRaise},
    {kBase + 900, kHistory}, {kBase + 910, kCancel},  {kBase + 1200, kHistory},
};

struct Tables {
  std::string events, intervals, acIntervals, history;
};

class OutageTest : public EngineTest {
 protected:
  // Runs the script on a fresh database through a relay, cut before the step at
  // `cutAt` and restored before the step at `restoreAt` (0: never).
  Tables Run(const wtest::TestDatabase& server, int bound, std::time_t cutAt, std::time_t restoreAt) {
    Tables out;
    wtest::SchemaDatabase db(server, wtest::SchemaDatabase::kSchemaAndFixtures);
    EXPECT_EQ(db.Error(), "");
    wtest::TcpProxy proxy(server.host, uint16_t(server.port));
    EXPECT_EQ(proxy.Error(), "");
    folder_.WriteFile("warnevent.ini", "[warnevent]\r\nisrepeat=1\r\nisACrepeat=1\r\n");
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nOutageQueueSize=" + std::to_string(bound) + "\r\n");
    now_ = kBase;
    Start(server, db, proxy.Server());
    if (::testing::Test::HasFatalFailure()) return out;
    DeliverInt(0, VxMakeDataID(1, DATA_KIND_SYSTEM, 0x1005));
    DeliverInt(2305, VxMakeDataID(1, DATA_KIND_MEASURE, 1));
    for (const Timed& t : kMainsScript) {
      now_ = t.at;
      if (t.at == cutAt) proxy.Cut();
      if (t.at == restoreAt) proxy.Restore();
      switch (t.step) {
        case kHistory:
          engine_->SaveHistory();
          break;
        case kRaise:
        case kCancel:
          DeliverInt(t.step == kRaise ? 1 : 0, Mains(1));
          break;
        default:
          break;
      }
    }
    TearDown();  // the engine's connection goes before the relay
    auto rows = [&](const std::string& columns, const std::string& table, const std::string& order) {
      return db
          .Scalar("select group_concat(concat_ws('/', " + columns + ") order by " + order + " separator ' | ') from " +
                  table)
          .value_or("");
    };
    out.events = rows("ab_id, wd_id, el_time, el_value", "t_eventlist", "el_id");
    out.intervals = rows("wd_id, ab_id, we_occurtime, we_canceltime", "t_warnevent", "we_id");
    out.acIntervals = rows("wd_id, ab_id, we_occurtime, we_canceltime", "t_warnevent_ac", "we_id");
    out.history = rows("ab_id, h_datetime, InputVoltage", "t_ups_history", "h_id");
    return out;
  }
};

struct OutageCase {
  const char* name;
  int bound;
  std::time_t cutAt, restoreAt;
  bool historyKept;
  const char* dropped;  // the watch line's count
};

// One test per case: the reference run and the run with the outage each make a
// database, and four such runs one after another come near a test's time limit on a
// loaded machine.
class OutageCaseTest : public OutageTest, public ::testing::WithParamInterface<OutageCase> {};

TEST_P(OutageCaseTest, RowsAfterAnOutageMatchARunWithoutIt) {
  const OutageCase& c = GetParam();
  WTEST_REQUIRE_DATABASE(server);
  wtest::WatchCapture watch;
  Tables reference = Run(server, 10000, 0, 0);
  ASSERT_NE(reference.events, "");
  ASSERT_NE(reference.acIntervals, "");
  size_t before = watch.Lines().size();
  Tables got = Run(server, c.bound, c.cutAt, c.restoreAt);
  EXPECT_EQ(got.events, reference.events);
  EXPECT_EQ(got.intervals, reference.intervals);
  EXPECT_EQ(got.acIntervals, reference.acIntervals);
  if (c.historyKept) {
    EXPECT_EQ(got.history, reference.history);
  } else {
    // The rows of the passes at 300, 600 and 900 s are the ones dropped.
    std::vector<std::string> all;
    for (size_t at = 0, next; at <= reference.history.size(); at = next + 3) {
      next = reference.history.find(" | ", at);
      if (next == std::string::npos) next = reference.history.size();
      all.push_back(reference.history.substr(at, next - at));
    }
    ASSERT_EQ(all.size(), 5u) << reference.history;
    EXPECT_EQ(got.history, all[0] + " | " + all[4]);
  }
  std::vector<std::string> lines = watch.Lines();
  std::string dropLines;
  for (size_t i = before; i < lines.size(); ++i)
    if (lines[i].find("history rows of the outage dropped") != std::string::npos) dropLines += lines[i];
  if (*c.dropped)
    EXPECT_NE(dropLines.find(c.dropped), std::string::npos) << dropLines;
  else
    EXPECT_EQ(dropLines, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutageCaseTest,
    ::testing::Values(
        // The whole failure and its return while away, back for a history pass.
        OutageCase{"WholeFailureAway", 10000, kBase + 10, kBase + 1200, true, ""},
        // Away from the failure to the next one, back for an event.
        OutageCase{"AwayToTheNextFailure", 10000, kBase + 300, kBase + 610, true, ""},
        // Past the bound history rows go, events stay.
        OutageCase{"PastTheBound", 2, kBase + 300, kBase + 1200, false, "3 history rows of the outage dropped"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
