// The configuration dialog's pictures: icon 24018 of the environment limits, a
// thermometer beside a water drop, written to Source/Monitor/WtxConfig/res/.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QDir res(QString(argv[1]) + "/Source/Monitor/WtxConfig/res");
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Thermometer: a tube with a red bulb.
  p.setPen(QPen(QColor(0x40, 0x40, 0x48), 1.2));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(7, 3, 6, 20), 3, 3);
  p.setBrush(QColor(0xD8, 0x2B, 0x2B));
  p.drawEllipse(QRectF(5, 20, 10, 10));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(9, 10, 2, 12));
  // Drop: blue, pointed at the top.
  QPainterPath drop;
  drop.moveTo(23, 6);
  drop.cubicTo(27, 13, 30, 17, 30, 21);
  drop.arcTo(QRectF(16, 14, 14, 14), 0, -180);
  drop.cubicTo(16, 17, 19, 13, 23, 6);
  p.setPen(QPen(QColor(0x1C, 0x4F, 0x9C), 1.2));
  p.setBrush(QColor(0x3C, 0x8C, 0xE0));
  p.drawPath(drop);
  p.end();
  if (!img.save(res.filePath("icon24018.png"))) {
    std::fprintf(stderr, "cannot write icon24018.png\n");
    return 1;
  }
  return 0;
}
