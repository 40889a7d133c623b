#include <cmath>

#include "DBSrvTestSupport.h"
#include "NumberedFieldList.h"

using namespace dbsrvtest;

namespace {

UINT Measure(int device, int pid) { return VxMakeDataID(UINT(device), DATA_KIND_MEASURE, UINT(pid)); }
UINT Link(int device) { return VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, 0x1005); }

// Columns beside the fixture's: a text column, a parameter that never goes into a
// row, two power switches of the UPS type, and a battery monitor with battery count
// and two per-battery voltages. Device 3 is a battery monitor, 5 a second one.
const char* kHistorySetup =
    "ALTER TABLE t_ups_history ADD COLUMN Model VARCHAR(64) NULL;"
    "ALTER TABLE t_ups_history ADD COLUMN Reserved INT NULL;"
    "ALTER TABLE t_power_switch_history ADD COLUMN SwState INT NULL;"
    "ALTER TABLE t_batterymonitor_history ADD COLUMN BatteryCount INT NULL;"
    "INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, p_fieldname) VALUES"
    " (10, 32, 6, 1, 1, 'Model'), (11, 32816, 6, 1, 1, 'Reserved'),"
    " (12, 132, 6, 1, 1, 'SwState1'), (13, 133, 6, 1, 1, 'SwState2'),"
    " (20, 16, 6, 12, 12, 'BatteryCount'), (21, 129, 6, 12, 12, 'BVol1'), (22, 131, 6, 12, 12, 'BVol3');"
    "UPDATE t_ambrel SET ab_savetime = 5 WHERE ab_id = 3;"
    "INSERT INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_ip, ab_savetime, ab_enable) VALUES"
    " (5, 'Battery-E', 105, 12, 3002, '127.0.0.15', 5, 1)";

class HistoryTest : public EngineTest {};

TEST_F(HistoryTest, RowsOnlyInTheSaveWindowOfAConnectedDevice) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Start(server, db);
  DeliverInt(2310, Measure(1, 1));
  struct Case {
    const char* what;
    int link;  // -1: not reported
    std::time_t t;
    int rows;  // rows of device 1 after the pass
  } cases[] = {
      {"link state never reported", -1, kWindowStart, 0},
      {"disconnected", 1, kWindowStart, 0},
      {"connected, one second past the window", 0, kWindowStart + 60, 0},
      {"connected, last second of the window", 0, kWindowStart + 59, 1},
      {"connected, first second of the next window", 0, kWindowStart + 300, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.link >= 0) DeliverInt(c.link, Link(1));
    now_ = c.t;
    engine_->SaveHistory();
    EXPECT_EQ(Count(db, "select count(*) from t_ups_history where ab_id=1"), c.rows);
  }
  // Device 2 (save interval 5, three-phase) never reported its link state.
  EXPECT_EQ(Count(db, "select count(*) from t_ups3_history"), 0);
}

TEST_F(HistoryTest, ValuesAreStoredAsTheyCame) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(kHistorySetup), "");
  Start(server, db);
  CVxkDataGroup g;
  g.Add(0, Link(1));
  g.Add(231.5f, Measure(1, 1));
  g.Add(std::nanf(""), Measure(1, 3));
  g.Add("O'Brien \\ \"x\"; drop table t_ambrel", Measure(1, 32));
  g.Add(7, Measure(1, 0x8030));
  Deliver(g);
  engine_->SaveHistory();
  EXPECT_EQ(db.Scalar("select InputVoltage from t_ups_history where ab_id=1"), "231.5");
  EXPECT_EQ(db.Scalar("select OutputVoltage from t_ups_history where ab_id=1"), std::nullopt);  // NULL
  EXPECT_EQ(db.Scalar("select Model from t_ups_history where ab_id=1"), "O'Brien \\ \"x\"; drop table t_ambrel");
  EXPECT_EQ(db.Scalar("select count(*) from t_ups_history where ab_id=1 and Reserved is null"), "1");
  std::tm tm{};
  std::time_t t = kWindowStart;
  localtime_r(&t, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
  EXPECT_EQ(db.Scalar("select h_datetime from t_ups_history where ab_id=1"), when);
}

TEST_F(HistoryTest, PowerSwitchRowsFollowTheSwitch) {
  for (int powerSwitch : {0, 1}) {
    SCOPED_TRACE(powerSwitch);
    WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
    ASSERT_EQ(db.Execute(kHistorySetup), "");
    folder_.WriteFile("WattloreSE.ini", "[SGINALENVI]\r\nPower_Switch=" + std::to_string(powerSwitch) + "\r\n");
    Start(server, db);
    CVxkDataGroup g;
    g.Add(0, Link(1));
    g.Add(11, Measure(1, 132));
    g.Add(22, Measure(1, 133));
    Deliver(g);
    engine_->SaveHistory();
    EXPECT_EQ(Count(db, "select count(*) from t_ups_history where ab_id=1"), 1);
    EXPECT_EQ(Count(db, "select count(*) from t_power_switch_history"), powerSwitch ? 16 : 0);
    if (powerSwitch) {
      EXPECT_EQ(db.Scalar("select SwState from t_power_switch_history where powernumber=2"), "22");
      EXPECT_EQ(db.Scalar("select SwState from t_power_switch_history where powernumber=1"), "11");
      EXPECT_EQ(db.Scalar("select SwState from t_power_switch_history where powernumber=3"), std::nullopt);
    }
    TearDown();
  }
}

