// The battery plug-in's pictures, written to Source/Monitor/Wtx_Battery/res/: the lamps
// 3001 (green), 3002 (grey), 3003 (red), the signal-board pictures 28008 (normal) and
// 28009 (alarm), the group-button faces 28013 (normal) and 28014 (marked), the cell
// icons 241 (unknown), 229 (normal), 233 (failure), 28000 (voltage low), 231 (bad), and
// the tooltip pictures 28002/28003 (charging/discharging, four frames, and one frame
// of each as the tooltip shows it), 28004, and the list's strip 131 (open and closed
// folder, white and red document, network computer, 16 x 16 each).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

bool Save(const QImage& img, const QDir& res, const char* name) {
  if (img.save(res.filePath(name))) return true;
  std::fprintf(stderr, "cannot write %s\n", name);
  return false;
}

QImage Lamp(QColor c) {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(6, 5), 9);
  g.setColorAt(0, c.lighter(170));
  g.setColorAt(1, c.darker(115));
  p.setPen(QPen(c.darker(180), 1));
  p.setBrush(g);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  return img;
}

QImage Board(QColor led) {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QPen(QColor(0x20, 0x50, 0x20), 1));
  p.setBrush(QColor(0x3A, 0x8A, 0x3A));
  p.drawRect(1, 3, 13, 10);
  p.setPen(QColor(0xC8, 0xA0, 0x30));
  for (int x = 3; x <= 12; x += 3) p.drawLine(x, 13, x, 15);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.drawRect(4, 6, 5, 4);
  p.setBrush(led);
  p.drawEllipse(QRectF(10, 5, 3, 3));
  return img;
}

QImage Face(QColor top, QColor bottom, QColor edge) {
  QImage img(100, 24, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, 24);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(img.rect(), g);
  p.setPen(edge);
  p.drawRect(0, 0, 99, 23);
  return img;
}

// A 32 x 32 battery cell: body in `fill`, a mark drawn by `mark`.
QImage Cell(QColor fill, QColor edge, const std::function<void(QPainter&)>& mark) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(edge, 1.5));
  p.setBrush(edge);
  p.drawRect(QRectF(12, 2, 8, 4));
  QLinearGradient g(4, 0, 28, 0);
  g.setColorAt(0, fill.darker(120));
  g.setColorAt(0.4, fill.lighter(140));
  g.setColorAt(1, fill.darker(130));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(6, 6, 20, 24), 2, 2);
  mark(p);
  return img;
}

// Four 32 x 32 frames: the fill level rises (charging) or falls (discharging).
QImage Strip(bool charging) {
  QImage img(128, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  for (int f = 0; f < 4; ++f) {
    const int level = charging ? f + 1 : 4 - f;
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(Qt::white);
    p.drawRect(f * 32 + 7, 6, 18, 24);
    p.fillRect(f * 32 + 13, 3, 6, 3, QColor(0x30, 0x30, 0x30));
    p.fillRect(f * 32 + 9, 30 - level * 6 + 1, 15, level * 6 - 2,
               charging ? QColor(0x30, 0xB0, 0x40) : QColor(0xE0, 0x90, 0x20));
  }
  return img;
}

QImage ListImages() {
  QImage img(80, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  const QColor folder(0xE8, 0xC0, 0x50), edge(0x90, 0x70, 0x20);
  // 0 open folder, 1 closed folder.
  p.setPen(edge);
  p.setBrush(folder);
  p.drawRect(1, 4, 13, 9);
  p.setBrush(folder.lighter(120));
  p.drawPolygon(QPolygon({QPoint(3, 8), QPoint(15, 8), QPoint(13, 13), QPoint(1, 13)}));
  p.setBrush(folder);
  p.drawRect(17, 4, 13, 9);
  p.drawRect(17, 3, 5, 2);
  // 2 white and 3 red document.
  for (int i = 0; i < 2; ++i) {
    const int x = 32 + 16 * i;
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.setBrush(i ? QColor(0xF0, 0x50, 0x50) : Qt::white);
    p.drawRect(x + 3, 1, 10, 14);
    p.setPen(i ? Qt::white : QColor(0x80, 0x80, 0x80));
    for (int y = 4; y <= 12; y += 3) p.drawLine(x + 5, y, x + 11, y);
  }
  // 4 network computer.
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.setBrush(QColor(0x60, 0xA0, 0xE0));
  p.drawRect(65, 1, 13, 9);
  p.setBrush(QColor(0xC0, 0xC0, 0xC0));
  p.drawRect(68, 11, 7, 2);
  p.drawLine(64, 15, 79, 15);
  p.drawLine(71, 13, 71, 15);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QDir res(QString(argv[1]) + "/Source/Monitor/Wtx_Battery/res");
  bool ok = Save(Lamp(QColor(0x20, 0xB0, 0x30)), res, "3001.png") && Save(Lamp(QColor(0x90, 0x90, 0x90)), res, "3002.png") &&
            Save(Lamp(QColor(0xE0, 0x20, 0x20)), res, "3003.png") &&
            Save(Board(QColor(0x40, 0xFF, 0x40)), res, "28008.png") &&
            Save(Board(QColor(0xFF, 0x30, 0x30)), res, "28009.png") &&
            Save(Face(QColor(0xF8, 0xFB, 0xFF), QColor(0xC8, 0xD8, 0xEC), QColor(0x70, 0x88, 0xA8)), res, "28013.png") &&
            Save(Face(QColor(0xFF, 0xF4, 0xF4), QColor(0xF0, 0xC0, 0xC0), QColor(0xB0, 0x50, 0x50)), res, "28014.png");
  auto text = [](const char* t, QColor c) {
    return [t, c](QPainter& p) {
      QFont f = p.font();
      f.setPixelSize(14);
      f.setBold(true);
      p.setFont(f);
      p.setPen(c);
      p.drawText(QRectF(6, 8, 20, 22), Qt::AlignCenter, t);
    };
  };
  ok = ok && Save(Cell(QColor(0xA0, 0xA0, 0xA0), QColor(0x50, 0x50, 0x50), text("?", Qt::white)), res, "241.png") &&
       Save(Cell(QColor(0x30, 0xB0, 0x40), QColor(0x1A, 0x60, 0x20), text("+", Qt::white)), res, "229.png") &&
       Save(Cell(QColor(0xE0, 0x30, 0x30), QColor(0x80, 0x10, 0x10), text("!", Qt::white)), res, "233.png") &&
       Save(Cell(QColor(0xF0, 0xC0, 0x20), QColor(0x90, 0x70, 0x10), text("-", QColor(0x60, 0x40, 0x00))), res,
            "28000.png") &&
       Save(Cell(QColor(0x40, 0x40, 0x48), QColor(0x10, 0x10, 0x10), text("x", QColor(0xFF, 0x60, 0x60))), res,
            "231.png") &&
       Save(Strip(true), res, "28002.png") && Save(Strip(false), res, "28003.png") &&
       // The tooltip shows one frame of a strip.
       Save(Strip(true).copy(64, 0, 32, 32), res, "bitmap28002.png") &&
       Save(Strip(false).copy(32, 0, 32, 32), res, "bitmap28003.png") &&
       Save(Cell(QColor(0x50, 0x90, 0xE0), QColor(0x20, 0x40, 0x80), text("i", Qt::white)), res, "bitmap28004.png");
  ok = ok && Save(ListImages(), res, "131.png");
  return ok ? 0 : 1;
}
