// The battery box (a battery symbol with two poles, filled and outlined, with two
// captions kept inside its body) and the caption box (a framed rectangle with two
// captions placed as stored), and their pages. Every put stores only a different
// value, marks the control modified and repaints it; there are no range checks.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

#include "ControlKit/ColorButton.h"
#include "ControlKit/PropertyFrame.h"
#include "ControlKit/StockFontPage.h"
#include "ControlKit/VxOleControl.h"
#include "VxGUI/SpinButtonCtrl.h"

// What the two boxes share: two captions with their places, colours and fonts, the
// fill colour and the control's handle.
class CPowerDialCtrl : public CVxOleControl, public IVxFontProperties {
  Q_OBJECT

 public:
  std::string GetFirstText() const { return m_strFirstText; }
  HRESULT SetFirstText(std::string text);
  std::string GetSecondText() const { return m_strSecondText; }
  HRESULT SetSecondText(std::string text);
  int32_t GetFirstTextX() const { return m_lFirstTextX; }
  HRESULT SetFirstTextX(int32_t v);
  int32_t GetFirstTextY() const { return m_lFirstTextY; }
  HRESULT SetFirstTextY(int32_t v);
  int32_t GetSecondTextX() const { return m_lSecondTextX; }
  HRESULT SetSecondTextX(int32_t v);
  int32_t GetSecondTextY() const { return m_lSecondTextY; }
  HRESULT SetSecondTextY(int32_t v);
  COLORREF GetBkColor() const { return m_clrBk; }
  HRESULT SetBkColor(COLORREF c);
  COLORREF GetFirstTextColor() const { return m_clrFirstText; }
  HRESULT SetFirstTextColor(COLORREF c);
  COLORREF GetSecondTextColor() const { return m_clrSecondText; }
  HRESULT SetSecondTextColor(COLORREF c);
  // The control's handle among the live controls: never an address.
  int32_t GetControlPointer() const { return Handle(); }
  // A null font takes the default description.
  HRESULT SetFirstTextFont(const tagVxFont* font);
  HRESULT SetSecondTextFont(const tagVxFont* font);
  const tagVxFont& GetFirstTextFont() const { return m_fontFirst; }
  const tagVxFont& GetSecondTextFont() const { return m_fontSecond; }

  std::vector<std::string> FontPropertyNames() const override { return {"FirstTextFont", "SecondTextFont"}; }
  bool GetFontProperty(const std::string& name, tagVxFont& font) const override;
  HRESULT PutFontProperty(const std::string& name, const tagVxFont& font) override;

  static tagVxFont DefaultFont() { return tagVxFont::Make("MS Sans Serif", 12, 700); }
  // The page's way to the control: the control itself, or the one its ControlPointer
  // names; null when none of this library is live.
  static CPowerDialCtrl* Reach(CVxControl* object);
  // The dispid of ControlPointer in the class's interface.
  virtual DISPID ControlPointerId() const = 0;
  // The dispids told to the sinks after a colour put (none by default).
  virtual bool IsBoundColor(DISPID) const { return false; }
  virtual DISPID ColorId(int which) const = 0;  // 0 first, 1 second, 2 fill

  uint32_t GetControlFlags() const override { return CVxOleControl::GetControlFlags() | noFlickerActivate; }

 protected:
  CPowerDialCtrl(QWidget* parent, const char* first, const char* second, int32_t x, int32_t y);
  void paintEvent(QPaintEvent* event) override;
  // Draws one caption at (x, y) relative to `origin`; its size in pixels.
  QSize DrawCaption(QPainter& p, const QPoint& origin, const std::string& text, const tagVxFont& font,
                    COLORREF color, int32_t x, int32_t y) const;
  static QSize Measure(const std::string& text, const tagVxFont& font);

  std::string m_strFirstText, m_strSecondText;
  int32_t m_lFirstTextX, m_lFirstTextY, m_lSecondTextX, m_lSecondTextY;
  COLORREF m_clrBk = 0x00FFFFFF, m_clrFirstText = 0, m_clrSecondText = 0;
  tagVxFont m_fontFirst = DefaultFont(), m_fontSecond = DefaultFont();

 private:
  template <class T>
  HRESULT Store(T& field, T value, DISPID bound = 0);
};

class CUpsBatteryCtrlCtrl : public CPowerDialCtrl {
  Q_OBJECT

 public:
  explicit CUpsBatteryCtrlCtrl(QWidget* parent = nullptr);
  short GetPoleWidth() const { return m_nPoleWidth; }
  HRESULT SetPoleWidth(short v);
  short GetPoleHeight() const { return m_nPoleHeight; }
  HRESULT SetPoleHeight(short v);
  // The caption sizes of the last paint.
  QSize FirstTextSize() const { return m_sizeFirst; }
  QSize SecondTextSize() const { return m_sizeSecond; }
  // The battery's outline within a rectangle of `size` at the origin.
  QRegion BatteryRegion(QSize size) const;

