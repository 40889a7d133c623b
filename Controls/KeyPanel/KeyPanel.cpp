#include "KeyPanel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "VxGUI/DialogUnits.h"

CKeyPanelCtrl::CKeyPanelCtrl(QWidget* parent) : CVxOleControl(parent) {
  InternalSetReadyState(READYSTATE_LOADING);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

HRESULT CKeyPanelCtrl::SetLegendTextEx(std::string text) {
  m_strLegendTextEx = std::move(text);
  SetModifiedFlag();
  update(m_rcText);
  return S_OK;
}

HRESULT CKeyPanelCtrl::SetLegendText(std::string text) {
  if (text == m_strLegendText) return S_OK;
  m_strLegendText = std::move(text);
  BoundPropertyChanged(2);
  SetModifiedFlag();
  update(m_rcText);
  return S_OK;
}

HRESULT CKeyPanelCtrl::SetBkColor(COLORREF c) {
  if (c == m_clrBk) return S_OK;
  m_clrBk = c;
  SetModifiedFlag();
  InvalidateControl();
  return S_OK;
}

HRESULT CKeyPanelCtrl::SetTextColor(COLORREF c) {
  if (c == m_clrText) return S_OK;
  m_clrText = c;
  SetModifiedFlag();
  update(m_rcText);
  return S_OK;
}

HRESULT CKeyPanelCtrl::SetLegendColor(COLORREF c) {
  if (c == m_clrLegend) return S_OK;
  m_clrLegend = c;
  SetModifiedFlag();
  update(m_rcBar);
  return S_OK;
}

HRESULT CKeyPanelCtrl::SetAlignment(int32_t alignment) {
  if (alignment < 0 || alignment > 2 || alignment == m_lAlignment) return S_OK;
  m_lAlignment = alignment;
  SetModifiedFlag();
  update(m_rcText);
  return S_OK;
}

HRESULT CKeyPanelCtrl::SetLegendFont(const tagVxFont* font) {
  m_font = font ? *font : DefaultFont();
  SetModifiedFlag();
  InvalidateControl();
  return S_OK;
}

bool CKeyPanelCtrl::GetFontProperty(const std::string& name, tagVxFont& font) const {
  if (name != "LegendFont") return false;
  font = m_font;
  return true;
}

HRESULT CKeyPanelCtrl::PutFontProperty(const std::string& name, const tagVxFont& font) {
  return name == "LegendFont" ? SetLegendFont(&font) : DISP_E_MEMBERNOTFOUND;
}

QRect CKeyPanelCtrl::TextAreaOf(const QRect& bounds) {
  // Worked out from the bounds' top-left: the left half.
  return QRect(bounds.topLeft(), QSize(bounds.width() / 2, bounds.height()));
}

QRect CKeyPanelCtrl::BarAreaOf(const QRect& bounds) {
  const int half = bounds.width() / 2, h = bounds.height();
  const int left = half + 1 + 2, right = bounds.width() - 2;  // right and bottom exclusive
  const int top = h / 3, bottom = h - h / 3;
  return QRect(bounds.left() + left, bounds.top() + top, right - left, bottom - top);
}

void CKeyPanelCtrl::OnDraw(QPainter& p, const QRect& bounds) {
  p.save();
  p.fillRect(bounds, vxgui::ColorFromRef(m_clrBk));
  m_rcText = TextAreaOf(bounds);
  const Qt::Alignment h = m_lAlignment == 1 ? Qt::AlignHCenter : m_lAlignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
  p.setFont(m_font.ToQFont());
  p.setPen(vxgui::ColorFromRef(m_clrText));
  p.drawText(m_rcText, int(h | Qt::AlignVCenter | Qt::TextSingleLine), QString::fromStdString(m_strLegendText));
  m_rcBar = BarAreaOf(bounds);
  if (m_rcBar.isValid()) p.fillRect(m_rcBar, vxgui::ColorFromRef(m_clrLegend));
  p.restore();
}

void CKeyPanelCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  OnDraw(p, rect());
}

