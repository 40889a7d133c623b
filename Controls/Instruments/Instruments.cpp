#include "Instruments/Instruments.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ControlKit/ControlRegistry.h"
#include "VxPlatform/ProgramFolder.h"

namespace {

QColor C(COLORREF c) { return vxgui::ColorFromRef(c); }

// A row over any field: `get` reads it, `put` checks and writes it.
template <class T>
tagDispEntry Row(DISPID id, const char* name, VxKind kind, std::function<CVxValue(const T&)> get,
                 std::function<HRESULT(T&, const CVxValue&)> put) {
  tagDispEntry e;
  e.dispid = id;
  e.name = name;
  e.kind = kind;
  e.get = [get](const CVxControl& c) { return get(static_cast<const T&>(c)); };
  e.put = [put](CVxControl& c, const CVxValue& v) {
    HRESULT hr = put(static_cast<T&>(c), v);
    if (hr == S_OK) c.update();
    return hr;
  };
  return e;
}

// Rows over plain members of a control.
template <class T>
tagDispEntry ColorField(DISPID id, const char* name, COLORREF T::*field) {
  return Row<T>(
      id, name, VxKind::Color, [field](const T& c) { return CVxValue::Color(c.*field); },
      [field](T& c, const CVxValue& v) {
        if (v.num > 0x00FFFFFF) return S_FALSE;
        c.*field = static_cast<COLORREF>(v.num);
        return S_OK;
      });
}
template <class T>
tagDispEntry DoubleField(DISPID id, const char* name, double T::*field, double lo = -1e300, double hi = 1e300) {
  return Row<T>(
      id, name, VxKind::Double, [field](const T& c) { return CVxValue::Double(c.*field); },
      [field, lo, hi](T& c, const CVxValue& v) {
        if (!std::isfinite(v.dbl) || v.dbl < lo || v.dbl > hi) return S_FALSE;
        c.*field = v.dbl;
        return S_OK;
      });
}
template <class T>
tagDispEntry ShortField(DISPID id, const char* name, short T::*field, int lo = -32768, int hi = 32767) {
  return Row<T>(
      id, name, VxKind::Short, [field](const T& c) { return CVxValue::Short(c.*field); },
      [field, lo, hi](T& c, const CVxValue& v) {
        if (v.num < lo || v.num > hi) return S_FALSE;
        c.*field = static_cast<short>(v.num);
        return S_OK;
      });
}

void FillBack(QWidget* w, COLORREF back) {
  QPainter p(w);
  p.fillRect(w->rect(), C(back));
}

// The linked instruments, in the process table as soon as the library loads.
CVxAutoRegister<CLED> gLed(CLSID_LED, "");
CVxAutoRegister<CNumLED> gNumLed(CLSID_NUMLED, "");
CVxAutoRegister<CStrip> gStrip(CLSID_STRIP, "");
CVxAutoRegister<CAGauge> gGauge(CLSID_AGAUGE, "");
CVxAutoRegister<CSlider> gSlider(CLSID_SLIDER, "");
CVxAutoRegister<CPercent> gPercent(CLSID_PERCENT, "");

}  // namespace

// ---- CLED ----

CLED::CLED(QWidget* parent) : CVxControl(parent) {}

void CLED::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), C(AmbientBackColor()));
  const int d = std::max(2, std::min(width(), height()) - 2);
  QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
  QColor lamp = C(GetBackColor());
  QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d * 0.7);
  g.setColorAt(0, lamp.lighter(160));
  g.setColorAt(1, lamp.darker(130));
  p.setBrush(g);
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.drawEllipse(r);
  if (!GetCaption().empty()) {
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, QString::fromStdString(GetCaption()));
  }
}

// ---- CNumLED ----

CNumLED::CNumLED(QWidget* parent) : CVxControl(parent) {}

