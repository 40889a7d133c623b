// The flow engines and pipe bodies, without a widget.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "PipeKinds.h"

namespace {

using Blocks = std::vector<VxRect>;

// Blocks by their top-left corners (all are 8 x 8).
Blocks At(std::initializer_list<std::pair<int64_t, int64_t>> corners) {
  Blocks out;
  for (auto [l, t] : corners) out.push_back({l, t, l + 8, t + 8});
  return out;
}

std::string Describe(const Blocks& blocks) {
  std::string s;
  for (const VxRect& b : blocks) {
    s += "(" + std::to_string(b.left) + "," + std::to_string(b.top) + ")";
    if (b.Width() != 8 || b.Height() != 8) s += "!size";
  }
  return s.empty() ? "none" : s;
}

std::unique_ptr<CFlowEngine> Make(Kind kind, const int32_t* pd) { return MakeEngine(kind, pd); }

struct EngineCase {
  const char* what;
  Kind kind;
  int direction;
  VxRect rect;
  int steps;  // 1: the first layout only
  Blocks expected;
  int16_t gap;
};

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.what; }

class EngineTable : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineTable, LaysOutAndMoves) {
  const EngineCase& c = GetParam();
  int32_t pd = 12;
  auto engine = Make(c.kind, &pd);
  engine->SetDirection(c.direction);
  for (int i = 0; i < c.steps; ++i) engine->Step(&c.rect);
  EXPECT_EQ(Describe(engine->Blocks()), Describe(c.expected));
  EXPECT_EQ(engine->GetGap(), c.gap);
}

const VxRect kRow{0, 0, 100, 20};
const VxRect kColumn{0, 0, 20, 100};
const VxRect kElbow{0, 0, 120, 90};

