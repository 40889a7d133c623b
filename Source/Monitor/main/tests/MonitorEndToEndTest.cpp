// The monitor over the real service program, all on loopback: the test database, a
// simulated adapter, WattloreService, and the frame offscreen with a test plug-in.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMouseEvent>
#include <filesystem>
#include <thread>

#include "CommandRig.h"
#include "InfoDlg.h"
#include "LeftView.h"
#include "ColumnSortList.h"
#include "OutputBar.h"
#include "VxPlatform/NamedObject.h"
#include "WattloreSEView.h"
#include "VxPlatform/Process.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/SimAdapter.h"

namespace {

using namespace std::chrono_literals;
using wtest::SimAdapter;
using wtest::SimItem;

constexpr UINT kMainsItem = 0x8007;
constexpr int kUps = 1;

class MonitorEndToEndTest : public mtest::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    setenv("WATTLORE_RUN_DIR", folder_.Path().c_str(), 1);
    setenv("WATTLORE_NO_SYSTEMD", "1", 1);
    setenv("WATTLORE_DB_RETRY_MS", "1", 1);
    setenv("WATTLORE_POLL_MS", "200", 1);
  }
  void TearDown() override {
    CommandTest::TearDown();
    if (service_ > 0) {
      kill(service_, SIGKILL);
      vxp::WaitProcess(service_);
    }
    for (const char* name : {"WATTLORE_RUN_DIR", "WATTLORE_NO_SYSTEMD", "WATTLORE_DB_RETRY_MS", "WATTLORE_POLL_MS"})
      unsetenv(name);
  }
  void StartService() {
    const std::string program = std::string(getenv("WATTLORE_TEST_BIN")) + "/WattloreService";
    const std::string out = folder_.File("service.out");
    service_ = fork();
    if (service_ == 0) {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(service_, 0);
    ASSERT_TRUE(wtest::WaitFor([&] { return Output().find("Start auto Update online return") != std::string::npos; },
                               60s))
        << Output();
  }
  std::string Output() { return folder_.ReadFile("service.out"); }
  const tag_simdev_info& Ups() {
    for (const tag_simdev_info& d : frame->Devices())
      if (d.ab_id == kUps) return d;
    static tag_simdev_info none;
    return none;
  }
  int AlarmRows() { return frame->OutputBarBody()->InfoDlg()->List(0)->GetItemCount(); }
  static void Click(CLeftView* tree, QTreeWidgetItem* item) {
    QPointF at = tree->visualItemRect(item).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &release);
  }

  pid_t service_ = -1;
};

