#include "ColumnSortHeader.h"

#include <QAbstractItemModel>
#include <QMouseEvent>
#include <QPainter>

CColumnSortHeader::CColumnSortHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setSortIndicatorShown(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CColumnSortHeader::SetSortImage(int nCol, BOOL bAscending) {
  m_nSortCol = nCol;
  m_bSortAsc = bAscending != 0;
  m_ownerDrawn.insert(nCol);
  viewport()->update();
}

CColumnSortHeader::Arrow CColumnSortHeader::ArrowLines(const QRect& section, bool ascending) {
  // The rectangle's own coordinates: top 0, bottom B, right edge R.
  int R = section.right() + 1, B = section.height(), o = section.height() / 4;
  Arrow a;
  if (ascending) {
    a.highlight = {{R - 2 * o, o}, {R - o, B - o - 1}, {R - 3 * o - 2, B - o - 1}};
    a.shadow = {{R - 3 * o - 1, B - o - 1}, {R - 2 * o, o - 1}};
  } else {
    a.highlight = {{R - o - 1, o}, {R - 2 * o - 1, B - o}};
    a.shadow = {{R - 2 * o - 2, B - o}, {R - 3 * o - 1, o}, {R - o - 1, o}};
  }
  return a;
}

void CColumnSortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!m_ownerDrawn.contains(logicalIndex) || !model()) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  painter->save();
  painter->setClipRect(rect);
  painter->fillRect(rect, palette().color(QPalette::Button));
  painter->setPen(palette().color(QPalette::Mid));
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());

  QString text = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString().left(255);
  int format = model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
  Qt::Alignment align = Qt::AlignLeft;
  if (format & Qt::AlignHCenter)
    align = Qt::AlignHCenter;
  else if (format & Qt::AlignRight)
    align = Qt::AlignRight;

  QRect item(0, 0, rect.width(), rect.height());
  if (logicalIndex == m_nPressed) item.adjust(1, 2, 1, 0);
  int o = item.height() / 4;
  QRect textRect = item;
  bool sorted = logicalIndex == m_nSortCol;
  if (sorted) textRect.setRight(textRect.right() - 3 * o);
  textRect.adjust(o, 0, -o, 0);
  painter->translate(rect.topLeft());
  if (textRect.width() > 0 && !text.isEmpty()) {
    painter->setPen(palette().color(QPalette::ButtonText));
    QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
  }
  if (sorted) {
    Arrow a = ArrowLines(item, m_bSortAsc);
    painter->setPen(QPen(palette().color(QPalette::Light), 1));
    painter->drawPolyline(a.highlight.data(), static_cast<int>(a.highlight.size()));
    painter->setPen(QPen(palette().color(QPalette::Dark), 1));
    painter->drawPolyline(a.shadow.data(), static_cast<int>(a.shadow.size()));
  }
  painter->restore();
}

void CColumnSortHeader::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_nPressed = logicalIndexAt(event->position().toPoint());
  QHeaderView::mousePressEvent(event);
}

void CColumnSortHeader::mouseReleaseEvent(QMouseEvent* event) {
  m_nPressed = -1;
  QHeaderView::mouseReleaseEvent(event);
  viewport()->update();
}
