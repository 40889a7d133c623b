// The tree grid: rows shown and hidden through the tree operations, the selection
// after a deletion, the focus column keys, clicks on the expand button, dragging, the
// cutting of texts, and screenshots of a filled list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <functional>

#include "PlugCore/GridListCtrl.h"
#include "WattloreTesting/Screenshot.h"

namespace {

using plugcore::CGridListCtrl;
using plugcore::CGridRow;
using plugcore::CGridRowData;
using plugcore::FitRule;

CGridRowData* Data(const std::string& text, std::vector<std::string> subs = {}) {
  auto* d = new CGridRowData;
  d->m_strText = text;
  d->m_subTexts = std::move(subs);
  return d;
}

// Icons: folders by state, documents by level, as a page would give them.
class TestGrid : public CGridListCtrl {
 public:
  TestGrid() {
    std::vector<QPixmap> images;
    for (QColor c : {QColor(230, 190, 60), QColor(200, 160, 40), QColor(120, 140, 170), QColor(210, 40, 40)}) {
      QPixmap pm(16, 16);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setPen(c.darker(150));
      p.setBrush(c);
      p.drawRect(2, 3, 11, 10);
      images.push_back(pm);
    }
    SetSmallImageList(images);
    SetImageSize(16, 16);
  }
  int GetRowImage(CGridRow* row) override {
    const CGridRowData* d = GetRowData(row);
    if (d && d->m_nImage != -1) return d->m_nImage;
    return HasChildren(row) ? (IsCollapsed(row) ? 1 : 0) : 2;
  }
  std::vector<std::string> hooks;
  BOOL CanExpand(CGridRow* row, int) override {
    hooks.push_back("CanExpand " + GetRowData(row)->m_strText);
    return TRUE;
  }
  BOOL AfterCollapse(CGridRow* row) override {
    hooks.push_back("AfterCollapse " + GetRowData(row)->m_strText);
    return TRUE;
  }
};

// The shown rows as "text/level", in list order, "*" after a collapsed row.
std::string Shown(const CGridListCtrl& g) {
  std::string out;
  for (int i = 0; i < g.GetItemCount(); ++i) {
    const CGridRow* r = g.GetRowAt(i);
    if (!out.empty()) out += " ";
    out += g.GetRowData(r)->m_strText + "/" + std::to_string(g.GetLevel(r)) + (g.IsCollapsed(r) ? "*" : "");
    if (g.GetListIndex(r) != i) out += "!index";
  }
  return out;
}

// A: A1 (A1a, A1b), A2; B: B1; C - children added hidden.
struct Tree {
  CGridRow *a, *a1, *a1a, *a1b, *a2, *b, *b1, *c;
  explicit Tree(CGridListCtrl& g) {
    g.InsertColumn(0, "Name", plugcore::LVCFMT_LEFT, 150);
    g.InsertColumn(1, "Value", plugcore::LVCFMT_RIGHT, 80);
    g.InsertColumn(2, "Unit", plugcore::LVCFMT_LEFT, 60);
    a = g.InsertRootRow(Data("A"));
    a1 = g.InsertChildRow(a, Data("A1"), FALSE);
    a1a = g.InsertChildRow(a1, Data("A1a", {"1", "V"}), FALSE);
    a1b = g.InsertChildRow(a1, Data("A1b", {"2", "V"}), FALSE);
    a2 = g.InsertChildRow(a, Data("A2", {"3", "A"}), FALSE);
    b = g.InsertRootRow(Data("B"));
    b1 = g.InsertChildRow(b, Data("B1"), FALSE);
    c = g.InsertRootRow(Data("C"));
  }
};

TEST(GridListTree, RowsShownAndHidden) {
  struct Case {
    const char* name;
    std::function<std::string(CGridListCtrl&, Tree&)> act;  // what the step answers
    std::string answer;
    std::string shown;
  };
  auto idx = [](CGridListCtrl& g, CGridRow* r) { return std::to_string(g.GetRowIndex(r)); };
  const std::vector<Case> cases = {
      {"built hidden", [](CGridListCtrl&, Tree&) { return std::string(); }, "", "A/1* B/1* C/1"},
      {"expand returns the last child's index",
       [](CGridListCtrl& g, Tree& t) { return std::to_string(g.Expand(t.a, 0)); }, "2", "A/1 A1/2* A2/2 B/1* C/1"},
      {"expand an expanded row answers its index",
       [](CGridListCtrl& g, Tree& t) {
         g.Expand(t.a, 0);
         return std::to_string(g.Expand(t.a, 0));
       },
       "0", "A/1 A1/2* A2/2 B/1* C/1"},
      {"expand a row without children",
       [](CGridListCtrl& g, Tree& t) { return std::to_string(g.Expand(t.c, 2)); }, "2", "A/1* B/1* C/1"},
      {"two levels",
       [](CGridListCtrl& g, Tree& t) {
         g.Expand(t.a, 0);
         return std::to_string(g.Expand(t.a1, 1));
       },
       "3", "A/1 A1/2 A1a/3 A1b/3 A2/2 B/1* C/1"},
      {"collapse then expand shows the child collapsed",
       [](CGridListCtrl& g, Tree& t) {
         g.Expand(t.a, 0);
         g.Expand(t.a1, 1);
         g.Collapse(t.a);
         std::string mid = Shown(g);
         g.Expand(t.a, 0);
         return mid;
       },
       "A/1* B/1* C/1", "A/1 A1/2* A2/2 B/1* C/1"},
      {"indexes over nested trees; a hidden row has none",
       [&](CGridListCtrl& g, Tree& t) {
         g.Expand(t.a, 0);
         g.Expand(t.a1, 1);
         g.Expand(t.b, 5);
         std::string open = idx(g, t.a1b) + " " + idx(g, t.a2) + " " + idx(g, t.b1) + " " + idx(g, t.c);
         g.Collapse(t.a1);
         return open + " | " + idx(g, t.a1b) + " " + idx(g, t.c);
       },
       "3 4 6 7 | -1 5", "A/1 A1/2* A2/2 B/1 B1/2 C/1"},
      {"a child shown under an open parent goes after its last shown descendant",
       [](CGridListCtrl& g, Tree& t) {
         g.Expand(t.a, 0);
         g.Expand(t.a1, 1);
         g.InsertChildRow(t.a1, Data("A1c"), TRUE);
         return std::string();
       },
       "", "A/1 A1/2 A1a/3 A1b/3 A1c/3 A2/2 B/1* C/1"},
      {"a child shown under a closed parent stays hidden",
       [](CGridListCtrl& g, Tree& t) {
         g.InsertChildRow(t.b, Data("B2"), TRUE);
         return std::to_string(g.Expand(t.b, 1));
       },
       "3", "A/1* B/1 B1/2 B2/2 C/1"},
      {"no parent",
       [](CGridListCtrl& g, Tree&) { return std::string(g.InsertChildRow(nullptr, Data("X"), TRUE) ? "row" : "none"); },
       "none", "A/1* B/1* C/1"},
      {"delete an open row takes its shown descendants",
       [](CGridListCtrl& g, Tree& t) {
         g.Expand(t.a, 0);
         g.Expand(t.a1, 1);
         g.DeleteRow(t.a, 0);
         return std::to_string(g.GetItemCount());
       },
       "2", "B/1* C/1"},
      {"delete a child row",
       [](CGridListCtrl& g, Tree& t) {
         g.Expand(t.a, 0);
         g.DeleteRow(t.a1, 1);
         return std::to_string(t.a->m_children.size());
       },
       "1", "A/1 A2/2 B/1* C/1"},
      {"a stale index deletes the row's own item",
       [](CGridListCtrl& g, Tree& t) {
         g.DeleteRow(t.c, 0);
         return std::string();
       },
       "", "A/1* B/1*"},
      {"delete all rows",
       [](CGridListCtrl& g, Tree& t) {
         g.Expand(t.a, 0);
         g.DeleteAllRows();
         return std::to_string(g.GetRowIndex(t.a));  // t.a is gone; only its address is compared
       },
       "-1", ""},
      {"IsChildOf and IsRoot",
       [](CGridListCtrl& g, Tree& t) {
         std::string s;
         for (auto [anc, row] : {std::pair{t.a, t.a1b}, {t.a1, t.a1b}, {t.a1b, t.a1b}, {t.b, t.a1b}, {t.a1, t.a}})
           s += CGridListCtrl::IsChildOf(anc, row) ? "1" : "0";
         return s + " " + (g.IsRoot(t.b) ? "1" : "0") + (g.IsRoot(t.b1) ? "1" : "0");
       },
       "11100 10", "A/1* B/1* C/1"},
  };
  for (const Case& c : cases) {
    TestGrid g;
    Tree t(g);
    EXPECT_EQ(c.act(g, t), c.answer) << c.name;
    EXPECT_EQ(Shown(g), c.shown) << c.name;
  }
}

TEST(GridListTree, ShownRowsCarryTheirTexts) {
  TestGrid g;
  Tree t(g);
  g.Expand(t.a, 0);
  g.Expand(t.a1, 1);
  EXPECT_EQ(g.GetItemText(2, 0), "A1a");
  EXPECT_EQ(g.GetItemText(2, 1), "1");
  EXPECT_EQ(g.GetItemText(3, 2), "V");
  EXPECT_EQ(g.GetItemText(4, 2), "A");
}

TEST(GridListTree, SelectionAfterDelete) {
  struct Case {
    int rows, selected, deleteAt;
    int expected;
  };
  for (Case c : {Case{1, 0, 0, -1}, Case{3, 2, 2, 1}, Case{3, 1, 1, 1}, Case{3, -1, 0, -1}, Case{4, 3, 0, 2}}) {
    TestGrid g;
    g.InsertColumn(0, "Name", plugcore::LVCFMT_LEFT, 100);
    std::vector<CGridRow*> rows;
    for (int i = 0; i < c.rows; ++i) rows.push_back(g.InsertRootRow(Data("r" + std::to_string(i))));
    if (c.selected >= 0)
      g.selectionModel()->select(g.model()->index(c.selected, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    g.DeleteRow(rows[static_cast<size_t>(c.deleteAt)], c.deleteAt);
    EXPECT_EQ(g.GetSelectedIndex(), c.expected) << c.rows << " rows, delete " << c.deleteAt;
    EXPECT_EQ(g.GetItemCount(), c.rows - 1);
  }
}

TEST(GridListTree, OtherNamesDoWhatTheOriginalsDo) {
  TestGrid one, two;
  one.InsertColumn(0, "Name", plugcore::LVCFMT_LEFT, 100);
  two.InsertColumn(0, "Name", plugcore::LVCFMT_LEFT, 100);
  CGridRow* r1 = one.InsertRootRow(Data("G"));
  CGridRow* r2 = two.CreateRowData(Data("G"));
  EXPECT_EQ(one.HasChildren(r1), two.IsRowValid(r2));
  one.InsertChildRow(r1, Data("x"), FALSE);
  two.NewRowRecord(r2, Data("x"), FALSE);
  EXPECT_EQ(one.HasChildren(r1), two.IsRowValid(r2));
  EXPECT_TRUE(two.IsRowValid(r2));
  one.InsertChildRow(r1, Data("y"), TRUE);
  two.NewRowRecord(r2, Data("y"), TRUE);
  EXPECT_EQ(Shown(one), Shown(two));
  EXPECT_EQ(one.Expand(r1, 0), two.UpdateRowCells(r2, 0));
  EXPECT_EQ(Shown(one), "G/1 x/2 y/2");
  EXPECT_EQ(Shown(one), Shown(two));
  two.ResetAllRows();
  one.DeleteAllRows();
  EXPECT_EQ(two.GetItemCount(), 0);
  EXPECT_EQ(Shown(one), Shown(two));
}

// A shown list: A open (A1 closed, A2), B closed, C.
class GridListInput : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.resize(400, 300);
    tree = std::make_unique<Tree>(grid);
    grid.Expand(tree->a, 0);
    grid.show();
    QApplication::processEvents();
  }
  void Mouse(QEvent::Type type, QPoint pt, Qt::MouseButtons buttons = Qt::LeftButton) {
    QMouseEvent e(type, pt, grid.viewport()->mapToGlobal(pt), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &e);
  }
  void Click(QPoint pt) {
    Mouse(QEvent::MouseButtonPress, pt);
    Mouse(QEvent::MouseButtonRelease, pt, Qt::NoButton);
  }
  bool Key(int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    e.ignore();
    QApplication::sendEvent(&grid, &e);
    return e.isAccepted();
  }
  QPoint Cell(int row, int col) { return grid.visualRect(grid.model()->index(row, col)).center(); }
  TestGrid grid;
  std::unique_ptr<Tree> tree;
};

TEST_F(GridListInput, LeftAndRightMoveTheFocusColumnWithinTheColumns) {
  Click(Cell(2, 0));
  ASSERT_EQ(grid.GetSelectedIndex(), 2);
  const QModelIndex current = grid.currentIndex();
  struct Step {
    int key;
    int column;
  };
  for (Step s : {Step{Qt::Key_Left, 0}, Step{Qt::Key_Right, 1}, Step{Qt::Key_Right, 2}, Step{Qt::Key_Right, 2},
                 Step{Qt::Key_Left, 1}}) {
    EXPECT_TRUE(Key(s.key)) << "the key is consumed";
    EXPECT_EQ(grid.GetFocusColumn(), s.column);
    EXPECT_EQ(grid.currentIndex(), current) << "the list's own handling never ran";
  }
  EXPECT_EQ(grid.GetSelectedIndex(), 2);
}

TEST_F(GridListInput, ClickOnACellTakesItsColumnAsFocus) {
  Click(Cell(2, 2));
  EXPECT_EQ(grid.GetSelectedIndex(), 2);
  EXPECT_EQ(grid.GetFocusColumn(), 2);
  grid.horizontalHeader()->moveSection(2, 1);  // display order Name, Unit, Value
  Click(Cell(1, 2));
  EXPECT_EQ(grid.GetFocusColumn(), 1);
}

TEST_F(GridListInput, ButtonClickTogglesAndDoubleClickTogglesTwice) {
  const QPoint button = grid.ExpandButtonRect(1).center();  // A1, closed
  Click(button);
  EXPECT_EQ(Shown(grid), "A/1 A1/2 A1a/3 A1b/3 A2/2 B/1* C/1");
  EXPECT_EQ(grid.GetSelectedIndex(), -1) << "a click on the button selects nothing";
  Click(button);
  EXPECT_EQ(Shown(grid), "A/1 A1/2* A2/2 B/1* C/1");
  // Press, release, double click, release: the press opens, the double click closes.
  Mouse(QEvent::MouseButtonPress, button);
  Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton);
  Mouse(QEvent::MouseButtonDblClick, button);
  Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton);
  EXPECT_EQ(Shown(grid), "A/1 A1/2* A2/2 B/1* C/1");
  EXPECT_EQ(grid.hooks, (std::vector<std::string>{"CanExpand A1", "AfterCollapse A1", "CanExpand A1",
                                                   "AfterCollapse A1"}));
}

