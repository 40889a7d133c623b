// The schema script on the test server and on a file database.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>

#include <set>

#include "DbTestSupport.h"

namespace {

using wtest::SchemaDatabase;

const std::set<std::string> kTables = {"t_ambrel_type",
                                       "t_ambrel",
                                       "t_ambrel_manage",
                                       "t_devtype",
                                       "t_area",
                                       "t_param",
                                       "t_listshowtype",
                                       "t_status",
                                       "t_devsignalparam",
                                       "t_devenviparam",
                                       "t_devenvistatus",
                                       "t_DevRelayDesc",
                                       "t_devPowerSwitch",
                                       "t_warnclass",
                                       "t_warndefine",
                                       "t_warncond",
                                       "t_userwarn",
                                       "t_user",
                                       "t_systemlog",
                                       "t_eventlist",
                                       "t_warnevent",
                                       "t_warnevent_ac",
                                       "t_ups_history",
                                       "t_ups3_history",
                                       "t_batterymonitor_history",
                                       "t_battery_history",
                                       "t_power_switch_history",
                                       "t_ups_ammeter_history"};

std::set<std::string> ServerTables(CVxDB& db, const std::string& name) {
  std::set<std::string> out;
  std::string sql = "select table_name as t from information_schema.tables where table_schema = '" + name + "'";
  if (!db.Open(sql.c_str())) return out;
  for (; !db.IsEof(); db.MoveNext()) out.insert(db.GetStringValue("t"));
  return out;
}

class SchemaTest : public DbTest {};

TEST_F(SchemaTest, AppliesInTheServersStrictModeWithExactNames) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchema);
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  ASSERT_EQ(db.Open("select @@sql_mode as m"), 1);
  EXPECT_NE(std::string(db.GetStringValue("m")).find("STRICT_TRANS_TABLES"), std::string::npos);
  EXPECT_EQ(ServerTables(db, data.Name()), kTables);
  // Column names whose case the suite's statements and readers rely on.
  EXPECT_EQ(data.Scalar("select column_name from information_schema.columns where table_schema = '" + data.Name() +
                        "' and table_name = 't_userwarn' and column_name = 'U_name'"),
            "U_name");
}

TEST_F(SchemaTest, TheSuitesStatementsWorkUnchanged) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchema);
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  const char* statements[] = {
      "insert into t_systemlog (sl_objectid,u_id, sl_occurtime , sl_memo) values(0,1, '2024-03-05 07:03:09', 'x')",
      // Event and interval rows from the service's messages carry dates without zeros.
      "insert into t_eventlist (ab_id, wd_id, el_time, el_value) values (1, 6, '2024-3-5 7:3:9', 1)",
      "insert into t_warnevent (wd_id, ab_id, we_occurtime, we_canceltime) values (6, 1, '2024-3-5 7:3:9', "
      "'0000-01-01 00:00:00')",
      "insert into t_warnevent (wd_id, ab_id, we_occurtime, we_canceltime) values (6, 1, '2024-03-05 07:03:09', "
      "'0001-01-01 00:00:00')",
      "insert into t_warnevent_ac (wd_id, ab_id, we_occurtime, we_canceltime) values (2, 1, '2024-3-5 7:3:9', "
      "'0000-01-01 00:00:00')",
      "update t_warnevent set we_canceltime = '2024-3-5 8:0:0' where we_canceltime = '0000-01-01 00:00:00'",
      // An adapter insert that leaves most columns to their defaults.
      "insert into t_ambrel (ab_name, ab_code, ab_t_id, a_id, ab_ip) values ('n', 5, 1, 3000, '127.0.0.5')",
      "update t_ambrel set ab_code = '6', ab_delflag = 1, ab_updatetime = '2024-03-05 07:03:09' where ab_id = 1",
      "insert into t_ups_history (ab_id, h_datetime) values (1, '2024-03-05 07:05:00')",
  };
  for (const char* sql : statements) EXPECT_NE(db.ExecuteSQL(sql), 0) << sql;
  ASSERT_EQ(db.Open("select we_canceltime from t_warnevent order by we_id"), 1);
  EXPECT_EQ(DateText(db.GetDateTimeValue("we_canceltime")), "2024-03-05 08:00:00.000");
  ASSERT_EQ(db.MoveNext(), 1);
  EXPECT_EQ(DateText(db.GetDateTimeValue("we_canceltime")), "2001-01-01 00:00:00.000");
}

