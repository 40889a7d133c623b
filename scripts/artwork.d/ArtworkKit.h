// The painters' shared pieces: a failure that stops the script, a GIF writer (Qt
// writes no GIF) and the pictures more than one deliverable shows. Included by the
// painters of scripts/artwork.d/.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace artwork {

void Fail(const QString& path) {
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  std::exit(1);
}

// 6 x 6 x 6 colour cube and 40 greys.
std::vector<QRgb> Palette() {
  std::vector<QRgb> p;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.push_back(qRgb(r * 51, g * 51, b * 51));
  for (int i = 0; i < 40; ++i) p.push_back(qRgb(i * 255 / 39, i * 255 / 39, i * 255 / 39));
  return p;
}

int Nearest(QRgb c, const std::vector<QRgb>& pal) {
  int best = 0, bestD = 1 << 30;
  for (size_t i = 0; i < pal.size(); ++i) {
    const int dr = qRed(c) - qRed(pal[i]), dg = qGreen(c) - qGreen(pal[i]), db = qBlue(c) - qBlue(pal[i]);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestD) bestD = d, best = int(i);
  }
  return best;
}

// Frames of equal size, looping, `delay` hundredths of a second each. The LZW stream
// sends 9-bit literals and a clear code before the table would grow.
void SaveGif(const std::vector<QImage>& frames, int delay, const QString& path) {
  const std::vector<QRgb> pal = Palette();
  const int w = frames[0].width(), h = frames[0].height();
  std::vector<unsigned char> out = {'G', 'I', 'F', '8', '9', 'a'};
  auto word = [&](int v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); };
  word(w), word(h);
  out.insert(out.end(), {0xF7, 0, 0});
  for (QRgb c : pal) out.insert(out.end(), {(unsigned char)qRed(c), (unsigned char)qGreen(c), (unsigned char)qBlue(c)});
  out.insert(out.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  for (const QImage& frame : frames) {
    const QImage img = frame.convertToFormat(QImage::Format_RGB32);
    out.insert(out.end(), {0x21, 0xF9, 4, 0});
    word(delay);
    out.insert(out.end(), {0, 0, 0x2C});
    word(0), word(0), word(w), word(h);
    out.push_back(0);
    out.push_back(8);
    std::vector<unsigned char> data;
    unsigned bits = 0;
    int nbits = 0;
    auto code = [&](unsigned c) {
      bits |= c << nbits;
      nbits += 9;
      while (nbits >= 8) data.push_back(bits & 0xFF), bits >>= 8, nbits -= 8;
    };
    int run = 0;
    code(256);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (run == 250) code(256), run = 0;
        code(unsigned(Nearest(img.pixel(x, y), pal)));
        ++run;
      }
    code(257);
    if (nbits > 0) data.push_back(bits & 0xFF);
    for (size_t i = 0; i < data.size(); i += 255) {
      const size_t n = std::min<size_t>(255, data.size() - i);
      out.push_back((unsigned char)n);
      out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  FILE* f = std::fopen(qPrintable(path), "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) Fail(path);
}

// The 15 x 15 degree-Celsius sign beside a temperature; a transparent background
// gives a picture with alpha.
QImage Celsius(QColor background) {
  QImage img(15, 15, background.alpha() < 255 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  img.fill(background);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.2));
  p.drawEllipse(QRectF(1, 1, 4, 4));
  p.setFont(QFont("DejaVu Sans", 9));
  p.drawText(QRectF(4, 2, 11, 13), Qt::AlignCenter, "C");
  return img;
}

}  // namespace artwork