TEST_F(MonitorEndToEndTest, ServiceStatesReachTheMonitorAndExitStopsTheService) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  SimAdapter ups;
  const std::vector<SimItem> normal{SimItem::Long(1, 23000), SimItem::Long(3, 22000), SimItem::Short(kMainsItem, 0)};
  const std::vector<SimItem> failed{SimItem::Long(1, 0), SimItem::Long(3, 22000), SimItem::Short(kMainsItem, 1)};
  ups.SetItems(NET_CMD_QUERY_DATA, normal);

  // One UPS on the simulated adapter, its type shown by the test plug-in; the mains
  // failure raised by the mains item; no alarm open at the start.
  ASSERT_EQ(db.Execute("UPDATE t_ambrel SET ab_ip='" + ups.Address() + "', ab_port=" + std::to_string(ups.Port()) +
                       " WHERE ab_id=1; UPDATE t_ambrel SET ab_enable=0 WHERE ab_id IN (2, 3);"
                       "UPDATE t_ambrel_type SET ab_t_enable=0 WHERE ab_t_id<>1;"
                       "UPDATE t_ambrel_type SET ab_t_enable=1, ab_t_dllname='TestPlugGood.dll' WHERE ab_t_id=1;"
                       "DELETE FROM t_warnevent;" + wtest::kMainsFailureCondition),
            "");
  std::filesystem::copy_file(std::string(WATTLORE_TEST_PLUG_DIR) + "TestPlugGood.so", folder_.File("TestPlugGood.so"));
  // The tree's alarm lamps.
  std::filesystem::copy(std::string(getenv("WATTLORE_TEST_BIN")) + "/Image", folder_.File("Image"),
                        std::filesystem::copy_options::recursive);
  // The monitor listens where the service speaks.
  ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "CutTime", "2"));
  ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "ClientMsgName", "Wattlore2004"));
  const std::string settings = "[BASE]\r\nPort=" + std::to_string(wtest::FreeLoopbackPort(SOCK_DGRAM)) +
                               "\r\nIsSound=0\r\nIsNetSend=0\r\nIsWarnWnd=0\r\n[SMS]\r\nIsSms=0\r\n[Email]\r\nIsEmail=0\r\n";
  WriteSettings(server, db.Name(), settings);
  StartService();
  ASSERT_TRUE(vxp::NamedObjectExists(mtest::kServiceMark));

  // The quit waits for the service for real; the alarm times are today's.
  MonitorEnv().sleep = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
  MonitorEnv().now = [] { return std::time(nullptr); };
  StartFrame(server, db, settings, false);
  frame->SetMonitorView(frame->findChild<CWattloreSEView*>());
  frame->SetDeviceTree(frame->findChild<CLeftView*>());
  EXPECT_EQ(serviceStarts, 0);
  EXPECT_TRUE(frame->ServicePresent());
  EXPECT_TRUE(FrameBoxTexts().empty());
  frame->show();
  frame->OnCommand(ID_VIEW_NAVIGATOR, 0);

  // A click on the device in the tree shows the plug-in's status page of it.
  auto* tree = frame->findChild<CLeftView*>();
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* item = tree->FindItem(kUps);
  ASSERT_NE(item, nullptr);
  tree->scrollToItem(item);
  ASSERT_TRUE(wtest::SpinUntil([&] { return tree->isVisible() && !tree->visualItemRect(item).isEmpty(); }));
  Click(tree, item);
  EXPECT_EQ(frame->CurrentID(), kUps);
  EXPECT_EQ(frame->ViewMode(), -13);
  EXPECT_NE(folder_.ReadFile("plug.log").find("Good Show 1 0 1 1 5"), std::string::npos)
      << folder_.ReadFile("plug.log");

  // The mains fails: the item turns red (blinking) and the output bar lists it.
  ups.SetItems(NET_CMD_QUERY_DATA, failed);
  ASSERT_TRUE(wtest::SpinUntil([&] { return Ups().warn_level == 4 && AlarmRows() == 1; }, 60000)) << Output();
  int image = CLeftView::ImageOf(tree->FindItem(kUps));
  EXPECT_TRUE(image == 17 || image == 18) << image;
  // The picture catches the red phase of the blink.
  wtest::SpinUntil([&] { return CLeftView::ImageOf(tree->FindItem(kUps)) == 17; });
  SendMessage(frame->Handle(), WM_TIMER, 1, 0);  // the clock
  EXPECT_TRUE(wtest::SaveScreenshot(*frame, "MonitorEndToEnd"));

  // It returns: both clear.
  ups.SetItems(NET_CMD_QUERY_DATA, normal);
  ASSERT_TRUE(wtest::SpinUntil([&] { return Ups().warn_level == -2 && AlarmRows() == 0; }, 60000)) << Output();
  EXPECT_EQ(CLeftView::ImageOf(tree->FindItem(kUps)), 14);

  // An operator may modify the device.
  EXPECT_FALSE(Actions(ID_DEV_MODIFY)[0]->isEnabled());
  LogIn();
  EXPECT_TRUE(Actions(ID_DEV_MODIFY)[0]->isEnabled());

  // Exit with OK stops the service and closes the monitor.
  prompt.Answer(IDOK);
  frame->OnCommand(ID_APP_EXIT, 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame->IsDestroyed(); }, 60000));
  EXPECT_EQ(vxp::WaitProcess(service_, 60s), std::optional<int>(0)) << Output();
  service_ = -1;
  EXPECT_FALSE(vxp::NamedObjectExists(mtest::kServiceMark));
  frame.reset();
  EXPECT_EQ(wtest::LeftInShm(), std::vector<std::string>{});
}

}  // namespace