const CVxDispMap& CNumLED::GetDispMap() const {
  static const CVxDispMap map(&StockMap(), {
      DispProperty<CNumLED, short>(2, "Style", VxKind::Short, &CNumLED::GetStyle, &CNumLED::PutStyle),
      DispProperty<CNumLED, int32_t>(19, "Digits", VxKind::Long, &CNumLED::GetDigits, &CNumLED::PutDigits),
      DispProperty<CNumLED, std::string>(23, "Text", VxKind::Text, &CNumLED::GetText, &CNumLED::PutText),
  });
  return map;
}

HRESULT CNumLED::PutStyle(short v) {
  m_nStyle = v;
  update();
  return S_OK;
}
HRESULT CNumLED::PutDigits(int32_t v) {
  m_nDigits = v;
  update();
  return S_OK;
}
HRESULT CNumLED::PutText(std::string v) {
  m_strText = std::move(v);
  update();
  return S_OK;
}

void CNumLED::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(20, 28, 20));
  p.setPen(QColor(60, 70, 60));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  QFont f("DejaVu Sans Mono");
  f.setStyleHint(QFont::Monospace);
  f.setBold(true);
  // As high as the display allows, and narrow enough that the whole text shows.
  const QString text = QString::fromStdString(m_strText);
  int size = std::max(8, height() * 7 / 10);
  f.setPixelSize(size);
  while (size > 8 && QFontMetrics(f).horizontalAdvance(text) > width() - 6) f.setPixelSize(--size);
  p.setFont(f);
  p.setPen(QColor(80, 255, 80));
  p.drawText(rect().adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text);
}

// ---- CAGauge ----

CAGauge::CAGauge(QWidget* parent) : CVxControl(parent) {}

const CVxDispMap& CAGauge::GetDispMap() const {
  static const CVxDispMap map(&StockMap(), {
      DispProperty<CAGauge, double>(77, "Value", VxKind::Double, &CAGauge::GetValue, &CAGauge::PutValue),
  });
  return map;
}

HRESULT CAGauge::PutValue(double v) {
  if (!std::isfinite(v)) return S_FALSE;
  m_dValue = v;
  update();
  return S_OK;
}

double CAGauge::ScaleTop() const {
  double top = 100;
  for (double step : {100.0, 300.0, 500.0}) {
    top = step;
    if (m_dValue <= step) return top;
  }
  while (top < m_dValue) top *= 2;
  return top;
}

void CAGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), C(GetBackColor()));
  const int captionH = std::max(12, height() / 6);
  const double r = std::max(4.0, std::min(width() / 2.0, double(height() - captionH)) - 4);
  const QPointF c(width() / 2.0, height() - captionH - 2.0);
  // A half dial from 180 to 0 degrees.
  p.setPen(QPen(QColor(60, 60, 60), 2));
  p.setBrush(QColor(250, 250, 245));
  QPainterPath arc;
  arc.moveTo(c);
  arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, 180);
  arc.closeSubpath();
  p.drawPath(arc);
  const double top = ScaleTop();
  QFont small = font();
  small.setPixelSize(std::max(7, int(r / 6)));
  p.setFont(small);
  for (int i = 0; i <= 10; ++i) {
    double a = M_PI * (1.0 - i / 10.0);
    QPointF dir(std::cos(a), -std::sin(a));
    double in = i % 5 == 0 ? 0.80 : 0.88;
    p.setPen(QPen(QColor(60, 60, 60), i % 5 == 0 ? 2 : 1));
    p.drawLine(c + dir * (r * in), c + dir * (r * 0.97));
    if (i % 5 == 0) {
      QString t = QString::number(top * i / 10.0, 'g', 4);
      QPointF at = c + dir * (r * 0.62);
      p.drawText(QRectF(at.x() - 20, at.y() - 8, 40, 16), Qt::AlignCenter, t);
    }
  }
  const double frac = std::clamp(m_dValue / top, 0.0, 1.0);
  const double a = M_PI * (1.0 - frac);
  p.setPen(QPen(QColor(200, 30, 30), 2));
  p.drawLine(c, c + QPointF(std::cos(a), -std::sin(a)) * (r * 0.9));
  p.setBrush(QColor(60, 60, 60));
  p.drawEllipse(c, 3, 3);
  p.setPen(Qt::black);
  p.drawText(QRect(0, height() - captionH, width(), captionH), Qt::AlignCenter, QString::fromStdString(GetCaption()));
}

