// Paints the port probe's icon (resource 128: a chip with a probe lead) into
// Tools/PortProbe/art/128.png; run through scripts/artwork.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

QImage PaintIcon() {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The chip's pins.
  p.setPen(QPen(QColor(0xb8, 0xbc, 0xc4), 1.6));
  for (int i = 0; i < 4; ++i) {
    const double y = 9.5 + 4 * i;
    p.drawLine(QPointF(3, y), QPointF(8, y));
    p.drawLine(QPointF(20, y), QPointF(25, y));
  }
  // The body.
  QLinearGradient body(QPointF(8, 6), QPointF(20, 26));
  body.setColorAt(0, QColor(0x4a, 0x52, 0x60));
  body.setColorAt(1, QColor(0x1e, 0x24, 0x2e));
  p.setBrush(body);
  p.setPen(QPen(QColor(0x10, 0x14, 0x1a), 1));
  p.drawRoundedRect(QRectF(7.5, 6.5, 13, 19), 1.5, 1.5);
  p.setBrush(QColor(0x9a, 0xa2, 0xb0));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(9.5, 8.5, 3, 3));
  // The probe lead with its green tip.
  QPainterPath lead;
  lead.moveTo(14, 16);
  lead.cubicTo(20, 20, 26, 18, 29, 28);
  p.setPen(QPen(QColor(0xe0, 0x30, 0x30), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(lead);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x30, 0xc0, 0x60));
  p.drawEllipse(QRectF(11.5, 13.5, 5, 5));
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
  const QString file = QString::fromLocal8Bit(argv[1]) + "/Tools/PortProbe/art/128.png";
  if (!PaintIcon().save(file, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return 1;
  }
  return 0;
}
