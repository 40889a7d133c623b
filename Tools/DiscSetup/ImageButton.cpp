#include "ImageButton.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QUrl>

#include "VxPlatform/ProgramFolder.h"

QEvent::Type CCommandEvent::EventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

QAction* BCMenu::AppendCommand(UINT id, const QString& text) {
  QAction* action = addAction(text);
  action->setData(id);
  return action;
}

QMenu* BCMenu::FirstPopup() {
  for (QAction* a : actions())
    if (a->menu()) return a->menu();
  return this;
}

UINT BCMenu::TrackFirstPopup(const QPoint& globalPos) {
  QAction* chosen = FirstPopup()->exec(globalPos);
  return chosen ? chosen->data().toUInt() : 0;
}

CImageButton::CImageButton(QWidget* parent, UINT style) : QPushButton(parent) {
  m_nTypeStyle = style & 0x1F;
  m_bIsCheckBox = (style & BS_CHECKBOX) != 0;
  if (m_nTypeStyle == BS_DEFPUSHBUTTON) {
    m_bIsDefault = true;
    m_nTypeStyle = BS_PUSHBUTTON;
  }
  setDefault(m_bIsDefault);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover, false);
  SetDefaultColors(false);
  connect(this, &QAbstractButton::clicked, this, &CImageButton::OnClicked);
}

CImageButton::~CImageButton() = default;

DWORD CImageButton::SetBitmaps(UINT nBitmapIn, COLORREF crTransColorIn, UINT nBitmapOut,
                               COLORREF crTransColorOut) {
  auto load = [](UINT id, bool& unreadable) {
    QString path = QStringLiteral(":/DiscSetup/%1").arg(id);
    QPixmap pixmap;
    if (id != 0 && QFile::exists(path) && !pixmap.load(path)) unreadable = true;
    return pixmap;
  };
  bool unreadable = false;
  QPixmap in = load(nBitmapIn, unreadable);
  QPixmap out = load(nBitmapOut, unreadable);
  if (unreadable) {
    FreeResources();
    update();
    return BTNST_INVALIDRESOURCE;
  }
  return SetBitmaps(in, crTransColorIn, out, crTransColorOut);
}

DWORD CImageButton::SetBitmaps(const QPixmap& bitmapIn, COLORREF crTransColorIn, const QPixmap& bitmapOut,
                               COLORREF crTransColorOut) {
  FreeResources();
  DWORD result = BTNST_OK;
  if (!bitmapIn.isNull()) {
    if (!CreateBitmapMask(bitmapIn, discsetup::ColorFromRef(crTransColorIn), m_csBitmaps[0]))
      result = BTNST_FAILEDMASK;
    else if (!bitmapOut.isNull() &&
             !CreateBitmapMask(bitmapOut, discsetup::ColorFromRef(crTransColorOut), m_csBitmaps[1]))
      result = BTNST_FAILEDMASK;
    if (result != BTNST_OK) FreeResources();
  }
  update();
  return result;
}

bool CImageButton::CreateBitmapMask(const QPixmap& source, const QColor& transparent, Picture& out) {
  if (source.width() <= 0 || source.height() <= 0) return false;
  QBitmap mask = source.createMaskFromColor(transparent, Qt::MaskInColor);
  if (mask.isNull()) return false;
  QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
  QImage drawable = image;
  const QRgb key = transparent.rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    auto* drow = reinterpret_cast<QRgb*>(drawable.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((row[x] | 0xFF000000u) != key) continue;
      row[x] = 0xFF000000u;
      drow[x] = 0;
    }
  }
  out.bitmap = QPixmap::fromImage(image);
  out.mask = mask;
  out.drawable = QPixmap::fromImage(drawable);
  out.width = source.width();
  out.height = source.height();
  return true;
}

void CImageButton::SetIcon(const QIcon& iconIn, const QIcon& iconOut, const QSize& size) {
  FreeResources();
  m_csIcons[0] = iconIn;
  m_csIcons[1] = iconOut;
  m_iconSize = iconIn.isNull() ? QSize() : size;
  update();
}

void CImageButton::FreeResources() {
  for (Picture& p : m_csBitmaps) p = Picture();
  for (QIcon& i : m_csIcons) i = QIcon();
  m_iconSize = QSize();
}