INSTANTIATE_TEST_SUITE_P(
    Engines, EngineTable,
    ::testing::Values(
        // 100 / 24 = 4 blocks, gap (100 - 32) / 3 = 22, pitch 30.
        EngineCase{"row to the right", Hor, 1, kRow, 1, At({{92, 6}, {62, 6}, {32, 6}, {2, 6}}), 22},
        EngineCase{"row to the right, one step", Hor, 1, kRow, 2, At({{93, 6}, {63, 6}, {33, 6}, {3, 6}}), 22},
        // The first block leaves at the right edge; its replacement enters one pitch behind.
        EngineCase{"row to the right, one replaced", Hor, 1, kRow, 9, At({{70, 6}, {40, 6}, {10, 6}, {-20, 6}}), 22},
        EngineCase{"row to the left", Hor, 0, kRow, 1, At({{0, 6}, {30, 6}, {60, 6}, {90, 6}}), 22},
        EngineCase{"row to the left, one replaced", Hor, 0, kRow, 9, At({{22, 6}, {52, 6}, {82, 6}, {112, 6}}), 22},
        EngineCase{"row too short for one pitch", Hor, 1, {0, 0, 23, 20}, 3, {}, 16},
        EngineCase{"row of one keeps the gap", Hor, 1, {0, 0, 40, 20}, 1, At({{32, 6}}), 16},
        EngineCase{"row of two is flush with both ends", Hor, 1, {0, 0, 48, 20}, 1, At({{40, 6}, {0, 6}}), 32},
        EngineCase{"row of one refills at the left edge", Hor, 1, {0, 0, 24, 20}, 9, At({{0, 6}}), 16},
        EngineCase{"row of one refills at the right edge", Hor, 0, {0, 0, 24, 20}, 9, At({{16, 6}}), 16},
        EngineCase{"row stopped", Hor, 2, kRow, 5, {}, 16},
        // 100 / 18 = 5 blocks, gap (100 - 40) / 4 = 15.
        EngineCase{"column down", Ver, 1, kColumn, 1, At({{6, 92}, {6, 69}, {6, 46}, {6, 23}, {6, 0}}), 15},
        EngineCase{"column up", Ver, 0, kColumn, 2, At({{6, -1}, {6, 22}, {6, 45}, {6, 68}, {6, 91}}), 15},
        EngineCase{"column up, one replaced", Ver, 0, kColumn, 9, At({{6, 15}, {6, 38}, {6, 61}, {6, 84}, {6, 107}}), 15},
        EngineCase{"column too short for one pitch", Ver, 1, {0, 0, 20, 17}, 2, {}, 10},
        EngineCase{"column of one keeps the gap of 10", Ver, 1, {0, 0, 20, 18}, 1, At({{6, 10}}), 10},
        EngineCase{"column of one refills at the top", Ver, 1, {0, 0, 20, 18}, 9, At({{6, 0}}), 10},
        EngineCase{"column stopped", Ver, 2, kColumn, 5, {}, 10},
        // jx 56, ybot 80, ytop 2; 120 / 24 = 5 blocks, gap 20, pitch 28.
        EngineCase{"elbow bottom band only", LeftTop, 0, kElbow, 1, At({{0, 80}, {28, 80}, {56, 80}, {84, 80}, {112, 80}}), 20},
        EngineCase{"elbow bottom band makes no copies", LeftTop, 0, kElbow, 40,
                   At({{-17, 80}, {11, 80}, {39, 80}, {67, 80}, {95, 80}}), 20},
        // A bottom block on the junction (d = 0): the branch starts at R.bottom - PD.
        EngineCase{"elbow branch from the junction", LeftTop, 2, kElbow, 1,
                   At({{0, 80}, {28, 80}, {56, 80}, {84, 80}, {112, 80},
                       {56, 70}, {56, 42}, {56, 14}, {72, 2}, {100, 2}}), 20},
        // Width 100: jx 46, blocks at 0, 30, 60, 90; the nearest is 16 left of the junction.
        EngineCase{"elbow branch phased against the bottom run", LeftTop, 2, {0, 0, 100, 90}, 1,
                   At({{0, 80}, {30, 80}, {60, 80}, {90, 80}, {46, 58}, {46, 28}, {50, 2}, {80, 2}}), 22},
        EngineCase{"elbow branch alone shows nothing", LeftTop, 1, kElbow, 5, {}, 16},
        EngineCase{"elbow stopped", LeftTop, 3, kElbow, 5, {}, 16},
        // Path 120 + 78 = 198: 8 blocks, gap 19, pitch 27, round both corners.
        EngineCase{"right-top path flow", RightTop, 1, kElbow, 1,
                   At({{0, 2}, {27, 2}, {54, 2}, {56, 27}, {56, 54}, {57, 80}, {84, 80}, {111, 80}}), 19},
        EngineCase{"right-top path flow turns down and along", RightTop, 1, kElbow, 4,
                   At({{3, 2}, {30, 2}, {56, 3}, {56, 30}, {56, 57}, {60, 80}, {87, 80}, {114, 80}}), 19},
        EngineCase{"right-top path flow, one replaced", RightTop, 1, kElbow, 10,
                   At({{-18, 2}, {9, 2}, {36, 2}, {56, 9}, {56, 36}, {56, 63}, {66, 80}, {93, 80}}), 19},
        EngineCase{"right-top bottom band", RightTop, 0, kElbow, 1,
                   At({{112, 80}, {84, 80}, {56, 80}, {28, 80}, {0, 80}}), 20},
        EngineCase{"right-top stopped", RightTop, 2, kElbow, 5, {}, 16}));

TEST(Engines, ResetEmptiesAndRestoresTheGap) {
  int32_t pd = 12;
  for (Kind kind : {Hor, Ver, LeftTop, RightTop}) {
    auto engine = Make(kind, &pd);
    engine->SetDirection(kind == LeftTop ? 2 : 1);
    engine->Step(&kElbow);
    ASSERT_FALSE(engine->Blocks().empty()) << kind;
    ASSERT_NE(engine->GetGap(), kind == Ver ? 10 : 16) << kind;
    engine->Reset();
    EXPECT_TRUE(engine->Blocks().empty()) << kind;
    EXPECT_EQ(engine->GetGap(), kind == Ver ? 10 : 16) << kind;
  }
}

