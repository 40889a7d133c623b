#include "DevCurveDlg.h"

#include <QLabel>
#include <QPainter>
#include <cmath>
#include <ctime>

#include "ControlKit/ControlRegistry.h"
#include "Instruments/Instruments.h"
#include "PlugCore/Presence.h"
#include "RatingText.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxUps {

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kCyan = RGB(0, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0), kGreen = RGB(0, 255, 125);
constexpr COLORREF kBandColor = RGB(210, 210, 200);
constexpr int kLegendIds[4] = {3008, 3009, 3010, 1127};

// Three-phase curves 0 to 8 and their ParaIds.
constexpr int kThreeParaIds[9] = {35, 39, 43, 49, 53, 57, 52, 56, 60};

}  // namespace

float BatteryPercent(float v, float r, int mode) {
  double p;
  if (mode == 0) {
    p = (double(v) - 1.667) * 1.6666666666666667 * 100;
  } else if (mode == 1) {
    // A rating of 0 or less has no capacity scale.
    if (!(r > 0)) return 0.0f;
    p = (double(v) - double(r) * 0.8333333) / (double(r) * 0.3) * 100;
  } else {
    return 0.0f;
  }
  if (!std::isfinite(p)) return 0.0f;
  if (p < 0) p = 0;
  if (p > 100) p = 100;
  return static_cast<float>(static_cast<int>(p));
}

CDevCurveDlg::CDevCurveDlg(QWidget* parent, const PageContext& ctx, CurveClock clock)
    : CCurvePageBase(parent), m_variant(ctx.variant), m_pScales(ctx.scales), m_clock(std::move(clock)) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  m_pChart = dynamic_cast<CStrip*>(CControlRegistry::Instance().CreateControl(CLSID_STRIP, this, 1032));
  if (m_pChart) m_pChart->SetAmbientBackColor(RGB(255, 255, 255));
  const char* legend[4] = {"Input Voltage(V)", "Output Voltage(V)",
                           ThreePhase() ? "" : "Battery Capability(%)", "Output Load(%)"};
  for (int i = 0; i < 4; ++i) {
    m_legend[i] = new QLabel(this);
    m_legend[i]->setObjectName(QString::number(kLegendIds[i]));
    m_legend[i]->setTextFormat(Qt::PlainText);
    m_legend[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_legend[i]->setWordWrap(true);  // the statics are 10/81 of the width, as in the template
    m_legend[i]->setText(QString::fromUtf8(legend[i][0] ? GetTranslateText(legend[i]) : ""));
  }
  InitChart();
  m_fLatest.fill(0);
  m_bFirstLabel = true;
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
  if (!m_clock.manualTicks) m_timer.start(1000);
  m_bInit = true;
  LayOut();
}

CDevCurveDlg::~CDevCurveDlg() { m_timer.stop(); }