void CImageButton::SetCheck(int nCheck, bool bRepaint) {
  if (!m_bIsCheckBox) return;
  m_nCheck = nCheck != 0 ? 1 : 0;
  if (bRepaint) update();
}

void CImageButton::SetButtonStyle(UINT style, bool bRepaint) {
  UINT type = style & 0x1F;
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
    m_bIsDefault = type == BS_DEFPUSHBUTTON;
    setDefault(m_bIsDefault);
  }
  if (bRepaint) update();
}

void CImageButton::SetDefaultColors(bool bRepaint) {
  const QColor face = palette().color(QPalette::Button), text = palette().color(QPalette::ButtonText);
  for (int i = 0; i < BTNST_MAX_COLORS; i += 2) {
    m_crColors[i] = face;
    m_crColors[i + 1] = text;
  }
  if (bRepaint) update();
}

bool CImageButton::SetColor(BYTE index, const QColor& color, bool bRepaint) {
  if (index >= BTNST_MAX_COLORS) return false;
  m_crColors[index] = color;
  if (bRepaint) update();
  return true;
}

void CImageButton::SetFlat(bool bFlat, bool bRepaint) {
  m_bIsFlat = bFlat;
  if (bRepaint) update();
}

void CImageButton::SetDrawBorder(bool bDraw, bool bRepaint) {
  m_bDrawBorder = bDraw;
  if (bRepaint) update();
}

void CImageButton::SetFlatFocus(bool bDraw, bool bRepaint) {
  m_bDrawFlatFocus = bDraw;
  if (bRepaint) update();
}

void CImageButton::SetGreyDisabled(bool bGrey, bool bRepaint) {
  m_bShowDisabledBitmap = bGrey;
  if (bRepaint) update();
}

void CImageButton::DrawTransparent(bool bRepaint) {
  m_bDrawTransparent = true;
  m_dcBk = QPixmap();
  if (bRepaint) update();
}

void CImageButton::SetAlign(BYTE byAlign, bool bRepaint) {
  if (byAlign > ST_ALIGN_HORIZ_RIGHT) return;
  m_byAlign = byAlign;
  if (bRepaint) update();
}

void CImageButton::SetURL(const char* pszURL) {
  m_szURL = pszURL ? std::string(vxp::Utf8Prefix(pszURL, kMaxUrlBytes)) : std::string();
}

void CImageButton::SetBtnCursor(const QCursor* cursor) {
  if (cursor) setCursor(*cursor);
  else unsetCursor();
}

void CImageButton::SetMenu(BCMenu* menu, QWidget* commandWidget) {
  m_pMenu.reset(menu);
  m_hParentWndMenu = menu ? commandWidget : nullptr;
}

void CImageButton::InitToolTip() {
  if (!m_ToolTip) m_ToolTip.emplace();
}

void CImageButton::CancelHover() {
  if (m_bIsFlat && m_bMouseOnButton) {
    m_bMouseOnButton = false;
    update();
  }
}

bool CImageButton::event(QEvent* e) {
  InitToolTip();
  switch (e->type()) {
    case QEvent::ToolTip:
      if (!ToolTipActive()) return true;
      break;
    case QEvent::WindowBlocked:  // a modal window took over: the cancel-mode case
      CancelHover();
      break;
    case QEvent::PaletteChange:
      m_dcBk = QPixmap();
      break;
    case QEvent::Polish: {
      bool r = QPushButton::event(e);
      setAttribute(Qt::WA_Hover, false);  // the hover look is this button's own
      return r;
    }
    default:
      break;
  }
  return QPushButton::event(e);
}

void CImageButton::mouseMoveEvent(QMouseEvent* e) {
  QPushButton::mouseMoveEvent(e);
  if (((e->buttons() & Qt::LeftButton) && !m_bMouseOnButton) || !m_bIsFlat) return;
  if (rect().contains(e->position().toPoint())) {
    if ((m_bAlwaysTrack || QApplication::activeWindow()) && !m_bMouseOnButton) {
      m_bMouseOnButton = true;
      update();
    }
  } else {
    CancelHover();
  }
}

void CImageButton::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void CImageButton::leaveEvent(QEvent* e) {
  QPushButton::leaveEvent(e);
  CancelHover();
}

void CImageButton::focusOutEvent(QFocusEvent* e) {
  QPushButton::focusOutEvent(e);
  CancelHover();
}

void CImageButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange && !isEnabled()) {
    // The focus goes on to the next tab stop, or to the parent when there is none.
    if (hasFocus()) {
      QWidget* next = nextInFocusChain();
      while (next && next != this && !(next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
      if (next && next != this) next->setFocus(Qt::TabFocusReason);
      else if (parentWidget()) parentWidget()->setFocus(Qt::OtherFocusReason);
    }
    CancelHover();
  } else if (e->type() == QEvent::ActivationChange && !isActiveWindow()) {
    CancelHover();
  }
  QPushButton::changeEvent(e);
}

void CImageButton::OnClicked() {
  setFocus(Qt::MouseFocusReason);
  if (m_bIsCheckBox) {
    m_nCheck = !m_nCheck;
    update();
  } else if (m_pMenu) {
    m_bMenuDisplayed = true;
    repaint();
    UINT id = m_pMenu->TrackFirstPopup(mapToGlobal(QPoint(0, height())));
    m_bMenuDisplayed = false;
    update();
    if (id != 0 && m_hParentWndMenu) QCoreApplication::postEvent(m_hParentWndMenu, new CCommandEvent(id));
  } else if (!m_szURL.empty()) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(m_szURL)));
  }
}

QRect CImageButton::PrepareImageRect(BYTE align, bool hasTitle, const QRect& item, QRect& title, bool movePressed,
                                     int w, int h, int clientWidth) {
  int left = item.left(), top = item.top();
  switch (align) {
    case ST_ALIGN_VERT:
      left = item.left() + (item.width() - w) / 2;
      if (hasTitle) {
        top = 3;
        title.setTop(title.top() + h);
      } else {
        top = item.top() + (item.height() - h) / 2;
      }
      break;
    case ST_ALIGN_HORIZ_RIGHT:
      if (hasTitle) {
        left = clientWidth - w - 3;
        top = item.top() + (item.height() - h) / 2;
        int oldLeft = title.left();
        title.setLeft(3);
        title.setRight(title.right() - (oldLeft + w + 3));
      } else {
        left = item.left() + (item.width() - w) / 2;
      }
      break;
    default:
      if (hasTitle) {
        left = item.left() + 3;
        title.setLeft(title.left() + w + 3);
      } else {
        left = item.left() + (item.width() - w) / 2;
      }
      top = item.top() + (item.height() - h) / 2;
      break;
  }
  if (movePressed) {
    ++left;
    ++top;
  }
  return QRect(left, top, w, h);
}

void CImageButton::OnDrawBackground(QPainter& p, const QRect& r) {
  QColor color = m_crColors[BTNST_COLOR_BK_OUT];
  if (m_bMouseOnButton || m_bIsPressed) color = m_crColors[BTNST_COLOR_BK_IN];
  else if (m_bIsFocused) color = m_crColors[BTNST_COLOR_BK_FOCUS];
  p.fillRect(r, color);
}

void CImageButton::OnDrawBorder(QPainter& p, const QRect& r) {
  const QColor shadow = palette().color(QPalette::Dark), highlight = palette().color(QPalette::Light);
  if (m_bIsPressed) Draw3dRect(p, r, shadow, highlight);
  else Draw3dRect(p, r, highlight, shadow);
}

void CImageButton::Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

void CImageButton::DrawThePicture(QPainter& p, bool hasTitle, const QRect& item, QRect& title, bool pressed,
                                  bool disabled) {
  bool hoverLook = (m_bIsCheckBox && pressed) || (!m_bIsCheckBox && (pressed || m_bMouseOnButton));
  const Picture& pic = (!hoverLook && !m_csBitmaps[1].bitmap.isNull()) ? m_csBitmaps[1] : m_csBitmaps[0];
  QRect r = PrepareImageRect(m_byAlign, hasTitle, item, title, pressed && !m_bIsCheckBox, pic.width, pic.height,
                             width());
  if (disabled && m_bShowDisabledBitmap) {
    QPixmap field(pic.width, pic.height);
    field.fill(Qt::white);
    {
      QPainter fp(&field);
      fp.drawPixmap(0, 0, pic.drawable);
    }
    QStyleOption opt;
    opt.initFrom(this);
    p.drawPixmap(r.topLeft(), style()->generatedIconPixmap(QIcon::Disabled, field, &opt));
  } else {
    p.drawPixmap(r.topLeft(), pic.drawable);
  }
}