TEST(Engines, BottomBlocksReachingTheJunctionFeedTheBranch) {
  int32_t pd = 12;
  CLeftTopFlowEngine engine(&pd);
  engine.Step(&kElbow);  // direction 2
  // The block at 28 reaches the junction (56) on the 28th move; its copy, 10 higher,
  // climbs once in the same step.
  for (int i = 0; i < 28; ++i) engine.Step(&kElbow);
  ASSERT_FALSE(engine.BranchRun().empty());
  EXPECT_EQ(Describe({engine.BranchRun().front()}), Describe(At({{56, 69}})));
  EXPECT_EQ(Describe({engine.BranchRun()[1]}), Describe(At({{56, 42}}))) << "the first branch block climbed 28";
}

TEST(Engines, OnlyTheRightTopEngineStartsAgainOnOtherRails) {
  int32_t pd = 12;
  const VxRect wider{0, 0, 140, 90};
  for (Kind kind : {Hor, Ver, LeftTop, RightTop}) {
    auto engine = Make(kind, &pd);
    engine->SetDirection(kind == LeftTop ? 0 : 1);
    engine->Step(&kElbow);
    Blocks moved = engine->Blocks();
    for (VxRect& b : moved) {
      if (kind == Ver) b.Offset(0, 1);
      else b.Offset(1, 0);
    }
    engine->Step(&wider);
    if (kind != RightTop) {
      EXPECT_EQ(Describe(engine->Blocks()), Describe(moved)) << kind << ": blocks keep their places";
      continue;
    }
    CRightTopFlowEngine fresh(&pd);
    fresh.Step(&wider);
    EXPECT_EQ(Describe(engine->Blocks()), Describe(fresh.Blocks())) << "a new rectangle";
    pd = 20;
    engine->Step(&wider);
    CRightTopFlowEngine thicker(&pd);
    thicker.Step(&wider);
    EXPECT_EQ(Describe(engine->Blocks()), Describe(thicker.Blocks())) << "a new diameter";
    // Moving on the new rails: the first block has left its corner.
    engine->Step(&wider);
    EXPECT_NE(Describe(engine->Blocks()), Describe(thicker.Blocks()));
    pd = 12;
  }
}

TEST(Engines, AnyDiameterStaysBoundedAndDefined) {
  for (int32_t pd : {INT32_MIN, -100, -1, 0, 1, 7, 8, 89, 90, 1000, INT32_MAX}) {
    int32_t value = pd;
    for (Kind kind : {LeftTop, RightTop}) {
      for (int direction : {0, 1, 2}) {
        auto engine = Make(kind, &value);
        engine->SetDirection(direction);
        for (int i = 0; i < 200; ++i) engine->Step(&kElbow);
        EXPECT_LE(engine->Blocks().size(), 40u) << kind << " " << direction << " pd " << pd;
        QImage img(120, 90, QImage::Format_RGB32);
        QPainter p(&img);
        engine->Draw(p);
      }
    }
  }
}

// ---- bodies ----

constexpr QRgb kAmbient = 0xFFF0F0F0;
constexpr QRgb kBody = 0xFF046B72;
constexpr QRgb kBlock = 0xFF82F9C1;
constexpr QRgb kBlack = 0xFF000000;

QImage Render(const CPipeBody& body, const CFlowEngine* engine, QSize size = {120, 90}) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(kAmbient);
  QPainter p(&img);
  body.Paint(p, VxRect::FromQRect(img.rect()));
  if (engine) engine->Draw(p);
  return img;
}

struct Pixel {
  int x, y;
  QRgb colour;
};

struct BodyCase {
  const char* what;
  Kind kind;
  std::vector<Pixel> pixels;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.what; }

