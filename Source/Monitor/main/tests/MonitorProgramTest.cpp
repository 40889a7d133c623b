// The program itself: a second start ends at once, a running one ends on SIGTERM.
#include <sys/socket.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include "MonitorFixture.h"
#include "VxPlatform/Process.h"

namespace {

class MonitorProgramTest : public mtest::MonitorTest {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      vxp::WaitProcess(pid_, std::chrono::seconds(10));
    }
    MonitorTest::TearDown();
  }
  pid_t Start() {
    pid_ = vxp::SpawnProcess({std::string(std::getenv("WATTLORE_TEST_BIN")) + "/WattloreSE"});
    return pid_;
  }
  std::optional<int> Wait() {
    auto rc = vxp::WaitProcess(pid_, std::chrono::seconds(60));
    if (rc) pid_ = -1;
    return rc;
  }
  pid_t pid_ = -1;
};

TEST_F(MonitorProgramTest, SecondStartEndsAtOnce) {
  auto running = vxp::NamedObject::Create("Global\\WattloreSE--monito", 128);
  ASSERT_TRUE(running && running->IsNew());
  WriteUnreachableDatabase();  // a start that went on would wait half a minute
  ASSERT_GT(Start(), 0);
  EXPECT_EQ(Wait(), std::optional<int>(0));
  EXPECT_FALSE(std::ifstream(folder_.File("local.ini")).good());  // no frame was made
}

TEST_F(MonitorProgramTest, RunningMonitorEndsOnSigtermAndLeavesTheServiceAlone) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  // The client library binds its server socket; a fixed port another test or program
  // holds would stop the start at a message box.
  WriteSettings(server, db.Name(), "[BASE]\r\nServe_Port=" + std::to_string(wtest::FreeLoopbackPort(SOCK_DGRAM)) + "\r\n");
  // The folder has no plug-ins: their boxes would wait for a person.
  ASSERT_EQ(db.Execute("update t_ambrel_type set ab_t_enable=0"), "");
  TakeServiceMark();
  // The companion tells when the start is through.
  folder_.WriteFile("WattloreSESevUI", "#!/bin/sh\ntouch '" + folder_.File("companion-ran") + "'\n");
  ASSERT_EQ(chmod(folder_.File("WattloreSESevUI").c_str(), 0755), 0);
  wtest::ChannelCapture capture(Channel());
  ASSERT_GT(Start(), 0);
  ASSERT_TRUE(wtest::WaitFor([&] { return std::ifstream(folder_.File("companion-ran")).good(); },
                             std::chrono::seconds(60)));
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(Wait(), std::optional<int>(0));
  EXPECT_EQ(db.Scalar("select sl_memo from t_systemlog order by sl_id desc limit 1").value_or(""),
            "Shutdown, log out!");
  EXPECT_FALSE(capture.Has(mtest::kQuit));
  EXPECT_FALSE(vxp::NamedObjectExists("Global\\WattloreSE--monito"));
}

}  // namespace
