// The page helpers: anchoring and the property list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <map>

#include "AnchorLayout.h"
#include "PropertyListBox.h"
#include "WattloreTesting/Screenshot.h"

namespace WtxPemtic {
namespace {

struct Page {
  QWidget owner;
  QLabel* a;
  QLabel* b;
  QLabel* group;
  CAnchorLayout layout;
  explicit Page(int mode) {
    owner.resize(400, 300);
    a = new QLabel("a", &owner);
    a->setGeometry(40, 30, 100, 20);
    b = new QLabel("b", &owner);
    b->setGeometry(200, 100, 60, 40);
    group = new QLabel("CGroupLine", &owner);
    group->setGeometry(10, 200, 300, 2);
    layout.SetOwner(&owner);
    layout.SetMode(mode);
    layout.AddAllChildren();
    layout.SetInitialSize(400, 300);
    layout.SetMinSize(400, 300);
  }
};

TEST(AnchorLayout, ScaleModeGrowsWithThePageAndKeepsStartBelowTheFirstSize) {
  struct Case {
    int cx, cy;
    QRect a, b;
  } cases[] = {
      {400, 300, {40, 30, 100, 20}, {200, 100, 60, 40}},
      {800, 600, {80, 60, 200, 40}, {400, 200, 120, 80}},
      {200, 150, {40, 30, 100, 20}, {200, 100, 60, 40}},  // below the first size
      {800, 300, {80, 30, 200, 20}, {400, 100, 120, 40}},  // one direction only
      {600, 450, {60, 45, 150, 30}, {300, 150, 90, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
    Page p(CAnchorLayout::kScale);
    p.layout.OnSize(CAnchorLayout::kRestored, c.cx, c.cy);
    EXPECT_EQ(p.a->geometry(), c.a);
    EXPECT_EQ(p.b->geometry(), c.b);
    EXPECT_EQ(p.group->geometry(), QRect(10, 200, 300, 2)) << "a group line never moves";
  }
}

TEST(AnchorLayout, CentreModeCentresTheBoxWithoutResizing) {
  // The box of a and b: (40, 30) to (260, 140), 220 x 110.
  struct Case {
    int cx, cy;
    QPoint a, b;
  } cases[] = {
      {400, 300, {40, 30}, {200, 100}},      // the first size: start positions
      {300, 200, {40, 30}, {200, 100}},      // narrower: start positions
      {1000, 500, {390, 195}, {550, 265}},   // (1000 - 220) / 2 = 390, (500 - 110) / 2 = 195
      {1000, 300, {390, 30}, {550, 100}},    // wider only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
    Page p(CAnchorLayout::kCentre);
    p.layout.OnSize(CAnchorLayout::kMaximized, c.cx, c.cy);
    EXPECT_EQ(p.a->geometry(), QRect(c.a, QSize(100, 20)));
    EXPECT_EQ(p.b->geometry(), QRect(c.b, QSize(60, 40)));
    EXPECT_EQ(p.group->geometry(), QRect(10, 200, 300, 2));
  }
}

TEST(AnchorLayout, MinimisedOrEmptySizesChangeNothing) {
  const struct {
    UINT type;
    int cx, cy;
  } cases[] = {{CAnchorLayout::kMinimized, 800, 600}, {3, 800, 600}, {CAnchorLayout::kRestored, 0, 600},
               {CAnchorLayout::kRestored, 800, -1}};
  for (const auto& c : cases) {
    Page p(CAnchorLayout::kScale);
    p.layout.OnSize(c.type, c.cx, c.cy);
    EXPECT_EQ(p.a->geometry(), QRect(40, 30, 100, 20)) << c.type << " " << c.cx << "x" << c.cy;
  }
  Page p(CAnchorLayout::kScale);
  CAnchorLayout none;
  EXPECT_FALSE(none.AddAllChildren());
  EXPECT_FALSE(p.layout.AddChild(p.group, {})) << "a group line is refused";
  EXPECT_FALSE(p.layout.AddChild(nullptr, {}));
}

TEST(AnchorLayout, ConstraintsHoldAfterScaling) {
  // Page doubled: sx = sy = 2; child a starts at (40, 30, 100, 20).
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> flags;
    QRect expected;
  } cases[] = {
      {"none", {}, {80, 60, 200, 40}},
      {"max width", {{kMaxWidth, 150}}, {80, 60, 150, 40}},
      {"min height", {{kMinHeight, 55}}, {80, 60, 200, 55}},
      {"left at most", {{kLeftMax, 50}}, {50, 60, 200, 40}},
      {"fixed left", {{kLeftAt, 10}}, {10, 60, 200, 40}},
      {"fixed left from reference", {{kLeftAt, 10}, {kLeftRef, 40}}, {90, 60, 200, 40}},
      {"right margin", {{kRightMargin, 20}}, {80, 60, 700, 40}},  // 400 x 2 - 20 - 80
      {"right margin held to max", {{kRightMargin, 20}, {kMaxWidth, 300}}, {480, 60, 300, 40}},
      {"horizontal centre", {{kCentreX, 200}}, {300, 60, 200, 40}},
      {"aspect", {{kAspect, 2000}}, {80, 60, 80, 40}},  // width at most 2 x height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page p(CAnchorLayout::kScale);
    tagAnchorRecord r;
    for (auto [f, v] : c.flags) r.Set(f, v);
    ASSERT_TRUE(p.layout.AddChild(p.a, r));
    p.layout.OnSize(CAnchorLayout::kRestored, 800, 600);
    EXPECT_EQ(p.a->geometry(), c.expected);
  }
}

// A page with a combo box of `items` entries at (100, 250, 120, 24) below label a.
struct ComboPage : Page {
  QComboBox* combo;
  ComboPage(int mode, int items) : Page(mode) {
    combo = new QComboBox(&owner);
    for (int i = 0; i < items; ++i) combo->addItem(QString("UPS %1").arg(i));
    combo->setGeometry(100, 250, 120, 24);
    layout.AddAllChildren();
  }
};

TEST(AnchorLayout, AComboBoxCountsWithItsDroppedList) {
  // Its start rectangle reaches down over the list: none when empty, at most the
  // visible rows (10).
  std::map<int, int> list;
  int line = 0;
  for (int items : {0, 3, 10, 20}) {
    ComboPage p(CAnchorLayout::kScale, items);
    p.combo->setMaxVisibleItems(10);
    ASSERT_TRUE(p.layout.AddChild(p.combo, {}));
    const tagAnchorRecord* r = p.layout.Record(p.combo);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rcStart.topLeft(), QPoint(100, 250)) << items;
    EXPECT_EQ(r->rcStart.width(), 120) << items;
    list[items] = r->rcStart.height() - 24;
    line = p.combo->fontMetrics().height();
  }
  EXPECT_EQ(list[0], 0);
  EXPECT_GE(list[3], 3 * line);
  EXPECT_GT(list[10], list[3]);
  EXPECT_EQ(list[20], list[10]) << "the rows beyond the visible ones add nothing";
  // A record's own rectangle is kept as given.
  ComboPage p(CAnchorLayout::kScale, 5);
  tagAnchorRecord own;
  own.rcStart = QRect(100, 250, 120, 200);
  ASSERT_TRUE(p.layout.AddChild(p.combo, own));
  EXPECT_EQ(p.layout.Record(p.combo)->rcStart, own.rcStart);
}

TEST(AnchorLayout, AComboBoxMovesClosedInBothModes) {
  ComboPage scaled(CAnchorLayout::kScale, 5);
  scaled.layout.OnSize(CAnchorLayout::kRestored, 800, 600);
  EXPECT_EQ(scaled.combo->geometry(), QRect(200, 500, 240, 24)) << "scaled, at its closed height";
  // Its vertical centre counts the list's room: top = 150 x 2 - (24 + list) x 2 / 2.
  ComboPage centred(CAnchorLayout::kScale, 5);
  const int list = CAnchorLayout::DroppedListHeight(*centred.combo);
  tagAnchorRecord r;
  r.Set(kCentreY, 150);
  ASSERT_TRUE(centred.layout.AddChild(centred.combo, r));
  centred.layout.OnSize(CAnchorLayout::kRestored, 800, 600);
  EXPECT_EQ(centred.combo->geometry(), QRect(200, 300 - (24 + list), 240, 24));

  // Centre mode: the box counts the combo box 21 px high, so with a and b it is
  // (40, 30) to (260, 271), 220 x 241: offsets (1000 - 220) / 2 - 40 = 350 and
  // (600 - 241) / 2 - 30 = 149.
  ComboPage p(CAnchorLayout::kCentre, 5);
  p.layout.OnSize(CAnchorLayout::kRestored, 1000, 600);
  EXPECT_EQ(p.combo->geometry(), QRect(450, 399, 120, 24));
  EXPECT_EQ(p.a->geometry(), QRect(390, 179, 100, 20));
}

TEST(PropertyListBox, FitTextCutsToAPrefixWithRoomToSpare) {
  // Every character 6 px wide, "..." 9 px.
  auto extent = [](const std::string& s) { return s == "..." ? 9 : static_cast<int>(s.size()) * 6; };
  struct Case {
    std::string text;
    int width;
    std::string expected;
  } cases[] = {
      {"", 0, ""},
      {"Voltage", 46, "Voltage"},  // 42 + 4 fits exactly
      {"Voltage", 45, "Volta..."},  // 9 + 30 + 4 = 43; 6 characters would be 49
      {"Voltage", 20, "V..."},     // 9 + 6 + 4 = 19: one character
      {"Voltage", 19, "V..."},
      {"Voltage", 18, "..."},      // no prefix fits: "..." alone
      {"Voltage", 5, "..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitListText(c.text, c.width, extent), c.expected) << c.text << " in " << c.width;
}

class PropertyListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.resize(200, 100);
    for (auto [n, v, u] : {std::tuple{"Input voltage", "220.50", "V"}, {"Output load", "46", "%"},
                           {"Battery temperature sensor", "?", "℃"}})
      list.SetNameColors(list.AddString(n, v, u), RGB(192, 192, 192), RGB(1, 48, 47));
    list.show();
    QApplication::processEvents();
    list.viewport()->repaint();
  }
  void Mouse(QEvent::Type type, int x, int y, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(x, y), list.viewport()->mapToGlobal(QPointF(x, y)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &e);
  }
  CPropertyListBox list;
};

TEST_F(PropertyListTest, TheFirstPaintSplitsInHalfAndADragMovesTheSplit) {
  EXPECT_EQ(list.Split(), 100);
  Mouse(QEvent::MouseButtonPress, 104, 10, Qt::LeftButton);
  EXPECT_TRUE(list.Dragging());
  Mouse(QEvent::MouseMove, 60, 10, Qt::LeftButton);
  EXPECT_TRUE(wtest::SaveScreenshot(list, "Wtx_PemticPW_property_list_dragging"));
  Mouse(QEvent::MouseMove, 30, 10, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, 30, 10, Qt::NoButton);
  EXPECT_FALSE(list.Dragging());
  EXPECT_EQ(list.Split(), 30);
  EXPECT_TRUE(list.selectedItems().empty()) << "a drag selects nothing";
  // Dragged past the side: held 20 px inside.
  Mouse(QEvent::MouseButtonPress, 26, 10, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, 2, 10, Qt::NoButton);
  EXPECT_EQ(list.Split(), 20);
  Mouse(QEvent::MouseButtonPress, 25, 10, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, 400, 10, Qt::NoButton);
  EXPECT_EQ(list.Split(), 180);
}

TEST_F(PropertyListTest, AClickSixPixelsAwaySelectsTheRow) {
  Mouse(QEvent::MouseButtonPress, 106, 30, Qt::LeftButton);
  EXPECT_FALSE(list.Dragging());
  Mouse(QEvent::MouseButtonRelease, 106, 30, Qt::NoButton);
  ASSERT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(list.row(list.selectedItems()[0]), 1);
  EXPECT_EQ(list.Split(), 100);
  list.setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(wtest::SaveScreenshot(list, "Wtx_PemticPW_property_list_selected"));
  list.clearFocus();
  QApplication::processEvents();
  EXPECT_TRUE(wtest::SaveScreenshot(list, "Wtx_PemticPW_property_list_unfocused"));
}

TEST_F(PropertyListTest, ValuesAndColoursGoToTheirRowOnly) {
  list.SetValue(0, "221.00");
  list.SetValueColors(2, RGB(255, 255, 255), RGB(0, 0, 255));
  list.SetValue(7, "x");  // no such row
  EXPECT_EQ(list.GetRow(0)->value, "221.00");
  EXPECT_EQ(list.GetRow(1)->value, "46");
  EXPECT_EQ(list.GetRow(2)->valueText, RGB(0, 0, 255));
  EXPECT_EQ(list.GetRow(1)->valueText, list.GetRow(0)->valueText);
  EXPECT_EQ(list.GetRow(7), nullptr);
}

}  // namespace
}  // namespace WtxPemtic