TEST_F(SchemaTest, StartRows) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchema);
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  // The administrator exists, and no built-in password lets anyone in.
  ASSERT_EQ(db.Open("select u_id, u_name, u_password from t_user"), 1);
  ASSERT_EQ(db.GetRecordCount(), 1);
  EXPECT_EQ(db.GetIntValue("u_id"), 1);
  EXPECT_STREQ(db.GetStringValue("u_name"), "admin");
  EXPECT_STREQ(db.GetStringValue("u_password"), "");
  EXPECT_EQ(data.Scalar("select a_name from t_area where a_id = 3000"), "All Devices");
  EXPECT_EQ(data.Scalar("select group_concat(wcl_id order by wcl_id) from t_warnclass"), "1,2,3,4");
  // Every enabled adapter type reaches a history table that exists.
  ASSERT_EQ(db.Open("select t.ab_t_id as id, d.dt_historytable as h from t_ambrel_type t join t_ambrel_manage m "
                    "on m.ab_t_id = t.ab_t_id join t_devtype d on d.dt_id = m.dt_id where t.ab_t_enable = 1 "
                    "order by m.abm_index"),
            1);
  std::vector<int> types;
  std::vector<std::string> histories;
  for (; !db.IsEof(); db.MoveNext()) {
    types.push_back(db.GetIntValue("id"));
    histories.push_back(db.GetStringValue("h"));
  }
  EXPECT_EQ(types, (std::vector<int>{1, 10, 12}));
  std::set<std::string> tables = ServerTables(db, data.Name());
  for (const std::string& h : histories) EXPECT_TRUE(tables.count(h)) << h;
}

// Applied again, to a database of an earlier version or to its own result, the script
// adds what is missing and repeats no row.
TEST_F(SchemaTest, AppliesAgainAndAddsWhatIsMissing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kEmpty);
  // A history table and an event list as an earlier version made them: no seeded
  // columns, no indexes but the key.
  ASSERT_EQ(data.Execute("CREATE TABLE t_ups_history (h_id INTEGER NOT NULL PRIMARY KEY AUTO_INCREMENT,"
                         " ab_id INT NOT NULL DEFAULT 0, h_datetime DATETIME NULL DEFAULT NULL);"
                         "CREATE TABLE t_eventlist (el_id INTEGER NOT NULL PRIMARY KEY AUTO_INCREMENT,"
                         " ab_id INT NOT NULL DEFAULT 0, wd_id INT NOT NULL DEFAULT 0, el_time DATETIME NULL,"
                         " el_value INT NOT NULL DEFAULT 0, el_isaffirm INT NOT NULL DEFAULT 0,"
                         " u_id INT NOT NULL DEFAULT 0, el_affirmtime DATETIME NULL,"
                         " el_memo VARCHAR(1000) NOT NULL DEFAULT '');"
                         "INSERT INTO t_ups_history (ab_id, h_datetime) VALUES (1, '2024-03-05 07:05:00')"),
            "");
  const std::string rows =
      "SELECT CONCAT((SELECT COUNT(*) FROM t_param), ',', (SELECT COUNT(*) FROM t_warndefine), ',',"
      " (SELECT COUNT(*) FROM t_warncond), ',', (SELECT COUNT(*) FROM t_status), ',',"
      " (SELECT COUNT(*) FROM t_listshowtype), ',', (SELECT COUNT(*) FROM t_user))";
  ASSERT_EQ(data.Execute(wtest::SqlScript("wattlore.sql")), "");
  const std::optional<std::string> once = data.Scalar(rows);
  ASSERT_EQ(data.Execute(wtest::SqlScript("wattlore.sql")), "") << "a second application fails";
  EXPECT_EQ(data.Scalar(rows), once);
  EXPECT_EQ(data.Scalar("SELECT COUNT(*) FROM t_ups_history"), "1") << "the old row is kept";

  const std::string schema = "table_schema = '" + data.Name() + "'";
  EXPECT_EQ(data.Scalar("SELECT COUNT(*) FROM information_schema.columns WHERE " + schema +
                        " AND table_name = 't_ups_history' AND column_name = 'MainsFailure'"),
            "1");
  // Indexes the readers rely on, by table and columns in order.
  struct Index {
    const char* table;
    const char* columns;
  } indexes[] = {
      {"t_ups_history", "ab_id,h_datetime"},
      {"t_ups_history", "ab_id,h_id"},
      {"t_ups3_history", "ab_id,h_datetime"},
      {"t_ups3_history", "ab_id,h_id"},
      {"t_batterymonitor_history", "ab_id,h_datetime"},
      {"t_batterymonitor_history", "ab_id,h_id"},
      {"t_battery_history", "ab_id,h_datetime"},
      {"t_power_switch_history", "ab_id,h_datetime"},
      {"t_ups_ammeter_history", "ab_id,h_datetime"},
      {"t_eventlist", "el_time"},
      {"t_eventlist", "ab_id,el_time"},
      {"t_warndefine", "wd_id,ab_t_id"},
  };
  for (const Index& i : indexes) {
    SCOPED_TRACE(std::string(i.table) + " (" + i.columns + ")");
    EXPECT_EQ(data.Scalar("SELECT COUNT(*) FROM (SELECT index_name, GROUP_CONCAT(column_name ORDER BY seq_in_index)"
                          " AS c FROM information_schema.statistics WHERE " +
                          schema + " AND table_name = '" + i.table +
                          "' GROUP BY index_name) AS x WHERE c = '" + i.columns + "'"),
              "1");
  }
}

