#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTreeWidget>

#include "ColumnSortList.h"
#include "InfoDlg.h"
#include "MonitorIds.h"
#include "OutputBar.h"
#include "VxDB.h"
#include "VxGUI/MainWindow.h"
#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

class OutputBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devices = {{1, "UPS-A 机房一", "101", 3001, -3, 1, 0, 1}, {2, "UPS-B 机房二", "102", 3001, -3, 10, 0, 1},
               {3, "电池组-C", "103", 3002, -3, 12, 0, 1}};
    ASSERT_TRUE(bar.Create());
  }
  bool Init(const wtest::TestDatabase& server, wtest::SchemaDatabase& db) {
    if (!cvx.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()))
      return false;
    bar.InitTabs(&devices, &cvx);
    return true;
  }
  CColumnSortList* List(const char* name) { return bar.findChild<CColumnSortList*>(name); }
  // "name|time|text" of every row, top first.
  std::vector<std::string> Rows(const char* name) {
    std::vector<std::string> rows;
    CColumnSortList* list = List(name);
    for (int r = 0; r < list->GetItemCount(); ++r)
      rows.push_back(list->GetItemText(r, 0) + "|" + list->GetItemText(r, 2) + "|" + list->GetItemText(r, 3));
    return rows;
  }
  std::vector<std::string> Tabs() {
    std::vector<std::string> tabs;
    for (int i = 0; i < bar.Tabs()->count(); ++i) tabs.push_back(bar.Tabs()->tabText(i).toStdString());
    return tabs;
  }

  DeviceArray devices;
  CVxDB cvx;
  wtest::AnsweringPrompt prompt;
  COutputBar bar;
};

// The lists by class: 1001 all, 1002 class 4, 1000 class 3, 1003 class 2.
TEST_F(OutputBarTest, RowsFollowTheClassOfEachDevice) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  bar.AddAlarmInfo(1, 5, 2, "N5; ", "t0");  // not yet initialised: ignored
  ASSERT_TRUE(Init(server, db));
  EXPECT_TRUE(Rows("1001").empty());

  struct Update {
    const char* what;
    int dev, level;
    const char *text, *time;
    std::vector<std::string> all, class4, class3, class2;
  } updates[] = {
      {"first alarm of 1", 1, 2, "N5; ", "2024-3-6 7:3:9", {" UPS-A 机房一| 2024-3-6 7:3:9| N5"}, {}, {}, {" UPS-A 机房一| 2024-3-6 7:3:9| N5"}},
      {"2 comes on top", 2, 4, "Mains failure; Overload; ", "t2",
       {" UPS-B 机房二| t2| Mains failure; Overload", " UPS-A 机房一| 2024-3-6 7:3:9| N5"},
       {" UPS-B 机房二| t2| Mains failure; Overload"}, {}, {" UPS-A 机房一| 2024-3-6 7:3:9| N5"}},
      {"same class: in place, not moved", 1, 2, "N5; N6; ", "t3",
       {" UPS-B 机房二| t2| Mains failure; Overload", " UPS-A 机房一| t3| N5; N6"},
       {" UPS-B 机房二| t2| Mains failure; Overload"}, {}, {" UPS-A 机房一| t3| N5; N6"}},
      {"class change moves the class row", 1, 3, "N7; ", "t4",
       {" UPS-B 机房二| t2| Mains failure; Overload", " UPS-A 机房一| t4| N7"},
       {" UPS-B 机房二| t2| Mains failure; Overload"}, {" UPS-A 机房一| t4| N7"}, {}},
      {"a device not in the array gets no row", 9, 4, "X; ", "t5",
       {" UPS-B 机房二| t2| Mains failure; Overload", " UPS-A 机房一| t4| N7"},
       {" UPS-B 机房二| t2| Mains failure; Overload"}, {" UPS-A 机房一| t4| N7"}, {}},
      {"device 0 is ignored", 0, 4, "X; ", "t6",
       {" UPS-B 机房二| t2| Mains failure; Overload", " UPS-A 机房一| t4| N7"},
       {" UPS-B 机房二| t2| Mains failure; Overload"}, {" UPS-A 机房一| t4| N7"}, {}},
      {"device 3000 is ignored", 3000, 4, "X; ", "t6",
       {" UPS-B 机房二| t2| Mains failure; Overload", " UPS-A 机房一| t4| N7"},
       {" UPS-B 机房二| t2| Mains failure; Overload"}, {" UPS-A 机房一| t4| N7"}, {}},
      {"level 0 removes", 2, 0, "Mains failure; ", "t7", {" UPS-A 机房一| t4| N7"}, {}, {" UPS-A 机房一| t4| N7"}, {}},
      {"an empty text removes", 1, 3, "", "t8", {}, {}, {}, {}},
      {"a class without a list: the all list only", 3, 5, "Battery 1,2 voltage high; ", "t9",
       {" 电池组-C| t9| Battery 1,2 voltage high"}, {}, {}, {}},
      {"and from there into a class list", 3, 4, "Battery 1 voltage high; ", "t10",
       {" 电池组-C| t10| Battery 1 voltage high"}, {" 电池组-C| t10| Battery 1 voltage high"}, {}, {}},
  };
  for (const Update& u : updates) {
    SCOPED_TRACE(u.what);
    bar.AddAlarmInfo(u.dev, 5, u.level, u.text, u.time);
    EXPECT_EQ(Rows("1001"), u.all);
    EXPECT_EQ(Rows("1002"), u.class4);
    EXPECT_EQ(Rows("1000"), u.class3);
    EXPECT_EQ(Rows("1003"), u.class2);
  }
  CColumnSortList* all = List("1001");
  EXPECT_EQ(all->GetItemData(0), (12u << 16) | 3u);
  EXPECT_EQ(all->GetItemText(0, 1), " 103");
  EXPECT_EQ(List("1002")->GetItemData(0), (12u << 16) | 3u);
}

