#include "Arrow.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cstdlib>

#include "ArrowIds.h"
#include "VxGUI/DialogUnits.h"

namespace {
enum { kHeight, kBotLen, kTopOffset, kBotOffset };
}

CArrowCtrl::CArrowCtrl(QWidget* parent) : CVxAtlControl(parent) {
  // The shadow colour once, at creation, for both pens.
  m_pen = palette().color(QPalette::Dark);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

tagRange CArrowCtrl::Range(int which) const {
  const QSize px = ExtentPixels();
  const bool across = m_nStyle == ToLeft || m_nStyle == ToRight;
  const int32_t along = across ? px.width() : px.height();
  const int32_t other = across ? px.height() : px.width();
  switch (which) {
    case kHeight: return {0, along};
    case kBotLen: return {0, other};
    case kTopOffset: return {-(std::abs(other) / 2), std::abs(other) / 2};
    default: {
      const int64_t d = std::llabs(int64_t(other) - m_lBottomLength) / 2;
      const int32_t half = int32_t(std::min<int64_t>(d, INT32_MAX));
      return {-half, half};
    }
  }
}

HRESULT CArrowCtrl::GetHeightRange(tagRange* range) const { return range ? (*range = Range(kHeight), S_OK) : S_FALSE; }
HRESULT CArrowCtrl::GetBotLenRange(tagRange* range) const { return range ? (*range = Range(kBotLen), S_OK) : S_FALSE; }
HRESULT CArrowCtrl::GetTopOffsetRange(tagRange* range) const {
  return range ? (*range = Range(kTopOffset), S_OK) : S_FALSE;
}
HRESULT CArrowCtrl::GetBotOffsetRange(tagRange* range) const {
  return range ? (*range = Range(kBotOffset), S_OK) : S_FALSE;
}

HRESULT CArrowCtrl::SetArrowHeight(int32_t height) {
  if (height < 0 || height == m_lHeight) return S_FALSE;
  if (!FireOnRequestEdit(1)) return S_FALSE;
  if (height > Range(kHeight).lMax) return S_FALSE;
  SetDirty();
  m_lHeight = height;
  FireOnChanged(1);
  update();
  return S_OK;
}

HRESULT CArrowCtrl::SetArrowBottomLength(int32_t length) {
  if (length < 0 || length == m_lBottomLength || length > Range(kBotLen).lMax) return S_OK;
  m_lBottomLength = length;
  update();
  return S_OK;
}

HRESULT CArrowCtrl::SetArrowStyle(short style) {
  if (style == m_nStyle || style < ToLeft || style > ToBottom) return S_FALSE;
  m_nStyle = style;
  // In this order: the base offset's range depends on the clamped base width.
  m_lHeight = std::min(m_lHeight, Range(kHeight).lMax);
  m_lBottomLength = std::min(m_lBottomLength, Range(kBotLen).lMax);
  const tagRange tip = Range(kTopOffset);
  m_lTopOffset = m_lTopOffset < 0 ? std::max(m_lTopOffset, tip.lMin) : std::min(m_lTopOffset, tip.lMax);
  const tagRange base = Range(kBotOffset);
  m_lBottomOffset = m_lBottomOffset < 0 ? std::max(m_lBottomOffset, base.lMin) : std::min(m_lBottomOffset, base.lMax);
  SetDirty();
  update();
  return S_OK;
}

HRESULT CArrowCtrl::PutInRange(int which, int32_t& field, int32_t value) {
  const tagRange r = Range(which);
  if (value < r.lMin || value > r.lMax) return S_FALSE;
  field = value;  // also when equal
  update();
  return S_OK;
}

HRESULT CArrowCtrl::SetTopOffset(int32_t offset) { return PutInRange(kTopOffset, m_lTopOffset, offset); }
HRESULT CArrowCtrl::SetBottomOffset(int32_t offset) { return PutInRange(kBotOffset, m_lBottomOffset, offset); }

void CArrowCtrl::Draw(QPainter& painter, const QRect& bounds) const {
  painter.save();
  painter.fillRect(bounds, vxgui::ColorFromRef(AmbientBackColor()));
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Worked out from the bounds' top-left, so a picture drawn elsewhere lands in place.
  painter.translate(bounds.topLeft());
  const int l = 1, t = 1, r = bounds.width() - 1, b = bounds.height() - 1;
  const int H = m_lHeight, B = m_lBottomLength, T = m_lTopOffset, O = m_lBottomOffset;
  QPolygon thick, thick2, thin, thin2;
  switch (m_nStyle) {
    case ToBottom: {
      const int y0 = b - H;
      const QPoint tip(r / 2 + T, b), p1((r - B) / 2 + O, y0), p2((r + B) / 2 + O, y0);
      thick << QPoint(l, y0) << QPoint(l, t) << QPoint(r, t);
      thin << QPoint(r, t) << QPoint(r, y0) << p2 << tip << p1 << QPoint(l, y0);
      break;
    }
    case ToTop: {
      const int y0 = t + H;
      const QPoint tip(r / 2 + T, t), p1((r - B) / 2 + O, y0), p2((r + B) / 2 + O, y0);
      thick << QPoint(l, b) << QPoint(l, y0) << p1;
      thick2 << p2 << QPoint(r, y0);
      thin << p1 << tip << p2;
      thin2 << QPoint(r, y0) << QPoint(r, b) << QPoint(l, b);
      break;
    }
    case ToRight: {
      const int x0 = r - H;
      const QPoint tip(r, b / 2 + T), p1(x0, (b - B) / 2 + O), p2(x0, (b + B) / 2 + O);
      thick << QPoint(l, b) << QPoint(l, t) << QPoint(x0, t);
      thin << QPoint(x0, t) << p1 << tip << p2 << QPoint(x0, b) << QPoint(l, b);
      break;
    }
    default: {
      const int x0 = l + H;
      const QPoint tip(l, b / 2 + T), p1(x0, (b - B) / 2 + O), p2(x0, (b + B) / 2 + O);
      thick << p1 << QPoint(x0, t) << QPoint(r, t);
      thick2 << QPoint(x0, b) << p2;
      thin << p2 << tip << p1;
      thin2 << QPoint(r, t) << QPoint(r, b) << QPoint(x0, b);
      break;
    }
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(m_pen, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  for (const QPolygon& line : {thick, thick2})
    if (line.size() > 1) painter.drawPolyline(line);
  painter.setPen(QPen(m_pen, 1));
  for (const QPolygon& line : {thin, thin2})
    if (line.size() > 1) painter.drawPolyline(line);
  painter.restore();
}

void CArrowCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Draw(p, rect());
}

void CArrowCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !AreEventsFrozen()) FireEvent(DISPID_DBLCLICK);
  QWidget::mouseDoubleClickEvent(event);
}

