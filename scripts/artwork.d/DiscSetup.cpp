// Paints the disc launcher's button pictures and its icon into Tools/DiscSetup/art
// (<id>.bmp and 128.png); run through scripts/artwork.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

struct Caption {
  int id;
  const char* text;
  bool hover;  // light field on white (hover pictures), else grey field on black
};

// The transparent colour must not occur inside the picture, so the field and the text
// keep away from pure black and pure white.
QImage Paint(const QSize& size, const QString& text, bool hover, int pointSize) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(hover ? Qt::white : Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRectF field = QRectF(img.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  QLinearGradient g(field.topLeft(), field.bottomLeft());
  if (hover) {
    g.setColorAt(0, QColor(0xfd, 0xf6, 0xd8));
    g.setColorAt(1, QColor(0xf2, 0xc8, 0x5a));
  } else {
    g.setColorAt(0, QColor(0xe4, 0xe6, 0xea));
    g.setColorAt(1, QColor(0x9c, 0xa2, 0xac));
  }
  QPainterPath path;
  path.addRoundedRect(field, 7, 7);
  p.fillPath(path, g);
  p.setPen(QPen(hover ? QColor(0xb0, 0x7a, 0x10) : QColor(0x5a, 0x60, 0x6a), 1.2));
  p.drawPath(path);
  QFont f("DejaVu Sans", pointSize, QFont::Bold);
  f.setPixelSize(pointSize);
  p.setFont(f);
  p.setPen(hover ? QColor(0x6a, 0x2a, 0x00) : QColor(0x22, 0x2a, 0x38));
  p.drawText(img.rect(), Qt::AlignCenter, text);
  p.end();
  return img;
}

QImage PaintIcon() {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(12, 10), 20);
  g.setColorAt(0, QColor(0xf4, 0xf8, 0xff));
  g.setColorAt(0.6, QColor(0xa8, 0xc4, 0xe8));
  g.setColorAt(1, QColor(0x6c, 0x84, 0xb8));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x3c, 0x4c, 0x70), 1));
  p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(12, 12, 8, 8));
  p.setPen(QPen(QColor(0xf0, 0xb0, 0x20), 2.5));
  p.drawLine(QPointF(16, 4), QPointF(16, 9));
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <source tree>\n", argv[0]);
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]) + "/Tools/DiscSetup/art/";
  const Caption captions[] = {
      {129, "Readme", false}, {130, "Introduce", false}, {131, "About", false},
      {133, "Install", false}, {138, "About", true},      {139, "Install", true},
      {140, "Introduce", true}, {143, "Readme", true},
  };
  bool ok = true;
  for (const Caption& c : captions)
    ok &= Paint(QSize(101, 33), c.text, c.hover, 14).save(dir + QString::number(c.id) + ".bmp", "BMP");
  ok &= Paint(QSize(97, 48), "Exit", true, 18).save(dir + "132.bmp", "BMP");
  ok &= PaintIcon().save(dir + "128.png", "PNG");
  if (!ok) std::fprintf(stderr, "cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
