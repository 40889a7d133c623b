// Alarm counts: exact per level, sent as saturating bytes, and the walk up the areas.
#include <gtest/gtest.h>

#include "WarnCount.h"

namespace {

using namespace warnsrv;

using Changes = CAreaWarnCount::Changes;

TEST(WarnCountTest, LevelsAreExactAndTheirBytesSaturate) {
  tagWarnCount c;
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(c.Change(2, true));
  EXPECT_EQ(c.Pack(), 0x0000FF00u) << "level 2 saturates without touching level 3";
  for (int i = 0; i < 45; ++i) c.Change(2, false);
  EXPECT_EQ(c.Pack(), 0x0000FF00u) << "255 still raised";
  c.Change(2, false);
  EXPECT_EQ(c.Pack(), 0x0000FE00u);
  c.Change(4, true);
  EXPECT_EQ(c.Pack(), 0x0100FE00u);

  tagWarnCount zero;
  zero.Change(3, false);
  EXPECT_EQ(zero.Pack(), 0u) << "a cancel never goes below 0";
  EXPECT_FALSE(zero.Change(0, true));
  EXPECT_FALSE(zero.Change(5, true));
  EXPECT_TRUE(zero.IsZero());

  tagWarnCount sum = c, one;
  one.Change(4, true);
  one.Change(4, true);
  sum.Subtract(one);
  EXPECT_EQ(sum.nLevel[3], 0u) << "floored";
  EXPECT_EQ(sum.nLevel[1], 254u);
  sum.Add(one);
  EXPECT_EQ(sum.nLevel[3], 2u);
}

class AreaCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    areas_.AddArea(3000, 0);
    areas_.AddArea(3001, 3000);
    areas_.AddArea(3002, 3001);
    areas_.AddArea(3003, 3002);
  }
  CAreaWarnCount areas_;
};

TEST_F(AreaCountTest, ADeviceCountsInItsAreaAndTheAreasAboveButNotTheRoot) {
  EXPECT_EQ(areas_.Chain(3003), (std::vector<int>{3003, 3002, 3001}));
  EXPECT_EQ(areas_.Chain(3001), (std::vector<int>{3001}));
  EXPECT_EQ(areas_.Chain(3000), (std::vector<int>{3000})) << "a device directly in the root";
  EXPECT_EQ(areas_.Chain(3999), (std::vector<int>{}));
  EXPECT_EQ(areas_.Change(3002, 3, true), (Changes{{3002, 65536}, {3001, 65536}}));
  EXPECT_EQ(areas_.Change(3002, 1, true), (Changes{{3002, 65537}, {3001, 65537}}));
  EXPECT_EQ(areas_.Change(3002, 0, true), Changes{});
  EXPECT_EQ(areas_.Get(3000).Pack(), 0u);

  // An unknown parent ends the walk; so does a loop.
  areas_.RemoveArea(3001);
  EXPECT_EQ(areas_.Chain(3003), (std::vector<int>{3003, 3002}));
  areas_.AddArea(3001, 3003);
  EXPECT_EQ(areas_.Chain(3003), (std::vector<int>{3003, 3002, 3001}));
  EXPECT_EQ(areas_.Get(3001).Pack(), 0u) << "a new area starts at 0";
}

TEST_F(AreaCountTest, MovingADeviceMovesItsCountsLevelByLevel) {
  tagWarnCount device;
  for (int i = 0; i < 300; ++i) {
    device.Change(2, true);
    areas_.Change(3003, 2, true);
  }
  device.Change(4, true);
  areas_.Change(3003, 4, true);
  areas_.Change(3001, 4, true);  // another device, in 3001
  EXPECT_EQ(areas_.Subtract(3003, device), (Changes{{3003, 0}, {3002, 0}, {3001, 0x01000000}}));
  EXPECT_EQ(areas_.Add(3002, device), (Changes{{3002, 0x0100FF00}, {3001, 0x0200FF00}}));
  EXPECT_EQ(areas_.Get(3001).nLevel[1], 300u);
}

}  // namespace