void CKeyPanelCtrl::showEvent(QShowEvent* event) {
  // The window's creation gives the default font, unless stored data gave one.
  if (!m_bCreated) {
    m_bCreated = true;
    if (!m_bFontLoaded) m_font = DefaultFont();
  }
  CVxOleControl::showEvent(event);
}

bool CKeyPanelCtrl::LoadStream(CArchive& ar) {
  const bool ok = CVxOleControl::LoadStream(ar);
  m_bFontLoaded = m_bFontLoaded || ok;
  return ok;
}

void CKeyPanelCtrl::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }
void CKeyPanelCtrl::mouseDoubleClickEvent(QMouseEvent* event) { QWidget::mouseDoubleClickEvent(event); }

const CVxDispMap& CKeyPanelCtrl::GetDispMap() const {
  using C = CKeyPanelCtrl;
  static const CVxDispMap map(
      nullptr,
      {DispProperty<C, std::string>(1, "LegendTextEx", VxKind::Text, &C::GetLegendTextEx, &C::SetLegendTextEx),
       DispProperty<C, std::string>(2, "LegendText", VxKind::Text, &C::GetLegendText, &C::SetLegendText),
       DispProperty<C, COLORREF>(3, "BkColor", VxKind::Color, &C::GetBkColor, &C::SetBkColor),
       DispProperty<C, COLORREF>(4, "TextColor", VxKind::Color, &C::GetTextColor, &C::SetTextColor),
       DispProperty<C, COLORREF>(5, "LegendColor", VxKind::Color, &C::GetLegendColor, &C::SetLegendColor),
       DispProperty<C, int32_t>(6, "Alignment", VxKind::Long, &C::GetAlignment, &C::SetAlignment),
       DispProperty<C, int32_t>(7, "ControlPointer", VxKind::Long, &C::GetControlPointer),
       DispProperty<CVxOleControl, int32_t>(DISPID_READYSTATE, "ReadyState", VxKind::Long,
                                            &CVxOleControl::GetReadyState)});
  return map;
}

void CKeyPanelCtrl::DoPropExchange(CVxPropExchange& px) {
  px.PX_String("LegendText", m_strLegendText, "Legend");
  px.PX_String("LegendTextEx", m_strLegendTextEx, "LegendEx");
  px.PX_Color("BkColor", m_clrBk, 0x00FFFFFF);
  px.PX_Color("TextColor", m_clrText, 0);
  px.PX_Color("LegendColor", m_clrLegend, 0);
  // The stored name has always been spelt so; stored dialogs and bags rely on it.
  px.PX_Long("Alginment", m_lAlignment, 1);
  px.PX_Font("LegendFont", m_font, DefaultFont());
  // A bag's load always succeeds; a stream's counts once it has succeeded (LoadStream).
  if (px.GetMode() == CVxPropExchange::Load && !px.Archive()) m_bFontLoaded = true;
}

std::vector<CVxPropertyPage*> CKeyPanelCtrl::CreatePropertyPages() const {
  auto* self = const_cast<CKeyPanelCtrl*>(this);
  return {new CKeyPanelPropPage(self), new CKeyPanelColorPage(self), new CVxStockFontPage(self)};
}

QString CKeyPanelCtrl::GetUserTypeName() const { return KeyPanelString(1); }

// ---- the pages: values by name through dispatch ----

namespace {

bool GetByName(CVxControl* c, const char* name, CVxValue& out) {
  if (!c) return false;
  const tagDispEntry* e = c->GetDispMap().Find(std::string(name));
  return e && c->GetProperty(e->dispid, out) == S_OK;
}

void PutByName(CVxControl* c, const char* name, const CVxValue& v) {
  if (!c) return;
  if (const tagDispEntry* e = c->GetDispMap().Find(std::string(name))) c->PutProperty(e->dispid, v);
}

}  // namespace

