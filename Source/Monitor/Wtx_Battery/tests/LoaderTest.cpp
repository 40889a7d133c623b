// The module as the monitor loads it: through the view's loader, with the suite's
// database reached by the Jet form and a publisher on the monitor channel.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <sys/socket.h>

#include "BatteryChannel.h"
#include "PlugDlg.h"
#include "VxGUI/PPToolTip.h"
#include "VxSettings/CommonUtil.h"
#include "WattloreSEView.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace WtxBattery {
namespace {

constexpr int kType = 12;

std::string ModulePath() {
  const char* bin = std::getenv("WATTLORE_TEST_BIN");
  return std::string(bin ? bin : ".") + "/Wtx_Battery.so";
}

class BatteryLoaderTest : public BatteryChannelTest {};

TEST_F(BatteryLoaderTest, TheHostLoadsTheModuleAndTheWindowFollowsTheChannel) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("insert into t_ambrel (ab_id,ab_name,ab_t_id,a_id,ab_ip,ab_enable) values "
                       "(41,'蓄电池组 A',12,3001,'127.0.0.41',1),(42,'蓄电池组 B',12,3001,'127.0.0.42',1);"
                       "update t_area set a_name='机房一' where a_id=3001"),
            "");
  ASSERT_TRUE(Prepare(server, db.Name()));
  CWattloreSEView view;
  view.resize(900, 624);
  ASSERT_TRUE(view.LoadPlug(kType, ModulePath()));
  ASSERT_EQ(view.m_arrPlug.size(), 1u);
  CPlugObject* obj = view.m_arrPlug[0].pObj;
  QWidget* status = obj->GetStatusWnd();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->objectName(), "221");
  QWidget* window = status->parentWidget();
  EXPECT_EQ(window->objectName(), "3000");
  EXPECT_TRUE(window->isHidden());
  view.show();
  obj->Show(kType, 7, 41, 1, 5);
  ASSERT_FALSE(window->isHidden());
  EXPECT_EQ(window->geometry(), QRect(0, 0, 900, 600));
  EXPECT_EQ(status->geometry(), QRect(120, 60, 780, 540));

  auto button = [&](int n) { return window->findChild<CGroupButton*>(QString::number(28034 + n)); };
  auto lamp = [&](const char* id) { return window->findChild<QLabel*>(id); };
  const QImage red = ResourceBitmap(3003).toImage(), green = ResourceBitmap(3001).toImage();
  // Counts, the board's presence bit (word 1148, bit 31), a marked group, the links;
  // then a value of the other bank, which must not reach the window.
  Send({L(41, 6, 1, 100), L(41, 6, 2, 3), L(41, 6, 3, 0x070330), L(41, 6, 29441 + 1148, static_cast<long>(0x80000000u)),
        L(41, 6, 4 + 7 + 3, 1), L(41, 6, 0x801F, 0), L(41, 15, 0x1005, 1), L(42, 6, 2, 9)});
  ASSERT_TRUE(wtest::SpinUntil([&] {
    return !button(3)->isHidden() && button(2)->TextColor() == RGB(255, 0, 0) &&
           lamp("28027")->pixmap().toImage() == red && lamp("1188")->pixmap().toImage() == green &&
           !lamp("28029")->isHidden();
  }));
  EXPECT_TRUE(button(4)->isHidden());
  EXPECT_EQ(button(1)->TextColor(), RGB(0, 0, 0));
  // Cells of group 1 (1..33): all present and online, cell 2 bad, cell 3 low, cell 4
  // failed, cell 5 still unknown; cell 1 with its readings and the board's values.
  Send(CellPresence(41));
  std::vector<CVxkData> values;
  for (int c = 1; c <= 33; ++c) {
    if (c == 5) continue;
    values.push_back(CellFlag(41, c, 5, 0));
    if (c == 2) values.push_back(CellFlag(41, c, 4, 1));
    if (c == 3) values.push_back(CellFlag(41, c, 2, 1));
    if (c == 4) values.push_back(CellFlag(41, c, 0, 1));
  }
  values.push_back(L(41, 6, 129, 13));
  values.push_back(L(41, 6, 130, -6));
  values.push_back(L(41, 6, 131, 24));
  values.push_back(L(41, 6, 5, 436));
  values.push_back(L(41, 6, 6, -6));
  Send(values);
  auto* page = static_cast<CBatStatusDlg*>(status);
  auto image = [&](int row) { return page->List()->item(row)->data(CCommonUtil::kItemImageRole).toInt(); };
  ASSERT_TRUE(wtest::SpinUntil([&] { return page->List()->count() == 33 && image(3) == 2 && image(0) == 1; }));
  EXPECT_EQ(page->RowCells().front(), 1);
  EXPECT_EQ(page->RowCells().back(), 33);
  EXPECT_EQ((std::vector<int>{image(1), image(2), image(4)}), (std::vector<int>{4, 3, 0}));
  EXPECT_EQ(page->Text(28002), "Total Voltage:436.0V");
  EXPECT_TRUE(wtest::SaveScreenshot(*window, "Wtx_Battery_window_3_groups"));

  // The cell tooltip and the board tooltip as they are drawn.
  auto* cellTip = page->List()->viewport()->findChild<CPPToolTip*>("CPPToolTip");
  ASSERT_NE(cellTip, nullptr);
  cellTip->OnHover(page->List()->visualItemRect(page->List()->item(0)).center());
  cellTip->OnShowTimer();
  ASSERT_TRUE(cellTip->isVisible());
  EXPECT_TRUE(cellTip->Html().contains("Voltage:13.0(V)"));
  EXPECT_TRUE(wtest::SaveScreenshot(*cellTip, "Wtx_Battery_cell_tooltip"));
  cellTip->Pop();
  auto* boardTip = window->findChild<CPPToolTip*>("CPPToolTip", Qt::FindDirectChildrenOnly);
  ASSERT_NE(boardTip, nullptr);
  boardTip->OnHover(lamp("28029")->geometry().center());
  boardTip->OnShowTimer();
  ASSERT_TRUE(boardTip->isVisible());
  EXPECT_TRUE(boardTip->Html().contains("signal collecting board information"));
  EXPECT_TRUE(wtest::SaveScreenshot(*boardTip, "Wtx_Battery_board_tooltip"));
  boardTip->Pop();

  // Another bank's deletion leaves this one live.
  obj->OnDeviceChange(42, -1);
  Send({L(41, 6, 2, 10), L(41, 6, 1, 120), L(41, 15, 0x1005, 0)});
  ASSERT_TRUE(wtest::SpinUntil([&] { return !button(10)->isHidden() && lamp("28027")->pixmap().toImage() == green; }));
  EXPECT_TRUE(wtest::SaveScreenshot(*window, "Wtx_Battery_window_10_groups"));

  // Without the board bit: the lamp goes, the line takes its place.
  Send({L(41, 6, 29441 + 1148, 0), L(41, 6, 2, 0)});
  ASSERT_TRUE(wtest::SpinUntil([&] { return lamp("28029")->isHidden() && button(1)->isHidden(); }));
  EXPECT_FALSE(window->findChild<QWidget*>("28030")->isHidden());
  EXPECT_TRUE(wtest::SaveScreenshot(*window, "Wtx_Battery_window_0_groups"));

  obj->Show(kType, 7, 41, 1, 0);
  EXPECT_TRUE(window->isHidden());
  view.OnDestroy();
}

TEST_F(BatteryLoaderTest, ARefusedDatabaseKeepsTheModuleLoadedWithThePrompt) {
  auto server = wtest::FindTestDatabase();
  if (!server) GTEST_SKIP() << "no test database";
  wtest::TestDatabase bad = *server;
  bad.port = wtest::FreeLoopbackPort(SOCK_STREAM);
  ASSERT_TRUE(Prepare(bad, "nothing"));
  CWattloreSEView view;
  EXPECT_TRUE(view.LoadPlug(kType, ModulePath()));
  ASSERT_EQ(view.m_arrPlug.size(), 1u);
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Connect DB Fail!\n"}));
  CPlugObject* obj = view.m_arrPlug[0].pObj;
  // Without client or pages the window still shows, empty, and takes no values.
  view.show();
  obj->Show(kType, 7, 41, 1, 5);
  obj->OnDeviceChange(41, -1);
  obj->SetData(CVxkDataGroup());
  EXPECT_EQ(obj->GetStatusWnd(), nullptr);
  view.OnDestroy();
}

}  // namespace
}  // namespace WtxBattery
