// CVxDB against the real test server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <set>

#include "VxSecret/VxSecret.h"

#include "DbTestSupport.h"
#include "WattloreTesting/TcpProxy.h"

namespace {

using wtest::SchemaDatabase;

class ServerTest : public DbTest {};

// A loopback listener that only counts who knocks.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      ADD_FAILURE() << "listener: " << errno;
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(fd_); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  bool Knocked() {
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return false;
    close(c);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(ServerTest, ConnectWithoutNameOrHostNeverReachesAServer) {
  Listener server;
  std::string host = server.Host();
  struct Case {
    const char* name;
    const char* host;
    bool report;  // neither given: the failed condition is reported
  } cases[] = {
      {"wattlore", "", false},        {"wattlore", nullptr, false}, {"", host.c_str(), false},
      {nullptr, host.c_str(), false}, {nullptr, nullptr, true},     {"", "", true},
  };
  for (const Case& c : cases) {
    CVxDB db;
    size_t before = Lines().size();
    EXPECT_EQ(db.Connect(c.name, c.host, "u", "p"), 0);
    EXPECT_EQ(db.GetDBType(), CVxDB::DB_MYSQL);
    EXPECT_EQ(db.ExecuteSQL("select 1"), 0);  // still not connected
    bool reported = false;
    for (size_t i = before; i < Lines().size(); ++i) reported |= Lines()[i].find("DbName || host") != std::string::npos;
    EXPECT_EQ(reported, c.report) << (c.name ? c.name : "null") << "/" << (c.host ? c.host : "null");
  }
  EXPECT_FALSE(server.Knocked());
}

TEST_F(ServerTest, FailedConnectLogsNoPassword) {
  WTEST_REQUIRE_DATABASE(server);
  WatchEverything();
  CVxDB db;
  EXPECT_EQ(db.Connect(server.name.c_str(), server.Server().c_str(), server.user.c_str(), "wrong-Secret-42"), 0);
  EXPECT_TRUE(Logged("connect database fail!"));
  EXPECT_FALSE(Logged("wrong-Secret-42"));
  EXPECT_EQ(db.Open("select 1 as one"), 0);
  EXPECT_TRUE(Logged("Quary before Must Connected,Now Connection is NULL"));
}

TEST_F(ServerTest, SecondConnectReplacesTheFirst) {
  WTEST_REQUIRE_DATABASE(server);
  SchemaDatabase first(server, SchemaDatabase::kEmpty), second(server, SchemaDatabase::kEmpty);
  ASSERT_EQ(first.Error() + second.Error(), "");
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, first.Name()));
  ASSERT_TRUE(ConnectTo(db, server, second.Name()));
  ASSERT_EQ(db.Open("select database() as d"), 1);
  EXPECT_STREQ(db.GetStringValue("d"), second.Name().c_str());
}

TEST_F(ServerTest, ResultStates) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  // Before any query there is no result.
  EXPECT_EQ(db.GetRecordCount(), -1);
  EXPECT_EQ(db.IsEof(), 1);
  EXPECT_EQ(db.MoveNext(), 0);

  ASSERT_EQ(db.Open("select * from t_warnevent where we_id < 0"), 1);
  EXPECT_EQ(db.GetRecordCount(), 0);
  EXPECT_EQ(db.IsEof(), 1);
  EXPECT_EQ(db.MoveFirst(), 1);  // an empty result is still a result
  EXPECT_EQ(db.MoveNext(), 0);
  EXPECT_EQ(db.GetIntValue("we_id"), 0);
  EXPECT_STREQ(db.GetStringValue("we_id"), "");
  EXPECT_EQ(DateText(db.GetDateTimeValue("we_canceltime")), "2000-01-01 00:00:00.000");

  // A failed query leaves nothing of the one before.
  ASSERT_EQ(db.Open("select ab_name from t_ambrel order by ab_id"), 1);
  EXPECT_STREQ(db.GetStringValue("ab_name"), "UPS-A");
  EXPECT_EQ(db.Open("select no_such_column from t_ambrel"), 0);
  EXPECT_STREQ(db.GetStringValue("ab_name"), "");
  EXPECT_EQ(db.GetRecordCount(), -1);
  EXPECT_EQ(db.IsEof(), 1);
  EXPECT_EQ(db.Open(nullptr), 0);
}

