// The device tree: build from the frame's records, the frame's updates, clicks and the
// busy flag, the context menu, the blink, the tooltip, and items that were deleted.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <filesystem>

#include "LeftView.h"
#include "MonitorEnv.h"
#include "MonitorIds.h"
#include "ViewRig.h"
#include "VxGUI/HtmlText.h"
#include "VxGUI/PPToolTip.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using Commands = std::vector<std::pair<WPARAM, LPARAM>>;

class LeftViewTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    saved_ = MonitorEnv();
    MonitorEnv().now = [] { return time_t(45296); };
    areas = {{3000, "All", 0, 100, ""}, {3001, "一号机房", 3000, 100, ""}, {3002, "二号机房", 3000, 100, ""},
             {3009, "孤立区域", 3999, 100, ""}};
    // Alarm levels 0, -2, 2, 3, 4, 1, -1; then a disabled device and one of the orphan area.
    int levels[] = {0, -2, 2, 3, 4, 1, -1};
    for (int i = 0; i < 7; ++i)
      devices.push_back({i + 1, "UPS-" + std::to_string(i + 1), "1", i < 4 ? 3001 : 3002, i, i == 6 ? 10 : 1,
                         levels[i], 1});
    devices.push_back({8, "停用", "1", 3001, 0, 1, 0, 0});
    devices.push_back({9, "孤立", "1", 3009, 0, 1, 0, 1});
    points[3] = {3, 0, "kept; ", 5};  // an entry from before the tree
  }
  void TearDown() override { MonitorEnv() = saved_; }

  void Build() {
    TreeLinks links;
    links.mainWnd = main.Handle();
    links.areas = &areas;
    links.devices = &devices;
    links.points = &points;
    links.execMenu = [this](QMenu* menu, QPoint) -> QAction* {
      shownMenu = menu;
      for (QAction* a : menu->actions())
        if (a->data().toUInt() == menuAnswer && menuAnswer) return a;
      return nullptr;
    };
    tree.OnInitialUpdate(links);
  }
  QTreeWidgetItem* Item(int id) { return tree.FindItem(id); }
  int Image(int id) { return Item(id) ? CLeftView::ImageOf(Item(id)) : -100; }
  int ParentId(int id) {
    QTreeWidgetItem* p = Item(id) ? Item(id)->parent() : nullptr;
    return p ? p->data(0, CLeftView::kDataRole).toInt() : 0;
  }

  mtest::RecordingMainWnd main;
  AreaArray areas;
  DeviceArray devices;
  TreePointMap points;
  CLeftView tree;
  QMenu* shownMenu = nullptr;
  UINT menuAnswer = 0;

 private:
  MonitorEnvironment saved_;
};

