#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <cstring>

#include "DibSurface.h"
#include "WattloreTesting/Screenshot.h"

namespace {

constexpr size_t kHeader = 40;

TEST(DibSurfaceTest, SizesFollowWidthAndDepth) {
  const struct {
    int width, height;
    WORD bits;
    int rowSize, palette;
  } cases[] = {{16, 16, 8, 16, 256}, {5, 1, 8, 8, 256}, {5, 1, 4, 4, 16}, {33, 2, 1, 8, 2}, {5, 3, 24, 16, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
    CDibSurface dib;
    void* buffer = dib.Create(c.width, c.height, c.bits);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(dib.GetRowSize(), c.rowSize);
    EXPECT_EQ(dib.GetPaletteSize(), c.palette);
    const DibHeader& h = dib.Header();
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, c.width);
    EXPECT_EQ(h.biHeight, c.height);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, static_cast<std::uint32_t>(c.rowSize * c.height));
    EXPECT_EQ(h.biXPelsPerMeter | h.biYPelsPerMeter | static_cast<int>(h.biClrUsed | h.biClrImportant), 0);
    // The buffer: the header, the palette, the rows.
    EXPECT_EQ(dib.Buffer().size(), kHeader + 4 * c.palette + h.biSizeImage);
    EXPECT_EQ(std::memcmp(buffer, &h, kHeader), 0);
    EXPECT_EQ(dib.GetBits(), static_cast<BYTE*>(buffer) + kHeader + 4 * c.palette);
  }
  CDibSurface dib;
  dib.Create(16, 16, 8);
  EXPECT_EQ(dib.Header().biSizeImage, 256u);
}

