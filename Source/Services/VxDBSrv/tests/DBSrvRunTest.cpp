#include <filesystem>
#include <mutex>
#include <vector>

#include "DBSrvTestSupport.h"
#include "VxDBSrv.h"
#include "VxPlatform/Registry.h"
#include "VxSecret/VxSecret.h"
#include "WattloreTesting/WatchCapture.h"

using namespace dbsrvtest;

namespace {

// Another module on the service channel: keeps what it receives.
class Listener : public CVxLMsg {
 public:
  void OnReceive(CVxkDataGroup* group, UINT) override {
    std::lock_guard<std::mutex> g(m_);
    got_.push_back(*group);
  }
  std::vector<CVxkDataGroup> Got() {
    std::lock_guard<std::mutex> g(m_);
    return got_;
  }

 private:
  std::mutex m_;
  std::vector<CVxkDataGroup> got_;
};

class DBSrvRunTest : public wtest::ProgramFolderTest {
 protected:
  void Configure(const wtest::TestDatabase& server, const std::string& dbName, const std::string& password) {
    channel_ = UniqueChannel();
    ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "ServiceMsgName", channel_));
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=" + dbName + "\r\nDB_HOST=" + server.Server() +
                                            "\r\nDB_USER=" + server.user + "\r\nDB_PASS=" + password + "\r\n");
  }
  std::string channel_;
};

TEST_F(DBSrvRunTest, AnnouncesAdaptersAndWritesHistoryOnItsThread) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Configure(server, db.Name(), server.password);
  // The adapter link's values from before the writer joined the channel.
  Listener link;
  ASSERT_EQ(link.InitEngine(channel_.c_str(), {}, nullptr, 0, 1000, 128), 1);
  CVxkDataGroup before;
  before.Add(0, VxMakeDataID(1, DATA_KIND_SYSTEM, 0x1005));
  before.Add(2305, VxMakeDataID(1, DATA_KIND_MEASURE, 1));
  ASSERT_EQ(link.SendMsg(before, 0), 1);

  std::atomic<std::time_t> now{kWindowStart + 60};  // outside every window
  CVxDBSrv srv;
  srv.SetTiming({[&] { return now.load(); }, 5, 0});
  ASSERT_EQ(srv.Run(), 1);

  ASSERT_TRUE(wtest::WaitFor([&] { return link.Got().size() >= 3; }));
  std::vector<CVxkDataGroup> got = link.Got();
  ASSERT_EQ(got.size(), 3u);  // adapter 4 is removed
  const CVxkDataGroup& first = got[0];
  UINT g = VxMakeDataID(1, DATA_KIND_SYSTEM, 0);
  struct Item {
    UINT code;
    BYTE type;
  } layout[] = {{0x1015, RD_int}, {0x1006, RD_string}, {0x1007, RD_int},    {0x1008, RD_UINT},
                {0x1009, RD_int}, {0x100A, RD_string}, {0x100B, RD_string}, {0x100C, RD_int}};
  ASSERT_EQ(first.GetSize(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(first.GetID(i), g | layout[i].code) << i;
    EXPECT_EQ(first.GetAt(i).GetType(), layout[i].type) << i;
  }
  EXPECT_EQ(first[g | 0x1015].Get_int(), 100);
  EXPECT_STREQ(first[g | 0x1006].Get_string(), "127.0.0.11");
  EXPECT_EQ(first[g | 0x1007].Get_int(), 1);
  EXPECT_EQ(first[g | 0x1008].Get_UINT(), 7001u);
  EXPECT_EQ(first[g | 0x1009].Get_int(), 10);
  // The verify code travels protected (its clear text is checked in its own test).
  EXPECT_TRUE(IsProtectedSecret(first[g | 0x100A].Get_string()));
  EXPECT_STREQ(first[g | 0x100B].Get_string(), "00-11-22-33-44-01");
  EXPECT_EQ(first[g | 0x100C].Get_int(), 3001);
  EXPECT_EQ(VxDataDevice(got[1].GetID(0)), 2u);
  EXPECT_EQ(VxDataDevice(got[2].GetID(0)), 3u);

  // The history thread runs its passes; rows come once the clock enters a window.
  EXPECT_EQ(Count(db, "select count(*) from t_ups_history"), 0);
  now = kWindowStart + 300;
  EXPECT_TRUE(wtest::WaitFor([&] { return Count(db, "select count(*) from t_ups_history where ab_id=1") > 0; }));
  EXPECT_EQ(db.Scalar("select InputVoltage from t_ups_history where ab_id=1 limit 1"), "2305");

  // An alarm state on the channel becomes an event.
  CVxkDataGroup alarm;
  alarm.Add(1, VxMakeDataID(2, DATA_KIND_SYSTEM, 6));
  ASSERT_EQ(link.SendMsg(alarm, 0), 1);
  EXPECT_TRUE(wtest::WaitFor([&] { return Count(db, "select count(*) from t_eventlist where ab_id=2") == 1; }));
}

