// CVxDB on a file database named by a connection string.
#include <sys/stat.h>

#include <memory>

#include "DbTestSupport.h"

namespace {

class FileDatabaseTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    file_ = folder_.File("battery.db");
    ASSERT_EQ(wtest::ApplyToFile(file_, wtest::SqlScript("wattlore.sql")), "");
    ASSERT_EQ(wtest::ApplyToFile(file_, wtest::SqlScript("fixtures.sql")), "");
  }
  std::string ConnectionString() { return "Data Source=" + file_ + ";"; }
  std::string file_;
};

TEST_F(FileDatabaseTest, ObjectsShareTheProcessConnection) {
  auto first = std::make_unique<CVxDB>();
  ASSERT_EQ(first->Connect(ConnectionString().c_str()), 1);
  EXPECT_EQ(first->GetDBType(), CVxDB::DB_ADO);
  // While a connection is open, another string joins it.
  CVxDB second;
  ASSERT_EQ(second.Connect("Data Source=/nonexistent/other.db"), 1);
  ASSERT_EQ(second.Connect("Data Source=/nonexistent/other.db"), 1);  // counted once
  first.reset();
  ASSERT_EQ(second.Open("select count(*) as n from t_ambrel"), 1);
  EXPECT_EQ(second.GetIntValue("n"), 4);
  {
    CVxDB third;
    ASSERT_EQ(third.Connect("Data Source=/nonexistent/third.db"), 1);
  }
  EXPECT_EQ(second.ExecuteSQL("update t_ambrel set ab_clock = 5"), 1);
}

TEST_F(FileDatabaseTest, TheLastObjectClosesTheConnection) {
  WatchEverything();
  {
    CVxDB db;
    ASSERT_EQ(db.Connect(ConnectionString().c_str()), 1);
  }
  CVxDB db;
  EXPECT_EQ(db.Connect("Data Source=/nonexistent/other.db"), 0);
  EXPECT_TRUE(Logged("数据库打开出错!"));
  struct stat st {};
  EXPECT_NE(stat("/nonexistent/other.db", &st), 0);
  EXPECT_EQ(db.Open("select 1 as one"), 0);
  EXPECT_TRUE(Logged("database disconnect!"));
  EXPECT_EQ(db.IsEof(), 1);
}

TEST_F(FileDatabaseTest, ConnectionStrings) {
  struct Case {
    const char* text;
    bool connects;
  } cases[] = {
      {"Data Source=battery.db", true},  // from the program folder
      {" provider = x ; data source = 'battery.db' ", true},
      {"Data Source=.\\battery.db", true},
      {"Provider=Microsoft.Jet.OLEDB.4.0", false},
      {"Data Source=", false},
      {"Data Source=missing.db", false},
      {"", false},
  };
  for (const Case& c : cases) {
    CVxDB db;
    EXPECT_EQ(db.Connect(c.text), c.connects ? 1 : 0) << c.text;
  }
  EXPECT_EQ(access(folder_.File("missing.db").c_str(), F_OK), -1);  // never created
}

TEST_F(FileDatabaseTest, RowsCountAndCursor) {
  CVxDB db;
  ASSERT_EQ(db.Connect(ConnectionString().c_str()), 1);
  EXPECT_EQ(db.GetRecordCount(), 0);  // no record set yet
  EXPECT_EQ(db.MoveFirst(), 0);
  ASSERT_EQ(db.Open("select ab_id, ab_name from t_ambrel order by ab_id"), 1);
  EXPECT_EQ(db.GetRecordCount(), 4);
  std::vector<std::string> names;
  for (; !db.IsEof(); db.MoveNext()) names.push_back(db.GetStringValue("AB_NAME"));
  EXPECT_EQ(names, (std::vector<std::string>{"UPS-A", "UPS-B", "Battery-C", "Old UPS"}));
  EXPECT_EQ(db.MoveNext(), 0);
  EXPECT_STREQ(db.GetStringValue("ab_name"), "");  // no current record at the end
  ASSERT_EQ(db.MoveFirst(), 1);
  EXPECT_EQ(db.GetIntValue("ab_id"), 1);

  ASSERT_EQ(db.Open("select * from t_ambrel where ab_id < 0"), 1);
  EXPECT_EQ(db.GetRecordCount(), 0);
  EXPECT_EQ(db.IsEof(), 1);
  EXPECT_EQ(db.Open("select nothing from t_ambrel"), 0);
  EXPECT_EQ(db.GetRecordCount(), 0);
  EXPECT_TRUE(Logged("执行命令失败!"));
}

