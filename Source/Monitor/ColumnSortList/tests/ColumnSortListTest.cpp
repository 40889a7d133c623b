#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <random>

#include "ColumnSortHeader.h"
#include "ColumnSortList.h"
#include "WattloreTesting/Screenshot.h"

namespace {

struct HeadingCase {
  const char* spec;
  std::vector<std::pair<std::string, int>> columns;
};

class HeadingTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(HeadingTest, PairsBecomeColumns) {
  CColumnSortList list;
  EXPECT_TRUE(list.SetHeadings(GetParam().spec));
  ASSERT_EQ(list.ColumnCount(), static_cast<int>(GetParam().columns.size()));
  ASSERT_EQ(list.columnCount(), list.ColumnCount());
  for (int c = 0; c < list.ColumnCount(); ++c) {
    EXPECT_EQ(list.headerItem()->text(c).toStdString(), GetParam().columns[c].first);
    EXPECT_EQ(list.columnWidth(c), GetParam().columns[c].second);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadingTest,
                         ::testing::Values(HeadingCase{"Name,80;Code,80;", {{"Name", 80}, {"Code", 80}}},
                                           HeadingCase{"Name,80;Time,150", {{"Name", 80}, {"Time", 150}}},
                                           HeadingCase{"设备名称,120;", {{"设备名称", 120}}},
                                           HeadingCase{"Name;Code;", {}}, HeadingCase{"", {}}));

struct CompareCase {
  const char* a;
  const char* b;
  int expected;
};

class CompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareTest, KindDecidedByTheFirstText) {
  EXPECT_EQ(CColumnSortList::Compare(GetParam().a, GetParam().b), GetParam().expected)
      << GetParam().a << " vs " << GetParam().b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareTest,
    ::testing::Values(CompareCase{"9", "10", -1},            // numbers, not text order
                      CompareCase{"10", "9", 1}, CompareCase{"007", "7", 0},
                      CompareCase{"", "abc", 0},             // empty: atoi of both, 0 and 0
                      CompareCase{"", "5", -1},
                      CompareCase{" 9", " 10", 1},           // a leading space is text
                      CompareCase{"01/02/2005", "31/01/2006", -1},  // the year first
                      CompareCase{"01/02/2005", "01/03/2005", -1},  // then characters 3 and 4
                      CompareCase{"02/03/2005", "01/03/2005", 1},   // then 0 and 1
                      CompareCase{"15/06/2010", "15/06/2010", 0},
                      CompareCase{"2005-02-01", "2005-01-01", 1},   // not the date form: text
                      CompareCase{"UPS-B", "UPS-A", 1}));

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override { list.SetHeadings("Device,80;Code,60;Time,150;"); }
  std::vector<std::string> Column(int c) {
    std::vector<std::string> v;
    for (int r = 0; r < list.GetItemCount(); ++r) v.push_back(list.GetItemText(r, c));
    return v;
  }
  CColumnSortList list;
};

TEST_F(ListTest, RowsGoToTheTopAndKeepTheirDataAndColours) {
  EXPECT_EQ(list.AddItem("UPS-A", "101", "2024-3-6 7:3:9"), 0);
  EXPECT_EQ(list.AddItem("UPS-B", "102", "2024-3-7 8:0:0"), 0);
  EXPECT_EQ(list.AddItem("too", "few"), -1);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"UPS-B", "UPS-A"}));
  EXPECT_EQ(list.GetItemData(0), 0u);
  EXPECT_TRUE(list.SetItemData(1, (1u << 16) | 1));
  EXPECT_FALSE(list.SetItemData(2, 7));
  EXPECT_EQ(list.GetItemData(1), (1u << 16) | 1);
  EXPECT_EQ(list.GetItemData(5), 0u);

  EXPECT_TRUE(list.SetItemText(0, 2, "2024-3-8 9:0:0"));
  EXPECT_FALSE(list.SetItemText(0, 3, "x"));
  EXPECT_FALSE(list.SetItemText(4, 0, "x"));
  EXPECT_EQ(list.Block(0)->texts[2], "2024-3-8 9:0:0");

  list.SetRowColors(0, 3, RGB(0, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(list.CellBackColor(0, 2), 0x0000FFu);
  list.SetCellColors(0, 1, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1));
  EXPECT_EQ(list.CellTextColor(0, 1), list.DefaultTextColor());
  EXPECT_EQ(list.CellBackColor(0, 1), list.DefaultBackColor());
  list.SetCellColors(0, 3, 1, 1);  // outside the columns: ignored
  list.SetCellColors(9, 0, 1, 1);
  EXPECT_EQ(list.CellBackColor(0, 0), 0x0000FFu);

  // A row not made by AddItem has no block: data 0 and the defaults.
  list.addTopLevelItem(new QTreeWidgetItem(QStringList{"plain", "1", ""}));
  EXPECT_EQ(list.GetItemData(2), 0u);
  EXPECT_FALSE(list.SetItemData(2, 5));
  EXPECT_EQ(list.CellBackColor(2, 0), list.DefaultBackColor());

  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_FALSE(list.DeleteItem(5));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"UPS-A", "plain"}));
}