TEST_F(ServerTest, ReadLoopsVisitEveryRowOnce) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  ASSERT_EQ(db.Open("select ab_id from t_ambrel order by ab_id"), 1);
  std::vector<int> byEof, byCount;
  while (!db.IsEof()) {
    byEof.push_back(db.GetIntValue("ab_id"));
    db.MoveNext();
  }
  // Past the end the last row stays current.
  EXPECT_EQ(db.GetIntValue("ab_id"), 4);
  ASSERT_EQ(db.MoveFirst(), 1);
  int n = db.GetRecordCount();
  for (int i = 0; i < n; ++i) {
    byCount.push_back(db.GetIntValue("ab_id"));
    EXPECT_EQ(db.MoveNext(), i + 1 < n ? 1 : 0);
  }
  EXPECT_EQ(byEof, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(byCount, byEof);
}

TEST_F(ServerTest, ColumnConversions) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  struct Case {
    const char* expr;
    int asInt;
    float asFloat;
    const char* asText;  // null: the server's own number form
  } cases[] = {
      {"NULL", 0, 0.0f, ""},
      {"'12abc'", 12, 12.0f, "12abc"},
      {"'abc'", 0, 0.0f, "abc"},
      {"' -7.9x'", -7, -7.9f, " -7.9x"},
      {"2.5e3", 2500, 2500.0f, nullptr},
      {"ab_dischargetime", 1, 1.5f, "1.5"},
      {"'中文'", 0, 0.0f, "中文"},
  };
  for (const Case& c : cases) {
    std::string sql = std::string("select ") + c.expr + " as v from t_ambrel where ab_id = 1";
    ASSERT_EQ(db.Open(sql.c_str()), 1) << sql;
    EXPECT_EQ(db.GetIntValue("v"), c.asInt) << c.expr;
    EXPECT_FLOAT_EQ(db.GetFloatValue("v"), c.asFloat) << c.expr;
    if (c.asText) {
      EXPECT_STREQ(db.GetStringValue("v"), c.asText) << c.expr;
    }
  }
  // Unknown columns read as nothing.
  EXPECT_EQ(db.GetIntValue("nope"), 0);
  EXPECT_EQ(db.GetIntValue(nullptr), 0);
  // Column names are found without regard to case.
  ASSERT_EQ(db.Open("select * from t_userwarn"), 1);
  for (const char* name : {"U_name", "u_name", "U_NAME"}) EXPECT_STREQ(db.GetStringValue(name), "Duty operator");
}

TEST_F(ServerTest, DateTimes) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  // The alarm intervals of the fixtures: closed, open (service marker), open (file marker).
  ASSERT_EQ(db.Open("select * from t_warnevent order by we_id"), 1);
  std::vector<std::string> ends, starts;
  for (; !db.IsEof(); db.MoveNext()) {
    starts.push_back(DateText(db.GetDateTimeValue("we_occurtime")));
    ends.push_back(DateText(db.GetDateTimeValue("we_canceltime")));
  }
  EXPECT_EQ(ends, (std::vector<std::string>{"2024-03-05 08:00:00.000", "2000-01-01 00:00:00.000",
                                            "2001-01-01 00:00:00.000"}));
  EXPECT_EQ(starts[1], "2024-03-06 07:03:09.000");  // written without leading zeros

  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"2024-3-5 7:3:9", "2024-03-05 07:03:09.000"},         {"2024-03-05", "2024-03-05 00:00:00.000"},
      {"2024-03-05 07:03:09.25", "2024-03-05 07:03:09.250"}, {"0099-01-01 00:00:00", "1999-01-01 00:00:00.000"},
      {"0100-01-01 00:00:00", "0100-01-01 00:00:00.000"},    {"2024-02-29 23:59:59", "2024-02-29 23:59:59.000"},
      {"2023-02-29 00:00:00", "2000-01-01 00:00:00.000"},    {"0000-00-00 00:00:00", "2000-01-01 00:00:00.000"},
      {"2024-03-05 24:00:00", "2000-01-01 00:00:00.000"},    {"yesterday", "2000-01-01 00:00:00.000"},
  };
  for (const Case& c : cases) {
    std::string sql = std::string("select '") + c.text + "' as d";
    ASSERT_EQ(db.Open(sql.c_str()), 1);
    EXPECT_EQ(DateText(db.GetDateTimeValue("d")), c.want) << c.text;
  }
  ASSERT_EQ(db.Open("select '2024-03-05 07:03:09' as d"), 1);
  EXPECT_EQ(db.GetDateTimeValue("d").wDayOfWeek, 2);  // a Tuesday
}

