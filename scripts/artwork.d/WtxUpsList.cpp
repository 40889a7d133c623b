// The UPS plug-ins' pictures: bitmap 131, the parameter list's strip of five 16 x 16
// images on the mask colour RGB(0, 255, 255) - open folder, closed folder, document,
// red document (alarm), device - written to Source/Monitor/WtxUps/res/.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor kMask(0, 255, 255);

void Folder(QPainter& p, int x, bool open) {
  p.setPen(QPen(QColor(0x8A, 0x6A, 0x10), 1));
  p.setBrush(QColor(0xE8, 0xC0, 0x48));
  p.drawRect(x + 1, 4, 13, 10);
  p.drawRect(x + 1, 2, 5, 2);
  if (open) {
    QPainterPath lid;
    lid.moveTo(x + 3.5, 7.5);
    lid.lineTo(x + 15.5, 7.5);
    lid.lineTo(x + 13.5, 14.5);
    lid.lineTo(x + 1.5, 14.5);
    lid.closeSubpath();
    p.setBrush(QColor(0xF8, 0xDC, 0x78));
    p.drawPath(lid);
  }
}

void Document(QPainter& p, int x, QColor paper, QColor lines) {
  p.setPen(QPen(QColor(0x50, 0x58, 0x68), 1));
  p.setBrush(paper);
  QPainterPath sheet;
  sheet.moveTo(x + 3.5, 1.5);
  sheet.lineTo(x + 10.5, 1.5);
  sheet.lineTo(x + 13.5, 4.5);
  sheet.lineTo(x + 13.5, 14.5);
  sheet.lineTo(x + 3.5, 14.5);
  sheet.closeSubpath();
  p.drawPath(sheet);
  p.setPen(QPen(lines, 1));
  for (int y = 6; y <= 12; y += 2) p.drawLine(x + 5, y, x + 11, y);
}

void Device(QPainter& p, int x) {
  p.setPen(QPen(QColor(0x30, 0x36, 0x40), 1));
  p.setBrush(QColor(0xD8, 0xDC, 0xE4));
  p.drawRect(x + 3, 1, 10, 14);
  p.setBrush(QColor(0x40, 0xA0, 0x50));
  p.drawRect(x + 5, 3, 6, 3);
  p.setBrush(QColor(0x60, 0x68, 0x74));
  p.drawEllipse(QRect(x + 6, 9, 4, 4));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QDir res(QString::fromLocal8Bit(argv[1]) + "/Source/Monitor/WtxUps/res");
  res.mkpath(".");
  QImage strip(80, 16, QImage::Format_RGB32);
  strip.fill(kMask);
  {
    QPainter p(&strip);
    Folder(p, 0, true);
    Folder(p, 16, false);
    Document(p, 32, Qt::white, QColor(0x80, 0x88, 0x98));
    Document(p, 48, QColor(0xF0, 0x40, 0x40), Qt::white);
    Device(p, 64);
  }
  const QString path = res.filePath("131.bmp");
  if (!strip.save(path, "BMP")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
  }
  return 0;
}
