// The state lamp's pictures, drawn on white (its transparent colour), written to
// Controls/FlipImage/res/1.bmp ... 6.bmp and the toolbox picture 101.bmp (16 x 17):
// a warning triangle, a raised hand, a question disc, and red, green and grey lamps.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

const QColor kRed(214, 28, 28);

QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

// No antialiasing at the edge: a blended pixel would not match white and would show
// as a fringe once white is made transparent.
QImage Triangle() {
  QImage img = Blank(29, 30);
  QPainter p(&img);
  QPolygon tri({QPoint(14, 1), QPoint(28, 28), QPoint(0, 28)});
  p.setPen(QColor(150, 10, 10));
  p.setBrush(kRed);
  p.drawPolygon(tri);
  p.fillRect(13, 9, 3, 11, QColor(255, 240, 0));
  p.fillRect(13, 22, 3, 3, QColor(255, 240, 0));
  return img;
}

QImage Hand() {
  QImage img = Blank(25, 28);
  QPainter p(&img);
  p.setPen(QColor(150, 10, 10));
  p.setBrush(kRed);
  for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRect(4 + i * 4, 2 + (i == 0 || i == 3 ? 3 : 0), 3, 14), 1, 1);
  p.drawRoundedRect(QRect(4, 12, 16, 14), 3, 3);
  p.drawRoundedRect(QRect(0, 12, 6, 4), 1, 1);  // the thumb
  return img;
}

QImage Question() {
  QImage img = Blank(29, 26);
  QPainter p(&img);
  p.setPen(QColor(150, 10, 10));
  p.setBrush(kRed);
  p.drawEllipse(QRect(1, 0, 26, 25));
  QFont f("DejaVu Sans");
  f.setPixelSize(19);
  f.setBold(true);
  f.setStyleStrategy(QFont::NoAntialias);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(1, 0, 26, 25), Qt::AlignCenter, "?");
  return img;
}

QImage Lamp(const QColor& light, const QColor& dark) {
  QImage img = Blank(16, 16);
  QPainter p(&img);
  QRadialGradient g(QPointF(6, 5), 9);
  g.setColorAt(0, Qt::white);
  g.setColorAt(0.3, light);
  g.setColorAt(1, dark);
  p.setPen(dark.darker(150));
  p.setBrush(g);
  p.drawEllipse(QRect(0, 0, 15, 15));
  return img;
}

QImage Toolbox() {
  QImage img(16, 17, QImage::Format_RGB32);
  img.fill(QColor(192, 192, 192));
  QPainter p(&img);
  p.drawImage(0, 1, Lamp(QColor(255, 80, 80), QColor(160, 0, 0)));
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
  QDir res(QString::fromLocal8Bit(argv[1]) + "/Controls/FlipImage/res");
  res.mkpath(".");
  Save(Triangle(), res.filePath("1.bmp"));
  Save(Hand(), res.filePath("2.bmp"));
  Save(Question(), res.filePath("3.bmp"));
  Save(Lamp(QColor(255, 80, 80), QColor(160, 0, 0)), res.filePath("4.bmp"));
  Save(Lamp(QColor(90, 230, 90), QColor(0, 120, 0)), res.filePath("5.bmp"));
  Save(Lamp(QColor(200, 200, 200), QColor(100, 100, 100)), res.filePath("6.bmp"));
  Save(Toolbox(), res.filePath("101.bmp"));
  return 0;
}
