#include "ControlKit/VxOleControl.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "ControlKit/PropertyFrame.h"
#include "PropExchangeBag.h"

template <class T>
bool CVxPropExchange::Exchange(const char* name, T& value, T def) {
  if (m_mode == Reset) {
    value = def;
    return true;
  }
  if (m_bag) return BagExchange(m_bag, m_mode == Load, name, value, def);
  if (m_mode == Save) {
    *m_ar << value;
  } else {
    *m_ar >> value;  // a failed read leaves the value as it was
  }
  return !m_ar->IsFailed();
}

bool CVxPropExchange::PX_Long(const char* name, int32_t& value, int32_t def) { return Exchange(name, value, def); }
bool CVxPropExchange::PX_Short(const char* name, short& value, short def) { return Exchange(name, value, def); }
bool CVxPropExchange::PX_Color(const char* name, COLORREF& value, COLORREF def) {
  if (m_bag) return BagExchange(m_bag, m_mode == Load, name, value, def);
  uint32_t v = value;
  bool ok = Exchange(name, v, uint32_t(def));
  if (ok) value = v;
  return ok;
}

CVxOleControl::CVxOleControl(QWidget* parent) : CVxControl(parent) {}
CVxOleControl::~CVxOleControl() = default;

void CVxOleControl::DoPropExchange(CVxPropExchange&) {}

void CVxOleControl::OnResetState() {
  CVxPropExchange px;
  DoPropExchange(px);
  InvalidateControl();
}

int CVxOleControl::ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
  return dpi > 0 ? dpi : 96;
}

namespace {
// Nearest whole number of a / b (b > 0), halves away from zero.
int64_t RoundDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b); }
int Clamp(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

int CVxOleControl::HimetricToPixel(int64_t himetric, int dpi) {
  return Clamp(RoundDiv(std::clamp<int64_t>(himetric, INT32_MIN, INT32_MAX) * (dpi > 0 ? dpi : ScreenDpi()), 2540));
}

int CVxOleControl::PixelToHimetric(int64_t pixels, int dpi) {
  return Clamp(RoundDiv(std::clamp<int64_t>(pixels, INT32_MIN, INT32_MAX) * 2540, dpi > 0 ? dpi : ScreenDpi()));
}

bool CVxOleControl::SaveStream(CArchive& ar) const {
  QSize extent = GetExtent();
  ar << kStreamVersion << int32_t(extent.width()) << int32_t(extent.height()) << uint32_t(0);
  CVxPropExchange px(ar);
  const_cast<CVxOleControl*>(this)->DoPropExchange(px);  // a saving pass reads only
  return !ar.IsFailed();
}

bool CVxOleControl::LoadStream(CArchive& ar) {
  uint32_t version = 0, stockMask = 0;
  int32_t cx = 0, cy = 0;
  ar >> version >> cx >> cy >> stockMask;
  if (ar.IsFailed() || (version >> 16) != (kStreamVersion >> 16) || stockMask != 0 || cx < 0 || cy < 0) {
    ar.SetFailed();
    return false;
  }
  // The exchange writes straight into the members: keep what they hold, to put it
  // back when the stream ends too soon.
  CArchive before;
  CVxPropExchange save(before);
  DoPropExchange(save);
  CVxPropExchange px(ar);
  DoPropExchange(px);
  if (ar.IsFailed()) {
    CArchive back(before.GetBuffer().data(), before.GetBuffer().size());
    CVxPropExchange restore(back);
    DoPropExchange(restore);
    return false;
  }
  m_extent = QSize(cx, cy);
  resize(HimetricToPixel(cx), HimetricToPixel(cy));
  InvalidateControl();
  return true;
}

bool CVxOleControl::LoadFromDialogData(const BYTE* data, size_t size) {
  CArchive ar(data, size);
  uint32_t keyLength = 0;
  ar >> keyLength;
  if (ar.IsFailed() || !ar.Skip(keyLength)) return false;
  return LoadStream(ar);
}

std::vector<BYTE> CVxOleControl::SaveToDialogData() const {
  CArchive ar;
  ar << uint32_t(0);
  if (!SaveStream(ar)) return {};
  return ar.Detach();
}

QSize CVxOleControl::GetExtent() const {
  // The loaded extent while the size it gives is kept, so a stream saves back byte
  // for byte; else the widget's size.
  if (m_extent.isValid() && HimetricToPixel(m_extent.width()) == width() &&
      HimetricToPixel(m_extent.height()) == height())
    return m_extent;
  return QSize(PixelToHimetric(width()), PixelToHimetric(height()));
}

void CVxOleControl::OnDraw(QPainter&, const QRect&) {}

bool CVxOleControl::DoVerb(int verb) {
  if (verb == OLEIVERB_EDIT) {
    setFocus(Qt::OtherFocusReason);
    return true;
  }
  if (verb == OLEIVERB_PROPERTIES) {
    ShowPropertyPage();
    return true;
  }
  return false;
}

int CVxOleControl::ShowPropertyPage() {
  CVxPropertyFrame frame(GetUserTypeName(), CreatePropertyPages(), window());
  return frame.Run();
}

void CVxOleControl::FireEvent(DISPID dispid) {
  if (!AreEventsFrozen()) CVxControl::FireEvent(dispid);
}

void CVxOleControl::FireReadyStateChange(int state) {
  if (!AreEventsFrozen()) CVxControl::FireReadyStateChange(state);
}

void CVxOleControl::mouseReleaseEvent(QMouseEvent* event) {
  if (AreEventsFrozen()) QWidget::mouseReleaseEvent(event);
  else CVxControl::mouseReleaseEvent(event);
}

void CVxOleControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (AreEventsFrozen()) QWidget::mouseDoubleClickEvent(event);
  else CVxControl::mouseDoubleClickEvent(event);
}