class BodyPixels : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyPixels, PaintWhereGdiPaints) {
  const BodyCase& c = GetParam();
  int32_t pd = 12;
  std::unique_ptr<CPipeBody> body = MakeBody(c.kind, &pd);
  QImage img = Render(*body, nullptr);
  for (const Pixel& px : c.pixels)
    EXPECT_EQ(img.pixel(px.x, px.y), px.colour) << c.what << " at " << px.x << "," << px.y;
  // The window region is the painted shape.
  QRegion shape = body->Shape(VxRect::FromQRect(img.rect()));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      ASSERT_EQ(shape.contains(QPoint(x, y)), img.pixel(x, y) != kAmbient) << c.what << " at " << x << "," << y;
  pd = 0;
  EXPECT_TRUE(body->Shape(VxRect::FromQRect(img.rect())).isEmpty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyPixels,
    ::testing::Values(
        // Band y in [39, 51).
        BodyCase{"across", Hor,
                 {{60, 45, kBody}, {60, 39, kBlack}, {60, 50, kBlack}, {60, 38, kAmbient}, {60, 51, kAmbient},
                  {0, 45, kBlack}, {119, 45, kBlack}, {1, 45, kBody}}},
        // Band x in [54, 66).
        BodyCase{"down", Ver,
                 {{60, 45, kBody}, {54, 45, kBlack}, {65, 45, kBlack}, {53, 45, kAmbient}, {66, 45, kAmbient},
                  {60, 0, kBlack}, {60, 89, kBlack}}},
        // Bottom band y in [78, 90), leg x in [54, 66), top band x in [66, 120) y in [0, 12).
        BodyCase{"left-top elbow", LeftTop,
                 {{10, 84, kBody}, {10, 78, kBlack}, {10, 77, kAmbient}, {60, 40, kBody}, {54, 40, kBlack},
                  {53, 40, kAmbient}, {90, 6, kBody}, {90, 11, kBlack}, {90, 12, kAmbient}, {119, 6, kBlack},
                  {30, 30, kAmbient}, {100, 50, kAmbient}, {66, 12, kAmbient}, {65, 12, kBlack}, {60, 84, kBody}}},
        BodyCase{"right-top elbow", RightTop,
                 {{10, 84, kBody}, {30, 6, kBody}, {30, 11, kBlack}, {30, 12, kAmbient}, {0, 6, kBlack},
                  {60, 40, kBody}, {65, 40, kBlack}, {66, 40, kAmbient}, {90, 6, kAmbient}, {53, 12, kAmbient}}}));

TEST(Bodies, BlocksCoverTheirOwnPixels) {
  int32_t pd = 12;
  CHorPipeBody body(&pd);
  CHorFlowEngine engine;
  const VxRect r{0, 0, 100, 90};
  engine.Step(&r);  // blocks at 92, 62, 32, 2, top 41
  QImage img = Render(body, &engine, {100, 90});
  const VxRect b = engine.Blocks()[2];  // (32, 41)
  ASSERT_EQ(b.left, 32);
  ASSERT_EQ(b.top, 41);
  EXPECT_EQ(img.pixel(36, 45), kBlock) << "the centre";
  EXPECT_EQ(img.pixel(32, 45), kBlack) << "the outline on the left column";
  EXPECT_EQ(img.pixel(39, 45), kBlack) << "the outline on the last column inside";
  EXPECT_EQ(img.pixel(36, 41), kBlack) << "the outline on the top row";
  EXPECT_EQ(img.pixel(36, 48), kBlack) << "the outline on the last row inside";
  EXPECT_EQ(img.pixel(40, 45), kBody) << "the right edge is outside";
  EXPECT_EQ(img.pixel(36, 49), kBody) << "the bottom edge is outside";
  EXPECT_EQ(img.pixel(32, 41), kBody) << "a corner of a circle";
}

TEST(Bodies, HugeDiametersClipAndNeverOverflow) {
  for (int32_t pd : {INT32_MIN, -12, INT32_MAX}) {
    int32_t value = pd;
    for (Kind kind : {Hor, Ver, LeftTop, RightTop}) {
      std::unique_ptr<CPipeBody> body = MakeBody(kind, &value);
      QImage img = Render(*body, nullptr);
      QRegion shape = body->Shape(VxRect::FromQRect(img.rect()));
      EXPECT_TRUE(QRegion(img.rect()).united(shape) == QRegion(img.rect())) << kind << " " << pd;
      if (pd < 0) {
        EXPECT_TRUE(kind >= LeftTop || shape.isEmpty()) << kind << " " << pd;
      }
    }
  }
}

}  // namespace