// What each adapter's verify code looks like on the channel: protected under the
// program folder's key, never in clear.
TEST_F(DBSrvRunTest, VerifyCodesAreAnnouncedProtected) {
  struct Case {
    const char* what;
    bool keyUsable;
    const char* stored[3];  // ab_pwd of adapters 1, 2, 3
    const char* clear[3];   // what the announced item opens to
  } cases[] = {
      {"codes and an empty one", true, {"verify01", "verify02", ""}, {"verify01", "verify02", ""}},
      {"no key can be made: announced empty", false, {"verify01", "verify02", ""}, {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
    Configure(server, db.Name(), server.password);
    if (!c.keyUsable) {
      // The key file is a folder: it can be neither read nor made.
      std::filesystem::create_directory(SecretKeyPath());
    }
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(db.Execute(std::string("update t_ambrel set ab_pwd='") + c.stored[i] +
                           "' where ab_id=" + std::to_string(i + 1)),
                "");
    }
    Listener link;
    ASSERT_EQ(link.InitEngine(channel_.c_str(), {}, nullptr, 0, 1000, 128), 1);
    wtest::WatchCapture watch;
    {
      CVxDBSrv srv;
      srv.SetTiming({{}, 60000, 0});
      ASSERT_EQ(srv.Run(), 1);
      ASSERT_TRUE(wtest::WaitFor([&] { return link.Got().size() >= 3; }));
    }
    std::vector<CVxkDataGroup> got = link.Got();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i + 1);
      const CVxkDataGroup& group = got[size_t(i)];
      int at = group.GetIndex(VxMakeDataID(UINT(i + 1), DATA_KIND_SYSTEM, 0x100A));
      ASSERT_GE(at, 0);
      std::string sent = group.GetAt(at).Get_string();
      if (*c.clear[i]) {
        EXPECT_TRUE(IsProtectedSecret(sent)) << sent;
        EXPECT_EQ(UnprotectSecret(sent).value_or("?"), c.clear[i]);
      } else {
        EXPECT_EQ(sent, "");
      }
    }
    if (!c.keyUsable) {
      EXPECT_TRUE(watch.Contains("verify code of ab_id=1 cannot be protected"));
    }
    EXPECT_FALSE(watch.Contains("verify01"));
    EXPECT_FALSE(watch.Contains("verify02"));
    std::filesystem::remove_all(SecretKeyPath());
  }
}

// A stop of the service ends the announcements at once instead of after every device.
TEST_F(DBSrvRunTest, CancelEndsTheDeviceAnnouncements) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Configure(server, db.Name(), server.password);
  Listener link;
  ASSERT_EQ(link.InitEngine(channel_.c_str(), {}, nullptr, 0, 1000, 128), 1);
  int asked = 0;
  CVxDBSrv srv;
  srv.SetTiming({{}, 60000, 0});
  srv.SetCancel([&] { return ++asked > 1; });  // a stop arrives after the first device
  ASSERT_EQ(srv.Run(), 1);
  EXPECT_EQ(asked, 2);
  // Only the first device was loaded and announced.
  int loaded = 0;
  for (int device = 1; device <= 4; ++device) {
    tagHISTORY_DEVICE d;
    loaded += srv.GetEngine()->GetDevice(device, d) ? 1 : 0;
  }
  EXPECT_EQ(loaded, 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return link.Got().size() >= 1; }));
}

TEST_F(DBSrvRunTest, FailedConnectionIsReportedWithoutThePassword) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Configure(server, db.Name(), "not-the-password-4711");
  wtest::WatchCapture watch;
  CVxDBSrv srv;
  srv.SetTiming({{}, 60000, 0});
  EXPECT_EQ(srv.Run(), 0);
  EXPECT_TRUE(watch.Contains("DateBase Connect Fail!"));
  EXPECT_TRUE(watch.Contains(db.Name()));
  EXPECT_FALSE(watch.Contains("not-the-password-4711"));
}

}  // namespace
