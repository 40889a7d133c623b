#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "VxAPI.h"
#include "VxDB.h"
#include "VxSettings/CommonUtil.h"
#include "VxSettings/UserRight.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using wtest::SchemaDatabase;

bool ConnectTo(CVxDB& db, const wtest::TestDatabase& server, const std::string& name) {
  return db.Connect(name.c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()) == 1;
}

TEST(CommonUtil, ParseIP) {
  struct Case {
    const char* text;
    BYTE want[4];
  } cases[] = {
      {"192.168.0.10", {192, 168, 0, 10}}, {"10.1.300.4", {10, 1, 44, 4}},  // each number cut to 8 bits
      {"127.0.0.1x", {127, 0, 0, 1}},      {"1.2.3.4.5", {1, 2, 3, 4}},    {"10.1", {10, 1, 0, 0}}, {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    BYTE b[4] = {9, 9, 9, 9};
    CCommonUtil::ParseIP(c.text, &b[0], &b[1], &b[2], &b[3]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i], c.want[i]) << c.text << " part " << i;
  }
}

class CommonUtilTest : public wtest::ProgramFolderTest {};

TEST_F(CommonUtilTest, AppPathIsTheProgramFolder) {
  EXPECT_EQ(CCommonUtil().GetAppPath(), folder_.Path());
  EXPECT_EQ(CCommonUtil().GetAppDir(), folder_.Path());
}

TEST(CommonUtil, FormatSysTime) {
  struct Case {
    SYSTEMTIME st;
    const char* want;
  } cases[] = {
      {{2008, 8, 2, 5, 7, 3, 9, 250}, "2008-8-5 7:3:9"},  // no leading zeros; weekday and ms unused
      {{2024, 12, 0, 31, 23, 59, 58, 0}, "2024-12-31 23:59:58"},
      {{2000, 1, 6, 1, 0, 0, 0, 999}, "2000-1-1 0:0:0"},
  };
  for (const Case& c : cases) EXPECT_EQ(CCommonUtil().FormatSysTime(c.st), c.want);
}

TEST_F(CommonUtilTest, AddSystemLogStoresTheMemoAsItIs) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchema);
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  SYSTEMTIME t{2008, 8, 2, 5, 7, 3, 9, 0};
  CCommonUtil util;
  const char* memo = "Delete device 'UPS-A' (it's gone) \\ 中文";
  int id = util.AddSystemLog(&db, 3001, 7, memo, t);
  EXPECT_EQ(id, 1);  // the new row's key
  EXPECT_EQ(data.Scalar("select sl_memo from t_systemlog where sl_id = 1"), memo);
  EXPECT_EQ(data.Scalar("select concat(sl_objectid, '/', u_id, '/', sl_occurtime) from t_systemlog where sl_id = 1"),
            "3001/7/2008-08-05 07:03:09");
  // The current time is written when none is given.
  SYSTEMTIME before;
  GetLocalTime(&before);
  EXPECT_EQ(util.AddSystemLog(&db, 0, 0, "now"), 2);
  EXPECT_EQ(data.Scalar("select count(*) from t_systemlog where sl_id = 2 and sl_occurtime >= '" +
                        std::to_string(before.wYear) + "-" + std::to_string(before.wMonth) + "-" +
                        std::to_string(before.wDay) + "'"),
            "1");
  EXPECT_EQ(util.AddSystemLog(nullptr, 0, 0, "x"), 0);
  EXPECT_EQ(util.AddSystemLog(&db, 0, 0, nullptr), 3);
  // A failed insert is reported by the result only.
  ASSERT_EQ(data.Execute("DROP TABLE t_systemlog"), "");
  EXPECT_EQ(util.AddSystemLog(&db, 0, 0, "lost"), 0);
}

TEST_F(CommonUtilTest, IsAdministrator) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(data.Execute("UPDATE t_user SET u_name = 'root' WHERE u_id = 1; "
                         "INSERT INTO t_user (u_id, u_name) VALUES (9, 'admin '), (10, 'admin2')"),
            "");
  CVxDB db;
  ASSERT_TRUE(ConnectTo(db, server, data.Name()));
  struct Case {
    int id;
    BOOL admin;
  } cases[] = {
      {1, TRUE},    // id 1, whatever the name
      {7, TRUE},    // "AdMiN"
      {8, FALSE},   // "operator"
      {9, FALSE},   // "admin " is another name
      {10, FALSE},  // "admin2"
      {99, FALSE},  // unknown
      {0, FALSE},   // nobody logged in
  };
  CUserRight right;
  for (const Case& c : cases) EXPECT_EQ(right.IsAdministrator(&db, c.id), c.admin) << c.id;
  EXPECT_EQ(right.IsAdministrator(nullptr, 1), FALSE);
  ASSERT_EQ(data.Execute("DROP TABLE t_user"), "");
  EXPECT_EQ(right.IsAdministrator(&db, 1), FALSE);
}

}  // namespace