TEST_F(LeftViewTest, BuildFollowsTheRecords) {
  Build();
  EXPECT_EQ(main.commands, (Commands{{ID_TREE_SELECT, 3000}, {ID_VIEW_AREASTATUS, 3000}}));
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree.topLevelItem(0);
  EXPECT_EQ(root->text(0), "All Devices");
  EXPECT_EQ(tree.currentItem(), root);
  EXPECT_TRUE(root->isExpanded());
  ASSERT_EQ(root->childCount(), 2);  // the orphan area is left out
  EXPECT_FALSE(root->child(0)->isExpanded());
  EXPECT_EQ(root->child(0)->text(0), "一号机房");
  EXPECT_EQ(Item(3009), nullptr);
  EXPECT_EQ(points.count(3009), 0u);

  struct Case {
    int id, image, parent;
  } cases[] = {{1, 3, 3001}, {2, 14, 3001}, {3, 15, 3001}, {4, 15, 3001}, {5, 17, 3002}, {6, -1, 3002}, {7, -1, 3002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(Item(c.id), nullptr);
    EXPECT_EQ(Image(c.id), c.image);
    EXPECT_EQ(ParentId(c.id), c.parent);
    EXPECT_EQ(points[c.id].state, c.id - 1);
  }
  EXPECT_EQ(Item(7)->data(0, CLeftView::kDataRole).toInt(), (10 << 16) | 7);
  EXPECT_EQ(Item(8), nullptr);  // disabled
  EXPECT_EQ(Item(9), nullptr);  // its area has no item
  EXPECT_EQ(points[3].warn_text, "kept; ");
  EXPECT_EQ(points[3000].state, -3);
  EXPECT_EQ(points[3001].state, -3);
}

TEST_F(LeftViewTest, AddModifyDeleteAndStateUpdates) {
  Build();
  main.commands.clear();
  areas.push_back({3003, "三号机房", 3000, 100, ""});
  devices.push_back({20, "新设备", "1", 3003, -2, 1, 4, 1});
  devices.push_back({21, "停用的", "1", 3003, -2, 1, 4, 0});
  tree.UpdateTreeItem(3000, 0, 3003, 0, "");
  tree.UpdateTreeItem(3003, 0, 20, 0, "");
  tree.UpdateTreeItem(3003, 0, 21, 0, "");  // disabled: no item
  tree.UpdateTreeItem(3999, 0, 22, 0, "");  // no parent
  tree.UpdateTreeItem(3000, 0, 3998, 0, ""); // no record
  EXPECT_EQ(ParentId(3003), 3000);
  EXPECT_EQ(ParentId(20), 3003);
  EXPECT_TRUE(Item(3003)->isExpanded());
  EXPECT_EQ(Image(20), 17);
  EXPECT_EQ(points[20].state, -2);
  EXPECT_EQ(Item(21), nullptr);
  EXPECT_EQ(points.count(22), 0u);
  EXPECT_EQ(points.count(3998), 0u);

  // Modify: a device moves under its new area with its texts; an area is renamed.
  devices[2].a_id = 3002;
  devices[2].ab_name = "UPS-3 新";
  tree.UpdateTreeItem(3002, 1, 3, 0, "");
  EXPECT_EQ(ParentId(3), 3002);
  EXPECT_EQ(Item(3)->text(0), "UPS-3 新");
  EXPECT_EQ(points[3].warn_text, "kept; ");
  areas[1].a_name = "一号机房（改）";
  tree.UpdateTreeItem(3000, 1, 3001, 0, "");
  EXPECT_EQ(Item(3001)->text(0), "一号机房（改）");

  // State: the image follows the level; a device without an item keeps its point.
  tree.UpdateTreeItem(4, 11, 1, 4, "A; B; ");
  EXPECT_EQ(Image(1), 17);
  EXPECT_EQ(points[1].warn_text, "A; B; ");
  EXPECT_EQ(points[1].state, 4);
  tree.UpdateTreeItem(2, 11, 99, 3, "x; ");
  EXPECT_EQ(points[99].aux, 0);
  EXPECT_EQ(points[99].warn_text, "x; ");
  EXPECT_EQ(points[99].state, 2);

  // Delete: a device, then an area with its subtree; the devices' points stay.
  tree.UpdateTreeItem(0, 2, 1, 0, "");
  EXPECT_EQ(points.count(1), 0u);
  tree.UpdateTreeItem(0, 2, 3002, 0, "");
  EXPECT_EQ(points.count(3002), 0u);
  for (int id : {3, 5, 6, 7}) {
    ASSERT_EQ(points.count(id), 1u) << id;
    EXPECT_EQ(points[id].aux, 0) << id;
  }
  EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
  // Commands the tree does not know change nothing.
  for (int cmd : {3, 10, 12, -1}) tree.UpdateTreeItem(3000, cmd, 2, 4, "");
  EXPECT_EQ(Image(2), 14);
  EXPECT_TRUE(main.commands.empty());
}

TEST_F(LeftViewTest, ClicksSelectionAndMenus) {
  Build();
  main.commands.clear();
  // Busy until the first click: selections are not reported.
  EXPECT_TRUE(tree.Busy());
  EXPECT_EQ(tree.SelectItemByID(2), 2);
  EXPECT_EQ(tree.SelectItemByID(777), 0);
  EXPECT_TRUE(main.commands.empty());
  tree.OnLeftClick(Item(2));
  EXPECT_EQ(main.commands, (Commands{{ID_TREE_SELECT, (1 << 16) | 2}}));
  EXPECT_FALSE(tree.Busy());
  main.commands.clear();
  EXPECT_EQ(tree.SelectItemByID(3001), 3001);
  EXPECT_EQ(main.commands, (Commands{{ID_TREE_SELECT, 3001}}));

  // Right click, menu dismissed: selected, nobody told.
  main.commands.clear();
  tree.OnRightClick(Item(3), QPoint(5, 5));
  EXPECT_EQ(tree.currentItem(), Item(3));
  EXPECT_EQ(shownMenu, tree.ContextMenu(2));
  EXPECT_TRUE(main.commands.empty());
  // Chosen: 0x2FFFD with the item data, then the command.
  struct Case {
    int id, sub;
    UINT command;
  } cases[] = {{3000, 0, ID_AREA_ADD}, {3001, 1, ID_AREA_DELETE}, {4, 2, ID_REC_HISRECORD}};
  tree.EnableMenus(1);
  for (const Case& c : cases) {
    main.commands.clear();
    menuAnswer = c.command;
    LPARAM data = Item(c.id)->data(0, CLeftView::kDataRole).toInt();
    tree.OnRightClick(Item(c.id), QPoint(5, 5));
    EXPECT_EQ(shownMenu, tree.ContextMenu(c.sub));
    EXPECT_EQ(main.commands, (Commands{{0x2FFFD, data}, {c.command, data}})) << c.id;
  }
  // Editing items: only for a logged-in user.
  for (int user : {0, 1}) {
    tree.EnableMenus(user);
    for (int sub = 0; sub < 3; ++sub)
      for (QAction* a : tree.ContextMenu(sub)->actions()) {
        UINT id = a->data().toUInt();
        bool edit = id == ID_AREA_ADD || id == ID_DEV_ADD || id == ID_AREA_MODIFY || id == ID_AREA_DELETE ||
                    id == ID_DEV_MODIFY || id == ID_DEV_DELETE;
        if (id) {
          EXPECT_EQ(a->isEnabled(), !edit || user == 1) << sub << " " << id;
        }
      }
  }
}

TEST_F(LeftViewTest, BlinkSwapsWarningAndAlarmPictures) {
  Build();
  tree.OnBlink();
  int expected1[] = {3, 14, 16, 16, 18, -1, -1};
  for (int id = 1; id <= 7; ++id) EXPECT_EQ(Image(id), expected1[id - 1]) << id;
  tree.OnBlink();
  int expected2[] = {3, 14, 15, 15, 17, -1, -1};
  for (int id = 1; id <= 7; ++id) EXPECT_EQ(Image(id), expected2[id - 1]) << id;
  EXPECT_EQ(Image(3000), 0);
  EXPECT_EQ(Image(3001), 1);
}

// Under the sanitizers: items deleted by a modify to disabled and an area's delete are
// never reached again.
TEST_F(LeftViewTest, DeletedItemsAreNeverReached) {
  Build();
  devices[2].ab_enable = 0;
  tree.UpdateTreeItem(3001, 1, 3, 0, "");
  tree.UpdateTreeItem(0, 2, 3002, 0, "");
  EXPECT_EQ(points[3].aux, 0);
  EXPECT_EQ(points[5].aux, 0);
  tree.OnBlink();
  for (int id : {3, 5}) {
    EXPECT_EQ(tree.SelectItemByID(id), 0);
    tree.UpdateTreeItem(4, 11, id, 4, "late; ");
    EXPECT_EQ(points[id].aux, 0);
    EXPECT_EQ(points[id].warn_text, "late; ");
  }
  tree.OnBlink();
  EXPECT_EQ(Image(4), 15);  // two swaps
}

TEST_F(LeftViewTest, TooltipOfADeviceInAlarm) {
  Build();
  std::string texts;
  for (int i = 1; i <= 15; ++i) texts += "告警" + std::to_string(i) + "; ";
  devices[4].ab_name = "<b>&";
  tree.UpdateTreeItem(3002, 1, 5, 0, "");
  tree.UpdateTreeItem(4, 11, 5, 4, texts);
  std::string tip = tree.TooltipText(Item(5));
  EXPECT_EQ(tip.rfind("<table><tr><td><ilst idres=189 cx=32 cy=32 mask speed=3></td><td> <center><h2>&lt;b&gt;&amp; information</h2></center>", 0), 0u) << tip;
  EXPECT_NE(tip.find("<font color=blue size=11pt style=b>Time:12:34:56</font>"), std::string::npos);
  EXPECT_NE(tip.find("&nbsp;&nbsp;&nbsp;告警1;<br>"), std::string::npos);
  EXPECT_NE(tip.find("&nbsp;&nbsp; 告警11;<br>"), std::string::npos);
  EXPECT_EQ(tip.find("告警12"), std::string::npos);
  EXPECT_NE(tip.find("&nbsp;&nbsp;&nbsp;... and more<br></font> </td></tr></table>"), std::string::npos);
  // The three-phase table for type 10; nothing for items that are not in warning or alarm.
  tree.UpdateTreeItem(2, 11, 7, 2, "过载; ");
  EXPECT_NE(tree.TooltipText(Item(7)).find("idres=1115 "), std::string::npos);
  for (int id : {1, 2, 3000, 3001}) EXPECT_EQ(tree.TooltipText(Item(id)), "") << id;
  EXPECT_EQ(vxgui::ResolveImageTags("<td><ilst idres=184 cx=32 cy=32 mask speed=3></td>", ":/WattloreSE/"),
            "<td><img src=\":/WattloreSE/bitmap184.png\" width=32 height=32></td>");
  EXPECT_EQ(vxgui::ResolveImageTags("a<ilst idres=-1 cx=32>b", ":/X/"), "ab");
}

// The bitmaps of the program folder, white masked; a missing one is bitmap 179.
TEST_F(LeftViewTest, ImagesComeFromTheProgramFolder) {
  std::filesystem::create_directories(folder_.File("Image"));
  std::string bin = std::getenv("WATTLORE_TEST_BIN") ? std::getenv("WATTLORE_TEST_BIN") : "bin";
  std::filesystem::copy_file(bin + "/Image/green16_1.bmp", folder_.File("Image/green16_1.bmp"));
  folder_.WriteFile("Image/red16_1.bmp", "not a bitmap");
  Build();
  QImage green = tree.ImageIcon(14).pixmap(16, 16).toImage();
  QImage red = tree.ImageIcon(17).pixmap(16, 16).toImage();
  QImage fallback(":/WattloreSE/bitmap179.png");
  ASSERT_FALSE(fallback.isNull());
  EXPECT_GT(qGreen(green.pixel(8, 8)), 150);
  EXPECT_LT(qRed(green.pixel(8, 8)), 150);
  EXPECT_EQ(qAlpha(green.pixel(0, 0)), 0);  // white is transparent
  EXPECT_EQ(red.convertToFormat(QImage::Format_ARGB32).pixel(8, 8),
            fallback.convertToFormat(QImage::Format_ARGB32).pixel(8, 8));
  for (int i : {0, 1, 3, 13}) EXPECT_FALSE(tree.ImageIcon(i).isNull()) << i;
}

TEST_F(LeftViewTest, Screenshots) {
  std::string bin = std::getenv("WATTLORE_TEST_BIN") ? std::getenv("WATTLORE_TEST_BIN") : "bin";
  std::filesystem::copy(bin + "/Image", folder_.File("Image"));
  Build();
  devices[4].ab_name = "UPS-5 机房主机";
  tree.UpdateTreeItem(3002, 1, 5, 0, "");
  tree.UpdateTreeItem(4, 11, 5, 4, "市电异常; 电池电压低; 旁路输出; ");
  tree.resize(220, 260);
  tree.expandAll();
  EXPECT_TRUE(wtest::SaveScreenshot(tree, "DeviceTree"));
  // The tip of the tree: hovering a device in alarm.
  CPPToolTip* tip = tree.Tooltip();
  ASSERT_NE(tip, nullptr);
  QRect r = tree.visualItemRect(Item(5));
  tip->OnHover(r.center());
  tip->OnShowTimer();
  EXPECT_TRUE(tip->Html().contains("<img src=\":/WattloreSE/bitmap189.png\" width=32 height=32>"));
  EXPECT_EQ(tip->pos(), tree.viewport()->mapToGlobal(r.topLeft() + QPoint(1, 1)));
  EXPECT_TRUE(wtest::SaveScreenshot(*tip, "DeviceTreeTooltip"));
  tip->Pop();
  tip->OnHover(tree.visualItemRect(Item(2)).center());  // normal: no tip
  tip->OnShowTimer();
  EXPECT_TRUE(tip->Html().isEmpty());
}

}  // namespace
