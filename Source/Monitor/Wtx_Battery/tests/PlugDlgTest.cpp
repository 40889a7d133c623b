// The battery window's own logic, without database or channel: the group layout, the
// group status words and their buttons, the header texts, the lamps, the board lamp
// and its tooltip, a deletion of another device and the right click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <filesystem>
#include <tuple>

#include "PlugDlg.h"
#include "VxGUI/PPToolTip.h"
#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace WtxBattery {
namespace {

constexpr int kDev = 20;

CVxkData L(long v, UINT kind, UINT code, int dev = kDev) { return CVxkData(v, VxMakeDataID(dev, kind, code)); }

// A window showing device 20 on view 1; no database, no channel.
struct Shown {
  Shown() {
    dlg.resize(900, 600);
    dlg.Show(7, kDev, 1, 5);
  }
  void Feed(long v, UINT code, UINT kind = 6) { EXPECT_TRUE(dlg.OnData(L(v, kind, code), 0)); }
  // Presence word of a parameter (1..32767: bit p - 1).
  void Present(int p) {
    const int b = p >= 1 && p < 32768 ? p - 1 : p;
    Feed(static_cast<long>(dlg.m_nParamBits[b / 32] | (1u << (b % 32))), static_cast<UINT>(29441 + b / 32));
  }
  std::vector<bool> ButtonsShown() {
    std::vector<bool> out;
    for (int i = 1; i <= 10; ++i) out.push_back(!dlg.Button(i)->isHidden());
    return out;
  }
  CPlugDlg dlg{nullptr};
};

TEST(BatteryLayoutTest, GroupsSplitTheBatteriesEvenlyAndTheRestBelongsToNone) {
  struct Case {
    int batteries, groups;
    std::vector<std::pair<int, int>> ranges;  // first, end of groups 1..n
  } cases[] = {
      {100, 3, {{1, 34}, {34, 67}, {67, 100}}},
      {100, 0, {}},
      {24, 1, {{1, 25}}},
      {5, 10, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.batteries) + "/" + std::to_string(c.groups));
    auto layout = BuildGroupLayout(c.batteries, c.groups);
    std::vector<std::pair<int, int>> got;
    for (const auto& [g, rec] : layout) got.emplace_back(rec.nFirst, rec.nEnd);
    EXPECT_EQ(got, c.ranges);
  }
}

TEST(BatteryWindowTest, CountsBuildTheLayoutAndShowUpToTenButtons) {
  struct Case {
    long batteries, groups;
    size_t layout;
    int buttons;
  } cases[] = {{100, 3, 3, 3}, {100, 0, 0, 0}, {120, 12, 12, 10}, {0, 4, 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.batteries) + "/" + std::to_string(c.groups));
    Shown s;
    s.Feed(c.batteries, 1);
    s.Feed(c.groups, 2);
    EXPECT_EQ(s.dlg.m_nBatCount, c.batteries);
    EXPECT_EQ(s.dlg.m_nGroupCount, c.groups);
    EXPECT_EQ(s.dlg.m_mapGroup.size(), c.layout);
    std::vector<bool> want(10, false);
    for (int i = 0; i < c.buttons; ++i) want[i] = true;
    EXPECT_EQ(s.ButtonsShown(), want);
    EXPECT_EQ(s.dlg.m_strTotal, "Total items:" + std::to_string(c.batteries));
    EXPECT_EQ(s.dlg.m_strGroups, "Grouping items:" + std::to_string(c.groups));
    // View 4 hides every button.
    s.dlg.RefreshButtons(4);
    EXPECT_EQ(s.ButtonsShown(), std::vector<bool>(10, false));
  }
}

TEST(BatteryWindowTest, AGroupCountOfZeroDropsTheOldLayout) {
  Shown s;
  s.Feed(100, 1);
  s.Feed(3, 2);
  ASSERT_EQ(s.dlg.m_mapGroup.size(), 3u);
  s.Feed(0, 2);
  EXPECT_TRUE(s.dlg.m_mapGroup.empty());
  EXPECT_EQ(s.ButtonsShown(), std::vector<bool>(10, false));
}