TEST(DibSurfaceTest, BadSizesLeaveAnEmptySurfaceThatIgnoresEverything) {
  const struct {
    int width, height;
    WORD bits;
  } cases[] = {{0, 4, 8}, {4, 0, 8}, {-3, 4, 8}, {4, 4, 0}, {0x7FFFFFFF, 0x7FFFFFFF, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    CDibSurface dib;
    ASSERT_NE(dib.Create(4, 4, 8), nullptr);
    EXPECT_EQ(dib.Create(c.width, c.height, c.bits), nullptr);
    EXPECT_EQ(dib.GetBits(), nullptr);
    EXPECT_TRUE(dib.Buffer().empty());
    EXPECT_EQ(dib.GetRowSize(), 0);
    dib.Clear(1);
    dib.SetPixelIndex(0, 0, 1);
    dib.SetPaletteIndex(0, 1, 2, 3);
    dib.BlendPalette(RGB(1, 2, 3), 50);
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    dib.Draw(&p, 0, 0);
    p.end();
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_TRUE(dib.Buffer().empty());
  }
}

TEST(DibSurfaceTest, PaletteEntriesAndTheirBlend) {
  CDibSurface dib;
  ASSERT_NE(dib.Create(2, 2, 8), nullptr);
  const BYTE* palette = dib.Buffer().data() + kHeader;
  auto entry = [&](int i) {
    return std::vector<int>{palette[4 * i], palette[4 * i + 1], palette[4 * i + 2], palette[4 * i + 3]};
  };
  dib.SetPaletteIndex(0, 200, 100, 0);  // red, green, blue
  EXPECT_EQ(entry(0), (std::vector<int>{0, 100, 200, 0}));  // stored blue, green, red, 0
  dib.SetPaletteIndex(255, 1, 2, 3);
  EXPECT_EQ(entry(255), (std::vector<int>{3, 2, 1, 0}));
  const struct {
    int percent;
    std::vector<int> want;  // entry 0 afterwards, from (blue 0, green 100, red 200)
  } blends[] = {
      {50, {50, 150, 100, 0}},   // towards red 0, green 200, blue 100
      {0, {0, 100, 200, 0}},
      {-40, {0, 100, 200, 0}},   // no share below nothing
      {150, {100, 200, 0, 0}},   // all the way, and no further
      {100, {100, 200, 0, 0}},
  };
  for (const auto& b : blends) {
    SCOPED_TRACE(b.percent);
    dib.SetPaletteIndex(0, 200, 100, 0);
    dib.BlendPalette(RGB(0, 200, 100), b.percent);
    EXPECT_EQ(entry(0), b.want);
  }
  // Every entry becomes exactly the colour.
  dib.BlendPalette(RGB(12, 34, 56), 150);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(entry(i), (std::vector<int>{56, 34, 12, 0})) << i;
  // An index beyond a 4-bit palette changes nothing.
  CDibSurface small;
  ASSERT_NE(small.Create(2, 2, 4), nullptr);
  std::vector<BYTE> before = small.Buffer();
  small.SetPaletteIndex(16, 9, 9, 9);
  EXPECT_EQ(small.Buffer(), before);
}

TEST(DibSurfaceTest, PixelsGoBottomUpAndOutsideIsIgnored) {
  CDibSurface dib;
  ASSERT_NE(dib.Create(5, 3, 8), nullptr);  // rows of 8 bytes
  dib.Clear(7);
  const BYTE* bits = dib.Buffer().data() + kHeader + 1024;
  for (int i = 0; i < 24; ++i) ASSERT_EQ(bits[i], 7) << i;
  dib.SetPixelIndex(4, 0, 1);  // the top line: the buffer's last row
  dib.SetPixelIndex(0, 2, 2);  // the bottom line: the first row
  EXPECT_EQ(bits[2 * 8 + 4], 1);
  EXPECT_EQ(bits[0], 2);
  std::vector<BYTE> before = dib.Buffer();
  for (auto [x, y] : {std::pair{-1, 0}, {5, 0}, {0, -1}, {0, 3}, {7, 1}}) dib.SetPixelIndex(x, y, 9);
  EXPECT_EQ(dib.Buffer(), before);
  // At 4 bits a row has fewer bytes than pixels: nothing is written past it.
  CDibSurface packed;
  ASSERT_NE(packed.Create(16, 2, 4), nullptr);  // rows of 8 bytes
  before = packed.Buffer();
  packed.SetPixelIndex(12, 1, 9);
  EXPECT_EQ(packed.Buffer(), before);
}

TEST(DibSurfaceTest, DrawPaintsThePaletteColours) {
  CDibSurface dib;
  ASSERT_NE(dib.Create(3, 2, 8), nullptr);
  dib.SetPaletteIndex(3, 10, 200, 30);
  dib.SetPaletteIndex(4, 255, 0, 0);
  dib.Clear(3);
  dib.SetPixelIndex(0, 0, 4);
  QImage target(8, 8, QImage::Format_RGB32);
  target.fill(Qt::white);
  QPainter p(&target);
  dib.Draw(&p, 2, 2);
  // A blend after the first draw shows in the next one.
  dib.BlendPalette(RGB(0, 0, 255), 100);
  dib.Draw(&p, 5, 5);
  p.end();
  EXPECT_EQ(target.pixel(2, 2), qRgb(255, 0, 0));  // the top-left pixel
  EXPECT_EQ(target.pixel(4, 3), qRgb(10, 200, 30));
  EXPECT_EQ(target.pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(5, 2), qRgb(255, 255, 255));  // three columns wide
  EXPECT_EQ(target.pixel(5, 5), qRgb(0, 0, 255));
  // One bit per pixel, the first pixel in the high bit.
  CDibSurface mono;
  ASSERT_NE(mono.Create(10, 1, 1), nullptr);
  mono.SetPaletteIndex(0, 0, 0, 0);
  mono.SetPaletteIndex(1, 255, 255, 0);
  mono.GetBits()[0] = 0x80;
  QImage line(10, 1, QImage::Format_RGB32);
  QPainter lp(&line);
  mono.Draw(&lp, 0, 0);
  lp.end();
  EXPECT_EQ(line.pixel(0, 0), qRgb(255, 255, 0));
  EXPECT_EQ(line.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(DibSurfaceTest, Picture) {
  // A tooltip background: a vertical gradient blended towards the alarm colour.
  CDibSurface dib;
  const int w = 240, h = 80;
  ASSERT_NE(dib.Create(w, h, 8), nullptr);
  for (int i = 0; i < 256; ++i)
    dib.SetPaletteIndex(static_cast<BYTE>(i), static_cast<BYTE>(255 - i / 3), static_cast<BYTE>(255 - i / 2),
                        255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.SetPixelIndex(x, y, static_cast<BYTE>(y * 255 / (h - 1)));
  for (int x = 0; x < w; ++x) {
    dib.SetPixelIndex(x, 0, 255);
    dib.SetPixelIndex(x, h - 1, 255);
  }
  dib.BlendPalette(RGB(255, 200, 80), 30);
  QPixmap pixmap(w + 20, h + 20);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  dib.Draw(&p, 10, 10);
  p.setPen(Qt::black);
  p.drawText(QRect(10, 10, w, h), Qt::AlignCenter, QString::fromUtf8("UPS-A 市电故障\n2024-03-06 07:03:09"));
  p.end();
  QLabel label;
  label.setPixmap(pixmap);
  EXPECT_TRUE(wtest::SaveScreenshot(label, "DibSurface"));
}

}  // namespace
