// The callout frame: the outline of a rectangle with a triangular pointer on one side.
// Every range is computed from the extent in pixels and the style; loading checks the
// stored values against the stream's extent, later puts against the widget's size.
#pragma once

#include <QComboBox>
#include <QPointer>

#include "ControlKit/PropertyFrame.h"
#include "ControlKit/VxAtlControl.h"
#include "VxGUI/SpinButtonCtrl.h"

class CArrowCtrl : public CVxAtlControl {
  Q_OBJECT

 public:
  enum Style : short { ToLeft = 0, ToTop = 1, ToRight = 2, ToBottom = 3 };

  explicit CArrowCtrl(QWidget* parent = nullptr);

  int32_t GetArrowHeight() const { return m_lHeight; }
  HRESULT SetArrowHeight(int32_t height);
  int32_t GetArrowBottomLength() const { return m_lBottomLength; }
  // Refusals answer S_OK as well.
  HRESULT SetArrowBottomLength(int32_t length);
  short GetArrowStyle() const { return m_nStyle; }
  HRESULT SetArrowStyle(short style);
  int32_t GetTopOffset() const { return m_lTopOffset; }
  HRESULT SetTopOffset(int32_t offset);
  int32_t GetBottomOffset() const { return m_lBottomOffset; }
  HRESULT SetBottomOffset(int32_t offset);

  HRESULT GetHeightRange(tagRange* range) const;
  HRESULT GetBotLenRange(tagRange* range) const;
  HRESULT GetTopOffsetRange(tagRange* range) const;
  HRESULT GetBotOffsetRange(tagRange* range) const;
  HRESULT ShowPropertyPage();

  const CVxDispMap& GetDispMap() const override;
  std::vector<tagPropMapEntry> GetPropertyMap() const override;
  std::vector<CVxPropertyPage*> CreatePropertyPages() const override;

  // The outline within `bounds`, in the pen colour taken at creation.
  void Draw(QPainter& painter, const QRect& bounds) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  tagRange Range(int which) const;
  HRESULT PutInRange(int which, int32_t& field, int32_t value);

  int32_t m_lHeight = 20;
  int32_t m_lBottomLength = 20;
  int32_t m_lTopOffset = 0;
  int32_t m_lBottomOffset = 0;
  short m_nStyle = ToBottom;
  QColor m_pen;
};

// The style page: list 214, opening on "TO_BOTTOM"; a choice is put at once.
class CArrowCtrlStylePP : public CVxPropertyPage {
  Q_OBJECT

 public:
  explicit CArrowCtrlStylePP(CVxControl* control = nullptr);
  QComboBox* List() const { return m_list; }

 private:
  QPointer<CVxControl> m_control;
  QComboBox* m_list;
};

// The size page: read-only edits 206, 208, 210, 212 with spins 207, 209, 211, 213; a
// step of a spin is put at once.
class CArrowCtrlPP : public CVxPropertyPage {
  Q_OBJECT

 public:
  explicit CArrowCtrlPP(CVxControl* control = nullptr);
  vxgui::CSpinButtonCtrl* Spin(int index) const { return m_spins[index]; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPointer<CVxControl> m_control;
  vxgui::CSpinButtonCtrl* m_spins[4] = {};
  bool m_bSyncing = false;
};

// The library's strings: 113 to 115 and 118 to 120.
QString ArrowString(int id);
