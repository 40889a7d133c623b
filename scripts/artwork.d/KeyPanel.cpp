// The legend's toolbox picture (16 x 16): a caption stroke and a colour bar, written to
// Controls/KeyPanel/res/1.bmp.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QDir res(QString::fromLocal8Bit(argv[1]) + "/Controls/KeyPanel/res");
  res.mkpath(".");
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(QColor(192, 192, 192));
  QPainter p(&img);
  p.fillRect(1, 5, 14, 6, Qt::white);
  p.fillRect(2, 7, 5, 2, Qt::black);
  p.fillRect(9, 7, 5, 2, QColor(0, 0, 255));
  p.end();
  if (!img.save(res.filePath("1.bmp"), "BMP")) {
    std::fprintf(stderr, "cannot write the toolbox picture\n");
    return 1;
  }
  return 0;
}