TEST_F(OutputBarTest, DeleteNoticesRemoveEveryRow) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_TRUE(Init(server, db));
  struct Notice {
    int cmd;
    bool removes;
  } notices[] = {{0, false}, {1, false}, {2, true}, {5, true}};
  for (const Notice& n : notices) {
    SCOPED_TRACE(n.cmd);
    bar.AddAlarmInfo(2, 5, 3, "Overload; ", "t");
    bar.OnDeviceNotify(2, 10, n.cmd);
    EXPECT_EQ(Rows("1001").empty(), n.removes);
    EXPECT_EQ(Rows("1000").empty(), n.removes);
    EXPECT_EQ(bar.InfoDlg()->DeviceClass(2), n.removes ? -1 : 3);
  }
}

TEST_F(OutputBarTest, ClassColourPaintsTheRow) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_TRUE(Init(server, db));
  bar.AddAlarmInfo(1, 6, 4, "Mains failure; ", "2024-3-6 7:3:9");  // class 4: 0x0000FF
  bar.AddAlarmInfo(2, 6, 9, "Unknown class; ", "t");                 // no such class: 0
  CColumnSortList* all = List("1001");
  EXPECT_EQ(all->CellBackColor(1, 3), 0x0000FFu);
  EXPECT_EQ(all->CellTextColor(1, 0), 0u);
  EXPECT_EQ(all->CellBackColor(0, 0), 0u);
  all->resize(600, 120);
  QImage shot = all->viewport()->grab().toImage();
  QRect cell = all->visualItemRect(all->topLevelItem(1));
  EXPECT_EQ(QColor(shot.pixel(cell.left() + 60, cell.center().y())), QColor(255, 0, 0));
}