  const CVxDispMap& GetDispMap() const override;
  void DoPropExchange(CVxPropExchange& px) override;
  std::vector<CVxPropertyPage*> CreatePropertyPages() const override;
  QString GetUserTypeName() const override;
  DISPID ControlPointerId() const override { return 12; }
  DISPID ColorId(int which) const override { return which == 0 ? 7 : which == 1 ? 9 : 3; }
  uint32_t GetControlFlags() const override { return CPowerDialCtrl::GetControlFlags() & ~clipPaintDC; }

 protected:
  void OnDraw(QPainter& painter, const QRect& bounds) override;
  // The battery box fires no click event.
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  short m_nPoleWidth = 16, m_nPoleHeight = 16;
  QSize m_sizeFirst{0, 0}, m_sizeSecond{0, 0};
};

class CUpsGenericCtrlCtrl : public CPowerDialCtrl {
  Q_OBJECT

 public:
  explicit CUpsGenericCtrlCtrl(QWidget* parent = nullptr);
  HRESULT ShowPropertyPage();

  const CVxDispMap& GetDispMap() const override;
  void DoPropExchange(CVxPropExchange& px) override;
  std::vector<CVxPropertyPage*> CreatePropertyPages() const override;
  QString GetUserTypeName() const override;
  DISPID ControlPointerId() const override { return 10; }
  bool IsBoundColor(DISPID id) const override { return id >= 7 && id <= 9; }
  DISPID ColorId(int which) const override { return 7 + which; }

 protected:
  void OnDraw(QPainter& painter, const QRect& bounds) override;
};

// The scroll codes of the general pages.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, EndScroll, Top, Bottom };
// The bar's new position, or -1 when nothing happens.
int ScrollPosition(ScrollCode code, int pos, int min, int max, int page, int dragged, bool horizontal);

// The general page of both boxes: the captions and their places.
class CPowerDialGeneralPage : public CVxPropertyPage {
  Q_OBJECT

 public:
  CPowerDialGeneralPage(CVxControl* control, bool battery);
  QLineEdit* Edit(int id) const;
  QScrollBar* Bar(int id) const;
  // One scroll message to bar `id`, as the page handles it.
  void Scroll(int id, ScrollCode code, int dragged = 0);

 private:
  QPointer<CVxControl> m_control;
  bool m_bBattery;
};

// The pole page: the poles' width and height by spin.
class CUpsBatteryCtrlPolePropPage : public CVxPropertyPage {
  Q_OBJECT

 public:
  explicit CUpsBatteryCtrlPolePropPage(CVxControl* control = nullptr);
  vxgui::CSpinButtonCtrl* Spin(int id) const;

 private:
  QPointer<CVxControl> m_control;
  bool m_bOpening = false;
};

// The colour page of both boxes: three colours, each put when chosen.
class CPowerDialColorPage : public CVxPropertyPage {
  Q_OBJECT

 public:
  CPowerDialColorPage(CVxControl* control, int dialogId, int captionId, int cx, int cy);
  QLineEdit* Edit(int id) const;
  CVxColorButton* Button(int id) const;

 private:
  QPointer<CVxControl> m_control;
};

// The caption box's style page: five check boxes that change nothing.
class CUpsGenericCtrlStylePropPage : public CVxPropertyPage {
  Q_OBJECT

 public:
  explicit CUpsGenericCtrlStylePropPage(CVxControl* control = nullptr);
};

// The caption box's unlisted font page: two inert buttons.
class CUpsGenericCtrlFontPropPage : public CVxPropertyPage {
  Q_OBJECT

 public:
  explicit CUpsGenericCtrlFontPropPage(CVxControl* control = nullptr);
};

class CUpsBatteryCtrlPropPage : public CPowerDialGeneralPage {
 public:
  explicit CUpsBatteryCtrlPropPage(CVxControl* control = nullptr) : CPowerDialGeneralPage(control, true) {}
};
class CUpsGenericCtrlPropPage : public CPowerDialGeneralPage {
 public:
  explicit CUpsGenericCtrlPropPage(CVxControl* control = nullptr) : CPowerDialGeneralPage(control, false) {}
};
class CUpsBatteryCtrlColorPropPage : public CPowerDialColorPage {
 public:
  explicit CUpsBatteryCtrlColorPropPage(CVxControl* control = nullptr)
      : CPowerDialColorPage(control, 205, 209, 215, 108) {}
};
class CUpsGenericCtrlColorPropPage : public CPowerDialColorPage {
 public:
  explicit CUpsGenericCtrlColorPropPage(CVxControl* control = nullptr)
      : CPowerDialColorPage(control, 203, 204, 220, 93) {}
};

// The library's string table: 1 to 4 and 200 to 211.
QString PowerDialString(int id);