void CDevCurveDlg::InitChart() {
  CStrip* c = m_pChart;
  if (!c) return;
  auto band = [c](short b, double top, short major, short minor) {
    c->SetProperty30(b);
    c->SetProperty31(kBandColor);
    c->SetProperty81(16);
    c->SetProperty64(top);
    c->SetProperty65(0.0);
    c->SetProperty33(top);
    c->SetProperty32(0.0);
    c->SetProperty35(major);
    c->SetProperty36(minor);
  };
  // Colours, text height and grid: the same on both pages.
  auto look = [c] {
    c->SetBackColor(RGB(255, 255, 255));
    c->SetProperty25(RGB(0, 153, 77));
    c->SetProperty53(0.06);
    c->SetProperty3(1);
    c->SetProperty4(1);
  };
  auto curve = [c](short n, short b, COLORREF colour) {
    c->SetProperty13(n);
    c->SetProperty37(b);
    c->SetProperty14(colour);
  };
  if (ThreePhase()) {
    c->SetProperty6(0.04);
    c->SetProperty7(0.1);
    c->SetProperty8(0.96);
    c->Method119();
    c->SetProperty24(0.0);
    c->SetProperty29(4);
    for (short b = 0; b < 3; ++b) band(b, 500.0, 4, 5);
    band(3, 800.0, 3, 4);
    look();
    c->SetProperty59(5);
    c->SetCaption(GetTranslateText("Time"));
    const char* names[4] = {"A", "B", "C", "Batt"};
    for (short l = 0; l < 4; ++l) {
      c->SetProperty58(short(l + 1));
      c->SetProperty60(0.03);
      c->SetProperty61(0.16 + 0.2 * l);
      c->SetCaption(names[l]);
    }
    c->SetProperty12(10);
    for (short b = 0; b < 3; ++b) {
      curve(b, b, kRed);
      curve(short(b + 3), b, kBlue);
      curve(short(b + 6), b, kCyan);
    }
    curve(9, 3, kYellow);
  } else {
    c->Method119();
    c->SetProperty24(0.0);
    c->SetProperty29(3);
    band(0, 300.0, 5, 4);
    band(1, 300.0, 5, 4);
    band(2, 200.0, 4, 4);
    look();
    c->SetCaption(GetTranslateText("Time"));
    c->SetProperty12(4);
    curve(0, 0, kRed);
    curve(1, 1, kGreen);
    curve(2, 2, kYellow);
    curve(3, 2, kCyan);
    c->SetProperty6(0.04);
    c->SetProperty7(0.07);
    c->SetProperty8(0.96);
  }
}

void CDevCurveDlg::ShowPage(int nCmdShow) {
  if (nCmdShow != 0 && m_bInit && parentWidget())
    setGeometry(0, 40, parentWidget()->width(), parentWidget()->height() - 40);
  setVisible(nCmdShow != 0);
}

bool CDevCurveDlg::Present(int p) const { return plugcore::TestParamBit(m_pPresence, p); }

