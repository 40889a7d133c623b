// The single-phase UPS plug-in's pictures: the thirteen animated state pictures and
// the three lamps of Gif_one/ (installation data, Source/Monitor/WtxUps/Gif_one/), and
// the module bitmaps 28008 (signal board), 28009 (board with an alarm mark) and 3026
// (degree Celsius sign) in Source/Monitor/WtxUps/res/.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <vector>

#include "ArtworkKit.h"

namespace {

using artwork::Fail;
using artwork::SaveGif;


const QColor kLive(0x2E, 0xA0, 0x3C), kDead(0xB0, 0xB4, 0xBA), kAlarm(0xD8, 0x30, 0x28), kWarn(0xE8, 0xA0, 0x10);

// A state picture: mains at the left, the UPS (rectifier, inverter, the bypass above
// and the battery below), the load at the right; the live paths coloured, the moving
// dots of the flow in the frame's phase.
struct State {
  const char* file;
  QColor mains, rectifier, bypass, battery, output;
  const char* mark;  // drawn over the UPS: "", "X", "?", "!", "S", "/"
  bool standby;      // the standby (backup) type draws its bypass as the main path
};

QImage Picture(const State& s, int phase) {
  QImage img(240, 150, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  auto line = [&](QPointF a, QPointF b, QColor c) {
    p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    if (c == kDead || c == kAlarm) return;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (double t = (phase % 4) / 4.0 * 0.25; t < 1.0; t += 0.25) p.drawEllipse(a + (b - a) * t, 1.6, 1.6);
  };
  // Mains plug.
  p.setPen(QPen(QColor(0x30, 0x36, 0x40), 2));
  p.setBrush(s.mains == kAlarm ? QColor(0xF6, 0xD0, 0xCC) : QColor(0xE4, 0xE8, 0xEE));
  p.drawRoundedRect(QRectF(6, 55, 34, 40), 6, 6);
  p.drawLine(QPointF(16, 66), QPointF(16, 76));
  p.drawLine(QPointF(30, 66), QPointF(30, 76));
  // UPS cabinet.
  p.setBrush(QColor(0xE4, 0xE8, 0xEE));
  p.drawRoundedRect(QRectF(70, 30, 100, 90), 8, 8);
  p.setBrush(QColor(0x20, 0x40, 0x60));
  p.drawRect(QRectF(84, 42, 72, 22));
  p.setPen(QColor(0x9F, 0xE0, 0xFF));
  p.setFont(QFont("DejaVu Sans", 10, QFont::Bold));
  p.drawText(QRectF(84, 42, 72, 22), Qt::AlignCenter, s.standby ? "UPS S" : "UPS");
  // Load.
  p.setPen(QPen(QColor(0x30, 0x36, 0x40), 2));
  p.setBrush(QColor(0xE4, 0xE8, 0xEE));
  p.drawRect(QRectF(200, 50, 34, 26));
  p.drawRect(QRectF(208, 76, 18, 6));
  p.setBrush(s.output == kDead ? QColor(0x50, 0x50, 0x50) : QColor(0x9F, 0xE0, 0xFF));
  p.drawRect(QRectF(204, 54, 26, 18));
  // Battery.
  p.setBrush(s.battery == kDead ? QColor(0xDD, 0xDD, 0xDD) : s.battery);
  p.drawRect(QRectF(102, 128, 36, 16));
  p.drawRect(QRectF(112, 124, 6, 4));
  p.drawRect(QRectF(122, 124, 6, 4));
  // Paths.
  line(QPointF(40, 90), QPointF(84, 90), s.rectifier);
  line(QPointF(40, 62), QPointF(56, 62), s.bypass);
  line(QPointF(56, 62), QPointF(56, 18), s.bypass);
  line(QPointF(56, 18), QPointF(186, 18), s.bypass);
  line(QPointF(186, 18), QPointF(186, 63), s.bypass);
  line(QPointF(120, 120), QPointF(120, 100), s.battery);
  line(QPointF(156, 90), QPointF(186, 90), s.output == kDead ? kDead : s.rectifier == kDead && s.battery == kDead ? kDead : s.output);
  line(QPointF(186, 63), QPointF(200, 63), s.output);
  p.setPen(QPen(QColor(0x30, 0x36, 0x40), 2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(84, 80, 72, 20));
  p.setFont(QFont("DejaVu Sans", 7));
  p.drawText(QRectF(84, 80, 36, 20), Qt::AlignCenter, "AC/DC");
  p.drawText(QRectF(120, 80, 36, 20), Qt::AlignCenter, "DC/AC");
  // Mark.
  const QString mark = s.mark;
  if (!mark.isEmpty() && (phase % 2 == 0 || mark == "?" || mark == "/")) {
    const QColor c = mark == "?" || mark == "/" ? QColor(0x70, 0x70, 0x70) : mark == "S" ? kWarn : kAlarm;
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
    if (mark == "X") {
      p.drawLine(QPointF(10, 40), QPointF(36, 14));
      p.drawLine(QPointF(10, 14), QPointF(36, 40));
    } else if (mark == "/") {
      p.drawLine(QPointF(8, 110), QPointF(40, 140));
      p.drawLine(QPointF(40, 110), QPointF(8, 140));
    } else {
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(178, 100, 40, 40));
      p.setFont(QFont("DejaVu Sans", 18, QFont::Bold));
      p.drawText(QRectF(178, 100, 40, 40), Qt::AlignCenter, mark == "S" ? "■" : mark);
    }
  }
  return img;
}

QImage Lamp(QColor c, bool lit) {
  QImage img(24, 24, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(9, 9), 12);
  g.setColorAt(0, lit ? c.lighter(170) : c.lighter(115));
  g.setColorAt(1, lit ? c : c.darker(150));
  p.setPen(QPen(c.darker(200), 1.2));
  p.setBrush(g);
  p.drawEllipse(QRectF(3, 3, 18, 18));
  return img;
}

QImage Board(bool alarm) {
  QImage img(64, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x10, 0x50, 0x20), 1.5));
  p.setBrush(QColor(0x2E, 0x8B, 0x4A));
  p.drawRoundedRect(QRectF(4, 6, 50, 30), 3, 3);
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.drawRect(QRectF(16, 14, 18, 12));
  p.setPen(QPen(QColor(0xE0, 0xC0, 0x40), 1.5));
  for (int i = 0; i < 6; ++i) p.drawLine(QPointF(8 + i * 8, 36), QPointF(8 + i * 8, 40));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(34, 16 + i * 4), QPointF(48, 16 + i * 4));
  if (alarm) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(0xE0, 0x20, 0x20));
    QPainterPath tri;
    tri.moveTo(50, 2);
    tri.lineTo(62, 24);
    tri.lineTo(38, 24);
    tri.closeSubpath();
    p.drawPath(tri);
    p.setFont(QFont("DejaVu Sans", 11, QFont::Bold));
    p.drawText(QRectF(38, 6, 24, 18), Qt::AlignCenter, "!");
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString root = argc > 1 ? argv[1] : ".";
  const QString gifs = root + "/Source/Monitor/WtxUps/Gif_one/", res = root + "/Source/Monitor/WtxUps/res/";
  QDir().mkpath(gifs);
  QDir().mkpath(res);
  const QColor L = kLive, D = kDead, A = kAlarm, B = kWarn;
  const State states[] = {
      {"ups_online", L, L, D, D, L, "", false},           {"ups_bypass", L, D, B, D, B, "", false},
      {"ups_ac_fail", A, D, D, B, B, "X", false},         {"ups_stop", L, L, D, D, D, "!", false},
      {"ups_power", L, D, D, D, D, "S", false},           {"ups_unknow", D, D, D, D, D, "?", false},
      {"ups_dis", D, D, D, D, D, "/", false},             {"ups_mothball_power", L, D, D, D, D, "S", true},
      {"ups_mothball_acfail", A, D, D, B, B, "X", true},  {"ups_mothball_bypass", L, D, B, D, B, "", true},
      {"ups_mothball_stop", L, L, D, D, D, "!", true},    {"ups_bypass1", A, D, B, D, B, "X", false},
      {"ups_online1", L, L, D, D, D, "", false},
  };
  for (const State& s : states) {
    std::vector<QImage> frames;
    for (int phase = 0; phase < 4; phase += 2) frames.push_back(Picture(s, phase));
    SaveGif(frames, 50, gifs + s.file + ".gif");
  }
  SaveGif({Lamp(QColor(0xE8, 0xC8, 0x10), true), Lamp(QColor(0xE8, 0xC8, 0x10), false)}, 50, gifs + "yellow.gif");
  SaveGif({Lamp(QColor(0xE0, 0x20, 0x20), true), Lamp(QColor(0xE0, 0x20, 0x20), false)}, 50, gifs + "red.gif");
  SaveGif({Lamp(QColor(0x90, 0x90, 0x90), false)}, 0, gifs + "gray.gif");
  if (!Board(false).save(res + "28008.bmp", "BMP")) Fail(res + "28008.bmp");
  if (!Board(true).save(res + "28009.bmp", "BMP")) Fail(res + "28009.bmp");
  if (!artwork::Celsius(Qt::white).save(res + "3026.bmp", "BMP")) Fail(res + "3026.bmp");
  return 0;
}
