// The UPS plug-ins' pictures: the state pictures of the three-phase status page
// (Gif_three/*.gif, two frames each), its lamp and line bitmaps, the unit bitmap
// Image/unit.bmp, the animated lamps of the single-phase lamp page (Gif_one/) and the
// built-in bitmaps of the modules (res/). Written to Source/Monitor/WtxUps/.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>
#include <vector>

namespace {

void Fail(const QString& path) {
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  std::exit(1);
}

void Save(const QImage& img, const QString& path) {
  if (!img.save(path, "BMP")) Fail(path);
}

// A GIF89a of the frames on a 6x6x6 colour cube, looping, `delay` in 1/100 s. The
// LZW stream sends a clear code before the code width would grow, so every code is 9
// bits wide.
void SaveGif(const std::vector<QImage>& frames, int delay, const QString& path) {
  QByteArray out("GIF89a");
  auto u16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  const int w = frames[0].width(), h = frames[0].height();
  u16(w);
  u16(h);
  out.append(char(0xF7)).append(char(0)).append(char(0));
  for (int i = 0; i < 256; ++i) {
    const int r = i < 216 ? (i / 36) * 51 : 255, g = i < 216 ? (i / 6 % 6) * 51 : 255, b = i < 216 ? (i % 6) * 51 : 255;
    out.append(char(r)).append(char(g)).append(char(b));
  }
  out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
  u16(0);
  out.append(char(0));
  for (const QImage& frame : frames) {
    out.append("\x21\xF9\x04\x04", 4);
    u16(delay);
    out.append(char(0)).append(char(0));
    out.append(char(0x2C));
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    out.append(char(0));
    out.append(char(8));
    QByteArray bits;
    unsigned acc = 0;
    int nbits = 0, run = 0;
    auto code = [&](int c) {
      acc |= unsigned(c) << nbits;
      nbits += 9;
      while (nbits >= 8) {
        bits.append(char(acc & 0xFF));
        acc >>= 8;
        nbits -= 8;
      }
    };
    code(256);
    const QImage img = frame.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QRgb px = img.pixel(x, y);
        const int idx = (qRed(px) + 25) / 51 * 36 + (qGreen(px) + 25) / 51 * 6 + (qBlue(px) + 25) / 51;
        code(idx);
        if (++run == 254) {
          code(256);
          run = 0;
        }
      }
    code(257);
    if (nbits) bits.append(char(acc & 0xFF));
    for (int i = 0; i < bits.size(); i += 255) {
      const int n = std::min<int>(255, int(bits.size()) - i);
      out.append(char(n)).append(bits.mid(i, n));
    }
    out.append(char(0));
  }
  out.append(char(0x3B));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) Fail(path);
}

QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