TEST_F(FileDatabaseTest, ColumnConversions) {
  CVxDB db;
  ASSERT_EQ(db.Connect(ConnectionString().c_str()), 1);
  struct Case {
    const char* expr;
    int asInt;
    float asFloat;
    const char* asText;
  } cases[] = {
      {"NULL", 0, 0.0f, ""},
      {"42", 42, 42.0f, "42"},
      {"'12'", 12, 12.0f, "12"},
      {"2.5", 2, 2.5f, "2.5"},  // to the even neighbour
      {"3.5", 4, 3.5f, "3.5"},
      {"'12abc'", 0, 0.0f, "12abc"},  // not a number as a whole
      {"ab_dischargetime", 2, 1.5f, "1.5"},
  };
  for (const Case& c : cases) {
    std::string sql = std::string("select ") + c.expr + " as v from t_ambrel where ab_id = 1";
    ASSERT_EQ(db.Open(sql.c_str()), 1) << sql;
    EXPECT_EQ(db.GetIntValue("v"), c.asInt) << c.expr;
    EXPECT_FLOAT_EQ(db.GetFloatValue("v"), c.asFloat) << c.expr;
    EXPECT_STREQ(db.GetStringValue("v"), c.asText) << c.expr;
  }
  EXPECT_TRUE(Logged("GetIntValueEx(LPCSTR lpFieldName) fail!"));
  ASSERT_EQ(db.Open("select we_canceltime, we_occurtime, we_id from t_warnevent order by we_id"), 1);
  EXPECT_EQ(DateText(db.GetDateTimeValue("we_canceltime")), "2024-03-05 08:00:00.000");
  ASSERT_EQ(db.MoveNext(), 1);
  EXPECT_EQ(DateText(db.GetDateTimeValue("we_canceltime")), "2000-01-01 00:00:00.000");
  EXPECT_EQ(DateText(db.GetDateTimeValue("we_occurtime")), "2024-03-06 07:03:09.000");
  EXPECT_EQ(DateText(db.GetDateTimeValue("we_id")), "1973-10-20 00:00:00.000");
  EXPECT_EQ(DateText(db.GetDateTimeValue("nope")), "1973-10-20 00:00:00.000");
}

TEST_F(FileDatabaseTest, StatementsAndEscaping) {
  CVxDB db;
  ASSERT_EQ(db.Connect(ConnectionString().c_str()), 1);
  std::string memo = "O'Brien's \\ 中文";
  std::string sql = "insert into t_userwarn (U_name, uw_memo) values ('x', '" + db.EscapeString(memo) + "')";
  EXPECT_EQ(db.ExecuteSQL(sql.c_str()), 1);
  ASSERT_EQ(db.Open("select uw_id, uw_memo from t_userwarn where U_name = 'x'"), 1);
  EXPECT_EQ(db.GetIntValue("uw_id"), 2);  // numbered by the file database itself
  EXPECT_EQ(std::string(db.GetStringValue("uw_memo")), memo);
  // Only the first statement of a text would run, so the text is refused.
  EXPECT_EQ(db.ExecuteSQL("delete from t_user; delete from t_area"), 0);
  ASSERT_EQ(db.Open("select count(*) as n from t_user"), 1);
  EXPECT_EQ(db.GetIntValue("n"), 3);
  EXPECT_EQ(db.ExecuteSQL("update t_nothing set x = 1"), 0);
}

TEST_F(FileDatabaseTest, BoundValuesAreTakenAsText) {
  CVxDB db;
  ASSERT_EQ(db.Connect(ConnectionString().c_str()), 1);
  const std::string hostile = "x'); delete from t_user; --";
  EXPECT_EQ(db.ExecuteSQL("insert into t_userwarn (U_name, uw_memo) values (?, ?)", {"bound", hostile}), 1);
  ASSERT_EQ(db.Open("select uw_memo from t_userwarn where U_name = 'bound'"), 1);
  EXPECT_EQ(std::string(db.GetStringValue("uw_memo")), hostile);
  ASSERT_EQ(db.Open("select count(*) as n from t_user"), 1);
  EXPECT_EQ(db.GetIntValue("n"), 3);
  // The values must match the placeholders.
  EXPECT_EQ(db.ExecuteSQL("update t_userwarn set uw_memo = ? where U_name = ?", {"only one"}), 0);
  EXPECT_EQ(db.ExecuteSQL("update t_userwarn set uw_memo = 'x'", {"extra"}), 0);
}

}  // namespace