TEST_F(GridListInput, DoubleClickOnARowTogglesTheSelectedRow) {
  Click(Cell(3, 1));  // B
  Mouse(QEvent::MouseButtonDblClick, Cell(3, 1));
  EXPECT_EQ(Shown(grid), "A/1 A1/2* A2/2 B/1 B1/2 C/1");
  Mouse(QEvent::MouseButtonDblClick, Cell(3, 1));
  EXPECT_EQ(Shown(grid), "A/1 A1/2* A2/2 B/1* C/1");
  Click(Cell(2, 1));  // A2 has no children
  Mouse(QEvent::MouseButtonDblClick, Cell(2, 1));
  EXPECT_EQ(Shown(grid), "A/1 A1/2* A2/2 B/1* C/1");
}

TEST_F(GridListInput, ADragMovesNothing) {
  Mouse(QEvent::MouseButtonPress, Cell(2, 0));
  for (int row : {3, 4, 5}) Mouse(QEvent::MouseMove, Cell(row, 0), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, Cell(5, 0), Qt::NoButton);
  EXPECT_EQ(Shown(grid), "A/1 A1/2* A2/2 B/1* C/1");
  EXPECT_EQ(grid.GetSelectedIndex(), 2);
}

TEST_F(GridListInput, CheckBoxTogglesListAndRowData) {
  grid.SetCheckBoxes(true);
  const QPoint box = grid.StateImageRect(2).center();
  Click(box);
  EXPECT_TRUE(grid.GetCheck(2));
  EXPECT_EQ(grid.GetRowData(tree->a2)->m_nCheck, 1);
  Click(box);
  EXPECT_FALSE(grid.GetCheck(2));
  EXPECT_EQ(grid.GetRowData(tree->a2)->m_nCheck, 0);
}

