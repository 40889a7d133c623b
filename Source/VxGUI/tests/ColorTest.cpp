#include <gtest/gtest.h>

#include "VxGUI/Color.h"

namespace {

struct ColorCase {
  COLORREF ref;
  int r, g, b;
};

class ColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorTest, RefAndColorMatchChannelByChannel) {
  const ColorCase& c = GetParam();
  EXPECT_EQ(RGB(c.r, c.g, c.b), c.ref & 0x00FFFFFFu);
  QColor color = vxgui::ColorFromRef(c.ref);
  EXPECT_EQ(color.red(), c.r);
  EXPECT_EQ(color.green(), c.g);
  EXPECT_EQ(color.blue(), c.b);
  EXPECT_EQ(vxgui::RefFromColor(color), c.ref & 0x00FFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorTest,
                         ::testing::Values(ColorCase{0x000000FF, 255, 0, 0},  // red in the low byte
                                           ColorCase{0x0000FF00, 0, 255, 0}, ColorCase{0x00FF0000, 0, 0, 255},
                                           ColorCase{0x000080FF, 255, 128, 0},  // the seeded orange class
                                           ColorCase{0x00123456, 0x56, 0x34, 0x12},
                                           ColorCase{0xFF0000FF, 255, 0, 0}));  // the top byte is no colour

}  // namespace