// The installation's rows fit together: what each query returns must be empty.
TEST_F(SchemaTest, TheSeededConfigurationIsConsistent) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchema);
  const std::string schema = "'" + data.Name() + "'";
  struct Check {
    const char* what;
    std::string query;
  } checks[] = {
      {"definitions without a condition of their type (the alarm engine would not build them)",
       "SELECT GROUP_CONCAT(CONCAT(d.ab_t_id, ':', d.wd_id)) FROM t_warndefine d WHERE NOT EXISTS (SELECT 1 FROM "
       "t_warncond c JOIN t_param p ON p.p_index = c.p_index WHERE c.wd_id = d.wd_id AND p.dt_id = d.dt_id)"},
      {"conditions on parameters that do not exist",
       "SELECT GROUP_CONCAT(c.wd_id) FROM t_warncond c LEFT JOIN t_param p ON p.p_index = c.p_index "
       "WHERE p.p_index IS NULL"},
      {"definitions of a type no adapter type has",
       "SELECT GROUP_CONCAT(d.wd_index) FROM t_warndefine d LEFT JOIN t_ambrel_type t ON t.ab_t_id = d.ab_t_id "
       "WHERE t.ab_t_id IS NULL"},
      {"history parameters without their column",
       "SELECT GROUP_CONCAT(p.p_fieldname) FROM t_param p JOIN t_devtype t ON t.dt_id = p.dt_id WHERE "
       "p.p_cmdup = 6 AND NOT EXISTS (SELECT 1 FROM information_schema.columns c WHERE c.table_schema = " +
           schema +
           " AND ((c.table_name = t.dt_historytable AND c.column_name = p.p_fieldname) OR (c.table_name = "
           "'t_battery_history' AND c.column_name = REGEXP_REPLACE(p.p_fieldname, '[0-9]+$', ''))))"},
      {"status texts of parameters the type does not have",
       "SELECT GROUP_CONCAT(DISTINCT CONCAT(s.ab_t_id, ':', s.p_id)) FROM t_status s WHERE NOT EXISTS "
       "(SELECT 1 FROM t_param p WHERE p.p_id = s.p_id AND p.ab_t_id = s.ab_t_id)"},
      {"parameters in a list group their type does not show",
       "SELECT GROUP_CONCAT(p.p_index) FROM t_param p WHERE p.p_cmdup = 6 AND p.ls_type > 0 AND NOT EXISTS "
       "(SELECT 1 FROM t_listshowtype l WHERE l.ab_t_id = p.ab_t_id AND l.ls_type = p.ls_type)"},
  };
  for (const Check& c : checks) EXPECT_EQ(data.Scalar(c.query).value_or(""), "") << c.what;

  // Definitions the code looks for by number: the crisis alarms and the mains
  // failures of the interval rows, each with its state word.
  struct Needed {
    int type;
    int wdId;
    int pId;
  } needed[] = {{1, 1, 0x8001}, {1, 5, 0x8006}, {1, 6, 0x8007}, {10, 2, 0x8011}, {10, 18, 0x8021}, {10, 7, 0x8016}};
  for (const Needed& n : needed) {
    SCOPED_TRACE(std::to_string(n.type) + ":" + std::to_string(n.wdId));
    EXPECT_EQ(data.Scalar("SELECT GROUP_CONCAT(p.p_id) FROM t_warndefine d JOIN t_warncond c ON c.wd_id = d.wd_id "
                          "JOIN t_param p ON p.p_index = c.p_index AND p.dt_id = d.dt_id WHERE d.ab_t_id = " +
                          std::to_string(n.type) + " AND d.wd_id = " + std::to_string(n.wdId)),
              std::to_string(n.pId));
  }

  // Every seeded alarm names a sound the build ships.
  const char* bin = std::getenv("WATTLORE_TEST_BIN");
  ASSERT_NE(bin, nullptr);
  auto files = data.Scalar("SELECT GROUP_CONCAT(DISTINCT wd_soundfile) FROM t_warndefine");
  ASSERT_TRUE(files);
  EXPECT_EQ(*files, "alarm.wav");
  EXPECT_EQ(access((std::string(bin) + "/sound/" + *files).c_str(), R_OK), 0);
}

TEST_F(SchemaTest, TheSameScriptMakesTheFileDatabase) {
  std::string file = folder_.File("file.db");
  ASSERT_EQ(wtest::ApplyToFile(file, wtest::SqlScript("wattlore.sql")), "");
  CVxDB db;
  ASSERT_EQ(db.Connect(("Data Source=" + file).c_str()), 1);
  ASSERT_EQ(db.Open("select name from sqlite_master where type = 'table'"), 1);
  std::set<std::string> tables;
  for (; !db.IsEof(); db.MoveNext()) tables.insert(db.GetStringValue("name"));
  EXPECT_EQ(tables, kTables);
  // Keys the server numbers are numbered here too.
  EXPECT_EQ(db.ExecuteSQL("insert into t_systemlog (sl_objectid,u_id, sl_occurtime , sl_memo) values(0,1, "
                          "'2024-03-05 07:03:09', 'x')"),
            1);
  ASSERT_EQ(db.Open("select sl_id from t_systemlog"), 1);
  EXPECT_EQ(db.GetIntValue("sl_id"), 1);
}

}  // namespace
