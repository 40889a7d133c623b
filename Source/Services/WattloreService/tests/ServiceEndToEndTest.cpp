// The host with its real modules on the test database, simulated adapters on loopback
// and a local mail server: values, alarms, intervals, mail, offline reports and the stop.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "EndToEndHost.h"
#include "NetCommCore.h"
#include "NetCommTesting.h"
#include "ServiceHost.h"
#include "VxDBSrv.h"
#include "VxLMsg.h"
#include "VxPlatform/Registry.h"
#include "VxWarnSrv.h"
#include "WarnSrvTesting.h"
#include "WattloreTesting/LocalSmtpServer.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/SimAdapter.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using wtest::SimAdapter;
using wtest::SimItem;

constexpr int kUps = 1;     // answers
constexpr int kSilent = 2;  // never answers
constexpr int kMainsFailure = 6;
constexpr UINT kMainsItem = 0x8007;

// Another program on the service channel: keeps every group it sees.
class Listener : public CVxLMsg {
 public:
  ~Listener() override { StopEngine(); }
  void OnReceive(CVxkDataGroup* group, UINT) override {
    std::lock_guard<std::mutex> l(m_);
    got_.push_back(*group);
  }
  bool Saw(UINT id, int value) {
    std::lock_guard<std::mutex> l(m_);
    for (const CVxkDataGroup& g : got_)
      if (g.GetIndex(id) >= 0 && g[id].Get_int() == value) return true;
    return false;
  }

 private:
  std::mutex m_;
  std::vector<CVxkDataGroup> got_;
};

class ServiceEndToEndTest : public wtest::ProgramFolderTest {
 protected:
  void TearDown() override {
    if (host_.joinable()) host_.join();
  }
  std::thread host_;
};

TEST_F(ServiceEndToEndTest, ValuesAlarmsMailOfflineAndStop) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  SimAdapter ups, silent;
  silent.SetSilent(true);
  std::vector<SimItem> normal{SimItem::Long(1, 23000), SimItem::Long(3, 22000), SimItem::Short(kMainsItem, 0)};
  std::vector<SimItem> failed{SimItem::Long(1, 0), SimItem::Long(3, 22000), SimItem::Short(kMainsItem, 1)};
  ups.SetItems(NET_CMD_QUERY_DATA, normal);
  wtest::LocalSmtpServer smtp(folder_.Path());

  // Device 1 on the answering adapter, 2 on the silent one, 3 out of the way; the
  // mains failure raised by the mains item.
  for (auto [dev, sim] : {std::pair{kUps, &ups}, std::pair{kSilent, &silent}})
    ASSERT_EQ(db.Execute("UPDATE t_ambrel SET ab_ip='" + sim->Address() + "', ab_port=" + std::to_string(sim->Port()) +
                         " WHERE ab_id=" + std::to_string(dev)),
              "");
  ASSERT_EQ(db.Execute(std::string("UPDATE t_ambrel SET ab_enable=0 WHERE ab_id=3; DELETE FROM t_warnevent WHERE ab_id=1;") +
                       wtest::kMainsFailureCondition),
            "");
  folder_.WriteFile("WattloreSE.ini", e2e::Settings(server, db.Name(), smtp.Port()));
  ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "CutTime", "2"));

  Listener channel;
  ASSERT_EQ(channel.InitEngine("Wattlore2004", {}, nullptr, 0, 1000, 128), 1);

  ASSERT_EQ(e2e::StartHost(host_, e2e::ShortWaits()), 1);

  auto scalar = [&](const std::string& sql) { return db.Scalar(sql).value_or(""); };
  auto waitFor = [&](const std::string& sql, const std::string& want) {
    return wtest::WaitFor([&] { return scalar(sql) == want; }, 20s);
  };

  EXPECT_TRUE(waitFor("SELECT ROUND(InputVoltage) FROM t_ups_history WHERE ab_id=1 ORDER BY h_id DESC LIMIT 1", "23000"))
      << "no history row with the adapter's value";
  EXPECT_TRUE(wtest::WaitFor([&] { return channel.Saw(VxMakeDataID(kSilent, DATA_KIND_SYSTEM, netcomm::MSGID_LINK_STATE), 1); }, 20s))
      << "the silent adapter was not reported offline";
  EXPECT_FALSE(channel.Saw(VxMakeDataID(kUps, DATA_KIND_SYSTEM, netcomm::MSGID_LINK_STATE), 1));

  const std::string closed = "SELECT COUNT(*) FROM t_warnevent WHERE ab_id=1 AND wd_id=6 AND YEAR(we_canceltime) > 2000";
  const std::string open = "SELECT COUNT(*) FROM t_warnevent WHERE ab_id=1 AND wd_id=6 AND YEAR(we_canceltime) < 2";
  ups.SetItems(NET_CMD_QUERY_DATA, failed);
  EXPECT_TRUE(wtest::WaitFor([&] { return channel.Saw(warnsrv::MSGID_WARN_STATUS(kUps, kMainsFailure), 1); }, 20s));
  EXPECT_TRUE(waitFor("SELECT COUNT(*) FROM t_eventlist WHERE ab_id=1 AND wd_id=6 AND el_value=1", "1"));
  EXPECT_TRUE(waitFor(open, "1")) << "no open interval";
  EXPECT_EQ(scalar(closed), "0");
  std::vector<wtest::LocalSmtpServer::Message> mail = smtp.Messages(1, 20s);
  ASSERT_FALSE(mail.empty()) << "no mail";
  EXPECT_EQ(mail[0].rcptTo, std::vector<std::string>{"duty@example.invalid"});
  EXPECT_NE(mail[0].subject.find("Mains failure"), std::string::npos) << mail[0].subject;

  ups.SetItems(NET_CMD_QUERY_DATA, normal);
  EXPECT_TRUE(wtest::WaitFor([&] { return channel.Saw(warnsrv::MSGID_WARN_STATUS(kUps, kMainsFailure), 0); }, 20s));
  EXPECT_TRUE(waitFor(open, "0")) << "the interval stayed open";
  EXPECT_EQ(scalar(closed), "1");

  CVxkDataGroup quit;
  quit.Add(0L, MSGID_QUIT);
  ASSERT_EQ(channel.SendMsg(quit, 0), 1);
  host_.join();
  channel.StopEngine();
  EXPECT_EQ(wtest::LeftInShm(), std::vector<std::string>{});
}

}  // namespace
