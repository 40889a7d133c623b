// The base of the display controls whose stored form is a property map: version
// 0x00000300, the extent (_cx, _cy, HIMETRIC), then each mapped property as its variant
// type (16 bits) and value. Loading applies the values through the class's own puts in
// map order, so each is checked as a caller's would be.
#pragma once

#include <QSize>
#include <vector>

#include "ControlKit/VxControl.h"

class CVxPropertyPage;

inline constexpr uint16_t VT_I2 = 2;
inline constexpr uint16_t VT_I4 = 3;

class CVxAtlControl : public CVxControl {
  Q_OBJECT

 public:
  static constexpr uint32_t kStreamVersion = 0x00000300;

  struct tagPropMapEntry {
    const char* name;  // the stored name
    DISPID dispid;
    uint16_t vt;  // VT_I2 or VT_I4
  };

  explicit CVxAtlControl(QWidget* parent = nullptr);

  virtual std::vector<tagPropMapEntry> GetPropertyMap() const { return {}; }

  // A newer version, a stream shorter than its form or a variant type other than the
  // map's is refused and every value stays; a value its put refuses keeps the current
  // one.
  bool SaveStream(CArchive& ar) const override;
  bool LoadStream(CArchive& ar) override;

  // The extent the control stores (HIMETRIC): the loaded or default one until the
  // host sizes the widget otherwise, then the widget's size.
  virtual QSize GetExtent() const;
  void SetExtent(QSize himetric) { m_extent = himetric; }
  // The extent in pixels: while a stream is applied, the stream's.
  QSize ExtentPixels() const;
  bool IsLoadingStream() const { return m_bLoading; }

  void SetDirty(bool dirty = true) { m_bDirty = dirty; }
  bool IsDirty() const { return m_bDirty; }

  // The class's pages, new each time, in tab order (caller owns them).
  virtual std::vector<CVxPropertyPage*> CreatePropertyPages() const { return {}; }

 protected:
  // The sinks' veto (true: go ahead) and notice; frozen events ask and tell nothing.
  bool FireOnRequestEdit(DISPID dispid) const { return AreEventsFrozen() || BoundPropertyRequestEdit(dispid); }
  void FireOnChanged(DISPID dispid) {
    if (!AreEventsFrozen()) BoundPropertyChanged(dispid);
  }
  // The classes fire only the events they declare.
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  QSize m_extent{5080, 5080};

 private:
  bool m_bDirty = false;
  bool m_bLoading = false;
};
