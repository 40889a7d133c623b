// A small palette bitmap in the packed device-independent layout: the 40-byte header,
// the palette (blue, green, red, 0 per entry) and the pixel rows bottom-up. Built to
// fill background effects pixel by pixel, then drawn through an indexed QImage.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "VxGUI/Color.h"
#include "VxPlatform/WinTypes.h"

class QPainter;

struct DibHeader {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};
static_assert(sizeof(DibHeader) == 40);

class CDibSurface {
 public:
  CDibSurface();
  virtual ~CDibSurface();
  CDibSurface(const CDibSurface&) = delete;
  CDibSurface& operator=(const CDibSurface&) = delete;

  // Frees everything and makes a surface of the size and depth; the buffer, or null
  // when the size cannot be had (the surface then stays empty). Pixels and palette
  // are not set.
  void* Create(int nWidth, int nHeight, WORD nBits);
  void Destroy();
  // The first pixel row in the buffer (the bottom line); null without buffer.
  BYTE* GetBits();
  int GetRowSize() const { return m_nRowSize; }
  // 2, 16 or 256 entries for 1, 4 and 8 bits, none for other depths.
  int GetPaletteSize() const { return m_nPalette; }
  const DibHeader& Header() const { return m_header; }
  const std::vector<BYTE>& Buffer() const { return m_buffer; }

  // Every palette entry moves nPercent (0 to 100) of the way towards cr.
  void BlendPalette(COLORREF cr, int nPercent);
  void Clear(BYTE nIndex);
  // One byte at column x of line y (0 the top line); outside the surface nothing.
  void SetPixelIndex(int x, int y, BYTE nIndex);
  void SetPaletteIndex(BYTE nIndex, BYTE r, BYTE g, BYTE b);
  // Paints the surface with its top-left corner at (x, y); a surface without palette
  // draws nothing.
  void Draw(QPainter* painter, int x, int y);

 private:
  BYTE* Palette() { return m_buffer.data() + sizeof(DibHeader); }

  std::vector<BYTE> m_buffer;
  DibHeader m_header{};
  int m_nRowSize = 0;
  int m_nPalette = 0;
  QImage m_section;  // made on the first draw
};
