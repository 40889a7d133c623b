// The instrument controls of the device pages: LED, numeric LED, strip chart,
// analogue gauge, bar and percent bar on the control kit, found in the process table
// by their class ids, and the animated picture CPictureEx. Each class also carries the
// members the pages call (one put or invoke each, so the kit's hook sees them).
#pragma once

#include <QColor>
#include <QMovie>
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ControlKit/VxControl.h"

inline constexpr const char* CLSID_LED = "{F84F6BA3-6C7D-11CF-BC8B-207402C10627}";
inline constexpr const char* CLSID_NUMLED = "{A68A1583-4572-11D0-B597-00A024A54A93}";
inline constexpr const char* CLSID_STRIP = "{0DF75593-1C7B-11D0-A89E-00A024C85C82}";
inline constexpr const char* CLSID_AGAUGE = "{B2E0C2EA-A543-11CF-BC8C-207402C10627}";
inline constexpr const char* CLSID_SLIDER = "{5DCB9603-75FE-11CF-BBF3-CF5428CCD61F}";
inline constexpr const char* CLSID_PERCENT = "{A0ED9404-6466-11CF-BC8B-207402C10627}";

// A round lamp in its back colour; a click fires Click (-600).
class CLED : public CVxControl {
 public:
  explicit CLED(QWidget* parent = nullptr);
  void SetBackColor(COLORREF c) { PutProperty(DISPID_BACKCOLOR, CVxValue::Color(c)); }

 protected:
  void paintEvent(QPaintEvent*) override;
};

// A liquid-crystal text display: 23 the text, 2 and 19 display settings kept as given.
class CNumLED : public CVxControl {
 public:
  explicit CNumLED(QWidget* parent = nullptr);
  const CVxDispMap& GetDispMap() const override;

  void SetProperty2(short v) { PutProperty(2, CVxValue::Short(v)); }
  void SetProperty19(int32_t v) { PutProperty(19, CVxValue::Long(v)); }
  void SetProperty23(const std::string& v) { PutProperty(23, CVxValue::Text(v)); }

  short GetStyle() const { return m_nStyle; }
  int32_t GetDigits() const { return m_nDigits; }
  std::string GetText() const { return m_strText; }
  HRESULT PutStyle(short v);
  HRESULT PutDigits(int32_t v);
  HRESULT PutText(std::string v);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  short m_nStyle = 0;
  int32_t m_nDigits = 0;
  std::string m_strText;
};

// A needle dial: 77 the value; the stock caption below it. The scale runs from 0 to
// the first of 100, 300, 500, 1000 … that holds the value.
class CAGauge : public CVxControl {
 public:
  explicit CAGauge(QWidget* parent = nullptr);
  const CVxDispMap& GetDispMap() const override;
  void SetValue(double v) { PutProperty(77, CVxValue::Double(v)); }
  void SetCaption(const std::string& s) { PutProperty(DISPID_CAPTION, CVxValue::Text(s)); }
  double GetValue() const { return m_dValue; }
  HRESULT PutValue(double v);
  double ScaleTop() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double m_dValue = 0;
};

// A horizontal bar: 0 the value in percent (0 to 100); 2 and 21 the bar's colours,
// 37 the track's; 26 and 27 the track's left and right, 48 and 49 its top and bottom,
// as fractions of the control; 60 a display setting kept as given.
class CSlider : public CVxControl {
 public:
  explicit CSlider(QWidget* parent = nullptr);
  const CVxDispMap& GetDispMap() const override;
  void SetValue(double v) { PutProperty(0, CVxValue::Double(v)); }
  void SetBackColor(COLORREF c) { PutProperty(DISPID_BACKCOLOR, CVxValue::Color(c)); }
  void SetProperty(DISPID id, COLORREF c) { PutProperty(id, CVxValue::Color(c)); }
  void SetProperty(DISPID id, double v) { PutProperty(id, CVxValue::Double(v)); }
  void SetProperty(DISPID id, short v) { PutProperty(id, CVxValue::Short(v)); }

  double GetValue() const { return m_dValue; }
  HRESULT PutValue(double v);
  // The rectangle of the track.
  QRectF Track() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  friend struct SliderRows;
  double m_dValue = 0;
  COLORREF m_bar = RGB(0, 0, 255), m_bar2 = RGB(0, 0, 255), m_track = RGB(212, 212, 212);
  double m_left = 0, m_right = 1, m_top = 0, m_bottom = 1;
  short m_style = 0;
};

