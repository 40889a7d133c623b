#include "DibSurface.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

int PaletteEntries(WORD bits) {
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

}  // namespace

CDibSurface::CDibSurface() { Destroy(); }

CDibSurface::~CDibSurface() { Destroy(); }

void* CDibSurface::Create(int nWidth, int nHeight, WORD nBits) {
  Destroy();
  if (nWidth <= 0 || nHeight <= 0 || nBits == 0) return nullptr;
  long long rowSize = (static_cast<long long>(nBits) * nWidth + 31) / 32 * 4;
  long long image = rowSize * nHeight;
  int palette = PaletteEntries(nBits);
  long long total = static_cast<long long>(sizeof(DibHeader)) + 4LL * palette + image;
  if (image > std::numeric_limits<std::int32_t>::max() || total > std::numeric_limits<std::int32_t>::max())
    return nullptr;
  try {
    m_buffer.assign(static_cast<size_t>(total), 0);
  } catch (const std::bad_alloc&) {
    m_buffer.clear();
    return nullptr;
  }
  m_header.biSize = sizeof(DibHeader);
  m_header.biWidth = nWidth;
  m_header.biHeight = nHeight;
  m_header.biPlanes = 1;
  m_header.biBitCount = nBits;
  m_header.biCompression = 0;
  m_header.biSizeImage = static_cast<std::uint32_t>(image);
  m_nRowSize = static_cast<int>(rowSize);
  m_nPalette = palette;
  std::memcpy(m_buffer.data(), &m_header, sizeof m_header);
  return m_buffer.data();
}

void CDibSurface::Destroy() {
  m_section = QImage();
  m_buffer.clear();
  m_buffer.shrink_to_fit();
  m_header = DibHeader{};
  m_nRowSize = 0;
  m_nPalette = 0;
}

BYTE* CDibSurface::GetBits() {
  return m_buffer.empty() ? nullptr : m_buffer.data() + sizeof(DibHeader) + 4 * m_nPalette;
}

void CDibSurface::BlendPalette(COLORREF cr, int nPercent) {
  if (m_buffer.empty() || m_nPalette == 0) return;
  // A negative share would leave the byte range.
  int p = std::clamp(nPercent, 0, 100);
  const int target[3] = {GetBValue(cr), GetGValue(cr), GetRValue(cr)};
  BYTE* entry = Palette();
  for (int i = 0; i < m_nPalette; ++i, entry += 4)
    for (int c = 0; c < 3; ++c) entry[c] = static_cast<BYTE>((entry[c] * (100 - p) + target[c] * p) / 100);
}

void CDibSurface::Clear(BYTE nIndex) {
  if (BYTE* bits = GetBits()) std::memset(bits, nIndex, m_header.biSizeImage);
}

void CDibSurface::SetPixelIndex(int x, int y, BYTE nIndex) {
  if (m_buffer.empty() || m_nPalette == 0) return;
  // One byte per pixel: at depths below 8 a row has fewer bytes than pixels.
  if (x < 0 || x >= m_header.biWidth || x >= m_nRowSize || y < 0 || y >= m_header.biHeight) return;
  GetBits()[static_cast<size_t>(m_header.biHeight - y - 1) * m_nRowSize + x] = nIndex;
}

void CDibSurface::SetPaletteIndex(BYTE nIndex, BYTE r, BYTE g, BYTE b) {
  if (m_buffer.empty() || nIndex >= m_nPalette) return;
  BYTE* entry = Palette() + 4 * nIndex;
  entry[0] = b;
  entry[1] = g;
  entry[2] = r;
  entry[3] = 0;
}

void CDibSurface::Draw(QPainter* painter, int x, int y) {
  if (!painter || m_buffer.empty() || m_nPalette == 0) return;
  const int width = m_header.biWidth, height = m_header.biHeight, bits = m_header.biBitCount;
  if (m_section.isNull()) {
    m_section = QImage(width, height, QImage::Format_Indexed8);
    if (m_section.isNull()) return;
  }
  // The colours as they are now, so a blend after the first draw shows.
  QList<QRgb> colors;
  const BYTE* entry = Palette();
  for (int i = 0; i < m_nPalette; ++i, entry += 4) colors.push_back(qRgb(entry[2], entry[1], entry[0]));
  m_section.setColorTable(colors);
  const BYTE* pixels = GetBits();
  for (int line = 0; line < height; ++line) {
    const BYTE* row = pixels + static_cast<size_t>(height - line - 1) * m_nRowSize;
    uchar* out = m_section.scanLine(line);
    for (int col = 0; col < width; ++col) {
      int bit = col * bits;
      int shift = 8 - bits - bit % 8;
      out[col] = static_cast<uchar>((row[bit / 8] >> shift) & ((1 << bits) - 1));
    }
  }
  painter->drawImage(x, y, m_section);
}
