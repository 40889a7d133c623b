#include <gtest/gtest.h>

#include <QFont>

#include "VxGUI/DialogUnits.h"

namespace {

using vxgui::CDialogUnits;

TEST(DialogUnits, ConvertsWithRounding) {
  // Base units of a 9-point font on a 96-dpi screen: 6 × 12 pixels.
  const CDialogUnits u(6, 12);
  const struct {
    int units, x, y;
  } cases[] = {{0, 0, 0}, {1, 2, 2}, {2, 3, 3}, {3, 5, 5}, {4, 6, 6}, {8, 12, 12}, {334, 501, 501}, {-3, -5, -5}};
  for (const auto& c : cases) {
    EXPECT_EQ(u.X(c.units), c.x) << c.units;
    EXPECT_EQ(u.Y(c.units), c.y) << c.units;
  }
}

TEST(DialogUnits, NeighboursMeetWithoutGaps) {
  const CDialogUnits u(7, 15);
  // Two controls side by side in units (35 wide at 249, the next at 284).
  const QRect left = u.Rect(249, 207, 35, 14), right = u.Rect(284, 207, 35, 14);
  EXPECT_EQ(left.right() + 1, right.left());
  EXPECT_EQ(left.top(), right.top());
  EXPECT_EQ(u.Size(4, 8), QSize(7, 15));
}

TEST(DialogUnits, FollowTheFont) {
  QFont small("DejaVu Sans");
  small.setPixelSize(10);
  QFont large = small;
  large.setPixelSize(20);
  const CDialogUnits a(small), b(large);
  EXPECT_GT(a.BaseX(), 0);
  EXPECT_GT(b.BaseX(), a.BaseX());
  EXPECT_GT(b.BaseY(), a.BaseY());
}

}  // namespace
