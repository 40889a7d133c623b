// The toolbox pictures of the PowerDial controls: 1.bmp the caption box (22 x 13), 2.bmp
// the battery box (16 x 15), written to Controls/PowerDial/res.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QDir res(QString::fromLocal8Bit(argv[1]) + "/Controls/PowerDial/res");
  res.mkpath(".");
  QImage box(22, 13, QImage::Format_RGB32);
  box.fill(QColor(192, 192, 192));
  QPainter p(&box);
  p.setPen(Qt::black);
  p.setBrush(QColor(214, 223, 247));
  p.drawRect(0, 0, 21, 12);
  p.fillRect(3, 4, 9, 2, Qt::black);
  p.fillRect(3, 8, 14, 2, QColor(239, 26, 26));
  p.end();
  QImage battery(16, 15, QImage::Format_RGB32);
  battery.fill(QColor(192, 192, 192));
  p.begin(&battery);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(0, 3, 15, 11);
  p.fillRect(3, 1, 3, 2, Qt::black);
  p.fillRect(10, 1, 3, 2, Qt::black);
  p.fillRect(3, 8, 10, 3, QColor(0, 160, 0));
  p.end();
  if (!box.save(res.filePath("1.bmp"), "BMP") || !battery.save(res.filePath("2.bmp"), "BMP")) {
    std::fprintf(stderr, "cannot write the toolbox pictures\n");
    return 1;
  }
  return 0;
}