HRESULT CArrowCtrl::ShowPropertyPage() {
  CVxPropertyFrame::RunOver(this, tr("Arrow control"), CreatePropertyPages());
  return S_OK;
}

const CVxDispMap& CArrowCtrl::GetDispMap() const {
  static const CVxDispMap map(
      nullptr, {DispProperty<CArrowCtrl, int32_t>(1, "ArrowHeight", VxKind::Long, &CArrowCtrl::GetArrowHeight,
                                                  &CArrowCtrl::SetArrowHeight),
                DispProperty<CArrowCtrl, int32_t>(2, "ArrowBottomLength", VxKind::Long,
                                                  &CArrowCtrl::GetArrowBottomLength, &CArrowCtrl::SetArrowBottomLength),
                DispProperty<CArrowCtrl, short>(3, "ArrowStyle", VxKind::Short, &CArrowCtrl::GetArrowStyle,
                                                &CArrowCtrl::SetArrowStyle),
                DispProperty<CArrowCtrl, int32_t>(4, "TopOffset", VxKind::Long, &CArrowCtrl::GetTopOffset,
                                                  &CArrowCtrl::SetTopOffset),
                DispProperty<CArrowCtrl, int32_t>(5, "BottomOffset", VxKind::Long, &CArrowCtrl::GetBottomOffset,
                                                  &CArrowCtrl::SetBottomOffset),
                DispOutMethod<CArrowCtrl, tagRange>(10, "GetHeightRange", VxKind::Range, &CArrowCtrl::GetHeightRange),
                DispOutMethod<CArrowCtrl, tagRange>(11, "GetBotLenRange", VxKind::Range, &CArrowCtrl::GetBotLenRange),
                DispOutMethod<CArrowCtrl, tagRange>(12, "GetTopOffsetRange", VxKind::Range,
                                                    &CArrowCtrl::GetTopOffsetRange),
                DispOutMethod<CArrowCtrl, tagRange>(13, "GetBotOffsetRange", VxKind::Range,
                                                    &CArrowCtrl::GetBotOffsetRange),
                DispMethod<CArrowCtrl>(14, "ShowPropertyPage", &CArrowCtrl::ShowPropertyPage)});
  return map;
}