// The percent bar the pages place and never drive: it draws its back colour only.
class CPercent : public CVxControl {
 public:
  explicit CPercent(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// A scrolling chart: curves in value bands stacked from the top, each curve keeping
// its last 600 samples, with time marks and labels. Settings by dispatch id as the
// pages set them (selectors 13, 30 and 58 choose the curve, band and label that the
// following settings change; Caption names the selected label, label 0 being the
// chart's own caption).
class CStrip : public CVxControl {
 public:
  static constexpr int kSamples = 600;
  static constexpr int kMaxCurves = 32;
  static constexpr int kMaxBands = 16;
  static constexpr int kMaxLabels = 16;

  explicit CStrip(QWidget* parent = nullptr);
  const CVxDispMap& GetDispMap() const override;

  // The pages' members: one put or invoke each.
  void SetProperty3(short v) { PutProperty(3, CVxValue::Short(v)); }
  void SetProperty4(short v) { PutProperty(4, CVxValue::Short(v)); }
  void SetProperty5(double v) { PutProperty(5, CVxValue::Double(v)); }
  void SetProperty6(double v) { PutProperty(6, CVxValue::Double(v)); }
  void SetProperty7(double v) { PutProperty(7, CVxValue::Double(v)); }
  void SetProperty8(double v) { PutProperty(8, CVxValue::Double(v)); }
  void SetProperty12(short v) { PutProperty(12, CVxValue::Short(v)); }
  void SetProperty13(short v) { PutProperty(13, CVxValue::Short(v)); }
  void SetProperty14(COLORREF v) { PutProperty(14, CVxValue::Color(v)); }
  void SetProperty22(double v) { PutProperty(22, CVxValue::Double(v)); }
  void SetProperty24(double v) { PutProperty(24, CVxValue::Double(v)); }
  void SetProperty25(COLORREF v) { PutProperty(25, CVxValue::Color(v)); }
  void SetProperty29(short v) { PutProperty(29, CVxValue::Short(v)); }
  void SetProperty30(short v) { PutProperty(30, CVxValue::Short(v)); }
  void SetProperty31(COLORREF v) { PutProperty(31, CVxValue::Color(v)); }
  void SetProperty32(double v) { PutProperty(32, CVxValue::Double(v)); }
  void SetProperty33(double v) { PutProperty(33, CVxValue::Double(v)); }
  void SetProperty35(short v) { PutProperty(35, CVxValue::Short(v)); }
  void SetProperty36(short v) { PutProperty(36, CVxValue::Short(v)); }
  void SetProperty37(short v) { PutProperty(37, CVxValue::Short(v)); }
  void SetProperty53(double v) { PutProperty(53, CVxValue::Double(v)); }
  void SetProperty56(COLORREF v) { PutProperty(56, CVxValue::Color(v)); }
  void SetProperty58(short v) { PutProperty(58, CVxValue::Short(v)); }
  void SetProperty59(short v) { PutProperty(59, CVxValue::Short(v)); }
  void SetProperty60(double v) { PutProperty(60, CVxValue::Double(v)); }
  void SetProperty61(double v) { PutProperty(61, CVxValue::Double(v)); }
  void SetProperty64(double v) { PutProperty(64, CVxValue::Double(v)); }
  void SetProperty65(double v) { PutProperty(65, CVxValue::Double(v)); }
  void SetProperty81(short v) { PutProperty(81, CVxValue::Short(v)); }
  void SetBackColor(COLORREF c) { PutProperty(DISPID_BACKCOLOR, CVxValue::Color(c)); }
  void SetCaption(const std::string& s) { PutProperty(DISPID_CAPTION, CVxValue::Text(s)); }
  void AddSample(short curve, double value) { Invoke(118, {CVxValue::Short(curve), CVxValue::Double(value)}); }
  void Method119() { Invoke(119, {}); }
  void Method124() { Invoke(124, {}); }
  void AddSample2(double position, const std::string& text) {
    Invoke(125, {CVxValue::Double(position), CVxValue::Text(text)});
  }

  struct Curve {
    COLORREF color = RGB(0, 0, 0);
    short band = 0;
    std::deque<double> samples;  // oldest first, at most kSamples
    long long added = 0;         // samples since the last clear
  };
  struct Band {
    COLORREF color = RGB(255, 255, 255);
    double top = 100, bottom = 0;       // 64 and 65: the plotted range
    double axisTop = 100, axisBottom = 0;  // 33 and 32: the axis texts
    short major = 4, minor = 5;         // 35 and 36: grid divisions
    short textSize = 8;                 // 81
  };
  struct Label {
    std::string text;
    double x = 0, y = 0;  // 60 and 61: fractions of the control
  };
  struct Mark {
    long long step = 0;  // samples of the fullest curve when it was put
    double position = 0;
    std::string text;
  };

  const std::vector<Curve>& Curves() const { return m_curves; }
  const std::vector<Band>& Bands() const { return m_bands; }
  const std::vector<Mark>& Marks() const { return m_marks; }
  const std::vector<Label>& Labels() const { return m_labels; }
  // The plotting area between its edges, fractions of the control (6 left, 7 top,
  // 8 right, 5 bottom).
  QRectF PlotArea() const;
  // Samples of the fullest curve since the last clear: the chart's position.
  long long Position() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  friend struct StripRows;
  HRESULT Add(short curve, double value);
  HRESULT Clear();
  HRESULT Restart();
  HRESULT AddMark(double position, std::string text);

  std::vector<Curve> m_curves{1};
  std::vector<Band> m_bands{1};
  std::vector<Label> m_labels{1};
  std::vector<Mark> m_marks;
  int m_curCurve = 0, m_curBand = 0, m_curLabel = 0;
  double m_left = 0.05, m_top = 0.05, m_right = 0.95, m_bottom = 0.9;
  short m_grid = 0, m_axis = 0;
  double m_step = 100, m_start = 0, m_textHeight = 0.05;
  COLORREF m_gridColor = RGB(0, 128, 0), m_labelColor = RGB(0, 0, 0);
};

// An animated picture (GIF and the other formats Qt reads) on a back colour.
class CPictureEx : public QWidget {
 public:
  explicit CPictureEx(QWidget* parent = nullptr);
  ~CPictureEx() override;
  // Loads a file (a relative name from the program folder, '\' as '/'); false when it
  // cannot be read, and the picture is then empty.
  bool Load(const std::string& path);
  // Starts the animation (a still picture is simply shown).
  bool Draw();
  void Stop();
  void UnLoad();
  void SetBkColor(COLORREF color);
  bool IsLoaded() const { return m_movie != nullptr; }
  bool IsPlaying() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::unique_ptr<QMovie> m_movie;
  COLORREF m_bk = RGB(255, 255, 255);
};
