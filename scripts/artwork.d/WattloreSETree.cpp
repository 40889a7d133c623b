// The device tree's pictures: the item icons, the blink bitmaps of Image/ (white is
// their transparent colour, 16 and 32 pixels), the fallback bitmap 179 and the
// tooltip's state pictures of single- and three-phase units, written to
// Source/Monitor/main/res/ and Source/Monitor/main/Image/. The status list of
// Wtx_DevMgn shows the same pictures from its own resources
// (Source/Monitor/Wtx_DevMgn/res/), with its initial-state icon 13003.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage Canvas(int w, int h, QColor fill = Qt::transparent) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(fill);
  return img;
}

void Save(const QImage& img, const QString& path, const char* format = nullptr) {
  if (!img.save(path, format)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

// A lamp: a shaded disc.
QImage Lamp(QColor c, QColor background, bool lit, int size = 16) {
  QImage img = Canvas(size, size, background);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double k = size / 16.0;
  QRadialGradient g(QPointF(6 * k, 6 * k), 8 * k);
  g.setColorAt(0, lit ? c.lighter(170) : c.lighter(115));
  g.setColorAt(1, lit ? c : c.darker(160));
  p.setPen(QPen(c.darker(200), k));
  p.setBrush(g);
  p.drawEllipse(QRectF(2 * k, 2 * k, 12 * k, 12 * k));
  return img;
}

// A UPS cabinet with a front panel; `phases` 3 draws three meters.
void Cabinet(QPainter& p, QRectF r, QColor panel, int phases) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x30, 0x36, 0x40), r.width() / 16));
  p.setBrush(QColor(0xE4, 0xE8, 0xEE));
  p.drawRoundedRect(r, r.width() / 8, r.width() / 8);
  QRectF screen(r.left() + r.width() * 0.2, r.top() + r.height() * 0.15, r.width() * 0.6, r.height() * 0.3);
  p.setBrush(panel);
  p.drawRect(screen);
  for (int i = 0; i < phases; ++i) {
    double w = r.width() * 0.6 / phases;
    p.setBrush(QColor(0x60, 0x68, 0x74));
    p.drawEllipse(QRectF(screen.left() + i * w + w * 0.2, r.top() + r.height() * 0.6, w * 0.6, w * 0.6));
  }
}

QImage Icon(QColor panel, const char* letter) {
  QImage img = Canvas(16, 16);
  QPainter p(&img);
  Cabinet(p, QRectF(2, 1, 12, 14), panel, 1);
  if (letter) {
    QFont f("DejaVu Sans", 6, QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 12, 7), Qt::AlignCenter, letter);
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QString root = QString::fromLocal8Bit(argv[1]);
  QDir res(root + "/Source/Monitor/main/res");
  QDir image(root + "/Source/Monitor/main/Image");
  image.mkpath(".");
  QDir devmgn(root + "/Source/Monitor/Wtx_DevMgn/res");
  devmgn.mkpath(".");

  // 15004 all devices: three cabinets; 144 an area: a room.
  {
    QImage img = Canvas(16, 16);
    QPainter p(&img);
    for (int i = 0; i < 3; ++i) Cabinet(p, QRectF(1 + i * 5, 3, 5, 11), QColor(0x2E, 0x9E, 0x5B), 0);
    Save(img, res.filePath("icon15004.png"));
  }
  {
    QImage img = Canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
    p.setBrush(QColor(0xF2, 0xC4, 0x4F));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 6, 2));
    Save(img, res.filePath("icon144.png"));
  }
  Save(Icon(QColor(0x90, 0x98, 0xA4), nullptr), res.filePath("icon135.png"));
  struct Other {
    int id;
    QColor panel;
    const char* letter;
  } others[] = {{172, QColor(0x1F, 0x5F, 0xA8), "S"},   {13004, QColor(0x2E, 0x9E, 0x5B), "1"},
                {13006, QColor(0x2E, 0x9E, 0x5B), "3"}, {13005, QColor(0x8A, 0x4F, 0xC8), "B"},
                {13007, QColor(0xC8, 0x7A, 0x1F), "E"}, {13009, QColor(0x1F, 0x8A, 0xA8), "A"},
                {13010, QColor(0x1F, 0x5F, 0xA8), "T"}, {13011, QColor(0x60, 0x68, 0x74), "P"},
                {13008, QColor(0xC8, 0x32, 0x32), "D"}, {169, QColor(0x2E, 0x9E, 0x5B), "+"},
                {170, QColor(0xC8, 0x32, 0x32), "-"}};
  for (const Other& o : others) Save(Icon(o.panel, o.letter), res.filePath(QString("icon%1.png").arg(o.id)));

  // The blink pairs on white, as the program folder's bitmaps.
  const QColor green(0x2E, 0xB0, 0x4B), yellow(0xF2, 0xC2, 0x1F), red(0xD8, 0x2C, 0x2C);
  for (int size : {16, 32}) {
    auto file = [&](const char* colour, int phase) { return image.filePath(QString("%1%2_%3.bmp").arg(colour).arg(size).arg(phase)); };
    Save(Lamp(green, Qt::white, true, size), file("green", 1), "BMP");
    Save(Lamp(yellow, Qt::white, true, size), file("yellow", 1), "BMP");
    Save(Lamp(yellow, Qt::white, false, size), file("yellow", 2), "BMP");
    Save(Lamp(red, Qt::white, true, size), file("red", 1), "BMP");
    Save(Lamp(red, Qt::white, false, size), file("red", 2), "BMP");
  }
  const QImage fallback = Lamp(QColor(0x90, 0x98, 0xA4), Qt::white, false);
  Save(fallback, res.filePath("bitmap179.png"));
  Save(fallback, devmgn.filePath("bitmap179.png"));
  // 13003: a device that has reported nothing yet, a grey cabinet with a question mark.
  {
    QImage img = Canvas(32, 32);
    QPainter p(&img);
    Cabinet(p, QRectF(4, 2, 24, 28), QColor(0x90, 0x98, 0xA4), 1);
    p.setFont(QFont("DejaVu Sans", 9, QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 4, 24, 12), Qt::AlignCenter, "?");
    Save(img, devmgn.filePath("icon13003.png"));
  }

  // State pictures of the tooltip, states -2 to 8: panel colour by state.
  const QColor states[] = {green, QColor(0x90, 0x98, 0xA4), QColor(0x90, 0x98, 0xA4), yellow, yellow, QColor(0xF2, 0x8C, 0x1F),
                           red, QColor(0x1F, 0x8A, 0xA8), QColor(0x8A, 0x4F, 0xC8), QColor(0xC8, 0x7A, 0x1F), red.darker(130)};
  const int single[] = {184, 185, 185, 186, 188, 180, 189, 187, 183, 181, 182};
  const int three[] = {1119, 1118, 1118, 1117, 1115, 1123, 1114, 1116, 1120, 1122, 1121};
  for (int i = 0; i < 11; ++i)
    for (int phases : {1, 3}) {
      QImage img = Canvas(32, 32);
      QPainter p(&img);
      Cabinet(p, QRectF(4, 2, 24, 28), states[i], phases);
      const QString name = QString("bitmap%1.png").arg(phases == 1 ? single[i] : three[i]);
      Save(img, res.filePath(name));
      Save(img, devmgn.filePath(name));
    }
  return 0;
}
