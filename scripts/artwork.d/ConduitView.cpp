// The toolbox pictures of the pipe controls (16 x 15, like every toolbox bitmap): a
// straight pipe across, one down, and the two elbows, written to
// Controls/ConduitView/res/1.bmp ... 4.bmp.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

const QColor kBody(4, 107, 114);
const QColor kBlock(130, 249, 193);

// The pipe's bands as rectangles (x, y, w, h), then the blocks' places.
QImage Picture(std::initializer_list<QRect> bands, std::initializer_list<QPoint> blocks) {
  QImage img(16, 15, QImage::Format_RGB32);
  img.fill(QColor(192, 192, 192));
  QPainter p(&img);
  for (const QRect& r : bands) p.fillRect(r, kBody);
  p.setPen(Qt::black);
  for (const QRect& r : bands) p.drawRect(r.adjusted(0, 0, -1, -1));
  for (const QRect& r : bands) p.fillRect(r.adjusted(1, 1, -1, -1), kBody);
  for (const QPoint& b : blocks) p.fillRect(QRect(b, QSize(2, 2)), kBlock);
  return img;
}

void Save(const QImage& img, const QString& path) {
  if (!img.save(path, "BMP")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QDir res(QString::fromLocal8Bit(argv[1]) + "/Controls/ConduitView/res");
  res.mkpath(".");
  Save(Picture({QRect(0, 5, 16, 6)}, {{2, 7}, {7, 7}, {12, 7}}), res.filePath("1.bmp"));
  Save(Picture({QRect(5, 0, 6, 15)}, {{7, 2}, {7, 7}, {7, 12}}), res.filePath("2.bmp"));
  Save(Picture({QRect(0, 9, 16, 6), QRect(5, 0, 6, 15), QRect(5, 0, 11, 6)}, {{2, 11}, {7, 6}, {12, 2}}),
       res.filePath("3.bmp"));
  Save(Picture({QRect(0, 9, 16, 6), QRect(5, 0, 6, 15), QRect(0, 0, 11, 6)}, {{2, 2}, {7, 6}, {12, 11}}),
       res.filePath("4.bmp"));
  return 0;
}