TEST(BatteryWindowTest, GroupStatusWordsMarkTheirButton) {
  struct Case {
    int group, slot;
    long value;
    bool changes;
  } cases[] = {
      {1, 3, 1, true},  {2, 6, 0x40, true}, {3, 4, 7, true}, {1, 0, 1, false},
      {1, 1, 5, false}, {1, 2, 5, false},   {11, 3, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.group) + "." + std::to_string(c.slot));
    Shown s;
    s.Feed(120, 1);
    s.Feed(12, 2);
    const int code = 4 + 7 * (c.group - 1) + c.slot;
    s.Feed(c.value, static_cast<UINT>(code));
    const auto it = s.dlg.m_mapGroup.find(c.group);
    ASSERT_NE(it, s.dlg.m_mapGroup.end());
    const bool stored = c.slot >= 3 && it->second.nStatus[c.slot - 3] == c.value;
    EXPECT_EQ(stored, c.changes);
    if (c.group <= 10) {
      EXPECT_EQ(s.dlg.Button(c.group)->TextColor(), c.changes ? RGB(255, 0, 0) : RGB(0, 0, 0));
      EXPECT_EQ(s.dlg.Button(c.group)->Picture(CGroupButton::kNormal).toImage(),
                ResourceBitmap(c.changes ? 28014 : 28013).toImage());
    }
    if (c.changes) {
      // Back to all-zero: black again.
      s.Feed(0, static_cast<UINT>(code));
      EXPECT_EQ(s.dlg.Button(c.group)->TextColor(), RGB(0, 0, 0));
    }
  }
}

TEST(BatteryWindowTest, InstallationDateIsShownAsThreeHexFields) {
  Shown s;
  EXPECT_EQ(s.dlg.m_strInstall, "Installation time:N/A");
  s.Feed(0x070330, 3);
  EXPECT_EQ(s.dlg.m_strInstall, "Installation time:07/03/30");
  s.Feed(0, 3);
  EXPECT_EQ(s.dlg.m_strInstall, "Installation time:00/00/00");
}

TEST(BatteryWindowTest, LampsFollowTheirValues) {
  struct Case {
    short value;
    CPlugDlg::Lamp lamp;
  } cases[] = {{0, CPlugDlg::kGreen}, {1, CPlugDlg::kRed}, {2, CPlugDlg::kGray}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Shown s;
    EXPECT_EQ(s.dlg.LampState(1188), CPlugDlg::kGray);
    EXPECT_EQ(s.dlg.LampState(28027), CPlugDlg::kGray);
    EXPECT_TRUE(s.dlg.OnData(CVxkData(c.value, VxMakeDataID(kDev, 6, 0x801F)), 0));
    EXPECT_TRUE(s.dlg.OnData(CVxkData(c.value, VxMakeDataID(kDev, 15, 0x1005)), 0));
    EXPECT_EQ(s.dlg.LampState(1188), c.lamp);
    EXPECT_EQ(s.dlg.LampState(28027), c.lamp);
  }
}

// The link lamps take the program folder's Gif_three pictures, as the UPS plug-in ships
// them; a picture that is not there falls back to its resource alone.
class BatteryLampPicturesTest : public wtest::ProgramFolderTest {};

TEST_F(BatteryLampPicturesTest, LinkLampsShowTheProgramFoldersPictures) {
  const std::string gif = folder_.Path() + "Gif_three/";
  std::filesystem::create_directories(gif);
  for (const char* name : {"green.bmp", "red.bmp", "gray.bmp"})
    std::filesystem::copy_file(std::string(WTXUPS_GIF_THREE) + "/" + name, gif + name);
  auto file = [&](const char* name) { return QPixmap(QString::fromStdString(gif + name)).toImage(); };
  ASSERT_FALSE(file("green.bmp").isNull());
  ASSERT_NE(file("green.bmp"), ResourceBitmap(3001).toImage());
  struct Case {
    bool greenShipped;
    short value;
    QImage want;
  } cases[] = {
      {true, 0, file("green.bmp")},  {true, 1, file("red.bmp")},   {true, 2, file("gray.bmp")},
      {false, 0, ResourceBitmap(3001).toImage()}, {false, 1, file("red.bmp")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.greenShipped) + "/" + std::to_string(c.value));
    if (!c.greenShipped) std::filesystem::remove(gif + "green.bmp");
    Shown s;  // the window reads the pictures when it is made
    EXPECT_TRUE(s.dlg.OnData(CVxkData(c.value, VxMakeDataID(kDev, 6, 0x801F)), 0));
    EXPECT_TRUE(s.dlg.OnData(CVxkData(c.value, VxMakeDataID(kDev, 15, 0x1005)), 0));
    EXPECT_EQ(s.dlg.Control(1188)->pixmap().toImage(), c.want);
    EXPECT_EQ(s.dlg.Control(28027)->pixmap().toImage(), c.want);
  }
}

