#include "PowerDial.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cstdlib>

#include "PowerDialIds.h"
#include "VxGUI/DialogUnits.h"

// ---- what both boxes share ----

CPowerDialCtrl::CPowerDialCtrl(QWidget* parent, const char* first, const char* second, int32_t x, int32_t y)
    : CVxOleControl(parent),
      m_strFirstText(first),
      m_strSecondText(second),
      m_lFirstTextX(x),
      m_lFirstTextY(y),
      m_lSecondTextX(x),
      m_lSecondTextY(y) {
  // Painting covers the whole control; the background is never erased on its own.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

template <class T>
HRESULT CPowerDialCtrl::Store(T& field, T value, DISPID bound) {
  if (field == value) return S_OK;
  field = std::move(value);
  if (bound) BoundPropertyChanged(bound);
  SetModifiedFlag();
  InvalidateControl();
  return S_OK;
}

HRESULT CPowerDialCtrl::SetFirstText(std::string text) { return Store(m_strFirstText, std::move(text)); }
HRESULT CPowerDialCtrl::SetSecondText(std::string text) { return Store(m_strSecondText, std::move(text)); }
HRESULT CPowerDialCtrl::SetFirstTextX(int32_t v) { return Store(m_lFirstTextX, v); }
HRESULT CPowerDialCtrl::SetFirstTextY(int32_t v) { return Store(m_lFirstTextY, v); }
HRESULT CPowerDialCtrl::SetSecondTextX(int32_t v) { return Store(m_lSecondTextX, v); }
HRESULT CPowerDialCtrl::SetSecondTextY(int32_t v) { return Store(m_lSecondTextY, v); }
HRESULT CPowerDialCtrl::SetFirstTextColor(COLORREF c) {
  return Store(m_clrFirstText, c, IsBoundColor(ColorId(0)) ? ColorId(0) : 0);
}
HRESULT CPowerDialCtrl::SetSecondTextColor(COLORREF c) {
  return Store(m_clrSecondText, c, IsBoundColor(ColorId(1)) ? ColorId(1) : 0);
}
HRESULT CPowerDialCtrl::SetBkColor(COLORREF c) { return Store(m_clrBk, c, IsBoundColor(ColorId(2)) ? ColorId(2) : 0); }

HRESULT CPowerDialCtrl::SetFirstTextFont(const tagVxFont* font) {
  m_fontFirst = font ? *font : DefaultFont();
  SetModifiedFlag();
  InvalidateControl();
  return S_OK;
}

HRESULT CPowerDialCtrl::SetSecondTextFont(const tagVxFont* font) {
  m_fontSecond = font ? *font : DefaultFont();
  SetModifiedFlag();
  InvalidateControl();
  return S_OK;
}

bool CPowerDialCtrl::GetFontProperty(const std::string& name, tagVxFont& font) const {
  if (name == "FirstTextFont") font = m_fontFirst;
  else if (name == "SecondTextFont") font = m_fontSecond;
  else return false;
  return true;
}

HRESULT CPowerDialCtrl::PutFontProperty(const std::string& name, const tagVxFont& font) {
  if (name == "FirstTextFont") return SetFirstTextFont(&font);
  if (name == "SecondTextFont") return SetSecondTextFont(&font);
  return DISP_E_MEMBERNOTFOUND;
}

CPowerDialCtrl* CPowerDialCtrl::Reach(CVxControl* object) {
  if (!object) return nullptr;
  if (auto* self = qobject_cast<CPowerDialCtrl*>(object)) return self;
  // Another object edited for the control: the handle it gives names the control.
  for (DISPID id : {12, 10}) {
    CVxValue v;
    if (object->GetProperty(id, v) == S_OK && v.kind == VxKind::Long)
      if (auto* c = qobject_cast<CPowerDialCtrl*>(CVxControl::FromHandle(int32_t(v.num)))) return c;
  }
  return nullptr;
}

QSize CPowerDialCtrl::Measure(const std::string& text, const tagVxFont& font) {
  if (text.empty()) return {0, 0};
  return QFontMetrics(font.ToQFont()).size(Qt::TextSingleLine, QString::fromStdString(text));
}

QSize CPowerDialCtrl::DrawCaption(QPainter& p, const QPoint& origin, const std::string& text, const tagVxFont& font,
                                  COLORREF color, int32_t x, int32_t y) const {
  const QSize s = Measure(text, font);
  if (s.isEmpty()) return s;
  p.setFont(font.ToQFont());
  p.setPen(vxgui::ColorFromRef(color));
  p.drawText(QRect(origin + QPoint(x, y), s), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QString::fromStdString(text));
  return s;
}

void CPowerDialCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  OnDraw(p, rect());
}