void CImageButton::DrawTheIcon(QPainter& p, bool hasTitle, const QRect& item, QRect& title, bool pressed,
                               bool disabled) {
  bool hoverLook = (m_bIsCheckBox && pressed) || (!m_bIsCheckBox && (pressed || m_bMouseOnButton));
  const QIcon& icon = (!hoverLook && !m_csIcons[1].isNull()) ? m_csIcons[1] : m_csIcons[0];
  QRect r = PrepareImageRect(m_byAlign, hasTitle, item, title, pressed && !m_bIsCheckBox, m_iconSize.width(),
                             m_iconSize.height(), width());
  icon.paint(&p, r, Qt::AlignCenter, disabled ? QIcon::Disabled : QIcon::Normal);
}

void CImageButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect item = rect();
  m_bIsPressed = m_bIsCheckBox ? (isDown() || m_nCheck != 0) : (isDown() || m_bMenuDisplayed);
  m_bIsFocused = hasFocus();
  m_bIsDisabled = !isEnabled();

  if (!m_bIsFlat && (m_bIsFocused || m_bIsDefault)) {
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(item.adjusted(0, 0, -1, -1));
    item.adjust(1, 1, -1, -1);
  }

  if (m_bDrawTransparent) {
    if (m_dcBk.isNull() && parentWidget()) {
      // Only the parent itself: its children (this button among them) are left out.
      m_dcBk = QPixmap(size());
      m_dcBk.fill(Qt::transparent);
      parentWidget()->render(&m_dcBk, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    }
    p.drawPixmap(0, 0, m_dcBk);
  } else {
    OnDrawBackground(p, item);
  }

  const QPalette& pal = palette();
  if (m_bIsPressed) {
    if (!m_bIsFlat) {
      p.setPen(pal.color(QPalette::Dark));
      p.setBrush(Qt::NoBrush);
      p.drawRect(item.adjusted(0, 0, -1, -1));
    } else if (m_bDrawBorder) {
      OnDrawBorder(p, item);
    }
  } else if (!m_bIsFlat) {
    const int l = item.left(), t = item.top(), r = item.right(), b = item.bottom();
    p.fillRect(QRect(l, t, item.width() - 1, 1), pal.color(QPalette::Light));
    p.fillRect(QRect(l, t, 1, item.height() - 1), pal.color(QPalette::Light));
    p.fillRect(QRect(l + 1, t + 1, item.width() - 3, 1), pal.color(QPalette::Midlight));
    p.fillRect(QRect(l + 1, t + 1, 1, item.height() - 3), pal.color(QPalette::Midlight));
    p.fillRect(QRect(r, t, 1, item.height()), pal.color(QPalette::Shadow));
    p.fillRect(QRect(l, b, item.width(), 1), pal.color(QPalette::Shadow));
    p.fillRect(QRect(r - 1, t + 1, 1, item.height() - 2), pal.color(QPalette::Dark));
    p.fillRect(QRect(l + 1, b - 1, item.width() - 2, 1), pal.color(QPalette::Dark));
  } else if (m_bMouseOnButton && m_bDrawBorder) {
    OnDrawBorder(p, item);
  }

  const QString caption = text();
  QRect title = item;
  if (!m_csIcons[0].isNull())
    DrawTheIcon(p, !caption.isEmpty(), item, title, m_bIsPressed, m_bIsDisabled);
  else if (!m_csBitmaps[0].bitmap.isNull())
    DrawThePicture(p, !caption.isEmpty(), item, title, m_bIsPressed, m_bIsDisabled);

  if (!caption.isEmpty()) {
    if (m_bIsPressed && !m_bIsCheckBox) title.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    if (m_bIsDisabled) {
      p.setPen(pal.color(QPalette::Light));
      p.drawText(title.translated(1, 1), flags, caption);
      p.setPen(pal.color(QPalette::Dark));
      p.drawText(title, flags, caption);
    } else {
      bool in = m_bMouseOnButton || m_bIsPressed;
      p.setPen(m_crColors[in ? BTNST_COLOR_FG_IN : BTNST_COLOR_FG_OUT]);
      p.drawText(title, flags, caption);
    }
  }

  if (m_bIsFocused && (!m_bIsFlat || m_bDrawFlatFocus)) {
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = item.adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
  }
}