std::vector<CVxAtlControl::tagPropMapEntry> CArrowCtrl::GetPropertyMap() const {
  return {{"ArrowStyle", 3, VT_I2},
          {"ArrowHeight", 1, VT_I4},
          {"ArrowBottomLength", 2, VT_I4},
          {"ArrowTopOffset", 4, VT_I4},
          {"ArrowBottomOffset", 5, VT_I4}};
}

std::vector<CVxPropertyPage*> CArrowCtrl::CreatePropertyPages() const {
  auto* self = const_cast<CArrowCtrl*>(this);
  return {new CArrowCtrlStylePP(self), new CArrowCtrlPP(self)};
}

// ---- the pages ----

CArrowCtrlStylePP::CArrowCtrlStylePP(CVxControl* control)
    : CVxPropertyPage(ArrowString(118), 271, 105, "MS Sans Serif", 8), m_control(control) {
  setObjectName("122");
  AddStatic(-1, tr("Style"), 27, 44, 40, 10);
  vxgui::CDialogUnits du(font());
  m_list = new QComboBox(this);
  m_list->setObjectName("214");
  m_list->setGeometry(du.X(90), du.Y(41), du.X(114), du.Y(13));
  m_list->addItems({"TO_LEFT", "TO_TOP", "TO_RIGHT", "TO_BOTTOM"});
  m_list->setCurrentIndex(3);
  connect(m_list, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0 || !m_control) return;
    m_control->PutProperty(3, CVxValue::Short(short(index)));
    SetModifiedFlag(true);
  });
}

CArrowCtrlPP::CArrowCtrlPP(CVxControl* control)
    : CVxPropertyPage(ArrowString(113), 271, 137, "MS Sans Serif", 9), m_control(control) {
  setObjectName("107");
  struct Row {
    const char* label;
    int y, editX, editY, editId;
    DISPID dispid;
  };
  const Row rows[4] = {{"Height", 15, 79, 14, 206, 1},
                       {"BottomLength", 41, 79, 38, 208, 2},
                       {"TopOffset", 71, 80, 70, 210, 4},
                       {"BottomOffset", 98, 79, 96, 212, 5}};
  vxgui::CDialogUnits du(font());
  for (int i = 0; i < 4; ++i) {
    const Row& row = rows[i];
    AddStatic(-1, tr(row.label), 8, row.y, 65, 10);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(row.editId));
    edit->setReadOnly(true);
    edit->setGeometry(du.Rect(row.editX, row.editY, 47, 15));
    auto* spin = new vxgui::CSpinButtonCtrl(this);
    spin->setObjectName(QString::number(row.editId + 1));
    spin->SetBuddy(edit);
    spin->adjustSize();
    spin->move(edit->geometry().right() + 1, edit->y() + (edit->height() - spin->height()) / 2);
    m_spins[i] = spin;
    // A step shows in the edit: that new position goes to the property at once.
    connect(edit, &QLineEdit::textChanged, this, [this, spin, dispid = row.dispid] {
      if (m_bSyncing || !m_control) return;
      m_control->PutProperty(dispid, CVxValue::Long(spin->GetPos()));
      SetModifiedFlag(true);
    });
  }
}

void CArrowCtrlPP::showEvent(QShowEvent* event) {
  if (m_control) {
    m_bSyncing = true;
    // Each spin's range from its range method, its position from its property.
    const DISPID properties[4] = {1, 2, 4, 5}, ranges[4] = {10, 11, 12, 13};
    // The spins hold 16 bits.
    auto to16 = [](int64_t v) { return int(std::clamp<int64_t>(v, -32768, 32767)); };
    for (int i = 0; i < 4; ++i) {
      CVxValue range, value;
      if (m_control->Invoke(ranges[i], {}, &range) == S_OK && range.kind == VxKind::Range)
        m_spins[i]->SetRange(to16(range.range.lMin), to16(range.range.lMax));
      if (m_control->GetProperty(properties[i], value) == S_OK) m_spins[i]->SetPos(to16(value.num));
    }
    m_bSyncing = false;
  }
  CVxPropertyPage::showEvent(event);
}

QString ArrowString(int id) {
  switch (id) {
    case 113: return "ArrowParam";
    case 114:
    case 115: return "Arrow";
    case 118: return "ArrowStylePP";
    case 119: return "Help File Name";
    case 120: return "Your Help String";
  }
  return {};
}