// ---- the battery box ----

CUpsBatteryCtrlCtrl::CUpsBatteryCtrlCtrl(QWidget* parent) : CPowerDialCtrl(parent, "Battery", "Capacity", 0, 16) {
  InternalSetReadyState(READYSTATE_LOADING);
}

HRESULT CUpsBatteryCtrlCtrl::SetPoleWidth(short v) {
  if (v == m_nPoleWidth) return S_OK;
  m_nPoleWidth = v;
  SetModifiedFlag();
  InvalidateControl();
  return S_OK;
}

HRESULT CUpsBatteryCtrlCtrl::SetPoleHeight(short v) {
  if (v == m_nPoleHeight) return S_OK;
  m_nPoleHeight = v;
  SetModifiedFlag();
  InvalidateControl();
  return S_OK;
}

QRegion CUpsBatteryCtrlCtrl::BatteryRegion(QSize size) const {
  const int l = 0, t = 0, r = size.width(), b = size.height();
  const int pw = m_nPoleWidth, ph = m_nPoleHeight;
  const int a = (r - 2 * pw - l) / 3;
  QRegion region(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
  auto strip = [&](int x0, int x1) { return QRegion(QRect(x0, t, x1 - x0, ph)); };
  region -= strip(l, l + a);
  region -= strip(l + a + pw, l + 2 * a + pw);
  region -= strip(l + 2 * a + 2 * pw, r);
  return region;
}

void CUpsBatteryCtrlCtrl::OnDraw(QPainter& p, const QRect& bounds) {
  p.save();
  p.setClipRect(bounds);
  p.fillRect(bounds, vxgui::ColorFromRef(AmbientBackColor()));
  // Worked out at the origin and placed at the bounds' top-left.
  const QPoint o = bounds.topLeft();
  const QRegion region = BatteryRegion(bounds.size());
  // The one-pixel frame: the region's pixels with a neighbour outside it.
  const QRegion inner =
      region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1) & region.translated(0, -1);
  for (const QRect& r : region) p.fillRect(r.translated(o), vxgui::ColorFromRef(m_clrBk));
  for (const QRect& r : region - inner) p.fillRect(r.translated(o), Qt::black);
  const int top = m_nPoleHeight, bottom = bounds.height();
  // A caption stays in the body: first below the poles, then above the bottom; the
  // property keeps the moved value without marking the control modified.
  auto place = [&](const std::string& text, const tagVxFont& font, int32_t& y, QSize& measured) {
    measured = Measure(text, font);
    if (y < top) y = top;
    if (y > bottom - measured.height()) y = bottom - measured.height();
  };
  place(m_strFirstText, m_fontFirst, m_lFirstTextY, m_sizeFirst);
  DrawCaption(p, o, m_strFirstText, m_fontFirst, m_clrFirstText, m_lFirstTextX, m_lFirstTextY);
  place(m_strSecondText, m_fontSecond, m_lSecondTextY, m_sizeSecond);
  DrawCaption(p, o, m_strSecondText, m_fontSecond, m_clrSecondText, m_lSecondTextX, m_lSecondTextY);
  p.restore();
}

void CUpsBatteryCtrlCtrl::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }
void CUpsBatteryCtrlCtrl::mouseDoubleClickEvent(QMouseEvent* event) { QWidget::mouseDoubleClickEvent(event); }

namespace {

template <class T>
tagDispEntry TextRow(DISPID id, const char* name, std::string (CPowerDialCtrl::*get)() const,
                     HRESULT (CPowerDialCtrl::*put)(std::string)) {
  return DispProperty<CPowerDialCtrl, std::string>(id, name, VxKind::Text, get, put);
}
tagDispEntry LongRow(DISPID id, const char* name, int32_t (CPowerDialCtrl::*get)() const,
                     HRESULT (CPowerDialCtrl::*put)(int32_t)) {
  return DispProperty<CPowerDialCtrl, int32_t>(id, name, VxKind::Long, get, put);
}
tagDispEntry ColorRow(DISPID id, const char* name, COLORREF (CPowerDialCtrl::*get)() const,
                      HRESULT (CPowerDialCtrl::*put)(COLORREF)) {
  return DispProperty<CPowerDialCtrl, COLORREF>(id, name, VxKind::Color, get, put);
}
tagDispEntry PointerRow(DISPID id) {
  return DispProperty<CPowerDialCtrl, int32_t>(id, "ControlPointer", VxKind::Long, &CPowerDialCtrl::GetControlPointer);
}

}  // namespace

