#include "GradientButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

CGradientButton::CGradientButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setAttribute(Qt::WA_Hover);
}

QColor CGradientButton::GradientColor(int i, bool hovered, bool active) {
  int rg = hovered ? 255 - i / 4 : 255 - i / 3;
  int b = active ? (hovered ? 255 - i / 3 : 255 - i / 4) : 255 - i / 5;
  return QColor(rg, rg, b);
}

void CGradientButton::enterEvent(QEnterEvent* event) {
  m_bHover = true;
  update();
  QPushButton::enterEvent(event);
}

void CGradientButton::leaveEvent(QEvent* event) {
  m_bHover = false;
  update();
  QPushButton::leaveEvent(event);
}

void CGradientButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect item = rect();
  const bool focused = hasFocus();
  const bool selected = isDown();
  const bool active = focused || selected || isDefault();

  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(item.adjusted(0, 0, -1, -1), 2.5, 2.5);

  // Inside the system edge (two pixels).
  const QRect inner = item.adjusted(2, 2, -2, -2);
  const int h = std::max(1, inner.height());
  for (int y = inner.top(); y <= inner.top() + inner.height() + 2 && y < item.bottom() - 1; ++y) {
    int i = std::clamp((y - inner.top()) * 63 / h, 0, 63);
    p.setPen(GradientColor(i, m_bHover, active));
    p.drawLine(inner.left(), y, std::min(inner.left() + inner.width() + 2, item.right() - 2), y);
  }

  if (m_bHover || focused) {
    static const QColor warm[4] = {QColor(250, 196, 88), QColor(251, 202, 106), QColor(252, 210, 121),
                                   QColor(229, 151, 0)};
    static const QColor cool[4] = {QColor(153, 198, 252), QColor(162, 189, 252), QColor(162, 201, 255),
                                   QColor(162, 201, 255)};
    const QColor* set = (!focused || m_bHover) ? warm : cool;
    // Left, right (3 px), top, bottom (2 px), drawn inside the frame.
    p.fillRect(QRect(inner.left(), inner.top(), 3, inner.height()), set[0]);
    p.fillRect(QRect(inner.right() - 2, inner.top(), 3, inner.height()), set[1]);
    p.fillRect(QRect(inner.left(), inner.top(), inner.width(), 2), set[2]);
    p.fillRect(QRect(inner.left(), inner.bottom() - 1, inner.width(), 2), set[3]);
    if (focused && !m_bHover) {
      QStyleOptionFocusRect fr;
      fr.initFrom(this);
      fr.rect = inner.adjusted(3, 2, -3, -2);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, this);
    }
  }

  QRect textRect = item;
  if (selected) textRect.translate(1, 1);
  p.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                       : palette().color(QPalette::Disabled, QPalette::ButtonText));
  p.setFont(font());
  p.drawText(textRect, Qt::AlignCenter, text());
}
