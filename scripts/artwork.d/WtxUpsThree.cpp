// The UPS plug-ins' pictures: the state pictures of the three-phase status page
// (Gif_three/*.gif, two frames each), the lamp and line bitmaps, the unit bitmap
// Image/unit.bmp and built-in bitmaps of the modules (res/). Written to Source/Monitor/WtxUps/.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>
#include <vector>

#include "ArtworkKit.h"

namespace {

using artwork::Fail;
using artwork::SaveGif;

void Save(const QImage& img, const QString& path) {
  if (!img.save(path, "BMP")) Fail(path);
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
  for (const char* d : {"Gif_three", "Image", "res"}) QDir().mkpath(root + d);
  const QColor green(0x20, 0xB0, 0x30), red(0xD0, 0x20, 0x20), grey(0x98, 0x98, 0x98), amber(0xE0, 0x90, 0x10), blue(0x30, 0x60, 0xC0);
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
  // The lamps of the program folder's Gif_three/; the battery window's link lamps take
  // all three.
  Save(Lamp(green), root + "Gif_three/green.bmp");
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
  // Built-in bitmaps: 9002 green, 9003 grey, 9004 red lamps, 9009 the unit (the signal
  // board 28008 and 28009 and the lamps of Gif_one/ come from WtxUps.cpp).
  Save(Lamp(green), root + "res/9002.bmp");
  Save(Lamp(grey), root + "res/9003.bmp");
  Save(Lamp(red), root + "res/9004.bmp");
  Save(unit, root + "res/9009.bmp");
  return 0;
}