// ---- CSlider ----

struct SliderRows {
  static const CVxDispMap& Map() {
    static const CVxDispMap map(&CVxControl::StockMap(), {
        DoubleField<CSlider>(0, "Value", &CSlider::m_dValue, 0.0, 100.0),
        ColorField<CSlider>(2, "BarColor", &CSlider::m_bar),
        ColorField<CSlider>(21, "BarColor2", &CSlider::m_bar2),
        ColorField<CSlider>(37, "TrackColor", &CSlider::m_track),
        DoubleField<CSlider>(26, "TrackLeft", &CSlider::m_left, 0.0, 1.0),
        DoubleField<CSlider>(27, "TrackRight", &CSlider::m_right, 0.0, 1.0),
        DoubleField<CSlider>(48, "TrackTop", &CSlider::m_top, 0.0, 1.0),
        DoubleField<CSlider>(49, "TrackBottom", &CSlider::m_bottom, 0.0, 1.0),
        ShortField<CSlider>(60, "Style", &CSlider::m_style),
    });
    return map;
  }
};

CSlider::CSlider(QWidget* parent) : CVxControl(parent) {}
const CVxDispMap& CSlider::GetDispMap() const { return SliderRows::Map(); }

HRESULT CSlider::PutValue(double v) { return PutProperty(0, CVxValue::Double(v)); }

QRectF CSlider::Track() const {
  double l = std::min(m_left, m_right), r = std::max(m_left, m_right);
  double t = std::min(m_top, m_bottom), b = std::max(m_top, m_bottom);
  return QRectF(l * width(), t * height(), (r - l) * width(), (b - t) * height());
}

void CSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), C(GetBackColor()));
  QRectF track = Track();
  p.fillRect(track, C(m_track));
  QRectF bar = track;
  bar.setWidth(track.width() * std::clamp(m_dValue, 0.0, 100.0) / 100.0);
  QLinearGradient g(bar.topLeft(), bar.bottomLeft());
  g.setColorAt(0, C(m_bar));
  g.setColorAt(1, C(m_bar2));
  p.fillRect(bar, g);
  p.setPen(QColor(120, 120, 120));
  p.drawRect(track.adjusted(0, 0, -1, -1));
}

// ---- CPercent ----

CPercent::CPercent(QWidget* parent) : CVxControl(parent) {}
void CPercent::paintEvent(QPaintEvent*) { FillBack(this, GetBackColor()); }

// ---- CStrip ----

struct StripRows {
  using S = CStrip;
  static CStrip::Curve& Cur(S& s) { return s.m_curves[s.m_curCurve]; }
  static const CStrip::Curve& Cur(const S& s) { return s.m_curves[s.m_curCurve]; }
  static CStrip::Band& Bd(S& s) { return s.m_bands[s.m_curBand]; }
  static const CStrip::Band& Bd(const S& s) { return s.m_bands[s.m_curBand]; }
  static CStrip::Label& Lb(S& s) { return s.m_labels[s.m_curLabel]; }