const CVxDispMap& CUpsBatteryCtrlCtrl::GetDispMap() const {
  using C = CPowerDialCtrl;
  static const CVxDispMap map(
      nullptr,
      {DispProperty<CUpsBatteryCtrlCtrl, short>(1, "PoleWidth", VxKind::Short, &CUpsBatteryCtrlCtrl::GetPoleWidth,
                                                &CUpsBatteryCtrlCtrl::SetPoleWidth),
       DispProperty<CUpsBatteryCtrlCtrl, short>(2, "PoleHeight", VxKind::Short, &CUpsBatteryCtrlCtrl::GetPoleHeight,
                                                &CUpsBatteryCtrlCtrl::SetPoleHeight),
       ColorRow(3, "BkColor", &C::GetBkColor, &C::SetBkColor),
       TextRow<C>(4, "FirstText", &C::GetFirstText, &C::SetFirstText),
       LongRow(5, "FirstTextX", &C::GetFirstTextX, &C::SetFirstTextX),
       LongRow(6, "FirstTextY", &C::GetFirstTextY, &C::SetFirstTextY),
       ColorRow(7, "FirstTextColor", &C::GetFirstTextColor, &C::SetFirstTextColor),
       TextRow<C>(8, "SecondText", &C::GetSecondText, &C::SetSecondText),
       ColorRow(9, "SecondTextColor", &C::GetSecondTextColor, &C::SetSecondTextColor),
       LongRow(10, "SecondTextX", &C::GetSecondTextX, &C::SetSecondTextX),
       LongRow(11, "SecondTextY", &C::GetSecondTextY, &C::SetSecondTextY),
       PointerRow(12),
       DispProperty<CVxOleControl, int32_t>(DISPID_READYSTATE, "ReadyState", VxKind::Long,
                                            &CVxOleControl::GetReadyState)});
  return map;
}

void CUpsBatteryCtrlCtrl::DoPropExchange(CVxPropExchange& px) {
  px.PX_Short("PoleWidth", m_nPoleWidth, 16);
  px.PX_Short("PoleHeight", m_nPoleHeight, 16);
  px.PX_Long("FirstTextX", m_lFirstTextX, 0);
  px.PX_Long("FirstTextY", m_lFirstTextY, 16);
  px.PX_Long("SecondTextX", m_lSecondTextX, 0);
  px.PX_Long("SecondTextY", m_lSecondTextY, 16);
  px.PX_String("FirstText", m_strFirstText, "Battery");
  px.PX_String("SecondText", m_strSecondText, "Capacity");
  px.PX_Color("BkColor", m_clrBk, 0x00FFFFFF);
  px.PX_Color("FirstTextColor", m_clrFirstText, 0);
  px.PX_Color("SecondTextColor", m_clrSecondText, 0);
  px.PX_Font("FirstTextFont", m_fontFirst, DefaultFont());
  px.PX_Font("SecondTextFont", m_fontSecond, DefaultFont());
}

std::vector<CVxPropertyPage*> CUpsBatteryCtrlCtrl::CreatePropertyPages() const {
  auto* self = const_cast<CUpsBatteryCtrlCtrl*>(this);
  return {new CUpsBatteryCtrlPropPage(self), new CUpsBatteryCtrlPolePropPage(self), new CVxStockFontPage(self),
          new CUpsBatteryCtrlColorPropPage(self)};
}

QString CUpsBatteryCtrlCtrl::GetUserTypeName() const { return PowerDialString(3); }

// ---- the caption box ----

CUpsGenericCtrlCtrl::CUpsGenericCtrlCtrl(QWidget* parent) : CPowerDialCtrl(parent, "First", "Second", 1, 1) {}