TEST_F(ServerTest, ExecuteResults) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  EXPECT_EQ(db.ExecuteSQL("insert into t_userwarn (U_name, wt_id, uw_target) values ('B', 5, '1234')"), 2);
  EXPECT_EQ(db.ExecuteSQL("update t_ambrel set ab_clock = 20 where ab_delflag = 0"), 3);
  // Matched but unchanged rows do not count: 1, not 3.
  EXPECT_EQ(db.ExecuteSQL("update t_ambrel set ab_clock = 20 where ab_delflag = 0"), 1);
  // After an insert, a statement that makes no id reports its own count.
  EXPECT_EQ(db.ExecuteSQL("delete from t_userwarn where uw_id = 2"), 1);
  EXPECT_EQ(db.ExecuteSQL("update t_ambrel set ab_clock = 30 where ab_id in (1, 2)"), 2);
  EXPECT_EQ(db.ExecuteSQL("update t_nothing set x = 1"), 0);
  EXPECT_EQ(db.ExecuteSQL("select 1; select 2"), 0);  // one statement at a time
  EXPECT_EQ(db.ExecuteSQL(nullptr), 0);
  // A statement with rows does not leave the connection out of step.
  EXPECT_NE(db.ExecuteSQL("select * from t_ambrel"), 0);
  EXPECT_EQ(db.Open("select count(*) as n from t_ambrel"), 1);
  EXPECT_EQ(db.GetIntValue("n"), 4);
}

TEST_F(ServerTest, EscapedTextRoundTrips) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  for (std::string text : {std::string("O'Brien"), std::string("a\\' or '1'='1"), std::string("\"q\" \\n 😀 中文"),
                           std::string("nul\0byte", 8)}) {
    std::string sql = "insert into t_userwarn (U_name, uw_memo) values ('x', '" + db.EscapeString(text) + "')";
    int id = db.ExecuteSQL(sql.c_str());
    ASSERT_GT(id, 1) << text;
    std::string q = "select uw_memo from t_userwarn where uw_id = " + std::to_string(id);
    ASSERT_EQ(db.Open(q.c_str()), 1);
    // The text reaches the server whole; a NUL byte ends the C text it is read into.
    EXPECT_EQ(data.Scalar("select uw_memo from t_userwarn where uw_id = " + std::to_string(id)), text);
    EXPECT_EQ(std::string(db.GetStringValue("uw_memo")), text.substr(0, text.find('\0')));
  }
}

TEST_F(ServerTest, ReconnectsOnceAfterTheServerDroppedTheConnection) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  WatchEverything();
  CVxDB db, killer;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  ASSERT_TRUE(ConnectTo(killer, server, data.Name()));
  auto killConnection = [&] {
    ASSERT_EQ(db.Open("select connection_id() as id"), 1);
    std::string kill = "KILL " + std::to_string(db.GetIntValue("id"));
    ASSERT_NE(killer.ExecuteSQL(kill.c_str()), 0);
  };
  killConnection();
  ASSERT_EQ(db.Open("select count(*) as n from t_ambrel"), 1);
  EXPECT_EQ(db.GetIntValue("n"), 4);
  EXPECT_TRUE(Logged("reconnected"));
  killConnection();
  EXPECT_EQ(db.ExecuteSQL("update t_ambrel set ab_clock = 99 where ab_id = 1"), 1);
  EXPECT_EQ(data.Scalar("select ab_clock from t_ambrel where ab_id = 1"), "99");
}