CKeyPanelPropPage::CKeyPanelPropPage(CVxControl* control)
    : CVxPropertyPage(KeyPanelString(200), 250, 74, "MS Sans Serif", 9), m_control(control) {
  setObjectName("200");
  vxgui::CDialogUnits du(font());
  AddStatic(-1, tr("Legend Text"), 15, 17, 60, 10);
  m_text = new QLineEdit(this);
  m_text->setObjectName("201");
  m_text->setGeometry(du.Rect(80, 15, 150, 13));
  AddStatic(-1, tr("Alignment"), 15, 42, 60, 10);
  m_alignment = new QComboBox(this);
  m_alignment->setObjectName("210");
  m_alignment->setEditable(true);
  m_alignment->setGeometry(du.Rect(80, 40, 80, 13));
  CVxValue text, alignment;
  if (GetByName(control, "LegendText", text)) m_text->setText(QString::fromStdString(text.text));
  GetByName(control, "Alignment", alignment);
  m_alignment->addItems({"Left--0", "Center--1", "Right--2"});
  // Opens on the current alignment.
  m_alignment->setCurrentIndex(alignment.kind == VxKind::Long && alignment.num >= 0 && alignment.num <= 2
                                   ? int(alignment.num)
                                   : -1);
  connect(m_text, &QLineEdit::textEdited, this, [this] { SetModifiedFlag(true); });
  connect(m_alignment, &QComboBox::currentIndexChanged, this, [this] { SetModifiedFlag(true); });
}

bool CKeyPanelPropPage::Apply() {
  PutByName(m_control, "LegendText", CVxValue::Text(m_text->text().toStdString()));
  PutByName(m_control, "Alignment", CVxValue::Long(m_alignment->currentIndex()));
  return true;
}

namespace {
struct ColorRow {
  const char* label;
  const char* property;
  int edit, button;
};
const ColorRow kColorRows[3] = {{"TextColor", "TextColor", 207, 204},
                                {"LegendColor", "LegendColor", 208, 209},
                                {"BkColor", "BkColor", 203, 205}};
}  // namespace

CKeyPanelColorPage::CKeyPanelColorPage(CVxControl* control)
    : CVxPropertyPage(KeyPanelString(202), 241, 97, "Microsoft Sans Serif", 9), m_control(control) {
  setObjectName("201");
  vxgui::CDialogUnits du(font());
  for (int i = 0; i < 3; ++i) {
    const ColorRow& row = kColorRows[i];
    const int y = 15 + i * 25;
    AddStatic(-1, tr(row.label), 12, y + 2, 55, 10);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(row.edit));
    edit->setReadOnly(true);
    edit->setGeometry(du.Rect(70, y, 80, 13));
    auto* button = new CVxColorButton(tr("SelectColor..."), this);
    button->setObjectName(QString::number(row.button));
    button->setGeometry(du.Rect(160, y - 1, 60, 15));
    CVxValue v;
    if (GetByName(control, row.property, v) && v.kind == VxKind::Color) m_colors[i] = COLORREF(v.num);
    edit->setText(ColorText(m_colors[i], ","));
    connect(button, &CVxColorButton::chosen, this, [this, edit, i](COLORREF color) {
      m_colors[i] = color;
      edit->setText(ColorText(color, ","));
      SetModifiedFlag(true);
    });
  }
}

QLineEdit* CKeyPanelColorPage::Edit(int id) const { return findChild<QLineEdit*>(QString::number(id)); }
CVxColorButton* CKeyPanelColorPage::Button(int id) const { return findChild<CVxColorButton*>(QString::number(id)); }

bool CKeyPanelColorPage::Apply() {
  for (int i = 0; i < 3; ++i) PutByName(m_control, kColorRows[i].property, CVxValue::Color(m_colors[i]));
  return true;
}

QString KeyPanelString(int id) {
  switch (id) {
    case 1: return "KeyPanel Control";
    case 2: return "KeyPanel Property Page";
    case 200: return "Text";
    case 201: return "KeyPanel Property Color Page";
    case 202: return "Color";
  }
  return {};
}
