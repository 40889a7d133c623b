#include "WtxPageKit/TitleBand.h"

#include <QFontMetrics>
#include <QPainter>

#include "VxGUI/ResolveFont.h"

namespace wtxkit {

QFont BandFont(int height, int weight) { return vxgui::ResolveFont("宋体", height, weight); }

void PaintTitleBand(QPainter& painter, int width, int height, COLORREF colour) {
  painter.save();
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(vxgui::ColorFromRef(colour));
  painter.drawRect(0, 0, width - 1, height - 1);
  painter.restore();
}

void PaintBandText(QPainter& painter, QPoint at, int height, int weight, const std::string& text, COLORREF colour) {
  painter.save();
  QFont font = BandFont(height, weight);
  painter.setFont(font);
  const QString s = QString::fromStdString(text);
  QFontMetrics fm(font);
  QRect cell(at, QSize(fm.horizontalAdvance(s), fm.height()));
  // An opaque text cell, as the band's text is drawn over whatever was there.
  painter.fillRect(cell, vxgui::ColorFromRef(colour));
  painter.setPen(Qt::black);
  painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
  painter.restore();
}

}  // namespace wtxkit