TEST_F(ListTest, PaletteChangeRereadsTheDefaults) {
  QPalette p = list.palette();
  p.setColor(QPalette::Text, QColor(1, 2, 3));
  p.setColor(QPalette::Base, QColor(4, 5, 6));
  list.setPalette(p);
  EXPECT_EQ(list.DefaultTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(list.DefaultBackColor(), RGB(4, 5, 6));
  list.AddItem("a", "b", "c");
  EXPECT_EQ(list.CellBackColor(0, 0), RGB(4, 5, 6));
}

TEST_F(ListTest, HeaderClicksSortAndToggleTheArrow) {
  for (const char* code : {"9", "100", "25", "3"}) list.AddItem((std::string("UPS-") + code).c_str(), code, "");
  list.SetItemData(list.GetItemCount() - 1, 42);  // the row of "9"
  emit list.header()->sectionClicked(1);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"3", "9", "25", "100"}));
  EXPECT_EQ(list.GetItemData(1), 42u);  // the data travels with its row
  EXPECT_EQ(list.SortHeader()->SortedColumn(), 1);
  EXPECT_TRUE(list.SortHeader()->Ascending());
  emit list.header()->sectionClicked(1);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"100", "25", "9", "3"}));
  EXPECT_FALSE(list.SortHeader()->Ascending());
  emit list.header()->sectionClicked(1);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"3", "9", "25", "100"}));
  EXPECT_TRUE(list.SortHeader()->Ascending());
  // Another column starts ascending.
  list.SortColumn(0, FALSE);
  emit list.header()->sectionClicked(2);
  EXPECT_TRUE(list.Ascending());
  EXPECT_EQ(list.SortedColumn(), 2);
}

TEST_F(ListTest, MixedColumnOfTenThousandRowsSortsWithinItsRows) {
  std::mt19937 rng(7);
  const char* kinds[] = {"", "12", " 7", "01/02/2005", "abc", "31/12/1999", "0042", "x1"};
  std::vector<std::string> added;
  for (int i = 0; i < 10000; ++i) {
    std::string t = kinds[rng() % 8];
    if (rng() % 3 == 0) t += std::to_string(rng() % 100);
    added.push_back(t);
    list.AddItem("d", "c", t.c_str());
  }
  for (BOOL asc : {TRUE, FALSE}) {
    ASSERT_TRUE(list.SortColumn(2, asc));
    std::vector<std::string> col = Column(2);
    ASSERT_EQ(col.size(), added.size());
    std::vector<std::string> a = col, b = added;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);  // every row is still there, once
  }
}

TEST(ColumnSortHeader, ArrowFollowsThePenCoordinates) {
  QRect section(0, 0, 80, 20);  // o = 5, R = 80, B = 20
  auto up = CColumnSortHeader::ArrowLines(section, true);
  EXPECT_EQ(up.highlight, (QList<QPoint>{{70, 5}, {75, 14}, {63, 14}}));
  EXPECT_EQ(up.shadow, (QList<QPoint>{{64, 14}, {70, 4}}));
  auto down = CColumnSortHeader::ArrowLines(section, false);
  EXPECT_EQ(down.highlight, (QList<QPoint>{{74, 5}, {69, 15}}));
  EXPECT_EQ(down.shadow, (QList<QPoint>{{68, 15}, {64, 5}, {74, 5}}));
}

TEST(ColumnSortListLook, Screenshot) {
  CColumnSortList shown;
  shown.SetHeadings("设备名称,110;设备编号,80;最近发生时间,150;告警描述,260;");
  struct Row {
    const char *name, *code, *time, *text;
    COLORREF back;
  } rows[] = {{" UPS-A 机房一", " 101", " 2024-3-6 7:3:9", " 市电中断", RGB(255, 0, 0)},
              {" UPS-B 机房二", " 102", " 2024-3-6 7:5:12", " 输出过载", RGB(255, 128, 0)},
              {" 电池组-C", " 103", " 2024-3-5 23:10:0", " 电池 3,5 电压过高", RGB(255, 255, 0)},
              {" UPS-D", " 104", " 2024-3-7 1:0:0", " 旁路运行", RGB(255, 255, 0)}};
  for (const Row& r : rows) {
    shown.AddItem(r.name, r.code, r.time, r.text);
    shown.SetRowColors(0, 4, 0, r.back);
  }
  shown.SortColumn(1, TRUE);
  shown.resize(620, 150);
  shown.show();
  QApplication::processEvents();
  EXPECT_TRUE(wtest::SaveScreenshot(shown, "ColumnSortList"));
}

}  // namespace