TEST_F(BatteryLampPicturesTest, ScreenshotOfTheShippedLampPictures) {
  std::filesystem::copy(WTXUPS_GIF_THREE, folder_.Path() + "Gif_three");
  Shown s;
  s.Feed(100, 1);
  s.Feed(3, 2);
  s.Feed(0x070330, 3);
  EXPECT_TRUE(s.dlg.OnData(CVxkData(short(0), VxMakeDataID(kDev, 15, 0x1005)), 0));
  EXPECT_TRUE(s.dlg.OnData(CVxkData(short(1), VxMakeDataID(kDev, 6, 0x801F)), 0));
  EXPECT_EQ(s.dlg.Control(28027)->pixmap().toImage(),
            QPixmap(QString::fromStdString(folder_.Path() + "Gif_three/green.bmp")).toImage());
  EXPECT_TRUE(wtest::SaveScreenshot(s.dlg, "Wtx_Battery_window_lamp_pictures"));
}

TEST(BatteryWindowTest, BoardLampShowsOnlyWithItsPresenceBit) {
  Shown s;
  EXPECT_TRUE(s.dlg.Control(28029)->isHidden());
  s.Present(0x8F9F);
  EXPECT_FALSE(s.dlg.Control(28029)->isHidden());
  EXPECT_FALSE(s.dlg.Control(28028)->isHidden());
  EXPECT_EQ(s.dlg.BoardBitmap(), 28009u);
  s.Feed(0, 0x8F9F);
  EXPECT_EQ(s.dlg.BoardBitmap(), 28008u);
  s.Feed(3, 0x8F9F);
  EXPECT_EQ(s.dlg.BoardBitmap(), 28008u) << "other values keep the picture";
  s.Feed(1, 0x8F9F);
  EXPECT_EQ(s.dlg.BoardBitmap(), 28009u);
  s.Feed(0, 29441 + 1148);
  EXPECT_TRUE(s.dlg.Control(28029)->isHidden());
}

TEST(BatteryWindowTest, BoardTooltipCarriesTheTimeAndTheBoardRows) {
  Shown s;
  auto* tip = s.dlg.findChild<CPPToolTip*>("CPPToolTip", Qt::FindDirectChildrenOnly);
  ASSERT_NE(tip, nullptr);
  const CPPToolTip::Params& p = tip->Parameters();
  EXPECT_EQ(std::vector<long>({p.showDelayMs, p.displayMs, long(p.begin), long(p.middle), long(p.end), long(p.border),
                               p.borderWidth, p.borderHeight}),
            std::vector<long>({100, 20000, long(RGB(255, 255, 255)), long(RGB(240, 247, 255)),
                               long(RGB(192, 192, 208)), long(RGB(192, 192, 208)), 1, 1}));
  std::string rows;
  plugcore::CSignalBoardData board;
  board.SetDevice(kDev);
  board.GetHtmlRows(rows);
  EXPECT_EQ(s.dlg.BoardTooltipHtml(QTime(9, 5, 3)),
            "<table> <tr><td colspan=\"2\"> <center><h2>signal collecting board information</h2></center>"
            "<br><hr color=green><br><font color=blue size=12pt style=b>Time: 9: 5: 3</font> </td></tr></table>"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" align=\"CENTER\" bordercolor=\"#8B8A8A\"> " +
                rows + " </table>");
}