void CUpsGenericCtrlCtrl::OnDraw(QPainter& p, const QRect& bounds) {
  p.save();
  p.setClipRect(bounds);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(bounds.adjusted(0, 0, -1, -1));
  p.fillRect(bounds.adjusted(1, 1, -1, -1), vxgui::ColorFromRef(m_clrBk));
  // Placed as stored; the clip cuts what lies outside.
  const QPoint o = bounds.topLeft();
  DrawCaption(p, o, m_strFirstText, m_fontFirst, m_clrFirstText, m_lFirstTextX, m_lFirstTextY);
  DrawCaption(p, o, m_strSecondText, m_fontSecond, m_clrSecondText, m_lSecondTextX, m_lSecondTextY);
  p.restore();
}

HRESULT CUpsGenericCtrlCtrl::ShowPropertyPage() {
  CVxPropertyFrame::RunOver(this, tr("Ups control"), CreatePropertyPages());
  return S_OK;
}

const CVxDispMap& CUpsGenericCtrlCtrl::GetDispMap() const {
  using C = CPowerDialCtrl;
  static const CVxDispMap map(
      nullptr, {TextRow<C>(1, "FirstText", &C::GetFirstText, &C::SetFirstText),
                TextRow<C>(2, "SecondText", &C::GetSecondText, &C::SetSecondText),
                LongRow(3, "FirstTextX", &C::GetFirstTextX, &C::SetFirstTextX),
                LongRow(4, "FirstTextY", &C::GetFirstTextY, &C::SetFirstTextY),
                LongRow(5, "SecondTextX", &C::GetSecondTextX, &C::SetSecondTextX),
                LongRow(6, "SecondTextY", &C::GetSecondTextY, &C::SetSecondTextY),
                ColorRow(7, "FirstTextColor", &C::GetFirstTextColor, &C::SetFirstTextColor),
                ColorRow(8, "SecondTextColor", &C::GetSecondTextColor, &C::SetSecondTextColor),
                ColorRow(9, "BkColor", &C::GetBkColor, &C::SetBkColor),
                PointerRow(10),
                DispMethod<CUpsGenericCtrlCtrl>(13, "ShowPropertyPage", &CUpsGenericCtrlCtrl::ShowPropertyPage)});
  return map;
}

void CUpsGenericCtrlCtrl::DoPropExchange(CVxPropExchange& px) {
  px.PX_Color("BkColor", m_clrBk, 0x00FFFFFF);
  px.PX_Color("FirstTextColor", m_clrFirstText, 0);
  px.PX_Color("SecondTextColor", m_clrSecondText, 0);
  px.PX_String("FirstText", m_strFirstText, "First");
  px.PX_String("SecondText", m_strSecondText, "Second");
  px.PX_Long("FirstTextX", m_lFirstTextX, 1);
  px.PX_Long("FirstTextY", m_lFirstTextY, 1);
  px.PX_Long("SecondTextX", m_lSecondTextX, 1);
  px.PX_Long("SecondTextY", m_lSecondTextY, 1);
  px.PX_Font("FirstTextFont", m_fontFirst, DefaultFont());
  px.PX_Font("SecondTextFont", m_fontSecond, DefaultFont());
}

std::vector<CVxPropertyPage*> CUpsGenericCtrlCtrl::CreatePropertyPages() const {
  auto* self = const_cast<CUpsGenericCtrlCtrl*>(this);
  return {new CUpsGenericCtrlPropPage(self), new CUpsGenericCtrlStylePropPage(self),
          new CUpsGenericCtrlColorPropPage(self), new CVxStockFontPage(self)};
}

QString CUpsGenericCtrlCtrl::GetUserTypeName() const { return PowerDialString(1); }

QString PowerDialString(int id) {
  switch (id) {
    case 1: return "UpsGenericCtrl Control";
    case 2: return "UpsGenericCtrl Property Page";
    case 3: return "UpsBatteryCtrl Control";
    case 4: return "UpsBatteryCtrl Property Page";
    case 200:
    case 201: return "General";
    case 202: return "Style";
    case 203: return "UpsGenericCtrl Style Property Page";
    case 204: return "Color";
    case 205: return "UpsGenericCtrl Color Property Page";
    case 206: return "UpsGenericCtrl Font Property Page";
    case 207: return "Font";
    case 208: return "UpsBatteryCtrl Color Property Page";
    case 209: return "Color";
    case 210: return "UpsBatteryCtrl Pole Property Page";
    case 211: return "Pole";
  }
  return {};
}