// The server away and back, through a relay the test cuts: every statement while it is
// away fails as a lost connection (one reconnect each, which must leave nothing
// behind), a refused statement is no lost connection, and once it is back the same
// object works again.
TEST_F(ServerTest, ServerAwayAndBack) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  wtest::TcpProxy proxy(server.host, uint16_t(server.port));
  ASSERT_EQ(proxy.Error(), "");
  CVxDB db;
  ASSERT_EQ(db.Connect(data.Name().c_str(), proxy.Server().c_str(), server.user.c_str(), server.password.c_str()), 1);
  EXPECT_FALSE(db.ConnectionLost());
  EXPECT_EQ(db.ExecuteSQL("update t_ambrel set ab_clok = 1"), 0);
  EXPECT_FALSE(db.ConnectionLost()) << "a refused statement";
  proxy.Cut();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(db.ExecuteSQL("update t_ambrel set ab_clock = 98 where ab_id = 1"), 0);
    EXPECT_TRUE(db.ConnectionLost());
    EXPECT_EQ(db.Open("select ab_clock from t_ambrel where ab_id = 1"), 0);
    EXPECT_TRUE(db.ConnectionLost());
  }
  EXPECT_EQ(data.Scalar("select ab_clock from t_ambrel where ab_id = 1"), "10");
  proxy.Restore();
  EXPECT_EQ(db.ExecuteSQL("update t_ambrel set ab_clock = 99 where ab_id = 1"), 1);
  EXPECT_FALSE(db.ConnectionLost());
  ASSERT_EQ(db.Open("select ab_clock from t_ambrel where ab_id = 1"), 1);
  EXPECT_EQ(db.GetIntValue("ab_clock"), 99);
  // A server that is away at the first connect.
  proxy.Cut();
  CVxDB late;
  EXPECT_EQ(late.Connect(data.Name().c_str(), proxy.Server().c_str(), server.user.c_str(), server.password.c_str()), 0);
}

TEST_F(ServerTest, StatementsWithCredentialsStayOutOfTheLog) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  WatchEverything();
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  const char* digest = "0123456789abcdef0123456789abcdef";
  std::string update = std::string("update t_user set u_password='") + digest + "' where u_id=8";
  std::string login = std::string("select u_id  from t_user where u_name='operator' and u_password='") + digest + "'";
  std::string broken = std::string("update t_user set u_password='") + digest + "' wher u_id=8";
  EXPECT_EQ(db.ExecuteSQL(update.c_str(), VX_SQL_SECRET), 1);
  ASSERT_EQ(db.Open(login.c_str(), VX_SQL_SECRET), 1);
  EXPECT_EQ(db.GetIntValue("u_id"), 8);
  EXPECT_EQ(db.ExecuteSQL(broken.c_str(), VX_SQL_SECRET), 0);
  EXPECT_EQ(db.Open(broken.c_str(), VX_SQL_SECRET), 0);
  EXPECT_TRUE(Logged("(statement with credentials)"));
  EXPECT_FALSE(Logged(digest));
  // Plain statements are logged as they are.
  EXPECT_EQ(db.ExecuteSQL("update t_user set u_name='operator' where u_id=8"), 1);
  EXPECT_TRUE(Logged("执行SQL语句是:update t_user set u_name='operator' where u_id=8"));
}

TEST_F(ServerTest, BoundValuesNeverChangeTheStatement) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  WatchEverything();
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  const std::vector<std::string> hostile = {"O'Brien \\ 中文", "x'); delete from t_user; --", "?", ""};
  for (const std::string& memo : hostile) {
    EXPECT_GT(db.ExecuteSQL("insert into t_userwarn (U_name, uw_memo) values (?, ?)", {"bound", memo}), 0) << memo;
    ASSERT_EQ(db.Open("select uw_memo from t_userwarn where U_name = 'bound' order by uw_id desc limit 1"), 1);
    EXPECT_EQ(std::string(db.GetStringValue("uw_memo")), memo);
  }
  ASSERT_EQ(db.Open("select count(*) as n from t_user"), 1);
  EXPECT_EQ(db.GetIntValue("n"), 3);
  // An update counts the rows it changed; the values are not logged.
  EXPECT_EQ(db.ExecuteSQL("update t_userwarn set uw_memo = ? where U_name = ?", {"Secret-Memo-77", "bound"}),
            static_cast<int>(std::size(hostile)));
  EXPECT_FALSE(Logged("Secret-Memo-77"));
  EXPECT_TRUE(Logged("update t_userwarn set uw_memo = ? where U_name = ?"));
  // Refusals: too few values, a broken statement.
  EXPECT_EQ(db.ExecuteSQL("update t_userwarn set uw_memo = ? where U_name = ?", {"one"}), 0);
  EXPECT_EQ(db.ExecuteSQL("update t_no_such_table set a = ?", {"1"}), 0);
  CVxDB never;
  EXPECT_EQ(never.ExecuteSQL("update t_userwarn set uw_memo = ?", {"x"}), 0);
}