TEST(BatteryWindowTest, ValuesOfAnotherDeviceAreDroppedAndItsDeletionKeepsTheShownOne) {
  Shown s;
  EXPECT_FALSE(s.dlg.OnData(L(50, 6, 1, kDev + 1), 0));
  EXPECT_EQ(s.dlg.m_nBatCount, 0);
  s.dlg.OnDeviceChange(kDev + 1, -1);
  EXPECT_EQ(s.dlg.m_nDevID, kDev);
  s.Feed(48, 1);
  EXPECT_EQ(s.dlg.m_nBatCount, 48);
  s.dlg.OnDeviceChange(kDev, -1);
  EXPECT_EQ(s.dlg.m_nDevID, 0);
  EXPECT_FALSE(s.dlg.OnData(L(60, 6, 1), 0));
}

TEST(BatteryWindowTest, ARefusedDatabaseFailsInitOnceAndASecondInitChangesNothing) {
  wtest::AnsweringPrompt prompt;
  wtest::WatchCapture watch;
  CPlugDlg dlg(nullptr);
  EXPECT_FALSE(dlg.Init(nullptr, 12));  // no database named: the connection is refused
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Connect DB Fail!\n"}));
  EXPECT_EQ(dlg.Client(), nullptr);
  EXPECT_EQ(dlg.GetStatusWnd(), nullptr);
  EXPECT_FALSE(dlg.Init(nullptr, 13));
  EXPECT_TRUE(watch.Contains("already init,don't support reinit"));
  EXPECT_EQ(prompt.Texts().size(), 1u) << "no second connection attempt";
  // Without client and pages the window still shows and takes values.
  dlg.Show(7, kDev, 1, 5);
  EXPECT_TRUE(dlg.OnData(CVxkData(100L, VxMakeDataID(kDev, 6, 1)), 0));
  EXPECT_EQ(dlg.m_strTotal, "Total items:100");
}

TEST(BatteryWindowTest, ScreenshotOfLampStatesAndTheNormalBoard) {
  Shown s;
  s.Feed(100, 1);
  s.Feed(3, 2);
  s.Feed(0x070330, 3);
  s.Present(0x8F9F);
  s.Feed(0, 0x8F9F);
  EXPECT_TRUE(s.dlg.OnData(CVxkData(short(1), VxMakeDataID(kDev, 6, 0x801F)), 0));
  EXPECT_EQ(s.dlg.LampState(1188), CPlugDlg::kRed);
  EXPECT_EQ(s.dlg.LampState(28027), CPlugDlg::kGray) << "no link state yet";
  EXPECT_EQ(s.dlg.BoardBitmap(), 28008u);
  EXPECT_TRUE(wtest::SaveScreenshot(s.dlg, "Wtx_Battery_window_lamps_board_normal"));
}

TEST(BatteryWindowTest, ViewFourHidesTheButtonsAndCommandsSwitchViews) {
  Shown s;
  s.Feed(100, 1);
  s.Feed(3, 2);
  s.dlg.Show(7, kDev, 4, 5);
  EXPECT_EQ(s.dlg.m_nView, 4);
  EXPECT_EQ(s.ButtonsShown(), std::vector<bool>(10, false));
  // Commands 32801..32803 switch to views 1..3 through the window's handle.
  for (int view = 1; view <= 3; ++view) {
    SendMessage(s.dlg.Handle(), WM_COMMAND, static_cast<WPARAM>(32800 + view), 0);
    EXPECT_EQ(s.dlg.m_nView, view);
  }
}

TEST(BatteryWindowTest, RightClickGoesToTheViewWithTheWindowsHandle) {
  QWidget view;
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> got;
  new vxgui::WindowBridge(&view, [&](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    got.emplace_back(m, w, l);
    return 0;
  });
  CPlugDlg dlg(&view);
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(300, 200));
  QApplication::sendEvent(&dlg, &e);
  ASSERT_TRUE(wtest::SpinUntil([&] { return !got.empty(); }));
  EXPECT_EQ(got, (std::vector<std::tuple<UINT, WPARAM, LPARAM>>{
                     {WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg.Handle()), (200 << 16) | 300}}));
}

}  // namespace
}  // namespace WtxBattery