  template <class F>
  static tagDispEntry Band(DISPID id, const char* name, F field) {
    return Row<S>(
        id, name, VxKind::Double, [field](const S& s) { return CVxValue::Double(Bd(s).*field); },
        [field](S& s, const CVxValue& v) {
          if (!std::isfinite(v.dbl)) return S_FALSE;
          Bd(s).*field = v.dbl;
          return S_OK;
        });
  }
  static tagDispEntry BandShort(DISPID id, const char* name, short CStrip::Band::*field, int lo, int hi) {
    return Row<S>(
        id, name, VxKind::Short, [field](const S& s) { return CVxValue::Short(Bd(s).*field); },
        [field, lo, hi](S& s, const CVxValue& v) {
          if (v.num < lo || v.num > hi) return S_FALSE;
          Bd(s).*field = static_cast<short>(v.num);
          return S_OK;
        });
  }
  // A count: the list grows or shrinks to it, and its selector stays inside.
  template <class V>
  static tagDispEntry Count(DISPID id, const char* name, std::vector<V> S::*list, int S::*sel, int hi) {
    return Row<S>(
        id, name, VxKind::Short, [list](const S& s) { return CVxValue::Short(short((s.*list).size())); },
        [list, sel, hi](S& s, const CVxValue& v) {
          if (v.num < 1 || v.num > hi) return S_FALSE;
          (s.*list).resize(size_t(v.num));
          s.*sel = std::min(s.*sel, int(v.num) - 1);
          return S_OK;
        });
  }
  template <class V>
  static tagDispEntry Select(DISPID id, const char* name, std::vector<V> S::*list, int S::*sel, int base) {
    return Row<S>(
        id, name, VxKind::Short, [sel, base](const S& s) { return CVxValue::Short(short(s.*sel + base)); },
        [list, sel, base](S& s, const CVxValue& v) {
          const long long i = v.num - base;
          if (i < 0 || i >= static_cast<long long>((s.*list).size())) return S_FALSE;
          s.*sel = int(i);
          return S_OK;
        });
  }

  static const CVxDispMap& Map() {
    static const CVxDispMap map(&CVxControl::StockMap(), {
        ShortField<S>(3, "Grid", &S::m_grid), ShortField<S>(4, "Axis", &S::m_axis),
        DoubleField<S>(5, "BottomEdge", &S::m_bottom, 0.0, 1.0),
        DoubleField<S>(6, "MarginLeft", &S::m_left, 0.0, 1.0), DoubleField<S>(7, "MarginTop", &S::m_top, 0.0, 1.0),
        DoubleField<S>(8, "MarginRight", &S::m_right, 0.0, 1.0),
        Count<CStrip::Curve>(12, "CurveCount", &S::m_curves, &S::m_curCurve, CStrip::kMaxCurves),
        Select<CStrip::Curve>(13, "Curve", &S::m_curves, &S::m_curCurve, 0),
        Row<S>(
            14, "CurveColor", VxKind::Color, [](const S& s) { return CVxValue::Color(Cur(s).color); },
            [](S& s, const CVxValue& v) {
              if (v.num > 0x00FFFFFF) return S_FALSE;
              Cur(s).color = COLORREF(v.num);
              return S_OK;
            }),
        DoubleField<S>(22, "Step", &S::m_step), DoubleField<S>(24, "Start", &S::m_start),
        ColorField<S>(25, "GridColor", &S::m_gridColor),
        Count<CStrip::Band>(29, "BandCount", &S::m_bands, &S::m_curBand, CStrip::kMaxBands),
        Select<CStrip::Band>(30, "Band", &S::m_bands, &S::m_curBand, 0),
        Row<S>(
            31, "BandColor", VxKind::Color, [](const S& s) { return CVxValue::Color(Bd(s).color); },
            [](S& s, const CVxValue& v) {
              if (v.num > 0x00FFFFFF) return S_FALSE;
              Bd(s).color = COLORREF(v.num);
              return S_OK;
            }),
        Band(32, "AxisBottom", &CStrip::Band::axisBottom), Band(33, "AxisTop", &CStrip::Band::axisTop),
        BandShort(35, "Major", &CStrip::Band::major, 1, 50), BandShort(36, "Minor", &CStrip::Band::minor, 1, 50),
        Row<S>(
            37, "CurveBand", VxKind::Short, [](const S& s) { return CVxValue::Short(Cur(s).band); },
            [](S& s, const CVxValue& v) {
              if (v.num < 0 || v.num >= CStrip::kMaxBands) return S_FALSE;
              Cur(s).band = short(v.num);
              return S_OK;
            }),
        DoubleField<S>(53, "TextHeight", &S::m_textHeight, 0.0, 1.0),
        ColorField<S>(56, "LabelColor", &S::m_labelColor),
        Select<CStrip::Label>(58, "Label", &S::m_labels, &S::m_curLabel, 0),
        Count<CStrip::Label>(59, "LabelCount", &S::m_labels, &S::m_curLabel, CStrip::kMaxLabels),
        Row<S>(
            60, "LabelX", VxKind::Double, [](const S& s) { return CVxValue::Double(s.m_labels[s.m_curLabel].x); },
            [](S& s, const CVxValue& v) {
              if (!(v.dbl >= 0 && v.dbl <= 1)) return S_FALSE;
              Lb(s).x = v.dbl;
              return S_OK;
            }),
        Row<S>(
            61, "LabelY", VxKind::Double, [](const S& s) { return CVxValue::Double(s.m_labels[s.m_curLabel].y); },
            [](S& s, const CVxValue& v) {
              if (!(v.dbl >= 0 && v.dbl <= 1)) return S_FALSE;
              Lb(s).y = v.dbl;
              return S_OK;
            }),
        Band(64, "BandTop", &CStrip::Band::top), Band(65, "BandBottom", &CStrip::Band::bottom),
        BandShort(81, "BandTextSize", &CStrip::Band::textSize, 1, 72),
        // The caption names the selected label; label 0 is the chart's caption.
        Row<S>(
            DISPID_CAPTION, "Caption", VxKind::Text,
            [](const S& s) { return CVxValue::Text(s.m_labels[s.m_curLabel].text); },
            [](S& s, const CVxValue& v) {
              Lb(s).text = v.text;
              if (s.m_curLabel == 0) s.CVxControl::SetCaption(v.text);
              return S_OK;
            }),
        DispMethod<S, short, double>(118, "AddSample", &S::Add), DispMethod<S>(119, "Clear", &S::Clear),
        DispMethod<S>(124, "Restart", &S::Restart),
        DispMethod<S, double, std::string>(125, "AddMark", &S::AddMark),
    });
    return map;
  }
};

