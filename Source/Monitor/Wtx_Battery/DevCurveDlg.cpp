#include "DevCurveDlg.h"

#include <QLabel>
#include <QPainter>
#include <ctime>

#include "ControlKit/ControlRegistry.h"
#include "Instruments/Instruments.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxBattery {

namespace {
constexpr COLORREF kRed = RGB(255, 0, 0), kCyan = RGB(0, 255, 255);
}  // namespace

CDevCurveDlg::CDevCurveDlg(QWidget* parent, const plugcore::CScaleTable* scales, CurveClock clock)
    : CBatteryPage(parent, "3024"), m_scales(scales), m_clock(std::move(clock)) {
  m_pChart = dynamic_cast<CStrip*>(CControlRegistry::Instance().CreateControl(CLSID_STRIP, this, 1032));
  if (m_pChart) m_pChart->SetAmbientBackColor(RGB(255, 255, 255));
  const std::pair<UINT, const char*> captions[3] = {{1127, "Bat group"}, {3008, "Total Voltage"},
                                                    {3010, "Total Current"}};
  for (int i = 0; i < 3; ++i) {
    m_caption[i] = new QLabel(QString::fromUtf8(captions[i].second), this);
    m_caption[i]->setObjectName(QString::number(captions[i].first));
    m_caption[i]->setTextFormat(Qt::PlainText);
    m_caption[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  InitChart();
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimerTick(); });
  if (!m_clock.manualTicks) m_timer.start(1000);
  TranslateWindow(this);
  m_caption[1]->setText(m_caption[1]->text() + "(V)");
  m_caption[2]->setText(m_caption[2]->text() + "(A)");
  LayOut();
}

CDevCurveDlg::~CDevCurveDlg() { m_timer.stop(); }

void CDevCurveDlg::InitChart() {
  CStrip* c = m_pChart;
  if (!c) return;
  c->Method119();
  c->SetProperty24(0.0);
  c->SetProperty29(2);
  auto band = [c](short b, double top, double bottom, short major) {
    c->SetProperty30(b);
    c->SetProperty31(RGB(210, 210, 200));
    c->SetProperty81(16);
    c->SetProperty64(top);
    c->SetProperty65(bottom);
    c->SetProperty33(top);
    c->SetProperty32(bottom);
    c->SetProperty35(major);
    c->SetProperty36(4);
  };
  band(0, 1000.0, 0.0, 5);
  band(1, 100.0, -20.0, 6);
  c->SetBackColor(RGB(255, 255, 255));
  c->SetProperty25(RGB(0, 153, 77));
  c->SetProperty53(0.06);
  c->SetProperty3(1);
  c->SetProperty4(1);
  c->SetCaption(GetTranslateText("Time"));
  c->SetProperty12(3);
  c->SetProperty13(0);
  c->SetProperty37(0);
  c->SetProperty14(kRed);
  c->SetProperty13(1);
  c->SetProperty37(1);
  c->SetProperty14(kCyan);
  c->SetProperty6(0.05);
  c->SetProperty7(0.05);
  c->SetProperty8(0.98);
}

void CDevCurveDlg::SetDevice(int nUserID, int nDevID, int nUnused, const DWORD* pParamBits) {
  (void)nUserID, (void)nDevID, (void)nUnused;
  std::lock_guard<std::mutex> g(m_lock);
  m_pParamBits = pParamBits;
  m_fVoltage = m_fCurrent = 0;
  m_nLabelCount = 0;
  m_bFirstLabel = true;
  if (m_pChart) {
    m_pChart->Method119();
    m_pChart->SetProperty24(0.0);
    m_pChart->Method124();
  }
}

void CDevCurveDlg::SelectGroup(int nGroup) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_nGroup = nGroup;
  }
  m_caption[0]->setText(QString::fromStdString(std::string(GetTranslateText("Bat group")) + " " + std::to_string(nGroup)));
}

void CDevCurveDlg::SetData(int nParamID, const CVxkData& data) {
  if (VxDataKind(data.GetID()) == 6) StoreTotal(nParamID, data);
}

void CDevCurveDlg::StoreTotal(int p, const CVxkData& data) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_nGroup <= 0) return;
  float* target = p == 7 * m_nGroup - 2 ? &m_fVoltage : p == 7 * m_nGroup - 1 ? &m_fCurrent : nullptr;
  if (!target) return;
  if (data.GetType() == RD_float) *target = data.Get_float() * GetAdjustK(p);
  else if (data.GetType() == RD_long) *target = static_cast<float>(data.Get_long()) * GetAdjustK(p);
}

void CDevCurveDlg::OnTimerTick() {
  if (!isVisible() || !m_pChart) return;
  m_pChart->SetProperty22(100.0);
  PlotTrace(0);
  PlotTrace(1);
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

void CDevCurveDlg::PlotTrace(int t) {
  std::lock_guard<std::mutex> g(m_lock);
  const std::string time = TimeText();
  // One bit, the presence of parameter 5, decides for both traces.
  if (!plugcore::TestParamBit(m_pParamBits, 5)) return;
  m_pChart->AddSample(static_cast<short>(t), static_cast<double>(t == 0 ? m_fVoltage : m_fCurrent));
  if (m_bFirstLabel) {
    m_pChart->AddSample2(0.1, time);
    m_bFirstLabel = false;
  }
  if (++m_nLabelCount >= 60) {
    m_nLabelCount = 0;
    m_pChart->AddSample2(0.1, time);
  }
}

void CDevCurveDlg::LayOut() {
  const int w = width(), h = height();
  if (m_pChart) m_pChart->setGeometry(15, 20, w - 30, h - 60);
  const int cw = 12 * w / 81, ch = 6 * h / 54;
  m_caption[0]->setGeometry(15, h - 28, cw, ch);
  m_caption[1]->setGeometry(18 * w / 81, h - 28, cw, ch);
  m_caption[2]->setGeometry(40 * w / 81, h - 28, cw, ch);
}

void CDevCurveDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void CDevCurveDlg::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter p(this);
  const int w = width(), y = height() - 23;
  p.setPen(QPen(vxgui::ColorFromRef(kRed), 3));
  p.drawLine(30 * w / 81, y, 33 * w / 81, y);
  p.setPen(QPen(vxgui::ColorFromRef(kCyan), 3));
  p.drawLine(52 * w / 81, y, 55 * w / 81, y);
}

}  // namespace WtxBattery
