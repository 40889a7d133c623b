// The callout frame's toolbox picture (16 x 15): a frame with its pointer at the
// bottom, written to Controls/Arrow/res/101.bmp.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QDir res(QString::fromLocal8Bit(argv[1]) + "/Controls/Arrow/res");
  res.mkpath(".");
  QImage img(16, 15, QImage::Format_RGB32);
  img.fill(QColor(192, 192, 192));
  QPainter p(&img);
  p.setPen(QColor(64, 64, 64));
  p.drawPolyline(QPolygon({QPoint(1, 10), QPoint(1, 1), QPoint(14, 1), QPoint(14, 10), QPoint(9, 10), QPoint(7, 14),
                           QPoint(5, 10), QPoint(1, 10)}));
  p.end();
  if (!img.save(res.filePath("101.bmp"), "BMP")) {
    std::fprintf(stderr, "cannot write the toolbox picture\n");
    return 1;
  }
  return 0;
}