TEST_F(HistoryTest, BatteryRowsCountPerDevice) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(kHistorySetup), "");
  Start(server, db);
  CVxkDataGroup g;
  g.Add(0, Link(3));
  g.Add(1600, Measure(3, 16));
  g.Add(1210, Measure(3, 129));
  g.Add(1230, Measure(3, 131));
  // Device 5 reports no battery count: it must not take over device 3's.
  g.Add(0, Link(5));
  g.Add(999, Measure(5, 131));
  Deliver(g);
  engine_->SaveHistory();
  EXPECT_EQ(db.Scalar("select BatteryCount from t_batterymonitor_history where ab_id=3"), "1600");
  EXPECT_EQ(Count(db, "select count(*) from t_battery_history where ab_id=3"), 16);
  EXPECT_EQ(Count(db, "select min(batterynumber) from t_battery_history where ab_id=3"), 1);
  EXPECT_EQ(Count(db, "select max(batterynumber) from t_battery_history where ab_id=3"), 16);
  EXPECT_EQ(db.Scalar("select BVol from t_battery_history where ab_id=3 and batterynumber=3"), "1230");
  EXPECT_EQ(db.Scalar("select BVol from t_battery_history where ab_id=3 and batterynumber=1"), "1210");
  EXPECT_EQ(Count(db, "select count(*) from t_batterymonitor_history where ab_id=5"), 1);
  EXPECT_EQ(Count(db, "select count(*) from t_battery_history where ab_id=5"), 0);
}

TEST_F(HistoryTest, BatteryMonitorWithoutCountColumnWritesNoBatteryRows) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(kHistorySetup), "");
  ASSERT_EQ(db.Execute("DELETE FROM t_param WHERE p_fieldname = 'BatteryCount'"), "");
  Start(server, db);
  // Device 1, a single-phase UPS written just before, counts 16 switch rows.
  CVxkDataGroup g;
  g.Add(0, Link(1));
  g.Add(0, Link(3));
  g.Add(1230, Measure(3, 131));
  Deliver(g);
  engine_->SaveHistory();
  EXPECT_EQ(Count(db, "select count(*) from t_ups_history where ab_id=1"), 1);
  EXPECT_EQ(Count(db, "select count(*) from t_batterymonitor_history where ab_id=3"), 1);
  EXPECT_EQ(Count(db, "select count(*) from t_battery_history"), 0);
}

TEST_F(HistoryTest, NamesThatAreNoIdentifiersAreNotWritten) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, p_fieldname) VALUES"
                       " (30, 40, 6, 1, 1, 'h_id) values(1,1) -- ');"
                       "INSERT INTO t_devtype (dt_id, dt_name, dt_historytable) VALUES (20, 'bad', 't_ambrel where 1;');"
                       "INSERT INTO t_ambrel_manage (ab_t_id, dt_id, abm_index) VALUES (1, 20, 4);"
                       "INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, p_fieldname) VALUES"
                       " (31, 41, 6, 1, 20, 'InputVoltage')"),
            "");
  Start(server, db);
  CVxkDataGroup g;
  g.Add(0, Link(1));
  g.Add(2300, Measure(1, 1));
  Deliver(g);
  engine_->SaveHistory();
  // The good columns still make their row; the bad column and table are left out.
  EXPECT_EQ(db.Scalar("select InputVoltage from t_ups_history where ab_id=1"), "2300");
  EXPECT_EQ(Count(db, "select count(*) from t_ambrel"), 4);
}

TEST(NumberedFieldListTest, NamesSplitIntoColumnAndRow) {
  struct Case {
    const char* name;
    const char* column;
    int number;
  } cases[] = {{"BVol12", "BVol", 12}, {"BVol", "BVol", 0}, {"B2Vol3", "BVol", 23}, {"X999999999999", "X", 101}};
  for (const Case& c : cases) {
    std::string column;
    EXPECT_EQ(CNumberedFieldList::SplitName(c.name, &column), c.number) << c.name;
    EXPECT_EQ(column, c.column) << c.name;
  }
  CNumberedFieldList list;
  list.Add("BVol3", "5");
  list.Add("BCur3", "6");
  list.Add("BVol0", "7");    // no row 0
  list.Add("BVol101", "8");  // nor above 100
  list.Add("BVol100", "9");
  EXPECT_EQ(list.GetFields(2), ",`BVol`,`BCur`");
  EXPECT_EQ(list.GetValues(2), ",5,6");
  EXPECT_EQ(list.GetFields(99), ",`BVol`");
  EXPECT_EQ(list.GetFields(100), "");
  EXPECT_EQ(list.GetMaxNumber(), 100);
}

}  // namespace