TEST_F(OutputBarTest, TabsCarryTheirClassAndShowItsList) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  struct TabCase {
    const char* extra;
    std::vector<std::string> tabs;
    std::vector<int> shown;  // list shown for each tab
  } cases[] = {
      {"", {"All information", "Alarm", "Serious warning", "Warning"}, {0, 1, 2, 3}},
      {"INSERT INTO t_warnclass VALUES (5, 'Critical', 128)",
       {"All information", "Critical", "Alarm", "Serious warning", "Warning"}, {0, -1, 1, 2, 3}},
  };
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.extra);
    if (*c.extra) {
      ASSERT_EQ(db.Execute(c.extra), "");
    }
    ASSERT_TRUE(Init(server, db));
    EXPECT_EQ(Tabs(), c.tabs);
    for (size_t t = 0; t < c.shown.size(); ++t) {
      bar.Tabs()->setCurrentIndex(static_cast<int>(t));
      bar.OnTabChanged(static_cast<int>(t));
      EXPECT_EQ(bar.InfoDlg()->ShownList(), c.shown[t]);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(!bar.InfoDlg()->List(i)->isHidden(), i == c.shown[t]);
    }
  }
  EXPECT_TRUE(prompt.Boxes().empty());
  ASSERT_EQ(db.Execute("DROP TABLE t_warnclass"), "");
  bar.InitTabs(&devices, &cvx);
  EXPECT_EQ(Tabs(), std::vector<std::string>{"All information"});
  ASSERT_EQ(prompt.Texts().size(), 1u);
  EXPECT_EQ(prompt.Texts()[0].rfind("pDB->Open(select ", 0), 0u);
}

TEST_F(OutputBarTest, ContextCommandGoesToTheMainWindowWithTheDevice) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_TRUE(Init(server, db));
  QWidget main;
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  vxgui::WindowBridge bridge(&main, [&](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_COMMAND) commands.push_back({w, l});
    return 0;
  });
  vxgui::SetMainWindow(&main, bridge.Handle());
  CInfoDlg* dlg = bar.InfoDlg();
  EXPECT_EQ(dlg->MakeContextMenu(), nullptr);  // empty list: no menu
  bar.AddAlarmInfo(2, 6, 4, "Mains failure; ", "t");
  bar.AddAlarmInfo(1, 6, 4, "Mains failure; ", "t");
  std::unique_ptr<QMenu> menu = dlg->MakeContextMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::pair<UINT, std::string>> items;
  for (QAction* a : menu->actions()) items.push_back({a->data().toUInt(), a->text().toStdString()});
  EXPECT_EQ(items, (std::vector<std::pair<UINT, std::string>>{{ID_VIEW_STATUS, "Status Chart"},
                                                               {ID_REC_HISEVENT, "History Event"}}));
  dlg->OnCommand(ID_VIEW_STATUS);  // rows but no selection: nothing
  EXPECT_TRUE(commands.empty());
  List("1001")->topLevelItem(1)->setSelected(true);
  dlg->OnCommand(ID_REC_HISEVENT);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].first, static_cast<WPARAM>(ID_REC_HISEVENT | 0x20000));
  EXPECT_EQ(commands[0].second, static_cast<LPARAM>((10 << 16) | 2));
  // The class 4 list shown: its own selection counts.
  bar.ShowList(1);
  dlg->OnCommand(ID_VIEW_STATUS);
  EXPECT_EQ(commands.size(), 1u);
  List("1002")->topLevelItem(0)->setSelected(true);
  dlg->OnCommand(ID_VIEW_STATUS);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1].second, static_cast<LPARAM>((1 << 16) | 1));
  vxgui::SetMainWindow(nullptr, nullptr);
}

TEST_F(OutputBarTest, Screenshot) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("UPDATE t_warnclass SET wcl_name='警告' WHERE wcl_id=2;"
                       "UPDATE t_warnclass SET wcl_name='严重警告' WHERE wcl_id=3;"
                       "UPDATE t_warnclass SET wcl_name='告警' WHERE wcl_id=4"),
            "");
  ASSERT_TRUE(Init(server, db));
  bar.AddAlarmInfo(3, 3, 2, "电池 3,5 电压过高; ", "2024-3-5 23:10:0");
  bar.AddAlarmInfo(2, 7, 3, "输出过载; 旁路运行; ", "2024-3-6 7:5:12");
  bar.AddAlarmInfo(1, 6, 4, "市电中断; ", "2024-3-6 7:3:9");
  bar.resize(900, 170);
  bar.show();
  QApplication::processEvents();
  EXPECT_TRUE(wtest::SaveScreenshot(bar, "OutputBar"));
}

}  // namespace
