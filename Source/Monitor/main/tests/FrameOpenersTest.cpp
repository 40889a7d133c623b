// The frame's commands that open dialogs and programs: the system log, the update
// check and the viewer of saved files.
#include <signal.h>
#include <sys/stat.h>

#include <cstring>

#include "CommandRig.h"
#include "SysLogDlg.h"
#include "UpdateProgressDlg.h"
#include "VxPlatform/Process.h"
#include "WattloreTesting/ChannelCapture.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using mtest::CommandTest;

class FrameOpenersTest : public CommandTest {
 protected:
  void TearDown() override {
    // The viewers the frame started end with the test.
    for (pid_t pid : ViewerPids())
      if (kill(pid, 0) == 0) kill(pid, SIGKILL);
    CommandTest::TearDown();
  }
  // The stub viewer notes its pid, then waits to be ended.
  void WriteViewer() {
    folder_.WriteFile("AppInfo", "#!/bin/sh\necho $$ >> '" + folder_.File("viewers") + "'\nexec sleep 600\n");
    ASSERT_EQ(chmod(folder_.File("AppInfo").c_str(), 0755), 0);
  }
  std::vector<pid_t> ViewerPids() {
    std::vector<pid_t> pids;
    for (const std::string& line : wtest::SplitLines(wtest::ReadWholeFile(folder_.File("viewers"))))
      if (!line.empty()) pids.push_back(std::stoi(line));
    return pids;
  }
  static bool Running(pid_t pid) {
    // A child that ended but was not reaped still answers kill 0: look at its state.
    std::string stat = wtest::ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
  }
};

TEST_F(FrameOpenersTest, SystemLogAboutAndTipsOpenForAnyone) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  int tips = 0;
  frame->SetTipCommand([&] { ++tips; });
  int logUser = -1;
  WhenModal([&](QDialog* dlg) {
    logUser = static_cast<CSysLogDlg*>(dlg)->m_nUserID;
    dlg->reject();
  });
  EXPECT_TRUE(frame->OnCommand(ID_REC_SYSLOG, 0));
  EXPECT_EQ(met, std::vector<std::string>{"23003"});
  EXPECT_EQ(logUser, 0);
  LogIn();
  WhenModal([&](QDialog* dlg) {
    logUser = static_cast<CSysLogDlg*>(dlg)->m_nUserID;
    dlg->reject();
  });
  frame->OnCommand(ID_REC_SYSLOG, 0);
  EXPECT_EQ(logUser, 1);
  frame->OnCommand(ID_SHOW_TIPS, 0);
  EXPECT_EQ(tips, 1);
  met.clear();
  WhenModal(CloseDialog);
  EXPECT_TRUE(frame->OnCommand(ID_APP_ABOUT, 0));
  EXPECT_EQ(met, std::vector<std::string>{"137"});
}

TEST_F(FrameOpenersTest, UpdateCheckHandsTheScannerTheFrameAndItsCloseQuitsOnce) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  std::vector<tagUPDATESCAN> scans;
  MonitorEnv().updateAtOnce = [&](tagUPDATESCAN scan) {
    scans.push_back(scan);
    return 0;
  };
  wtest::ChannelCapture capture(Channel());
  StartFrame(server, db);
  frame->OnCommand(ID_HELP_UPDATE, 0);
  frame->OnCommand(ID_HELP_UPDATE, 0);
  ASSERT_EQ(scans.size(), 2u);
  tagUPDATESCAN want;
  std::memset(&want, 0, sizeof want);
  want.hOwner = frame->Handle();
  for (const tagUPDATESCAN& s : scans) EXPECT_EQ(std::memcmp(&s, &want, sizeof want), 0);
  // One progress window serves every check.
  EXPECT_EQ(frame->findChildren<CUpdateProgressDlg*>().size(), 1);
  // After an update the scanner asks the frame to close; a second request is ignored.
  PostMessage(scans[0].hOwner, WM_CLOSE, CLOSE_FROM_UPDATE, 0);
  PostMessage(scans[1].hOwner, WM_CLOSE, CLOSE_FROM_UPDATE, 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame->IsDestroyed(); }));
  ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(mtest::kQuit); }));
  wtest::SpinUntil([] { return false; }, 100);
  EXPECT_EQ(capture.Items(mtest::kQuit).size(), 1u);
}

TEST_F(FrameOpenersTest, SavedFilesEndTheViewerThisMonitorStartedBeforeStartingItAgain) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  // Missing: a box names the program.
  frame->OnCommand(ID_TRAY_SAVEDFILES, 0);
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_NE(prompt.Boxes()[0].text.find(folder_.File("AppInfo")), std::string::npos) << prompt.Boxes()[0].text;

  WriteViewer();
  frame->OnCommand(ID_TRAY_SAVEDFILES, 0);
  ASSERT_TRUE(wtest::WaitFor([&] { return ViewerPids().size() == 1; }));
  pid_t first = ViewerPids()[0];
  EXPECT_TRUE(Running(first));
  // Someone else's program of that name is none of the monitor's business.
  pid_t stranger = vxp::SpawnProcess({folder_.File("AppInfo")});
  ASSERT_GT(stranger, 0);
  ASSERT_TRUE(wtest::WaitFor([&] { return ViewerPids().size() == 2; }));

  frame->OnCommand(ID_TRAY_SAVEDFILES, 0);
  EXPECT_FALSE(Running(first));
  ASSERT_TRUE(wtest::WaitFor([&] { return ViewerPids().size() == 3; }));
  EXPECT_TRUE(Running(ViewerPids()[2]));
  EXPECT_TRUE(Running(stranger));
  kill(stranger, SIGKILL);
  vxp::WaitProcess(stranger);

  // A viewer that ended by itself is simply started again.
  kill(ViewerPids()[2], SIGKILL);
  ASSERT_TRUE(wtest::WaitFor([&] { return !Running(ViewerPids()[2]); }));
  frame->OnCommand(ID_TRAY_SAVEDFILES, 0);
  ASSERT_TRUE(wtest::WaitFor([&] { return ViewerPids().size() == 4; }));
  EXPECT_EQ(prompt.Boxes().size(), 1u);
}

}  // namespace
