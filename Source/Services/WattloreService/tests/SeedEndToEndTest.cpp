// A database made from the schema script alone, with nothing but two adapters and a
// mail receiver added, runs the host with its real modules: the installation's
// dictionary fills the history rows, and a mains failure raises the installation's
// alarm, which writes its event and interval and reaches the receiver.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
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
using wtest::SimUpsState;

class SeedEndToEndTest : public wtest::ProgramFolderTest {
 protected:
  // Stops a host that is still running (a failed assertion left it) before the
  // thread is joined.
  void TearDown() override {
    if (!host_.joinable()) return;
    Quit();
    host_.join();
  }
  bool Quit() {
    CVxkDataGroup quit;
    quit.Add(0L, MSGID_QUIT);
    return channel_.SendMsg(quit, 0) == 1;
  }
  CVxLMsg channel_;
  std::thread host_;
};

std::string Text(const std::string& s) { return "'" + s + "'"; }

TEST_F(SeedEndToEndTest, HistoryAlarmEventIntervalAndMailFromTheSeed) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  SimUpsState normal;
  SimAdapter single, three;
  single.SetItems(NET_CMD_QUERY_RATING, wtest::SimUpsRatings());
  single.SetItems(NET_CMD_QUERY_DATA, wtest::SimUpsData(normal));
  three.SetItems(NET_CMD_QUERY_RATING, wtest::SimUpsRatings());
  three.SetItems(NET_CMD_QUERY_DATA, wtest::SimThreePhaseData(normal));
  wtest::LocalSmtpServer smtp(folder_.Path());

  // Device 1 a single-phase UPS, 2 a three-phase one, both saving every minute.
  ASSERT_EQ(db.Execute("INSERT INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_ip, ab_port, ab_clock,"
                       " ab_savetime, ab_enable) VALUES"
                       " (1, 'Single', 11, 1, 3000, " +
                       Text(single.Address()) + ", " + std::to_string(single.Port()) +
                       ", 10, 1, 1),"
                       " (2, 'Three', 12, 10, 3000, " +
                       Text(three.Address()) + ", " + std::to_string(three.Port()) +
                       ", 10, 1, 1);"
                       "INSERT INTO t_userwarn (U_name, wt_id, uw_target) VALUES ('Duty', 6, 'duty@site.test')"),
            "");
  folder_.WriteFile("WattloreSE.ini", e2e::Settings(server, db.Name(), smtp.Port()));
  ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "CutTime", "2"));
  ASSERT_EQ(channel_.InitEngine("Wattlore2004", {}, nullptr, 0, 1000, 128), 1);

  ASSERT_EQ(e2e::StartHost(host_, e2e::ShortWaits()), 1);

  auto scalar = [&](const std::string& sql) { return db.Scalar(sql).value_or(""); };
  auto waitFor = [&](const std::string& sql, const std::string& want) {
    return wtest::WaitFor([&] { return scalar(sql) == want; }, 20s);
  };

  // Values of both dictionaries in the newest row of each history table.
  struct Column {
    const char* table;
    int device;
    const char* column;
    const char* value;
  } columns[] = {
      {"t_ups_history", 1, "InputVoltage", "23000"},  {"t_ups_history", 1, "OutputLoad", "3500"},
      {"t_ups_history", 1, "BatteryCapacity", "10000"}, {"t_ups_history", 1, "MainsFailure", "0"},
      {"t_ups3_history", 2, "InputVoltageC", "23000"}, {"t_ups3_history", 2, "OutputLoadB", "3500"},
      {"t_ups3_history", 2, "InputBad", "0"},
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column);
    EXPECT_TRUE(waitFor("SELECT ROUND(" + std::string(c.column) + ") FROM " + c.table +
                            " WHERE ab_id=" + std::to_string(c.device) + " ORDER BY h_id DESC LIMIT 1",
                        c.value));
  }
  // Both adapters answer with every value normal: no device alarm holds. (The link
  // alarms, 995 and above, may come and go while the host starts: its first polls can
  // go unanswered until the replies are let in, and the poll period here is short.)
  const std::string deviceEvents =
      "SELECT GROUP_CONCAT(CONCAT(ab_id, ':', wd_id, '=', el_value) ORDER BY el_id) FROM t_eventlist WHERE wd_id < 995";
  EXPECT_EQ(scalar(deviceEvents), "");

  // The mails to the receiver with `subject` about device `name`, and a wait for more
  // of them than `before`.
  auto mails = [&](const std::string& subject, const std::string& name) {
    size_t n = 0;
    for (const wtest::LocalSmtpServer::Message& m : smtp.Messages(1, 0ms))
      if (m.subject.find(subject) != std::string::npos && m.text.find(name) != std::string::npos &&
          m.rcptTo == std::vector<std::string>{"duty@site.test"})
        ++n;
    return n;
  };
  auto mailed = [&](const std::string& subject, const std::string& name, size_t before = 0) {
    return wtest::WaitFor([&] { return mails(subject, name) > before; }, 20s);
  };

  // A mains failure of each type raises that type's mains-failure alarm and ends with
  // the return of the mains.
  struct Failure {
    SimAdapter* sim;
    bool threePhase;
    int device;
    int wdId;
    const char* name;
  } failures[] = {{&single, false, 1, 6, "Single"}, {&three, true, 2, 2, "Three"}};
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    const std::string where = " WHERE ab_id=" + std::to_string(f.device) + " AND wd_id=" + std::to_string(f.wdId);
    auto set = [&](bool failed) {
      SimUpsState state;
      state.mainsFailure = failed;
      f.sim->SetItems(NET_CMD_QUERY_DATA, f.threePhase ? wtest::SimThreePhaseData(state) : wtest::SimUpsData(state));
    };
    set(true);
    EXPECT_TRUE(waitFor("SELECT COUNT(*) FROM t_eventlist" + where + " AND el_value=1", "1")) << "no alarm event";
    EXPECT_TRUE(waitFor("SELECT COUNT(*) FROM t_warnevent" + where + " AND YEAR(we_canceltime) < 2", "1"))
        << "no open interval";
    EXPECT_TRUE(mailed("Mains failure", f.name)) << "no mail";

    set(false);
    EXPECT_TRUE(waitFor("SELECT COUNT(*) FROM t_eventlist" + where + " AND el_value=0", "1")) << "no return event";
    EXPECT_TRUE(waitFor("SELECT COUNT(*) FROM t_warnevent" + where + " AND YEAR(we_canceltime) > 2000", "1"))
        << "the interval stayed open";
    EXPECT_TRUE(mailed("Mains restored", f.name)) << "no mail on the return";
  }
  EXPECT_EQ(scalar(deviceEvents), "1:6=1,1:6=0,2:2=1,2:2=0") << "other device alarms happened";

  // An adapter that stops answering raises the link alarm.
  const size_t lostBefore = mails("Communication lost", "Single");
  single.SetSilent(true);
  EXPECT_TRUE(waitFor("SELECT el_value FROM t_eventlist WHERE ab_id=1 AND wd_id=999 ORDER BY el_id DESC LIMIT 1", "1"))
      << "no link alarm";
  EXPECT_TRUE(mailed("Communication lost", "Single", lostBefore));

  ASSERT_TRUE(Quit());
  host_.join();
  channel_.StopEngine();
}

}  // namespace
