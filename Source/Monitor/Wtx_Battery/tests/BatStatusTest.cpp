// The cell status page: where each parameter lands, the icon a cell shows, the rows of
// the list, the group figures and the cell tooltip.
#include <gtest/gtest.h>

#include <QApplication>
#include <array>

#include "BatStatusDlg.h"
#include "VxSettings/CommonUtil.h"
#include "WattloreTesting/Screenshot.h"

namespace WtxBattery {
namespace {

constexpr int kDev = 20;

CVxkData V(long v, int p, UINT kind = 6) { return CVxkData(v, VxMakeDataID(kDev, kind, static_cast<UINT>(p))); }
CVxkData S(short v, int p) { return CVxkData(v, VxMakeDataID(kDev, 6, static_cast<UINT>(p))); }

void SetBit(std::array<DWORD, plugcore::kPresenceWords>& words, int p) {
  const int b = p >= 1 && p < 32768 ? p - 1 : p;
  words[b / 32] |= 1u << (b % 32);
}

TEST(CellIdTest, ParametersLandOnTheirCellAndField) {
  struct Case {
    int p;
    bool analogue;
    int cell, index;
  } cases[] = {
      {129, true, 1, 0},     {130, true, 1, 1},      {131, true, 1, 2},     {132, true, 2, 0},
      {257, true, 17, 0},    {1070, true, 128, 0},   {1072, true, 128, 2},  {176, true, 16, 2},
      {177, true, 0, 0},     {256, true, 0, 0},      {128, true, 0, 0},     {1073, true, 0, 0},
      {32896, false, 1, 0},  {32902, false, 1, 6},   {32904, false, 2, 0},  {33024, false, 17, 0},
      {33030, false, 17, 6}, {33912, false, 128, 0}, {33918, false, 128, 6}, {32895, false, 0, 0},
      {33919, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    const CellTarget t = c.analogue ? AnalogueCell(c.p) : StatusCell(c.p);
    EXPECT_EQ(t.cell, c.cell);
    if (c.cell) {
      EXPECT_EQ(t.index, c.index);
    }
  }
}

TEST(CellIconTest, FirstMatchingStateWins) {
  struct Case {
    int net, bad, low, cur, temp, vol;
    int icon;
  } cases[] = {
      {1, 1, 1, 1, 1, 1, 0}, {0, 1, 1, 1, 0, 0, 4}, {0, 0, 1, 1, 0, 0, 3}, {0, 0, 0, 1, 0, 0, 2},
      {0, 0, 0, 0, 1, 0, 2}, {0, 0, 0, 0, 0, 2, 2}, {0, 0, 0, 2, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    tagCELLINFO r;
    r.nNetStatus = c.net, r.nBad = c.bad, r.nVolLow = c.low, r.nCurStatus = c.cur, r.nTempStatus = c.temp,
    r.nVolStatus = c.vol;
    EXPECT_EQ(CellIcon(r), c.icon) << c.net << c.bad << c.low << c.cur << c.temp << c.vol;
  }
  EXPECT_EQ(CellIcon(tagCELLINFO{}), 0) << "no report yet: unknown";
}

struct Page {
  Page() {
    page.resize(780, 540);
    page.SetDevice(7, kDev, "蓄电池组 A", words.data(), &group);
  }
  std::array<DWORD, plugcore::kPresenceWords> words{};
  int group = 1;
  CBatStatusDlg page{nullptr, nullptr};
};

TEST(BatStatusTest, EachCellOfTheRangeHasExactlyOneRow) {
  Page s;
  s.page.SetCellRange(1, 5);
  EXPECT_EQ(s.page.RowCells(), (std::vector<int>{1, 2, 3, 4}));
  // Status values update the cell's row in place.
  for (int f = 0; f < 7; ++f) s.page.SetData(32896 + f, S(0, 32896 + f));
  s.page.SetData(32896 + 8 + 4, S(1, 32896 + 8 + 4));
  EXPECT_EQ(s.page.RowCells(), (std::vector<int>{1, 2, 3, 4}));
  tagCELLINFO c1;
  ASSERT_TRUE(s.page.Cell(1, &c1));
  EXPECT_EQ(c1.nImage, 1);
  EXPECT_EQ(s.page.List()->item(0)->data(CCommonUtil::kItemImageRole).toInt(), 1);
  EXPECT_EQ(s.page.List()->item(1)->data(CCommonUtil::kItemImageRole).toInt(), 0) << "cell 2: bad, but offline";
  // Cells outside the range and values of another kind change nothing.
  s.page.SetData(32896 + 8 * 4, S(0, 32896 + 8 * 4));
  s.page.SetData(129, V(1300, 129, 5));
  EXPECT_FALSE(s.page.Cell(5, nullptr));
  ASSERT_TRUE(s.page.Cell(1, &c1));
  EXPECT_EQ(c1.fVoltage, 0.0f);
  // An analogue value changes the record, never the icon.
  s.page.SetData(129, V(13, 129));
  ASSERT_TRUE(s.page.Cell(1, &c1));
  EXPECT_EQ(c1.fVoltage, 13.0f);
  EXPECT_EQ(c1.nImage, 1);

  // A new group: a fresh row per cell of the new range, all unknown.
  s.group = 2;
  s.page.SetCellRange(34, 38);
  EXPECT_EQ(s.page.RowCells(), (std::vector<int>{34, 35, 36, 37}));
  EXPECT_EQ(s.page.Text(28034), "Bat group 2");
  // A new device without a range: no rows until the range comes.
  s.page.SetDevice(7, kDev, "蓄电池组 B", s.words.data(), &s.group);
  EXPECT_TRUE(s.page.RowCells().empty());
  s.page.SetData(33024, S(0, 33024));
  EXPECT_TRUE(s.page.RowCells().empty());
}

TEST(BatStatusTest, GroupFiguresFollowTheSelectedGroup) {
  struct Case {
    int group, offset;
    UINT label;
    long value;
    const char* text;
  } cases[] = {
      {1, -3, 28036, 24, "Total items:24"},    {1, -2, 28002, 53, "Total Voltage:53.0V"},
      {1, -1, 28003, -12, "Total Current:-12.0A"}, {1, 0, 28037, 2, "Unusual items:2"},
      {1, 1, 28038, 1, "Damaged items:1"},     {1, 2, 28039, 3, "Low-voltage items:3"},
      {10, 3, 28040, 4, "Offline items:4"},    {10, -3, 28036, 12, "Total items:12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Page s;
    s.group = c.group;
    s.page.SetCellRange(1, 3);
    const int p = 7 * c.group + c.offset;
    s.page.SetData(p, V(c.value, p));
    EXPECT_EQ(s.page.Text(c.label), c.text);
    // The same id of group 2 leaves the label as it was.
    s.group = c.group == 1 ? 2 : 1;
    s.page.SetData(p, V(c.value + 1, p));
    EXPECT_EQ(s.page.Text(c.label), c.text);
  }
}

TEST(BatStatusTest, CellTooltipShowsEveryLineOfTheMask) {
  Page s;
  for (int p : {129, 130, 131, 32896, 32897, 32898, 32899, 32900, 32901, 32902}) SetBit(s.words, p);
  s.page.UpdateShowMask();
  EXPECT_EQ(s.page.m_nShowMask, 1023);
  s.page.SetCellRange(1, 3);
  s.page.SetData(129, V(13, 129));
  s.page.SetData(130, V(-4, 130));
  s.page.SetData(131, V(25, 131));
  const short flags[7] = {1, 0, 0, 1, 0, 0, 1};
  for (int f = 0; f < 7; ++f) s.page.SetData(32896 + f, S(flags[f], 32896 + f));
  EXPECT_EQ(s.page.CellTooltipHtml(1, QTime(9, 5, 3)),
            "<table><tr><td><ilst idres=28003 cx=32 cy=32 mask speed=3></td><td> "
            "<center><h2>Battery 1 information</h2></center>"
            "<br><hr color=green><br><font color=blue size=12pt style=b>Time: 9: 5: 3</font><br>"
            "<font color=black size=11pt ><t>Voltage:13.0(V);<br></font>"
            "<font color=black size=11pt ><t>Current:-4.0(A);<br></font>"
            "<font color=black size=11pt ><t>Temperature:25(Celsius);<br></font>"
            "<font color=red size=11pt ><t>Current status:Failure;<br></font>"
            "<font color=black size=11pt ><t>Temperature status:Normal;<br></font>"
            "<font color=red size=11pt ><t>Voltage status:Failure;<br></font>"
            "<font color=black size=11pt ><t>Bad status:Normal;<br></font>"
            "<font color=black size=11pt ><t>Network status:Normal;<br></font>"
            "<font color=black size=11pt ><t>Current direction:Discharging;<br></font>"
            " </td></tr></table>");
  // Without the second voltage flag the voltage line never shows that flag.
  s.words.fill(0);
  SetBit(s.words, 32898);
  s.page.UpdateShowMask();
  EXPECT_EQ(s.page.GetCellHtml(1, nullptr), "<font color=black size=11pt ><t>Voltage status:Normal;<br></font>");
  // A cell without a record: title, time and the plain icon only.
  EXPECT_EQ(s.page.GetCellHtml(99, nullptr), "");
  EXPECT_NE(s.page.CellTooltipHtml(99, QTime(9, 5, 3)).find("idres=28004"), std::string::npos);
}

TEST(BatStatusTest, ScreenshotWithEveryIcon) {
  Page s;
  s.page.SetCellRange(1, 25);
  s.page.SetData(4, V(24, 4));
  s.page.SetData(5, V(53, 5));
  s.page.SetData(6, V(-8, 6));
  s.page.SetData(7, V(3, 7));
  s.page.SetData(8, V(1, 8));
  s.page.SetData(9, V(1, 9));
  s.page.SetData(10, V(2, 10));
  for (int c = 1; c <= 22; ++c) {
    const int base = 32896 + 8 * (c - 1);
    s.page.SetData(base + 5, S(0, base + 5));
    if (c == 5) s.page.SetData(base + 4, S(1, base + 4));
    if (c == 9) s.page.SetData(base + 2, S(1, base + 2));
    if (c == 14) s.page.SetData(base + 0, S(1, base + 0));
  }
  s.page.resize(780, 620);
  s.page.show();
  EXPECT_TRUE(wtest::SaveScreenshot(s.page, "Wtx_Battery_status_page"));
}

}  // namespace
}  // namespace WtxBattery
