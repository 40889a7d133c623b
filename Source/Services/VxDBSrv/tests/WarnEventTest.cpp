#include <cctype>
#include <vector>

#include "DBSrvTestSupport.h"
#include "WattloreTesting/WatchCapture.h"

using namespace dbsrvtest;

namespace {

UINT Alarm(int device, int wd) { return VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, UINT(wd)); }

// Alarms 2 and 12 beside the fixture's 6; device 5 a single-phase UPS, 6 a three-phase
// one; device 7 is not known to the writer.
const char* kEventSetup =
    "INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, dt_id, wd_level) VALUES (2, 2, 10, 10, 4), (3, 12, 1, 1, 2);"
    "INSERT INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_ip, ab_enable) VALUES"
    " (5, 'UPS-E', 105, 1, 3001, '127.0.0.15', 1), (6, 'UPS-F', 106, 10, 3001, '127.0.0.16', 1)";

class WarnEventTest : public EngineTest {
 protected:
  void WriteSwitches(int isrepeat, int isACrepeat, int isdelete = 0, int isACdelete = 0) {
    folder_.WriteFile("warnevent.ini", "[warnevent]\r\nisrepeat=" + std::to_string(isrepeat) +
                                           "\r\nisACrepeat=" + std::to_string(isACrepeat) +
                                           "\r\nisdelete=" + std::to_string(isdelete) +
                                           "\r\nisACdelete=" + std::to_string(isACdelete) + "\r\n");
  }
};

std::string Where(int device, int wd) {
  return " where ab_id=" + std::to_string(device) + " and wd_id=" + std::to_string(wd);
}
const char* kOpen = " and we_canceltime='0000-01-01 00:00:00'";

struct IntervalCase {
  const char* what;
  int isrepeat, isACrepeat, device, wd;
  std::vector<int> values;
  bool sameSecond;
  int events, intervals, open, acIntervals, acOpen;
};

const IntervalCase kIntervalCases[] = {
    {"one row reused: raise, cancel, raise", 0, 0, 5, 12, {1, 0, 1}, false, 3, 1, 1, 0, 0},
    {"one row reused: raise, cancel", 0, 0, 5, 12, {1, 0}, false, 2, 1, 0, 0, 0},
    {"one row per interval: raise, cancel, raise", 1, 0, 5, 12, {1, 0, 1}, false, 3, 2, 1, 0, 0},
    {"one row per interval, all in one second", 1, 0, 5, 12, {1, 0, 1, 0}, true, 4, 2, 0, 0, 0},
    {"raise while open restarts the interval", 1, 0, 5, 12, {1, 1}, false, 2, 1, 1, 0, 0},
    {"cancel without an interval", 1, 0, 5, 12, {0}, false, 1, 0, 0, 0, 0},
    {"second cancel keeps the closed interval", 1, 0, 5, 12, {1, 0, 0}, false, 3, 1, 0, 0, 0},
    {"a value that is no state changes no interval", 1, 0, 5, 12, {1, 0, 2}, false, 3, 1, 0, 0, 0},
    {"mains failure of a single-phase UPS", 0, 1, 5, 6, {1}, false, 1, 1, 1, 1, 1},
    {"mains failure interval closed", 0, 1, 5, 6, {1, 0}, false, 2, 1, 0, 1, 0},
    {"alarm 6 of a three-phase UPS is not mains", 0, 1, 6, 6, {1}, false, 1, 1, 1, 0, 0},
    {"alarm 2 of a three-phase UPS is mains", 0, 1, 6, 2, {1}, false, 1, 1, 1, 1, 1},
    {"alarm 6 of an unknown device is mains", 0, 1, 7, 6, {1}, false, 1, 1, 1, 1, 1},
    {"mains intervals only with the switch", 0, 0, 5, 6, {1}, false, 1, 1, 1, 0, 0},
};

// One test per case: each needs a database of its own, and fourteen of them made one
// after another outlast a test's time limit on a loaded machine.
class IntervalRulesTest : public WarnEventTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalRulesTest, IntervalRulesBySwitch) {
  const IntervalCase& c = GetParam();
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(kEventSetup), "");
  WriteSwitches(c.isrepeat, c.isACrepeat);
  now_ = kWindowStart;
  Start(server, db);
  for (int v : c.values) {
    if (!c.sameSecond) now_ = now_ + 10;
    DeliverInt(v, Alarm(c.device, c.wd));
  }
  std::string w = Where(c.device, c.wd);
  EXPECT_EQ(Count(db, "select count(*) from t_eventlist" + w), c.events);
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent" + w), c.intervals);
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent" + w + kOpen), c.open);
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent_ac" + w), c.acIntervals);
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent_ac" + w + kOpen), c.acOpen);
  TearDown();  // the engine ends before its database goes
}

