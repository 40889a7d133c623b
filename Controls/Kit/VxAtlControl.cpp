#include "ControlKit/VxAtlControl.h"

#include <QMouseEvent>

#include "ControlKit/VxOleControl.h"

CVxAtlControl::CVxAtlControl(QWidget* parent) : CVxControl(parent) {}

bool CVxAtlControl::SaveStream(CArchive& ar) const {
  const QSize extent = GetExtent();
  ar << kStreamVersion << uint32_t(extent.width()) << uint32_t(extent.height());
  for (const tagPropMapEntry& e : GetPropertyMap()) {
    CVxValue v;
    GetProperty(e.dispid, v);
    ar << e.vt;
    if (e.vt == VT_I2) ar << int16_t(v.num);
    else ar << int32_t(v.num);
  }
  return !ar.IsFailed();
}

bool CVxAtlControl::LoadStream(CArchive& ar) {
  uint32_t version = 0, cx = 0, cy = 0;
  ar >> version >> cx >> cy;
  if (ar.IsFailed() || version > kStreamVersion) {
    ar.SetFailed();
    return false;
  }
  // All of the stream is read before any of it is applied.
  std::vector<CVxValue> values;
  for (const tagPropMapEntry& e : GetPropertyMap()) {
    uint16_t vt = 0;
    ar >> vt;
    if (ar.IsFailed() || vt != e.vt) {
      ar.SetFailed();
      return false;
    }
    if (vt == VT_I2) {
      int16_t v = 0;
      ar >> v;
      values.push_back(CVxValue::Short(v));
    } else {
      int32_t v = 0;
      ar >> v;
      values.push_back(CVxValue::Long(v));
    }
    if (ar.IsFailed()) return false;
  }
  m_extent = QSize(int(std::min<uint32_t>(cx, INT32_MAX)), int(std::min<uint32_t>(cy, INT32_MAX)));
  m_bLoading = true;
  const auto map = GetPropertyMap();
  for (size_t i = 0; i < map.size(); ++i) PutProperty(map[i].dispid, values[i]);
  m_bLoading = false;
  update();
  return true;
}

QSize CVxAtlControl::GetExtent() const {
  const QSize px(CVxOleControl::HimetricToPixel(m_extent.width()), CVxOleControl::HimetricToPixel(m_extent.height()));
  if (!testAttribute(Qt::WA_Resized) || px == size()) return m_extent;
  return QSize(CVxOleControl::PixelToHimetric(width()), CVxOleControl::PixelToHimetric(height()));
}

QSize CVxAtlControl::ExtentPixels() const {
  const QSize e = m_bLoading ? m_extent : GetExtent();
  return QSize(CVxOleControl::HimetricToPixel(e.width()), CVxOleControl::HimetricToPixel(e.height()));
}

void CVxAtlControl::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }
void CVxAtlControl::mouseDoubleClickEvent(QMouseEvent* event) { QWidget::mouseDoubleClickEvent(event); }
