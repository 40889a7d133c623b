// A small control with one row of each sort, for the kit's tests and its test module.
#pragma once

#include "ControlKit/VxControl.h"

inline constexpr const char* kTestControlClsid = "{6A1C0F52-3B7D-4E21-9C55-0D4B8E7A2F10}";
inline constexpr const char* kTestControlProgId = "KitTest.Gauge.1";

class CTestGauge : public CVxControl {
 public:
  using CVxControl::CVxControl;

  // 1 Value (double, 0..100, else S_FALSE), 2 Count (short, read-only), 3 Label (text),
  // 4 Colour (colour), 10 Add(short, double) method, 11 Reset() method, 12 Span(out
  // range) method: Count..Value, S_FALSE while Value is below Count.
  const CVxDispMap& GetDispMap() const override {
    static const CVxDispMap map(&StockMap(), {
        DispProperty<CTestGauge, double>(1, "Value", VxKind::Double, &CTestGauge::GetValue, &CTestGauge::SetValue),
        DispProperty<CTestGauge, short>(2, "Count", VxKind::Short, &CTestGauge::GetCount),
        DispProperty<CTestGauge, std::string>(3, "Label", VxKind::Text, &CTestGauge::GetLabel,
                                              &CTestGauge::SetLabel),
        DispProperty<CTestGauge, COLORREF>(4, "Colour", VxKind::Color, &CTestGauge::GetColour,
                                           &CTestGauge::SetColour),
        DispMethod<CTestGauge, short, double>(10, "Add", &CTestGauge::Add),
        DispMethod<CTestGauge>(11, "Reset", &CTestGauge::Reset),
        DispOutMethod<CTestGauge, tagRange>(12, "Span", VxKind::Range, &CTestGauge::Span),
    });
    return map;
  }

  // As a control that finished loading.
  void BecomeReady() { FireReadyStateChange(4); }

  double GetValue() const { return m_value; }
  HRESULT SetValue(double v) {
    if (v < 0 || v > 100) return S_FALSE;
    m_value = v;
    return S_OK;
  }
  short GetCount() const { return m_count; }
  std::string GetLabel() const { return m_label; }
  HRESULT SetLabel(std::string s) {
    m_label = std::move(s);
    return S_OK;
  }
  COLORREF GetColour() const { return m_colour; }
  HRESULT SetColour(COLORREF c) {
    m_colour = c;
    return S_OK;
  }
  HRESULT Add(short n, double v) {
    m_count = static_cast<short>(m_count + n);
    m_value += v;
    return S_OK;
  }
  HRESULT Span(tagRange* span) const {
    *span = {m_count, int32_t(m_value)};
    return m_value < m_count ? S_FALSE : S_OK;
  }
  HRESULT Reset() {
    m_count = 0;
    m_value = 0;
    return S_OK;
  }

  // Stock properties, then Value (double) and Label.
  bool SaveStream(CArchive& ar) const override {
    if (!CVxControl::SaveStream(ar)) return false;
    ar << m_value;
    WriteText(ar, m_label);
    return !ar.IsFailed();
  }
  bool LoadStream(CArchive& ar) override {
    StockProps stock;
    double v = 0;
    std::string label;
    if (!ReadStock(ar, stock)) return false;
    ar >> v;
    if (!ReadText(ar, label) || ar.IsFailed()) return false;
    ApplyStock(std::move(stock));
    m_value = v;
    m_label = std::move(label);
    return true;
  }

 private:
  double m_value = 0;
  short m_count = 0;
  std::string m_label;
  COLORREF m_colour = 0;
};
