// The monitor's pictures: icon 128, tool bar 128, splash 177 and the tip bulb 102,
// written to Source/Monitor/main/res/.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor kBlue(0x1F, 0x5F, 0xA8), kGreen(0x2E, 0x9E, 0x5B), kRed(0xC8, 0x32, 0x32), kDark(0x30, 0x36, 0x40),
    kAmber(0xF2, 0xB1, 0x1F);

QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

QPainterPath Bolt(QRectF r) {
  QPainterPath p;
  auto at = [&](double x, double y) { return QPointF(r.left() + x * r.width(), r.top() + y * r.height()); };
  p.moveTo(at(0.58, 0.0));
  p.lineTo(at(0.15, 0.56));
  p.lineTo(at(0.46, 0.56));
  p.lineTo(at(0.36, 1.0));
  p.lineTo(at(0.85, 0.40));
  p.lineTo(at(0.53, 0.40));
  p.closeSubpath();
  return p;
}

// A battery body with a bolt: the suite's mark.
void PaintMark(QPainter& p, QRectF r) {
  p.setRenderHint(QPainter::Antialiasing);
  QRectF body(r.left() + r.width() * 0.08, r.top() + r.height() * 0.16, r.width() * 0.84, r.height() * 0.76);
  QLinearGradient g(body.topLeft(), body.bottomLeft());
  g.setColorAt(0, kBlue.lighter(140));
  g.setColorAt(1, kBlue.darker(120));
  p.setPen(QPen(kDark, r.width() / 32.0));
  p.setBrush(g);
  p.drawRoundedRect(body, r.width() * 0.1, r.width() * 0.1);
  p.setBrush(kDark);
  p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.16, r.top() + r.height() * 0.06, r.width() * 0.32,
                           r.height() * 0.12),
                    r.width() * 0.03, r.width() * 0.03);
  p.setPen(QPen(QColor(0x80, 0x50, 0x00), r.width() / 40.0));
  p.setBrush(kAmber);
  p.drawPath(Bolt(body.adjusted(body.width() * 0.22, body.height() * 0.1, -body.width() * 0.22, -body.height() * 0.1)));
}

