// The module as the service host drives it: settings from the registry store and
// WattloreSE.ini, the start, the one-second thread, the console switch.
#include <atomic>

#include "VxPlatform/Registry.h"
#include "WarnSrvTestSupport.h"

namespace {

using namespace warntest;
using namespace std::chrono_literals;

class WarnSrvTest : public WarnDbTest {
 protected:
  void Configure(const std::string& host) {
    ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "ServiceMsgName", channel_));
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=" + db_->Name() + "\r\nDB_HOST=" + host +
                                            "\r\nDB_USER=" + server_.user + "\r\nDB_PASS=" + server_.password + "\r\n");
    WarnSrvTestAccess::SetStartWait(srv_, 0);
    WarnSrvTestAccess::SetCheckInterval(srv_, 5);
    WarnSrvTestAccess::SetClock(srv_, [this] { return WarnClock::time_point(now_.load()); });
  }
  void TearDown() override { srv_.SetDebugActive(0); }

  std::atomic<WarnClock::duration> now_{1h};
  CVxWarnSrv srv_;
  wtest::WatchCapture watch_;
};

TEST_F(WarnSrvTest, RunsOnTheServiceChannelAndRaisesDelayedAlarmsOnItsOwn) {
  Configure(server_.Server());
  Peer peer(channel_);
  ASSERT_TRUE(peer.ok());
  EXPECT_EQ(srv_.GetMapCount(), 0);
  ASSERT_EQ(srv_.Run(), 1);

  srv_.SetDebugActive(1);
  testing::internal::CaptureStdout();
  ASSERT_EQ(peer.Send(Group<int>({{M(5, 0x8007), 1}})), 1);
  EXPECT_EQ(peer.Take(4),
            (Items{Status(5, 6, 1), Count(3002, 0x01000000), Count(3001, 0x01000000), Count(5, 0x01000000)}));
  srv_.SetDebugActive(0);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("Send Warn Device=5;Warnid=6;Status=1;nMsgID="), std::string::npos) << console;
  EXPECT_NE(console.find("Send Area Warn Count"), std::string::npos) << console;

  now_ = 1h + 30s;  // the thread checks every 5 ms
  EXPECT_EQ(peer.Take(4),
            (Items{Status(5, 20, 1), Count(3002, 0x02000000), Count(3001, 0x02000000), Count(5, 0x02000000)}));

  testing::internal::CaptureStdout();
  EXPECT_EQ(srv_.GetMapCount(), 1);
  const std::string maps = testing::internal::GetCapturedStdout();
  EXPECT_NE(maps.find("m_hDevProcessArr = 3;m_hWarnProcessArr = 31"), std::string::npos) << maps;
  for (const char* d : {"nDeviceID = 1", "nDeviceID = 2", "nDeviceID = 5"})
    EXPECT_NE(maps.find(d), std::string::npos) << maps;

  // A second Run starts over: nothing is raised any more.
  ASSERT_EQ(srv_.Run(), 1);
  ASSERT_EQ(peer.Send(Group<int>({{M(5, 0x8005), 1}})), 1);
  EXPECT_EQ(peer.Take(8),
            (Items{Status(5, 4, 1), Count(3002, 0x00010000), Count(3001, 0x00010000), Count(5, 0x00010000),
                   Status(5, 6, 1), Count(3002, 0x01010000), Count(3001, 0x01010000), Count(5, 0x01010000)}));
}

TEST_F(WarnSrvTest, RunFailsWhenTheDatabaseCannotBeReached) {
  Configure("127.0.0.1:1");
  testing::internal::CaptureStderr();
  EXPECT_EQ(srv_.Run(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("DateBase Connect Fail!"), std::string::npos) << err;
  EXPECT_TRUE(watch_.Contains("DateBase Connect Fail!"));
  EXPECT_TRUE(watch_.Contains("Host:127.0.0.1:1 User:" + server_.user));
  EXPECT_EQ(srv_.GetMapCount(), 0);
}

}  // namespace