TEST_F(GridListInput, ClickRefusedByTheHookChangesNothing) {
  class Refusing : public TestGrid {
   public:
    BOOL CanClickRow(const plugcore::GridHit&) override { return FALSE; }
  } refusing;
  refusing.resize(400, 300);
  Tree t(refusing);
  refusing.show();
  QApplication::processEvents();
  const QPoint button = refusing.ExpandButtonRect(0).center();
  QMouseEvent e(QEvent::MouseButtonPress, button, refusing.viewport()->mapToGlobal(button), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(refusing.viewport(), &e);
  EXPECT_EQ(Shown(refusing), "A/1* B/1* C/1");
}

TEST_F(GridListInput, EditedLabelGoesIntoTheRowData) {
  grid.OnCellEdited(tree->a2, plugcore::GridEdit{2, 2, "kVA"});
  grid.OnCellEdited(tree->a2, plugcore::GridEdit{2, 0, "Output"});
  EXPECT_EQ(grid.GetRowData(tree->a2)->m_subTexts, (std::vector<std::string>{"3", "kVA"}));
  EXPECT_EQ(grid.GetRowData(tree->a2)->m_strText, "Output");
  EXPECT_EQ(grid.GetItemText(2, 2), "kVA");
}

TEST(GridListFit, CutTexts) {
  auto width = [](const std::string& s) { return 10 * static_cast<int>(QString::fromStdString(s).toUcs4().size()); };
  struct Case {
    const char* name;
    std::string text;
    int room, offset;
    std::string standard, strict;
  };
  const std::vector<Case> cases = {
      {"fits", "abc", 50, 4, "abc", "abc"},
      {"cut to the longest prefix that fits", "abcdefgh", 80, 4, "abcd...", "abcd..."},
      {"cut with dots", "abcdefg", 66, 4, "abc...", "abc..."},
      {"the cut's edge: <= for one rule, < for the other", "abcdef", 64, 4, "abc...", "ab..."},
      {"as wide as the room less the offset is cut", "ab", 24, 4, "a...", "a..."},
      {"never below one character", "a", 10, 4, "a...", "a..."},
      {"first character when nothing fits", "abcdef", 20, 12, "a...", "a..."},
      {"wide characters", "环境温度", 50, 12, "环...", "环..."},
      {"empty", "", 0, 12, "", ""},
  };
  for (const Case& c : cases) {
    bool cut = false;
    EXPECT_EQ(plugcore::FitText(c.text, c.room, c.offset, width, FitRule::Standard, &cut), c.standard) << c.name;
    EXPECT_EQ(cut, c.standard != c.text) << c.name;
    EXPECT_EQ(plugcore::FitText(c.text, c.room, c.offset, width, FitRule::Strict, &cut), c.strict) << c.name;
    EXPECT_EQ(cut, c.strict != c.text) << c.name;
  }
}

TEST(GridListFit, CutTextIsLeftAligned) {
  using plugcore::CellAlignment;
  struct Case {
    int format;
    bool cut;
    Qt::Alignment expected;
  };
  for (Case c : {Case{plugcore::LVCFMT_RIGHT, false, Qt::AlignRight}, Case{plugcore::LVCFMT_RIGHT, true, Qt::AlignLeft},
                 Case{plugcore::LVCFMT_CENTER, false, Qt::AlignHCenter},
                 Case{plugcore::LVCFMT_CENTER, true, Qt::AlignLeft}, Case{plugcore::LVCFMT_LEFT, false, Qt::AlignLeft}})
    EXPECT_EQ(CellAlignment(c.format, c.cut), c.expected) << c.format << " " << c.cut;
}

TEST(GridListPaint, FocusCellAndRowColours) {
  TestGrid g;
  g.resize(420, 200);
  Tree t(g);
  g.Expand(t.a, 0);
  g.GetRowData(t.a2)->m_cellColours[1] = RGB(0, 200, 0);
  g.show();
  QApplication::processEvents();
  g.selectionModel()->select(g.model()->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QApplication::processEvents();
  const QImage shot = g.viewport()->grab().toImage();
  auto at = [&](int row, int col, int dx) {
    const QRect r = g.visualRect(g.model()->index(row, col));
    return shot.pixelColor(r.left() + dx, r.top() + r.height() / 2 + 1);
  };
  // Focus column 0: the label area of the selected row in the focus colour.
  EXPECT_EQ(at(2, 0, 140), QColor(192, 0, 0));
  EXPECT_EQ(at(2, 2, 3), QColor(0, 200, 0)) << "a cell colour stays under the selection";
  EXPECT_EQ(at(2, 1, 3), g.palette().color(QPalette::Base)) << "other cells keep the window colour";
  // Without images nothing is painted.
  CGridListCtrl blank;
  blank.resize(200, 100);
  Tree b(blank);
  blank.show();
  QApplication::processEvents();
  const QImage empty = blank.viewport()->grab().toImage();
  const QRect r0 = blank.visualRect(blank.model()->index(0, 0));
  for (int x = r0.left() + 1; x < r0.right(); ++x)
    ASSERT_EQ(empty.pixelColor(x, r0.center().y()), blank.palette().color(QPalette::Base)) << x;
}

TEST(GridListShot, OpenAndClosedGroups) {
  for (int focus : {0, 2}) {
    TestGrid g;
    g.resize(480, 260);
    g.SetGridLines(true);
    g.SetCheckBoxes(true);
    g.InsertColumn(0, "信号名称", plugcore::LVCFMT_LEFT, 200);
    g.InsertColumn(1, "信号参数", plugcore::LVCFMT_RIGHT, 100);
    g.InsertColumn(2, "单位", plugcore::LVCFMT_LEFT, 80);
    g.InsertColumn(3, "备注", plugcore::LVCFMT_LEFT, 80);
    CGridRow* root = g.InsertRootRow(Data("参数列表"));
    CGridRow* in = g.InsertChildRow(root, Data("输入参数"), FALSE);
    g.InsertChildRow(in, Data("输入电压A", {"221.40", "V", "相电压"}), FALSE);
    g.InsertChildRow(in, Data("输入频率", {"50.01", "Hz", ""}), FALSE);
    CGridRow* out = g.InsertChildRow(root, Data("输出参数"), FALSE);
    CGridRowData* mode = Data("输出方式", {"旁路", "", "可选"});
    mode->m_controlTypes[0] = 1;
    mode->m_nCheck = 1;
    g.InsertChildRow(out, mode, FALSE);
    CGridRowData* load = Data("输出负载率（超过额定值时告警）", {"108.5", "%", "过载"});
    load->m_nImage = 3;
    load->m_crRow = RGB(255, 230, 230);
    g.InsertChildRow(out, load, FALSE);
    g.InsertChildRow(root, Data("电池参数"), FALSE);
    g.InsertChildRow(g.GetRowAt(0)->m_children.back().get(), Data("电池电压", {"272.0", "V", ""}), FALSE);
    g.Expand(root, 0);
    g.Expand(in, 1);
    g.Expand(out, 4);
    g.show();
    QApplication::processEvents();
    const QPoint cell = g.visualRect(g.model()->index(5, focus == 0 ? 0 : 1)).center();
    QMouseEvent e(QEvent::MouseButtonPress, cell, g.viewport()->mapToGlobal(cell), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &e);
    if (focus == 2) {
      QKeyEvent k(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
      QApplication::sendEvent(&g, &k);
    }
    ASSERT_EQ(g.GetFocusColumn(), focus);
    EXPECT_TRUE(wtest::SaveScreenshot(g, "GridList_focus" + std::to_string(focus)));
  }
}

}  // namespace