INSTANTIATE_TEST_SUITE_P(Cases, IntervalRulesTest, ::testing::ValuesIn(kIntervalCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST_F(WarnEventTest, EventRowsCarryTimeAndValue) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(kEventSetup), "");
  std::tm tm{};
  tm.tm_year = 108, tm.tm_mon = 2, tm.tm_mday = 2, tm.tm_hour = 9, tm.tm_min = 5, tm.tm_sec = 3, tm.tm_isdst = -1;
  now_ = std::mktime(&tm);
  Start(server, db);
  wtest::WatchCapture watch;
  DeliverInt(1, Alarm(5, 12));
  // The statement carries the time without leading zeros.
  EXPECT_TRUE(watch.Contains("values(12,5,'2008-3-2 9:5:3','0000-01-01 00:00:00')")) << ::testing::PrintToString(watch.Lines());
  EXPECT_EQ(db.Scalar("select el_time from t_eventlist" + Where(5, 12)), "2008-03-02 09:05:03");
  EXPECT_EQ(db.Scalar("select el_value from t_eventlist" + Where(5, 12)), "1");
  now_ = now_ + 3600;
  DeliverInt(0, Alarm(5, 12));
  EXPECT_EQ(db.Scalar("select we_canceltime from t_warnevent" + Where(5, 12)), "2008-03-02 10:05:03");
  EXPECT_EQ(db.Scalar("select we_occurtime from t_warnevent" + Where(5, 12)), "2008-03-02 09:05:03");
  EXPECT_EQ(db.Scalar("select el_value from t_eventlist" + Where(5, 12) + " order by el_id desc limit 1"), "0");
}

TEST_F(WarnEventTest, ItemsThatAreNoAlarmStatesAreIgnored) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(kEventSetup), "");
  WriteSwitches(1, 1);
  Start(server, db);
  CVxkDataGroup g;
  g.Add(1, Alarm(5, 0x1005));   // link state
  g.Add(1, Alarm(5, 13));       // no alarm definition
  g.Add(1, Alarm(3001, 12));    // an area
  g.Add(1.0f, Alarm(5, 12));    // not an int
  g.Add("1", Alarm(5, 6));
  Deliver(g);
  EXPECT_EQ(Count(db, "select count(*) from t_eventlist"), 0);
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent"), 3);  // the fixture's
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent_ac"), 0);
}

struct DeleteCase {
  int isdelete, isACdelete, open, acOpen;
};

// One test per case, for the reason of IntervalRulesTest.
class OpenIntervalDeleteTest : public WarnEventTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(OpenIntervalDeleteTest, OpenIntervalsOfTheLastRunAreDeletedWhenConfigured) {
  const DeleteCase& c = GetParam();
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("INSERT INTO t_warnevent_ac (wd_id, ab_id, we_occurtime, we_canceltime) VALUES"
                       " (6, 1, '2024-3-6 7:3:9', '0000-01-01 00:00:00'), (6, 1, '2024-3-5 7:3:9', '2024-3-5 8:0:0')"),
            "");
  WriteSwitches(0, 0, c.isdelete, c.isACdelete);
  Start(server, db);
  EXPECT_EQ(Count(db, std::string("select count(*) from t_warnevent where 1") + kOpen), c.open);
  EXPECT_EQ(Count(db, std::string("select count(*) from t_warnevent_ac where 1") + kOpen), c.acOpen);
  // Closed intervals and those of the adapters' event files stay.
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent where we_id in (1, 3)"), 2);
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent_ac where we_canceltime='2024-03-05 08:00:00'"), 1);
  TearDown();  // the engine ends before its database goes
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenIntervalDeleteTest,
                         ::testing::Values(DeleteCase{0, 0, 1, 1}, DeleteCase{1, 0, 0, 1}, DeleteCase{0, 1, 1, 0},
                                           DeleteCase{1, 1, 0, 0}),
                         [](const auto& info) {
                           return "isdelete" + std::to_string(info.param.isdelete) + "_isACdelete" +
                                  std::to_string(info.param.isACdelete);
                         });

TEST_F(WarnEventTest, RaiseAfterRestartReopensTheIntervalLeftOpen) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSwitches(1, 0);
  now_ = kWindowStart + 400 * 86400;  // in 2025, after the fixture's intervals
  Start(server, db);
  // The fixture left alarm 6 of device 1 open (row 2) after a closed one (row 1).
  DeliverInt(1, Alarm(1, 6));
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent" + Where(1, 6)), 2);
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent where we_id=2" + std::string(kOpen)), 1);
  DeliverInt(0, Alarm(1, 6));
  EXPECT_EQ(Count(db, "select count(*) from t_warnevent" + Where(1, 6) + kOpen), 0);
  EXPECT_EQ(db.Scalar("select we_canceltime from t_warnevent where we_id=1"), "2024-03-05 08:00:00");
}

}  // namespace