TEST_F(ServerTest, StatementCountsPerObject) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  CVxDB db, other;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  db.Open("select 1 as one");
  db.Open("select no_such_column from t_ambrel");  // failures count too
  db.ExecuteSQL("update t_ambrel set ab_name = ab_name where ab_id = 1");
  db.ExecuteSQL("update t_ambrel set ab_name = ? where ab_id = 0", {"x"});
  db.ExecuteSQL("select");
  EXPECT_EQ(db.GetStatementCounts().open, 2);
  EXPECT_EQ(db.GetStatementCounts().execute, 3);
  EXPECT_EQ(other.GetStatementCounts().open + other.GetStatementCounts().execute, 0);
}

TEST_F(ServerTest, JetConnectionStringOpensTheSuitesDatabase) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  WatchEverything();
  auto stored = ProtectSecret(server.password);
  ASSERT_TRUE(stored);
  folder_.WriteFile("WattloreSE.ini", "[DATABASE]\nDB_NAME=" + data.Name() + "\nDB_HOST=" + server.Server() +
                                          "\nDB_USER=" + server.user + "\nDB_PASS=" + *stored + "\n");
  const char* forms[] = {
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=battery.mdb",
      " provider = MICROSOFT.JET.OLEDB.4.0 ; Data Source = C:\\Program Files\\battery.mdb ;",
      "Data Source=battery.mdb;Provider=\"Microsoft.Jet.OLEDB.4.0\"",
  };
  for (const char* text : forms) {
    EXPECT_TRUE(CVxDB::IsJetConnectString(text)) << text;
    CVxDB db;
    ASSERT_EQ(db.Connect(text), 1) << text;
    EXPECT_EQ(db.GetDBType(), CVxDB::DB_MYSQL);
    ASSERT_EQ(db.Open("select ab_name from t_ambrel order by ab_id"), 1);
    EXPECT_STREQ(db.GetStringValue("ab_name"), "UPS-A");
  }
  EXPECT_EQ(access(folder_.File("battery.mdb").c_str(), F_OK), -1);  // the file is never made
  EXPECT_FALSE(Logged(server.password));
  for (const char* other : {"Data Source=battery.db", "Provider=SQLOLEDB;Data Source=x", "", "Provider="})
    EXPECT_FALSE(CVxDB::IsJetConnectString(other)) << other;

  // Without [DATABASE] the connect fails as a server connect without name and host does.
  folder_.WriteFile("WattloreSE.ini", "[OTHER]\nx=1\n");
  CVxDB missing;
  EXPECT_EQ(missing.Connect(forms[0]), 0);
  EXPECT_TRUE(Logged("DbName || host"));
}

TEST(VxDBText, SqlNumber) {
  struct Case {
    double value;
    int precision;
    const char* want;
  } cases[] = {
      {1.5, 2, "1.50"}, {-0.125, 3, "-0.125"}, {230.0, 6, "230.000000"}, {1e6, 0, "1000000"},
      {NAN, 6, "NULL"}, {INFINITY, 2, "NULL"}, {-INFINITY, 2, "NULL"},
  };
  for (const Case& c : cases) EXPECT_EQ(CVxDB::SqlNumber(c.value, c.precision), c.want) << c.want;
}

TEST(VxDBText, QuoteIdentifier) {
  EXPECT_EQ(CVxDB::QuoteIdentifier("t_ups_history"), "`t_ups_history`");
  EXPECT_EQ(CVxDB::QuoteIdentifier("BVol1"), "`BVol1`");
  for (const char* bad : {"", "a b", "x`; drop table t_user; --", "t-1", "名", "a.b"})
    EXPECT_FALSE(CVxDB::QuoteIdentifier(bad)) << bad;
}

}  // namespace