CStrip::CStrip(QWidget* parent) : CVxControl(parent) {}
const CVxDispMap& CStrip::GetDispMap() const { return StripRows::Map(); }

HRESULT CStrip::Add(short curve, double value) {
  if (curve < 0 || curve >= static_cast<int>(m_curves.size()) || !std::isfinite(value)) return S_FALSE;
  auto& s = m_curves[curve].samples;
  s.push_back(value);
  if (s.size() > kSamples) s.pop_front();
  ++m_curves[curve].added;
  update();
  return S_OK;
}

HRESULT CStrip::Clear() {
  for (auto& c : m_curves) {
    c.samples.clear();
    c.added = 0;
  }
  m_marks.clear();
  update();
  return S_OK;
}

HRESULT CStrip::Restart() { return Clear(); }

HRESULT CStrip::AddMark(double position, std::string text) {
  if (!std::isfinite(position)) return S_FALSE;
  m_marks.push_back(Mark{Position(), position, std::move(text)});
  // Marks that scrolled out are dropped.
  std::erase_if(m_marks, [this](const Mark& m) { return Position() - m.step >= kSamples; });
  update();
  return S_OK;
}

long long CStrip::Position() const {
  long long n = 0;
  for (const auto& c : m_curves) n = std::max(n, c.added);
  return n;
}

QRectF CStrip::PlotArea() const {
  const double l = m_left * width(), r = m_right * width();
  const double t = m_top * height(), b = m_bottom * height();
  return QRectF(QPointF(std::min(l, r), std::min(t, b)), QPointF(std::max(l, r), std::max(t, b)));
}

void CStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), C(GetBackColor()));
  const QRectF area = PlotArea();
  const int nb = static_cast<int>(m_bands.size());
  const double bandH = area.height() / nb;
  QFont f = font();
  f.setPixelSize(std::max(8, int(m_textHeight * height() * 0.5)));
  p.setFont(f);
  for (int b = 0; b < nb; ++b) {
    const Band& band = m_bands[b];
    QRectF r(area.left(), area.top() + b * bandH, area.width(), bandH);
    p.fillRect(r, C(band.color));
    p.setPen(QPen(C(m_gridColor), 1, Qt::DotLine));
    for (int i = 1; i < band.major; ++i) {
      double y = r.top() + r.height() * i / band.major;
      p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    p.setPen(QPen(C(m_gridColor), 1));
    p.drawRect(r);
    p.setPen(C(m_labelColor));
    p.drawText(QRectF(0, r.top(), area.left() - 2, 12), Qt::AlignRight | Qt::AlignTop,
               QString::number(band.axisTop, 'g', 4));
    p.drawText(QRectF(0, r.bottom() - 12, area.left() - 2, 12), Qt::AlignRight | Qt::AlignBottom,
               QString::number(band.axisBottom, 'g', 4));
  }
  const double dx = area.width() / (kSamples - 1);
  const long long newest = Position();
  p.setRenderHint(QPainter::Antialiasing);
  for (const Curve& c : m_curves) {
    if (c.samples.empty() || c.band < 0 || c.band >= nb) continue;
    const Band& band = m_bands[c.band];
    const double top = area.top() + c.band * bandH;
    const double span = band.top - band.bottom;
    QPainterPath path;
    // The newest sample stands at the right edge.
    for (size_t i = 0; i < c.samples.size(); ++i) {
      double x = area.right() - double(c.samples.size() - 1 - i) * dx;
      double frac = span != 0 ? (c.samples[i] - band.bottom) / span : 0;
      double y = top + bandH * (1.0 - std::clamp(frac, 0.0, 1.0));
      if (i == 0) path.moveTo(x, y);
      else path.lineTo(x, y);
    }
    p.setPen(QPen(C(c.color), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  // Newest first; a text that would run into the one to its right is left out.
  double freeRight = width();
  for (auto it = m_marks.rbegin(); it != m_marks.rend(); ++it) {
    const Mark& m = *it;
    const long long back = newest - m.step;
    if (back < 0 || back >= kSamples) continue;
    const double x = area.right() - back * dx;
    p.setPen(QPen(C(m_gridColor), 1, Qt::DashLine));
    p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    const QString text = QString::fromStdString(m.text);
    const double half = p.fontMetrics().horizontalAdvance(text) / 2.0 + 2;
    if (x + half > freeRight) continue;
    p.setPen(C(m_labelColor));
    const double y = area.bottom() + 2 + m.position * (height() - area.bottom());
    p.drawText(QRectF(x - half, y, 2 * half, 14), Qt::AlignHCenter | Qt::AlignTop, text);
    freeRight = x - half;
  }
  p.setPen(C(m_labelColor));
  for (size_t i = 1; i < m_labels.size(); ++i) {
    const Label& l = m_labels[i];
    p.drawText(QPointF(l.x * width(), l.y * height()), QString::fromStdString(l.text));
  }
  if (!m_labels[0].text.empty())
    p.drawText(QRectF(area.left(), height() - 16, area.width(), 16), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromStdString(m_labels[0].text));
}

// ---- CPictureEx ----

CPictureEx::CPictureEx(QWidget* parent) : QWidget(parent) {}
CPictureEx::~CPictureEx() = default;

bool CPictureEx::Load(const std::string& path) {
  UnLoad();
  auto movie = std::make_unique<QMovie>(QString::fromStdString(vxp::ResolveInProgramFolder(vxp::NormalizePath(path))));
  if (!movie->isValid()) return false;
  QObject::connect(movie.get(), &QMovie::frameChanged, this, [this](int) { update(); });
  movie->jumpToFrame(0);
  m_movie = std::move(movie);
  update();
  return true;
}

bool CPictureEx::Draw() {
  if (!m_movie) return false;
  if (m_movie->frameCount() != 1) m_movie->start();
  update();
  return true;
}

void CPictureEx::Stop() {
  if (m_movie) m_movie->stop();
}

void CPictureEx::UnLoad() {
  m_movie.reset();
  update();
}

bool CPictureEx::IsPlaying() const { return m_movie && m_movie->state() == QMovie::Running; }

void CPictureEx::SetBkColor(COLORREF color) {
  m_bk = color;
  update();
}

void CPictureEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), C(m_bk));
  if (!m_movie) return;
  QPixmap frame = m_movie->currentPixmap();
  if (frame.isNull()) return;
  p.drawPixmap(QPoint((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame);
}