void Save(const QImage& img, const QString& path) {
  if (!img.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

// Tool bar pictograms, 32 x 32 each.
using Glyph = std::function<void(QPainter&)>;

void Box(QPainter& p, QColor c) {
  p.setPen(QPen(kDark, 1.5));
  p.setBrush(c);
  p.drawRoundedRect(QRectF(4, 8, 20, 18), 3, 3);
  p.setBrush(kGreen);
  p.drawEllipse(QRectF(7, 12, 4, 4));
  p.setBrush(kAmber);
  p.drawEllipse(QRectF(13, 12, 4, 4));
}
void Folder(QPainter& p) {
  p.setPen(QPen(kDark, 1.5));
  p.setBrush(QColor(0xE8, 0xC2, 0x5A));
  QPainterPath f;
  f.moveTo(3, 9);
  f.lineTo(11, 9);
  f.lineTo(13, 12);
  f.lineTo(25, 12);
  f.lineTo(25, 26);
  f.lineTo(3, 26);
  f.closeSubpath();
  p.drawPath(f);
}
void Plus(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(QRectF(17, 17, 14, 14));
  p.setPen(QPen(Qt::white, 2.2));
  p.drawLine(QPointF(24, 20), QPointF(24, 28));
  p.drawLine(QPointF(20, 24), QPointF(28, 24));
}
void Cross(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawEllipse(QRectF(17, 17, 14, 14));
  p.setPen(QPen(Qt::white, 2.2));
  p.drawLine(QPointF(21, 21), QPointF(27, 27));
  p.drawLine(QPointF(27, 21), QPointF(21, 27));
}
void Pen(QPainter& p) {
  p.setPen(QPen(kDark, 1.2));
  p.setBrush(kAmber);
  QPainterPath s;
  s.moveTo(29, 15);
  s.lineTo(31, 17);
  s.lineTo(20, 29);
  s.lineTo(16, 30);
  s.lineTo(17, 26);
  s.closeSubpath();
  p.drawPath(s);
}

std::vector<Glyph> ToolGlyphs() {
  return {
      // 32771 navigation bar: a tree
      [](QPainter& p) {
        p.setPen(QPen(kDark, 1.5));
        p.drawLine(8, 8, 8, 25);
        p.drawLine(8, 16, 15, 16);
        p.drawLine(8, 25, 15, 25);
        p.setBrush(kBlue);
        p.drawRect(4, 4, 8, 6);
        p.setBrush(kGreen);
        p.drawRect(15, 13, 13, 6);
        p.drawRect(15, 22, 13, 6);
      },
      // 32772 output bar: a window with a bottom pane
      [](QPainter& p) {
        p.setPen(QPen(kDark, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(4, 5, 24, 22);
        p.setBrush(kBlue);
        p.drawRect(4, 5, 24, 4);
        p.setBrush(QColor(0xD8, 0xE6, 0xF5));
        p.drawRect(4, 19, 24, 8);
      },
      // 32773 log in: a key
      [](QPainter& p) {
        p.setPen(QPen(kDark, 1.5));
        p.setBrush(kAmber);
        p.drawEllipse(QRectF(4, 9, 12, 12));
        p.drawRect(QRectF(15, 13, 13, 4));
        p.drawRect(QRectF(22, 17, 3, 5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(7, 13, 4, 4));
      },
      // 32776 settings: a gear
      [](QPainter& p) {
        p.setPen(QPen(kDark, 1.2));
        p.setBrush(QColor(0x8A, 0x94, 0xA3));
        p.translate(16, 16);
        for (int i = 0; i < 8; ++i) {
          p.drawRect(QRectF(-2.5, -13, 5, 6));
          p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 3.5, 3.5);
        p.resetTransform();
      },
      // 32792 history records: a chart on paper
      [](QPainter& p) {
        p.setPen(QPen(kDark, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(5, 4, 22, 24);
        p.setPen(QPen(kBlue, 2));
        p.drawPolyline(QPolygonF({QPointF(8, 22), QPointF(13, 15), QPointF(18, 19), QPointF(24, 9)}));
      },
      // 32794 history events: a list with a bell
      [](QPainter& p) {
        p.setPen(QPen(kDark, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(4, 4, 20, 24);
        for (int y = 9; y <= 21; y += 6) p.drawLine(8, y, 20, y);
        p.setBrush(kAmber);
        QPainterPath b;
        b.moveTo(19, 28);
        b.cubicTo(19, 16, 30, 16, 30, 28);
        b.closeSubpath();
        p.drawPath(b);
      },
      // 32804 area status: a grid of coloured cells
      [](QPainter& p) {
        p.setPen(QPen(kDark, 1));
        const QColor c[4] = {kGreen, kGreen, kAmber, kRed};
        for (int i = 0; i < 4; ++i) {
          p.setBrush(c[i]);
          p.drawRect(5 + (i % 2) * 12, 5 + (i / 2) * 12, 10, 10);
        }
      },
      [](QPainter& p) { Folder(p), Plus(p); },   // 32782 add area
      [](QPainter& p) { Folder(p), Cross(p); },  // 32784 delete area
      [](QPainter& p) { Folder(p), Pen(p); },    // 32783 modify area
      [](QPainter& p) { Box(p, kBlue.lighter(150)), Plus(p); },   // 32805 add device
      [](QPainter& p) { Box(p, kBlue.lighter(150)), Cross(p); },  // 32781 delete device
      [](QPainter& p) { Box(p, kBlue.lighter(150)), Pen(p); },    // 32780 modify device
      // 32801 one level up: an arrow
      [](QPainter& p) {
        p.setPen(QPen(kDark, 1.2));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({QPointF(16, 3), QPointF(28, 16), QPointF(20, 16), QPointF(20, 29), QPointF(12, 29),
                                 QPointF(12, 16), QPointF(4, 16)}));
      },
      // 57664 about: an "i" in a circle
      [](QPainter& p) {
        p.setPen(QPen(kDark, 1.2));
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14, 7, 4, 4));
        p.drawRoundedRect(QRectF(14, 13, 4, 12), 1.5, 1.5);
      },
  };
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QDir out(QString::fromLocal8Bit(argv[1]) + "/Source/Monitor/main/res");
  out.mkpath(".");

  // Icon 128.
  for (int size : {16, 32, 64}) {
    QImage icon = Canvas(size, size);
    QPainter p(&icon);
    PaintMark(p, QRectF(0, 0, size, size));
    p.end();
    Save(icon, out.filePath(QString("mainframe_%1.png").arg(size)));
  }

  // Tool bar 128: one strip of 32 x 32 buttons, left to right in button order.
  auto glyphs = ToolGlyphs();
  QImage strip = Canvas(32 * static_cast<int>(glyphs.size()), 32);
  {
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      p.save();
      p.translate(32.0 * static_cast<double>(i), 0);
      glyphs[i](p);
      p.restore();
    }
  }
  Save(strip, out.filePath("toolbar.png"));

  // Splash 177.
  QImage splash(480, 300, QImage::Format_RGB32);
  {
    QPainter p(&splash);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 480, 300);
    g.setColorAt(0, QColor(0x12, 0x2B, 0x4D));
    g.setColorAt(1, QColor(0x1F, 0x6E, 0x8C));
    p.fillRect(splash.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    for (int x = -300; x < 480; x += 24) p.drawLine(x, 300, x + 300, 0);
    PaintMark(p, QRectF(40, 70, 120, 120));
    p.setPen(Qt::white);
    QFont title("DejaVu Sans", 30, QFont::Bold);
    p.setFont(title);
    p.drawText(QRectF(180, 80, 290, 50), Qt::AlignLeft | Qt::AlignVCenter, "WattloreSE");
    QFont sub("DejaVu Sans", 12);
    p.setFont(sub);
    p.setPen(QColor(0xD0, 0xE4, 0xF2));
    p.drawText(QRectF(182, 132, 290, 24), Qt::AlignLeft | Qt::AlignVCenter, "UPS and battery monitoring");
    p.drawText(QRectF(182, 156, 290, 24), Qt::AlignLeft | Qt::AlignVCenter, "Starting up...");
    QFont small("DejaVu Sans", 9);
    p.setFont(small);
    p.setPen(QColor(0xA8, 0xC0, 0xD4));
    p.drawText(QRectF(20, 262, 440, 20), Qt::AlignLeft | Qt::AlignVCenter, "Copyright (C) 2004-2026 Orvane");
  }
  Save(splash, out.filePath("splash.png"));

  // Bulb 102 of the tip dialog.
  QImage bulb = Canvas(40, 40);
  {
    QPainter p(&bulb);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(17, 13), 16);
    g.setColorAt(0, QColor(0xFF, 0xFB, 0xD0));
    g.setColorAt(1, kAmber);
    p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1.2));
    p.setBrush(g);
    QPainterPath glass;
    glass.moveTo(14, 28);
    glass.cubicTo(14, 22, 6, 19, 6, 13);
    glass.cubicTo(6, 5, 13, 2, 20, 2);
    glass.cubicTo(27, 2, 34, 5, 34, 13);
    glass.cubicTo(34, 19, 26, 22, 26, 28);
    glass.closeSubpath();
    p.drawPath(glass);
    p.setBrush(QColor(0x9A, 0xA0, 0xA8));
    p.drawRoundedRect(QRectF(14, 28, 12, 8), 2, 2);
    p.drawLine(QPointF(14, 31), QPointF(26, 31));
    p.drawLine(QPointF(14, 34), QPointF(26, 34));
  }
  Save(bulb, out.filePath("bulb.png"));
  return 0;
}