void CDevCurveDlg::SetDevice(const DWORD* pPresence) {
  if (ThreePhase()) {
    if (m_pChart) {
      m_pChart->Method119();
      m_pChart->SetProperty24(0.0);
      m_pChart->Method124();
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_pPresence = pPresence;
    m_nSinceLabel = 0;
    m_fLatest.fill(0);
    m_bBatteryOn = false;
    m_bFirstLabel = true;
    m_nBatteryParaId = 30;
    const struct {
      int para;
      const char* text;
    } battery[] = {{30, "Battery Current(A)"}, {29, "All Batt Vol(V)"}, {28, "Battery Capability(%)"}};
    for (const auto& b : battery)
      if (Present(b.para)) {
        m_legend[2]->setText(QString::fromUtf8(GetTranslateText(b.text)));
        m_nBatteryParaId = b.para;
        m_bBatteryOn = true;
        break;
      }
  } else {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_pPresence = pPresence;
      m_fLatest.fill(0);
      m_nSinceLabel = 0;
      m_bFirstLabel = true;
    }
    if (m_pChart) {
      m_pChart->Method119();
      m_pChart->SetProperty24(0.0);
      m_pChart->Method124();
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_bDirectCapacity = Present(8);
    m_fRating = 12.0f;
  }
}

bool CDevCurveDlg::Scaled(int nParaId, const CVxkData& value, float& out) const {
  const float factor = m_pScales ? m_pScales->Factor(nParaId) : 1.0f;
  if (value.GetType() == RD_float) out = value.Get_float() * factor;
  else if (value.GetType() == RD_long) out = static_cast<float>(value.Get_long()) * factor;
  else return false;
  return true;
}

void CDevCurveDlg::OnDeviceData(int nParaId, const CVxkData& value) {
  const UINT kind = VxDataKind(value.GetID());
  if (ThreePhase()) {
    float v = 0;
    if (kind != 6 || !Present(nParaId) || !Scaled(nParaId, value, v)) return;
    std::lock_guard<std::mutex> g(m_lock);
    for (int k = 0; k < 9; ++k)
      if (kThreeParaIds[k] == nParaId) m_fLatest[k] = v;
    if ((nParaId == 28 || nParaId == 29 || nParaId == 30) && nParaId == m_nBatteryParaId) m_fLatest[9] = v;
    return;
  }
  if (kind == 5) {
    if (nParaId != 6) return;
    std::lock_guard<std::mutex> g(m_lock);
    if (m_bDirectCapacity) return;
    const float r = ParseRating(value);
    if (r != m_fRating) {
      m_fRating = r;
      m_fLatest[2] = BatteryPercent(m_fLastVoltage, m_fRating, m_nMode);
    }
    return;
  }
  if (kind != 6 || !Present(nParaId)) return;
  std::lock_guard<std::mutex> g(m_lock);
  if (nParaId == 32771) {
    // The mode is a setting, not a measurement: any numeric type, unscaled.
    if (m_bDirectCapacity || value.GetType() == RD_string || value.GetType() >= RD_Buffer) return;
    const int mode = value.Get_short();
    if (mode != m_nMode) {
      m_fLatest[2] = BatteryPercent(m_fLastVoltage, m_fRating, mode);
      m_nMode = mode;
    }
    return;
  }
  float v = 0;
  if (!Scaled(nParaId, value, v)) return;
  switch (nParaId) {
    case 1: m_fLatest[0] = v; break;
    case 3: m_fLatest[1] = v; break;
    case 4: m_fLatest[3] = v; break;
    case 6:
      if (!m_bDirectCapacity) {
        m_fLastVoltage = v;
        m_fLatest[2] = BatteryPercent(v, m_fRating, m_nMode);
      }
      break;
    case 8:
      if (m_bDirectCapacity) m_fLatest[2] = v;
      break;
    default: break;
  }
}

bool CDevCurveDlg::Plotted(int curve) const {
  if (ThreePhase()) return curve < 9 ? Present(kThreeParaIds[curve]) : m_bBatteryOn;
  switch (curve) {
    case 0: return Present(1);
    case 1: return Present(3);
    case 2: return Present(1) || Present(6);
    default: return Present(4);
  }
}

std::string CDevCurveDlg::TimeText() const {
  if (m_clock.timeText) return m_clock.timeText();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

void CDevCurveDlg::OnTimer() {
  if (!isVisible() || !m_pChart) return;
  m_pChart->SetProperty22(100.0);
  const int curves = ThreePhase() ? 10 : 4;
  const int interval = ThreePhase() ? 300 : 120;
  for (int k = 0; k < curves; ++k) {
    std::lock_guard<std::mutex> g(m_lock);
    const std::string time = TimeText();
    if (!Plotted(k)) continue;
    m_pChart->AddSample(short(k), m_fLatest[k]);
    if (m_bFirstLabel) {
      m_pChart->AddSample2(0.1, time);
      m_bFirstLabel = false;
    }
    if (++m_nSinceLabel >= interval) {
      m_nSinceLabel = 0;
      m_pChart->AddSample2(0.1, time);
    }
  }
}

void CDevCurveDlg::LayOut() {
  const int w = width(), h = height();
  if (m_pChart) m_pChart->setGeometry(15, 20, w - 30, h - 70);
  const int xs[4] = {3, 23, 43, 63};
  for (int i = 0; i < 4; ++i) m_legend[i]->setGeometry(plugcore::GridX(w, xs[i]), h - 28, plugcore::GridX(w, 10),
                                                       plugcore::GridY(h, 6));
}

void CDevCurveDlg::resizeEvent(QResizeEvent* event) {
  CCurvePageBase::resizeEvent(event);
  if (m_bInit) LayOut();
}

void CDevCurveDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), y = height() - 24;
  const COLORREF colours[4] = {kRed, ThreePhase() ? kBlue : kGreen, kYellow, kCyan};
  const int from[4] = {13, 33, 53, 73};
  for (int i = 0; i < 4; ++i) {
    p.setPen(QPen(vxgui::ColorFromRef(colours[i]), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(plugcore::GridX(w, from[i]), y, plugcore::GridX(w, from[i] + 3), y);
  }
}

}  // namespace WtxUps
