// The legend entry: a caption in the left half and a colour bar in the right half. A
// change of the caption, its colour or its alignment repaints only the text area of the
// last paint, a change of the bar colour only the bar area.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "ControlKit/ColorButton.h"
#include "ControlKit/PropertyFrame.h"
#include "ControlKit/StockFontPage.h"
#include "ControlKit/VxOleControl.h"

class CKeyPanelCtrl : public CVxOleControl, public IVxFontProperties {
  Q_OBJECT

 public:
  explicit CKeyPanelCtrl(QWidget* parent = nullptr);

  std::string GetLegendTextEx() const { return m_strLegendTextEx; }
  HRESULT SetLegendTextEx(std::string text);
  std::string GetLegendText() const { return m_strLegendText; }
  HRESULT SetLegendText(std::string text);
  COLORREF GetBkColor() const { return m_clrBk; }
  HRESULT SetBkColor(COLORREF c);
  COLORREF GetTextColor() const { return m_clrText; }
  HRESULT SetTextColor(COLORREF c);
  COLORREF GetLegendColor() const { return m_clrLegend; }
  HRESULT SetLegendColor(COLORREF c);
  int32_t GetAlignment() const { return m_lAlignment; }
  // Outside 0..2 or unchanged: ignored without error.
  HRESULT SetAlignment(int32_t alignment);
  int32_t GetControlPointer() const { return Handle(); }
  // A null font takes the default description.
  HRESULT SetLegendFont(const tagVxFont* font);
  const tagVxFont& GetLegendFont() const { return m_font; }

  std::vector<std::string> FontPropertyNames() const override { return {"LegendFont"}; }
  bool GetFontProperty(const std::string& name, tagVxFont& font) const override;
  HRESULT PutFontProperty(const std::string& name, const tagVxFont& font) override;

  // The areas of the last paint.
  QRect TextArea() const { return m_rcText; }
  QRect BarArea() const { return m_rcBar; }
  static QRect TextAreaOf(const QRect& bounds);
  static QRect BarAreaOf(const QRect& bounds);

  static tagVxFont DefaultFont() { return tagVxFont::Make("Tahoma", 8, 400); }

  const CVxDispMap& GetDispMap() const override;
  void DoPropExchange(CVxPropExchange& px) override;
  bool LoadStream(CArchive& ar) override;
  std::vector<CVxPropertyPage*> CreatePropertyPages() const override;
  QString GetUserTypeName() const override;
  uint32_t GetControlFlags() const override {
    return (CVxOleControl::GetControlFlags() | noFlickerActivate) & ~clipPaintDC;
  }
  // Never enlarges a placed legend.
  QSize minimumSizeHint() const override { return {100, 20}; }

 protected:
  void OnDraw(QPainter& painter, const QRect& bounds) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The legend fires no click event.
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::string m_strLegendText = "Legend";
  std::string m_strLegendTextEx = "LegendEx";
  COLORREF m_clrBk = 0x00FFFFFF, m_clrText = 0, m_clrLegend = 0;
  int32_t m_lAlignment = 1;
  tagVxFont m_font = DefaultFont();
  bool m_bFontLoaded = false;
  bool m_bCreated = false;
  QRect m_rcText, m_rcBar;
};

// The text page: the caption and its alignment by name, written on Apply.
class CKeyPanelPropPage : public CVxPropertyPage {
  Q_OBJECT

 public:
  explicit CKeyPanelPropPage(CVxControl* control = nullptr);
  QLineEdit* Text() const { return m_text; }
  QComboBox* Alignment() const { return m_alignment; }
  bool Apply() override;

 private:
  QPointer<CVxControl> m_control;
  QLineEdit* m_text;
  QComboBox* m_alignment;
};

// The colour page: three colours by name, chosen in the colour dialog, written on Apply.
class CKeyPanelColorPage : public CVxPropertyPage {
  Q_OBJECT

 public:
  explicit CKeyPanelColorPage(CVxControl* control = nullptr);
  QLineEdit* Edit(int id) const;
  CVxColorButton* Button(int id) const;
  bool Apply() override;

 private:
  QPointer<CVxControl> m_control;
  COLORREF m_colors[3] = {};  // text, legend, background
};

// The library's string table: 1, 2 and 200 to 202.
QString KeyPanelString(int id);
