#include <QDateTime>
#include <cmath>

#include "ControlKit/ControlRegistry.h"
#include "Instruments/Instruments.h"
#include "Pages.h"
#include "PlugDlg.h"
#include "VxGUI/DialogUnits.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxPemtic {

namespace {

struct Trace {
  int legend;
  const char* text;
  UINT code;
  short axis;
  COLORREF colour;
};
constexpr Trace kTraces[9] = {
    {1039, "In vol 1", 0x142E, 0, RGB(0, 0, 255)},    {1040, "In vol 2", 0x142F, 0, RGB(255, 0, 0)},
    {1041, "In vol 3", 0x1430, 0, RGB(0, 255, 128)},  {1042, "By cur 1", 0x1444, 1, RGB(0, 255, 255)},
    {1043, "By cur 2", 0x1445, 1, RGB(255, 0, 255)},  {1044, "By cur 3", 0x1446, 1, RGB(203, 52, 135)},
    {1045, "Bat cap", 0x1422, 2, RGB(209, 197, 243)}, {1046, "Bat vol", 0x1423, 2, RGB(233, 224, 63)},
    {1047, "Out load", 0x1431, 3, RGB(16, 10, 101)},
};
constexpr int kLegendY[9] = {8, 33, 58, 81, 105, 129, 153, 178, 202};
constexpr UINT kLinkState = 0x1005;
constexpr UINT kOffline = 0x941F;

}  // namespace

CDiagramCurveDlg::CDiagramCurveDlg(QWidget* parent, CPlugDlg* plug) : QWidget(parent), m_plug(plug) {
  setObjectName("1005");
  setFont(vxgui::CDialogUnits::TemplateFont("Tahoma", 9));
  setAutoFillBackground(true);
  resize(DlgRect(0, 0, 424, 216).size());
  m_anchor.SetOwner(this);
  m_anchor.SetInitialSize(width(), height());
  m_anchor.SetMinSize(width(), height());
  m_pChart = dynamic_cast<CStrip*>(CControlRegistry::Instance().CreateControl(CLSID_STRIP, this, 1027));
  if (m_pChart) m_pChart->setGeometry(DlgRect(3, 5, 343, 207));
  for (int t = 0; t < 9; ++t) m_legends[t].Create(this, kTraces[t].legend, DlgRect(350, kLegendY[t], 71, 8));
  SetLegendTexts();
  InitChart();
  m_anchor.SetMode(CAnchorLayout::kScale);
  m_anchor.AddAllChildren();
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
    if (isVisible()) OnTick();
  });
  m_timer.start(1000);
}

CDiagramCurveDlg::~CDiagramCurveDlg() { m_timer.stop(); }

void CDiagramCurveDlg::SetLegendTexts() {
  for (int t = 0; t < 9; ++t) m_legends[t].SetLegendText(GetTranslateText(kTraces[t].text));
}

void CDiagramCurveDlg::InitChart() {
  CStrip* c = m_pChart;
  if (!c) return;
  c->SetProperty6(0.04);
  c->SetProperty7(0.13);
  c->SetProperty8(0.98);
  c->SetProperty5(0.9);
  c->Method119();
  c->SetProperty24(0.0);
  c->SetProperty29(4);
  for (short i = 0; i < 4; ++i) {
    c->SetProperty30(i);
    c->SetProperty31(RGB(210, 210, 200));
    c->SetProperty81(17);
    c->SetProperty64(500.0);
    c->SetProperty65(0.0);
    c->SetProperty33(500.0);
    c->SetProperty32(0.0);
    c->SetProperty35(4);
    c->SetProperty36(5);
  }
  c->SetBackColor(RGB(255, 255, 255));
  c->SetProperty25(RGB(0, 153, 77));
  c->SetProperty53(0.06);
  c->SetProperty3(1);
  c->SetProperty4(1);
  c->SetProperty59(5);
  const struct {
    double x, y;
    const char* text;
  } captions[5] = {{0.95, 0.97, "Time"}, {0.04, 0.16, "Input"}, {0.04, 0.36, "Bypass"},
                   {0.04, 0.56, "Battery"}, {0.04, 0.76, "Output"}};
  for (short i = 0; i < 5; ++i) {
    c->SetProperty58(i);
    c->SetProperty60(captions[i].x);
    c->SetProperty61(captions[i].y);
    c->SetCaption(GetTranslateText(captions[i].text));
    if (i == 0) c->SetProperty56(RGB(0, 0, 160));
  }
  c->SetProperty12(9);
  for (short t = 0; t < 9; ++t) {
    c->SetProperty13(t);
    c->SetProperty37(kTraces[t].axis);
    c->SetProperty14(kTraces[t].colour);
  }
}

void CDiagramCurveDlg::Clear() {
  m_states.clear();
  m_bNoData = true;
}

void CDiagramCurveDlg::OnData(const CVxkData& d) {
  const UINT code = VxDataCode(d.GetID());
  bool handled = false;
  if (code == kLinkState || code == kOffline) {
    m_states[code] = d.Get_short();
    handled = true;
  }
  for (int t = 0; t < 9; ++t) {
    if (kTraces[t].code != code) continue;
    m_values[t] = static_cast<double>(d.Get_long()) * m_plug->GetAdjustK(code);
    handled = true;
  }
  if (!handled) return;
  auto link = m_states.find(kLinkState);
  auto offline = m_states.find(kOffline);
  if (link != m_states.end() && link->second != 0) m_bNoData = true;
  else if (offline != m_states.end()) m_bNoData = offline->second == 1;
}

void CDiagramCurveDlg::AddSample(int t) {
  double& v = m_values[t];
  if (std::isnan(v) || v < 0) v = 0;
  else if (v > 500) v = 500;
  if (m_plug->TestParamBit(static_cast<int>(kTraces[t].code)) && m_pChart)
    m_pChart->AddSample(static_cast<short>(t), v);
}

void CDiagramCurveDlg::OnTick() {
  if (!m_pChart) return;
  if (m_bNoData) {
    m_pChart->Method119();
    m_pChart->SetProperty24(0.0);
    m_bFirstLabel = false;
    m_nLabelCount = 0;
    return;
  }
  m_pChart->SetProperty22(100.0);
  for (int t = 0; t < 9; ++t) AddSample(t);
  if (!m_bFirstLabel) {
    m_bFirstLabel = true;
  } else if (++m_nLabelCount >= 30) {
    m_nLabelCount = 0;
  } else {
    return;
  }
  const std::string label =
      clock ? clock() : QDateTime::currentDateTime().toString("HH:mm:ss").toStdString();
  m_pChart->AddSample2(0.07, label);
}

void CDiagramCurveDlg::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  m_anchor.PageResized(width(), height());
}

}  // namespace WtxPemtic