QImage Lamp(QColor c, int size = 16) {
  QImage img = Canvas(size, size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double k = size / 16.0;
  QRadialGradient g(QPointF(6 * k, 6 * k), 8 * k);
  g.setColorAt(0, c.lighter(170));
  g.setColorAt(1, c);
  p.setPen(QPen(c.darker(200), k));
  p.setBrush(g);
  p.drawEllipse(QRectF(2 * k, 2 * k, 12 * k, 12 * k));
  return img;
}

QImage Line(QColor c) {
  QImage img = Canvas(40, 6);
  QPainter p(&img);
  p.fillRect(0, 1, 40, 4, c);
  p.fillRect(0, 1, 40, 1, c.lighter(140));
  return img;
}

// The UPS cabinet of a state, `frame` moving the flow marks.
QImage Cabinet(QColor panel, const QString& mark, int frame, bool flow) {
  QImage img = Canvas(260, 150);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x30, 0x36, 0x40), 3));
  p.setBrush(QColor(0xE4, 0xE8, 0xEE));
  p.drawRoundedRect(QRectF(80, 8, 100, 134), 10, 10);
  p.setBrush(panel);
  p.drawRect(QRectF(96, 24, 68, 36));
  p.setPen(Qt::white);
  p.setFont(QFont("DejaVu Sans", 11, QFont::Bold));
  p.drawText(QRectF(96, 24, 68, 36), Qt::AlignCenter, mark);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    p.setBrush(QColor(0x60, 0x68, 0x74));
    p.drawEllipse(QRectF(98 + i * 22, 76, 14, 14));
  }
  if (flow) {
    p.setBrush(panel);
    for (int i = 0; i < 3; ++i) {
      const int x = 10 + i * 22 + frame * 11;
      p.drawPolygon(QPolygonF({QPointF(x, 68), QPointF(x + 8, 75), QPointF(x, 82)}));
      p.drawPolygon(QPolygonF({QPointF(x + 180, 68), QPointF(x + 188, 75), QPointF(x + 180, 82)}));
    }
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString root = QString(argv[1]) + "/Source/Monitor/WtxUps/";
  for (const char* d : {"Gif_three", "Gif_one", "Image", "res"}) QDir().mkpath(root + d);
  const QColor green(0x20, 0xB0, 0x30), red(0xD0, 0x20, 0x20), grey(0x98, 0x98, 0x98), amber(0xE0, 0x90, 0x10),
      yellow(0xF0, 0xD0, 0x20), blue(0x30, 0x60, 0xC0);
  struct State {
    const char* file;
    QColor panel;
    const char* mark;
    bool flow;
  } states[] = {{"UPS_OnLine", green, "ON", true},   {"stop", red, "OFF", false},
                {"UPS_Fail", amber, "BATT", true},   {"UPS_Bypass", blue, "BYP", true},
                {"ups_unknow", grey, "?", false},    {"UPS_Power", red, "LOW", true},
                {"ups_dis", grey, "--", false}};
  for (const State& s : states)
    SaveGif({Cabinet(s.panel, s.mark, 0, s.flow), Cabinet(s.panel, s.mark, 1, s.flow)}, 50,
            root + "Gif_three/" + s.file + ".gif");
  Save(Lamp(red), root + "Gif_three/red.bmp");
  Save(Lamp(grey), root + "Gif_three/gray.bmp");
  Save(Line(green), root + "Gif_three/Line_OK.bmp");
  Save(Line(grey), root + "Gif_three/Line_Stop.bmp");
  QImage unit = Canvas(12, 12);
  {
    QPainter p(&unit);
    p.setFont(QFont("DejaVu Sans", 7));
    p.drawText(unit.rect(), Qt::AlignCenter, QString::fromUtf8("℃"));
  }
  Save(unit, root + "Image/unit.bmp");
  const std::pair<const char*, QColor> lamps[] = {{"yellow", yellow}, {"red", red}, {"gray", grey}};
  for (const auto& [name, c] : lamps)
    SaveGif({Lamp(c, 24), Lamp(c.lighter(name == std::string("gray") ? 100 : 130), 24)}, 50,
            root + "Gif_one/" + name + ".gif");
  // Built-in bitmaps: 9002 green, 9003 grey, 9004 red lamps, 9009 the unit, 28008 and
  // 28009 the signal board normal and in alarm.
  Save(Lamp(green), root + "res/9002.bmp");
  Save(Lamp(grey), root + "res/9003.bmp");
  Save(Lamp(red), root + "res/9004.bmp");
  Save(unit, root + "res/9009.bmp");
  for (int alarm = 0; alarm < 2; ++alarm) {
    QImage board = Canvas(48, 32);
    QPainter p(&board);
    p.setPen(QColor(0x20, 0x50, 0x20));
    p.setBrush(QColor(0x30, 0x90, 0x50));
    p.drawRect(2, 4, 43, 22);
    for (int i = 0; i < 6; ++i) p.fillRect(6 + i * 6, 26, 3, 5, QColor(0xC0, 0xA0, 0x30));
    p.setBrush(alarm ? red : QColor(0x20, 0xE0, 0x20));
    p.drawEllipse(32, 8, 8, 8);
    p.end();
    Save(board, root + (alarm ? "res/28009.bmp" : "res/28008.bmp"));
  }
  return 0;
}
