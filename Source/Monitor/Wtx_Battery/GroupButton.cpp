#include "GroupButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyle>
#include <algorithm>

namespace WtxBattery {

QPixmap ResourceBitmap(UINT id) { return id ? QPixmap(QString(":/Wtx_Battery/%1.png").arg(id)) : QPixmap(); }

CGroupButton::CGroupButton(QWidget* parent)
    : QAbstractButton(parent), m_crText(vxgui::RefFromColor(QApplication::palette().color(QPalette::ButtonText))) {
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
}

void CGroupButton::SetBitmaps(UINT nNormal, UINT nDown, UINT nOver, UINT nDisabled, UINT nMask, short nDrawMode,
                              short nBorder, short nMargin) {
  QImage mask = nMask ? ResourceBitmap(nMask).toImage() : QImage();
  SetPictures(ResourceBitmap(nNormal), ResourceBitmap(nDown), ResourceBitmap(nOver),
              ResourceBitmap(nDisabled ? nDisabled : nNormal), mask, nDrawMode, nBorder, nMargin);
}

void CGroupButton::SetPictures(QPixmap normal, QPixmap down, QPixmap over, QPixmap disabled, QImage mask,
                               short nDrawMode, short nBorder, short nMargin) {
  m_pics[kNormal] = std::move(normal);
  m_pics[kPressed] = std::move(down);
  m_pics[kHover] = std::move(over);
  m_pics[kDisabled] = disabled.isNull() ? m_pics[kNormal] : std::move(disabled);
  m_nDrawMode = std::clamp<int>(nDrawMode, 0, 2);
  m_nBorder = nBorder;
  m_nMargin = std::max<int>(nMargin, 0);
  if (!mask.isNull()) {
    m_mask = mask.convertToFormat(QImage::Format_RGB32);
    m_region = CreateRegionFromMask(m_mask, RGB(255, 255, 255));
    if (!m_region.isEmpty()) {
      setMask(m_region);
      if (m_nDrawMode == 0) resize(m_mask.size());
    }
  }
  update();
}

COLORREF CGroupButton::SetTextColor(COLORREF cr) {
  COLORREF old = m_crText;
  m_crText = cr;
  return old;
}

void CGroupButton::SetToolTipText(const std::string& strTip) { setToolTip(QString::fromStdString(strTip)); }

const QPixmap& CGroupButton::Picture(int state) const { return m_pics[std::clamp(state, 0, 3)]; }

QRegion CGroupButton::CreateRegionFromMask(const QImage& mask, COLORREF transparent) {
  QRegion region;
  if (mask.isNull()) return region;
  const QImage img = mask.convertToFormat(QImage::Format_RGB32);
  const QRgb clear = vxgui::ColorFromRef(transparent).rgb() | 0xFF000000u;
  const int w = img.width();
  for (int y = img.height() - 1; y >= 0; --y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int x = 0;
    while (x < w) {
      while (x < w && (line[x] | 0xFF000000u) == clear) ++x;
      const int start = x;
      while (x < w && (line[x] | 0xFF000000u) != clear) ++x;
      if (x > start) region += QRect(start, y, x - start, 1);
    }
  }
  return region;
}

QImage CGroupButton::ComposeThroughMask(const QImage& background, const QImage& picture, const QImage& mask) {
  QImage out = background.convertToFormat(QImage::Format_RGB32);
  const QImage pic = picture.convertToFormat(QImage::Format_RGB32);
  const QImage msk = mask.convertToFormat(QImage::Format_RGB32);
  const int w = std::min({out.width(), pic.width(), msk.width()});
  const int h = std::min({out.height(), pic.height(), msk.height()});
  for (int y = 0; y < h; ++y) {
    QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    const QRgb* p = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
    const QRgb* m = reinterpret_cast<const QRgb*>(msk.constScanLine(y));
    for (int x = 0; x < w; ++x) o[x] = ((((o[x] ^ p[x]) & m[x]) ^ p[x]) & 0x00FFFFFFu) | 0xFF000000u;
  }
  return out;
}

int CGroupButton::CurrentState() const {
  if (!isEnabled()) return kDisabled;
  if (isDown()) return kPressed;
  if (m_bHover && !m_pics[kHover].isNull()) return kHover;
  return kNormal;
}

const QPixmap& CGroupButton::CurrentPicture() const { return m_pics[CurrentState()]; }

void CGroupButton::DrawPicture(QPainter& p, const QPixmap& pic, const QRect& rect) {
  if (pic.isNull()) {
    p.fillRect(rect, palette().color(QPalette::Button));
    return;
  }
  if (m_nDrawMode == 2) {
    p.drawTiledPixmap(rect, pic);
    return;
  }
  const QPixmap shown = m_nDrawMode == 1 ? pic.scaled(rect.size()) : pic;
  if (m_mask.isNull()) {
    p.drawPixmap(rect.topLeft(), shown);
    return;
  }
  QImage under = grab(rect).toImage();
  QImage mask = m_nDrawMode == 1 ? m_mask.scaled(rect.size()) : m_mask;
  p.drawImage(rect.topLeft(), ComposeThroughMask(under, shown.toImage(), mask));
}

void CGroupButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect rect = this->rect();
  const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  p.setFont(font);
  const QFontMetrics fm(font);
  const QString caption = text();
  // The font's average can be narrower than the caption's own letters, which would
  // push the caption past the right edge: the wider of the two is taken.
  const int chars = static_cast<int>(caption.size());
  const int own = chars ? (fm.horizontalAdvance(caption) + chars - 1) / chars : 0;
  const int x = CaptionX(rect.width(), chars, std::max(fm.averageCharWidth(), own));
  const int y = (rect.height() - fm.height()) / 2;
  const int state = CurrentState();
  DrawPicture(p, m_pics[state], rect);
  if (m_nBorder) {
    p.setPen(state == kPressed ? palette().color(QPalette::Dark) : palette().color(QPalette::Light));
    p.drawLine(rect.topLeft(), rect.topRight());
    p.drawLine(rect.topLeft(), rect.bottomLeft());
    p.setPen(state == kPressed ? palette().color(QPalette::Light) : palette().color(QPalette::Dark));
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    p.drawLine(rect.topRight(), rect.bottomRight());
  }
  if (state == kDisabled) {
    p.setClipRect(rect);
    p.setPen(palette().color(QPalette::Light));
    p.drawText(x + 1, y + 1 + fm.ascent(), caption);
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(x, y + fm.ascent(), caption);
    return;
  }
  if (hasFocus() && m_nMargin > 0) {
    rect.adjust(m_nMargin, m_nMargin, -m_nMargin, -m_nMargin);
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = rect;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
  }
  p.setClipRect(rect);
  p.setPen(vxgui::ColorFromRef(m_crText));
  p.drawText(x, y + fm.ascent(), caption);
}

void CGroupButton::enterEvent(QEnterEvent* event) {
  if (!isDown() && !m_bHover) {
    m_bHover = true;
    update();
  }
  QAbstractButton::enterEvent(event);
}

void CGroupButton::leaveEvent(QEvent* event) {
  m_bHover = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void CGroupButton::mousePressEvent(QMouseEvent* event) {
  // A press ends the hover look; the pushed look follows the cursor from here
  // (the base class un-pushes off the button and pushes again over it).
  m_bHover = false;
  QAbstractButton::mousePressEvent(event);
}

void CGroupButton::focusOutEvent(QFocusEvent* event) {
  if (isDown()) setDown(false);
  QAbstractButton::focusOutEvent(event);
}

bool CGroupButton::hitButton(const QPoint& pos) const {
  return m_region.isEmpty() ? rect().contains(pos) : m_region.contains(pos);
}

}  // namespace WtxBattery
