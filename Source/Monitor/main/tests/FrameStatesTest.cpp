#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTabBar>

#include "ColumnSortList.h"
#include "InfoDlg.h"
#include "MonitorFixture.h"
#include "MonitorIds.h"
#include "OutputBar.h"
#include "StatesRig.h"
#include "VxLMsg.h"
#include "WarnStates.h"

namespace {

constexpr UINT Id(int dev, int code) { return (static_cast<UINT>(dev) << 20) | 0xF0000u | static_cast<UINT>(code); }

class FrameStatesTest : public mtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // The service's side of the channel, opened before the monitor as the service is.
  void OpenSender() { ASSERT_EQ(sender.InitEngine(Channel().c_str(), {}, nullptr, 0, MonitorChannelSize(), 128), 1); }
  void Send(UINT id, int value) {
    CVxkDataGroup g;
    g.Add(value, id);
    ASSERT_TRUE(sender.SendMsg(g, 0));
  }
  static const tag_simdev_info* Dev(CMainFrame& frame, int id) {
    for (const auto& d : frame.Devices())
      if (d.ab_id == id) return &d;
    return nullptr;
  }
  static std::vector<QMessageBox*> LinkBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "LinkLostBox" && w->isVisible()) boxes.push_back(static_cast<QMessageBox*>(w));
    return boxes;
  }
  void Close(CMainFrame& frame) {
    PostMessage(frame.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
    ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
  }
  CVxLMsg sender;
};

TEST_F(FrameStatesTest, SecondEngineStatesReachRecordsTreePointsAndBar) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(mtest::kStateDefinitions), "");
  WriteSettings(server, db.Name());
  TakeServiceMark();
  OpenSender();
  Send(Id(1, 6), 1);  // raised before the monitor starts: a start value
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  ASSERT_NE(Dev(frame, 1), nullptr);
  EXPECT_EQ(Dev(frame, 1)->warn_level, 4);
  EXPECT_EQ(frame.TreePoints()[1].warn_text, "Mains failure; ");
  // The bar's tabs come from the alarm classes once the devices are loaded.
  QTabBar* tabs = frame.OutputBarBody()->Tabs();
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(1), "Alarm");
  frame.show();
  QApplication::processEvents();
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_GT(tabs->height(), 10);
  CInfoDlg* info = frame.OutputBarBody()->InfoDlg();
  CColumnSortList* all = info->List(0);
  ASSERT_EQ(all->GetItemCount(), 1);
  EXPECT_EQ(all->GetItemText(0, 3), " Mains failure");

  Send(Id(1, 7), 1);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.TreePoints()[1].warn_text == "Mains failure; N7; "; }));
  EXPECT_EQ(Dev(frame, 1)->warn_level, 4);
  EXPECT_EQ(all->GetItemText(0, 3), " Mains failure; N7");
  EXPECT_EQ(all->GetItemText(0, 2), " 1970-01-01 12:34:56");
  Send(Id(1, 6), 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.TreePoints()[1].warn_text == "N7; "; }));
  EXPECT_EQ(all->GetItemText(0, 2), " 2024-3-6 7:3:9");  // the open interval of 7
  Send(Id(1, 7), 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return Dev(frame, 1)->warn_level == -2; }));
  EXPECT_EQ(all->GetItemCount(), 0);
  Close(frame);
}

TEST_F(FrameStatesTest, LinkLostBoxShownOnceAndStatesGoOnMeanwhile) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(mtest::kStateDefinitions), "");
  WriteSettings(server, db.Name());
  TakeServiceMark();
  OpenSender();
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  Send(Id(0, 0x1003), 1);
  Send(Id(0, 0x1003), 1);
  Send(Id(1, 5), 1);
  ASSERT_TRUE(wtest::SpinUntil([&] { return Dev(frame, 1)->warn_level == 2; }));
  std::vector<QMessageBox*> boxes = LinkBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0]->isModal());
  EXPECT_EQ(boxes[0]->windowTitle(), "system information");
  EXPECT_TRUE(boxes[0]->text().startsWith("Communication disconnection between the client side and the service end!"));
  EXPECT_TRUE(FrameBoxTexts().empty());  // not through the modal prompt
  boxes[0]->button(QMessageBox::Ok)->click();
  ASSERT_TRUE(wtest::SpinUntil([&] { return LinkBoxes().empty() && !frame.WarnStates().LinkBoxOpen(); }));
  Send(Id(0, 0x1003), 1);
  ASSERT_TRUE(wtest::SpinUntil([&] { return LinkBoxes().size() == 1; }));
  Close(frame);
  EXPECT_TRUE(LinkBoxes().empty());  // it goes with the frame
}

struct NotifyCase {
  const char* what;
  UINT sub;
  int w;
  LPARAM l;
  std::vector<std::string> treeCalls, viewNotices;
  int typeOf5;  // the id -> type entry of device 5 afterwards, -1 none
};

class FrameNotifyTest : public FrameStatesTest, public ::testing::WithParamInterface<std::vector<NotifyCase>> {};

TEST_P(FrameNotifyTest, SubCommandsReachTypesStatesTreeAndView) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  TakeServiceMark();
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  mtest::RecordingTree tree;
  mtest::RecordingView view;
  frame.SetDeviceTree(&tree);
  frame.SetMonitorView(&view);
  for (const NotifyCase& c : GetParam()) {
    SCOPED_TRACE(c.what);
    tree.calls.clear();
    view.notices.clear();
    SendMessage(frame.Handle(), WM_FRAME_NOTIFY, (static_cast<WPARAM>(c.sub) << 16) | static_cast<WPARAM>(c.w), c.l);
    EXPECT_EQ(tree.calls, c.treeCalls);
    EXPECT_EQ(view.notices, c.viewNotices);
    auto it = frame.IdTypes().find(5);
    EXPECT_EQ(it == frame.IdTypes().end() ? -1 : it->second, c.typeOf5);
    EXPECT_EQ(frame.WarnStates().State(5) != nullptr, c.typeOf5 >= 0);
  }
  frame.SetDeviceTree(nullptr);
  frame.SetMonitorView(nullptr);
  Close(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameNotifyTest,
    ::testing::Values(std::vector<NotifyCase>{
        {"type of a device id 0: ignored", FN_DEVICE_TYPE, 12, 0, {}, {}, -1},
        {"type with id 3000: ignored", FN_DEVICE_TYPE, 12, 3000, {}, {}, -1},
        {"type announced", FN_DEVICE_TYPE, 1, 5, {}, {}, -1},
        {"device added", FN_ITEM_ADD, 3001, 5, {"3001,0,5,0,"}, {"5,1,0"}, 1},
        {"unknown sub-commands", 3, 0, 5, {}, {}, 1},
        {"sub-command 34", 34, 0, 5, {}, {}, 1},
        {"an area added gets no state", FN_ITEM_ADD, 3000, 3005, {"3000,0,3005,0,"}, {}, 1},
        {"device deleted", FN_ITEM_DELETE, 0, 5, {"0,2,5,0,"}, {"5,1,2"}, -1},
    }));

}  // namespace
