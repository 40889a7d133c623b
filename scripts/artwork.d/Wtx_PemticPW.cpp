// The diagram plug-in's pictures, written to Source/Monitor/Wtx_PemticPW/res/: the
// device list's strip 1008 (16 x 16 each: open group, closed group, normal value,
// alarm value, the device) and 1012, the 15 x 15 degree-Celsius sign beside the
// temperature readings.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include "ArtworkKit.h"

namespace {

void Save(const QImage& img, const QDir& res, const char* name) {
  if (!img.save(res.filePath(name))) artwork::Fail(res.filePath(name));
}

void Folder(QPainter& p, int x, bool open) {
  const QColor face(0xF0, 0xC8, 0x50), edge(0x96, 0x6E, 0x14);
  p.setPen(edge);
  p.setBrush(face.darker(110));
  p.drawRect(x + 1, 3, 6, 2);
  p.drawRect(x + 1, 4, 13, 9);
  if (open) {
    // The front flap tilted forward.
    p.setBrush(face.lighter(115));
    p.drawPolygon(QPolygonF({QPointF(x + 4, 7.5), QPointF(x + 15.5, 7.5), QPointF(x + 13, 13), QPointF(x + 1, 13)}));
  } else {
    p.setBrush(face);
    p.drawRect(x + 1, 6, 13, 7);
  }
}

void Signal(QPainter& p, int x, QColor c, bool alarm) {
  QRadialGradient g(QPointF(x + 6, 6), 8);
  g.setColorAt(0, c.lighter(160));
  g.setColorAt(1, c.darker(120));
  p.setPen(QPen(c.darker(170), 1));
  p.setBrush(g);
  p.drawEllipse(QRectF(x + 1.5, 1.5, 13, 13));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  if (alarm) {
    p.drawLine(QPointF(x + 8, 4.5), QPointF(x + 8, 9));
    p.drawPoint(QPointF(x + 8, 11.5));
  } else {
    p.drawPolyline(QPolygonF({QPointF(x + 4.5, 8), QPointF(x + 7, 10.5), QPointF(x + 11.5, 5.5)}));
  }
}

// A UPS cabinet with its panel and a green lamp.
void Device(QPainter& p, int x) {
  p.setPen(QColor(0x1E, 0x3C, 0x82));
  p.setBrush(QColor(0x5A, 0x8C, 0xDC));
  p.drawRect(x + 3, 1, 10, 14);
  p.setBrush(QColor(0xDC, 0xE8, 0xF8));
  p.drawRect(x + 5, 3, 6, 4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x30, 0xD0, 0x40));
  p.drawEllipse(QRectF(x + 6, 9.5, 3, 3));
  p.setBrush(QColor(0x1E, 0x3C, 0x82));
  p.drawRect(x + 5, 13, 6, 1);
}

QImage RowStrip() {
  QImage img(80, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Folder(p, 0, true);
  Folder(p, 16, false);
  Signal(p, 32, QColor(0x3C, 0xAA, 0x50), false);
  Signal(p, 48, QColor(0xDC, 0x28, 0x28), true);
  Device(p, 64);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QDir res(QString(argv[1]) + "/Source/Monitor/Wtx_PemticPW/res");
  if (!res.exists() && !QDir().mkpath(res.path())) artwork::Fail(res.path());
  Save(RowStrip(), res, "1008.png");
  Save(artwork::Celsius(Qt::transparent), res, "1012.png");
  return 0;
}
