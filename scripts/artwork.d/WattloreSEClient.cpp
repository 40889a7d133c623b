// The network shutdown client's icon 128 (a screen fed by a battery with a bolt), in
// three sizes, written to Clients/WattloreSEClient/res/.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor kBlue(0x1F, 0x5F, 0xA8), kDark(0x30, 0x36, 0x40), kAmber(0xF2, 0xB1, 0x1F), kScreen(0xCF, 0xE3, 0xF7);

QImage Icon(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  // The screen with its stand.
  QRectF screen(s * 0.06, s * 0.08, s * 0.88, s * 0.62);
  QLinearGradient g(screen.topLeft(), screen.bottomLeft());
  g.setColorAt(0, kScreen);
  g.setColorAt(1, kBlue.lighter(150));
  p.setPen(QPen(kDark, std::max(1.0, s / 20)));
  p.setBrush(g);
  p.drawRoundedRect(screen, s * 0.06, s * 0.06);
  p.setBrush(kDark);
  p.drawRect(QRectF(s * 0.42, s * 0.70, s * 0.16, s * 0.12));
  p.drawRoundedRect(QRectF(s * 0.24, s * 0.82, s * 0.52, s * 0.1), s * 0.03, s * 0.03);
  // The bolt on the screen.
  QPainterPath bolt;
  auto at = [&](double x, double y) { return QPointF(screen.left() + x * screen.width(), screen.top() + y * screen.height()); };
  bolt.moveTo(at(0.58, 0.08));
  bolt.lineTo(at(0.30, 0.56));
  bolt.lineTo(at(0.48, 0.56));
  bolt.lineTo(at(0.40, 0.94));
  bolt.lineTo(at(0.72, 0.40));
  bolt.lineTo(at(0.54, 0.40));
  bolt.closeSubpath();
  p.setPen(QPen(QColor(0x80, 0x50, 0x00), std::max(0.6, s / 40)));
  p.setBrush(kAmber);
  p.drawPath(bolt);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QDir out(QString::fromLocal8Bit(argv[1]) + "/Clients/WattloreSEClient/res");
  out.mkpath(".");
  for (int size : {16, 32, 64}) {
    QString path = out.filePath(QString("client_%1.png").arg(size));
    if (!Icon(size).save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
