#include "DevStatusDlg.h"

#include <QCloseEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <cstdio>

#include "ControlKit/ControlRegistry.h"
#include "DevCurveDlg.h"
#include "Instruments/Instruments.h"
#include "MonitorIds.h"
#include "PlugCore/PlugMsgClient.h"
#include "PlugCore/Presence.h"
#include "RatingText.h"
#include "VxAPI.h"
#include "VxGUI/DialogUnits.h"
#include "VxGUI/PPToolTip.h"
#include "VxGUI/WindowBridge.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Window.h"
#include "VxSettings/WriteTrace.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxUps {

namespace {

constexpr const char* kModule = "Wtx_UPS.dll";
constexpr int kGaugeIds[4] = {3034, 3038, 3033, 3039};
constexpr int kLedIds[6] = {1119, 1110, 1111, 1114, 1112, 1115};
constexpr int kLampIds[6] = {9008, 9009, 9007, 9011, 9017, 9019};
constexpr int kLampTextIds[6] = {9013, 9014, 9012, 9016, 9018, 9020};
constexpr int kLampX[6] = {2, 15, 28, 41, 54, 67};
constexpr int kLampTextX[6] = {6, 19, 32, 45, 59, 71};
constexpr COLORREF kLedIdle = 0x5AFFFF, kLedShut = 0xFF00FF, kGrey = 0xD4D4D4, kRed = 255;

// The lamps of the status words: lamp slot and the texts of value 1, 0 and any other.
struct LampDef {
  int paraId;
  int slot;
  const char* texts[3];
};
constexpr LampDef kLampDefs[] = {
    {0x801F, 0, {"Disconnect", "Device Connect", "Device Status"}},
    {0x8007, 1, {"AC Failure", "AC Resume", "AC Status"}},
    {0x8006, 2, {"Batt Vol Low", "Batt Vol Normal", "Batt Voltage"}},
    {0x8004, 3, {"UPS Failure", "UPS Normal", "UPS Failure"}},
    {0x8002, 4, {"Testing In Progress", "Testing Passed", "Testing"}},
    {0x8005, 5, {"UPS Bypass", "Inverter Normal", "Bypass"}},
};

// Status words of the picture that the adapter may supply, then those always listed.
struct FlagDef {
  int paraId;
  int start;
};
constexpr FlagDef kOptionalFlags[] = {{0x8007, 2}, {0x8005, 2}, {0x8004, 2}, {0x8002, 2}, {0x801F, 2}, {0x8001, 2}};
constexpr FlagDef kFixedFlags[] = {{0x9000, 2}, {0x1005, 3}, {0xF006, 0}, {0xF002, 0}};

// Captions of the template.
struct CaptionDef {
  int id;
  const char* key;
};
constexpr CaptionDef kCaptions[] = {
    {3040, "signal board"},    {1187, "In Voltage(V)"},   {1188, "Frequency(Hz)"}, {1189, "Out Voltage(V)"},
    {1121, "Out Load(%)"},     {1210, "Total Batt Vol"},  {16045, "Temperature"},  {1122, "Batt Capability"},
    {1125, "Testing"},         {1126, "Turn off"},        {9013, "Connect"},       {9014, "AC Status"},
    {9012, "Batt Voltage"},    {9016, "UPS Failure"},     {9018, "Testing"},       {9020, "Bypass"},
};
constexpr int kOtherTexts[] = {16046, 16049, 16047, 16050, 16048, 1128, 1129};

QString QTr(const char* key) { return QString::fromUtf8(GetTranslateText(key)); }

std::string Format(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

CDevStatusDlg::CDevStatusDlg(QWidget* parent, const PageContext& ctx, StatusClock clock)
    : CStatusPageBase(parent), m_pScales(ctx.scales), m_pMsgClient(ctx.client), m_pDB(ctx.db), m_clock(std::move(clock)) {
  setObjectName("16014");
  PaintWhite(this);
  setFont(vxgui::CDialogUnits::TemplateFont("宋体", 9));
  m_bridge = new vxgui::WindowBridge(
      this, [this](HWND, UINT msg, WPARAM w, LPARAM l) { return WindowProc(msg, w, l); });

  auto& reg = CControlRegistry::Instance();
  m_pPicture = new CPictureEx(this);
  m_pPicture->setObjectName("16038");
  for (int i = 0; i < 4; ++i) m_gauges[size_t(i)] = dynamic_cast<CAGauge*>(reg.CreateControl(CLSID_AGAUGE, this, kGaugeIds[i]));
  m_pBar = dynamic_cast<CSlider*>(reg.CreateControl(CLSID_SLIDER, this, 1093));
  for (int i = 0; i < 6; ++i) m_leds[size_t(i)] = dynamic_cast<CNumLED*>(reg.CreateControl(CLSID_NUMLED, this, kLedIds[i]));
  m_pTestLed = dynamic_cast<CLED*>(reg.CreateControl(CLSID_LED, this, 16039));
  m_pShutLed = dynamic_cast<CLED*>(reg.CreateControl(CLSID_LED, this, 16040));
  if (CVxControl* percent = reg.CreateControl(CLSID_PERCENT, this, 1120)) percent->hide();
  for (int i = 0; i < 6; ++i) {
    m_lamps[size_t(i)] = new CPictureEx(this);
    m_lamps[size_t(i)]->setObjectName(QString::number(kLampIds[i]));
  }
  auto label = [this](int id) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::number(id));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
  };
  for (const CaptionDef& c : kCaptions) label(c.id);
  for (int id : kOtherTexts) label(id);
  Text(16048)->setText("V");
  Text(1128)->setText("%");
  Text(1129)->setText("%");
  m_pBoardPic = label(3037);
  m_boardNormal = QPixmap(":/Wtx_UPS/28008.bmp");
  m_boardAlarm = QPixmap(":/Wtx_UPS/28009.bmp");
  m_pBoardPic->setScaledContents(true);
  const QPixmap celsius(":/Wtx_UPS/3026.bmp");
  for (int id : {3007, 1135, 1136}) {
    QLabel* unit = label(id);
    unit->setPixmap(celsius);
    unit->setScaledContents(true);
  }

  // In the order of the dialog's start-up.
  InitTexts();
  m_bInit = true;
  for (CNumLED* led : m_leds)
    if (led) led->SetProperty2(1), led->SetProperty19(1);
  if (m_pBar) {
    m_pBar->SetBackColor(0xFFFFFF);
    m_pBar->SetProperty(37, COLORREF(kGrey));
    m_pBar->SetProperty(26, 0.02);
    m_pBar->SetProperty(27, 0.98);
    m_pBar->SetProperty(48, 0.0);
    m_pBar->SetProperty(49, 0.99);
  }
  CPPToolTip::Params tip;
  tip.showDelayMs = 100;
  tip.displayMs = 20000;
  tip.begin = 0xFFFFFF, tip.middle = 0xFFF7F0, tip.end = 0xD0C0C0;
  tip.border = 0xD0C0C0, tip.borderWidth = 1, tip.borderHeight = 1;
  m_pTip = new CPPToolTip(
      this, ":/Wtx_UPS",
      [this](QPoint at, QPoint*) { return m_pBoardPic->geometry().contains(at) ? TooltipText() : std::string(); },
      tip);
  delete m_pBoard;
  m_pBoard = new plugcore::CBoardValues();

  const std::string ini = vxp::ProgramFolder() + "WattloreSE.ini";
  m_nShutCtrl = vxp::ini::ReadInt(ini, "CONTROL", "Control_shut_UPS", 0);
  if (m_nShutCtrl == 0) Show({16040, 1126}, false);
  m_nTestCtrl = vxp::ini::ReadInt(ini, "CONTROL", "Control_test_UPS", 0);
  if (m_nTestCtrl == 0) Show({16039, 1125}, false);
  m_nSignalExe = vxp::ini::ReadInt(ini, "envi_signal", "signal_exe", 0);
  m_cmd.m_pDB = m_pDB;
  m_cmd.m_pClient = m_pMsgClient;
  m_cmd.m_nSignalExe = m_nSignalExe;
  if (m_pTestLed) QObject::connect(m_pTestLed, &CVxControl::Click, this, [this] { m_cmd.OnSelfTest(); });
  if (m_pShutLed) QObject::connect(m_pShutLed, &CVxControl::Click, this, [this] { m_cmd.OnTurnOff(); });
  LayOut();
}

CDevStatusDlg::~CDevStatusDlg() {
  // The board's rows go before the window.
  delete m_pBoard;
  m_pBoard = nullptr;
}

HWND CDevStatusDlg::Handle() const { return m_bridge ? m_bridge->Handle() : nullptr; }

QWidget* CDevStatusDlg::Ctrl(int id) const { return findChild<QWidget*>(QString::number(id)); }
QLabel* CDevStatusDlg::Text(int id) const { return findChild<QLabel*>(QString::number(id)); }

void CDevStatusDlg::WatchLine(int level, const std::string& text) const {
  InitWatch(kModule, level);
  Watch("%s", text.c_str());
}

void CDevStatusDlg::InitTexts() {
  for (const CaptionDef& c : kCaptions)
    if (QLabel* l = Text(c.id)) l->setText(QTr(c.key));
  const QString temp = QTr("Environment Temperature"), hum = QTr("Environment Humidity");
  Text(16046)->setText(temp + "1");
  Text(16049)->setText(temp + "2");
  Text(16047)->setText(hum + "1");
  Text(16050)->setText(hum + "2");
  m_bypassTexts = {GetTranslateText("UPS Bypass"), GetTranslateText("Rise Voltage"), GetTranslateText("Lower Voltage")};
}

void CDevStatusDlg::Show(std::initializer_list<int> ids, bool show) {
  for (int id : ids)
    if (QWidget* w = Ctrl(id)) w->setVisible(show);
}

bool CDevStatusDlg::Present(int p) const { return m_pPresence && plugcore::TestParamBit(m_pPresence, p); }

void CDevStatusDlg::ShowPage(int nCmdShow) {
  if (nCmdShow != 0 && m_bInit && parentWidget()) {
    const int w = parentWidget()->width() - (m_nSignalExe == 1 ? 85 : 0);
    setGeometry(0, 40, w, parentWidget()->height() - 30);
  }
  setVisible(nCmdShow != 0);
}

void CDevStatusDlg::SetEnabledByUser() {
  m_cmd.m_nUserID = m_nUserID;
  const bool on = m_nUserID >= 1;
  if (m_pTestLed) m_pTestLed->setEnabled(on);
  if (m_pShutLed) m_pShutLed->setEnabled(on);
}

void CDevStatusDlg::SetDevice(int nUserID, int nDevID, const std::string& name, const DWORD* pPresence) {
  m_nDevID = -1;
  if (nDevID <= 0) return;
  m_nUserID = nUserID;
  m_pPresence = pPresence;
  if (m_pBoard) m_pBoard->Reset(nDevID);
  SetEnabledByUser();
  m_nDevID = nDevID;
  m_strDevName = name;
  m_cmd.m_nDevID = nDevID;
  m_cmd.m_strDevName = name;
  ResetPage();
  ApplyPresence(false);
}

void CDevStatusDlg::ResetPage() {
  for (const LampDef& l : kLampDefs) {
    LoadLamp(kLampIds[l.slot], 2);
    Text(kLampTextIds[l.slot])->setText(QTr(l.texts[2]));
  }
  SetBoardPicture(28009);
  for (CAGauge* g : m_gauges)
    if (g) g->SetValue(0.0), g->SetCaption("0.0");
  if (m_pBar) m_pBar->SetValue(0.0);
  for (CNumLED* led : m_leds)
    if (led) led->SetProperty23("-- ");
  if (m_pTestLed) m_pTestLed->SetBackColor(kLedIdle);
  if (m_pShutLed) m_pShutLed->SetBackColor(kLedIdle);
  BatVol = 0;
  m_nUPSType = 0;
  BatRateVol = 12.0f;
  SetGifStatus(5);
  m_nCapacitySource = 0;
}

void CDevStatusDlg::UpdatePresence(const DWORD* pPresence) {
  if (pPresence) m_pPresence = pPresence;
  ApplyPresence(true);
  ChangStatus(0, 0, TRUE);
}

void CDevStatusDlg::ApplyPresence(bool keepFlags) {
  const bool in = Present(1), out = Present(3);
  Show({3034, 1187}, in);
  Show({16039, 1125}, in && m_nTestCtrl == 1);
  Show({3033, 1189}, out);
  Show({16040, 1126}, out && m_nShutCtrl == 1);
  Show({3039, 1121}, Present(4));
  Show({3038, 1188}, Present(5));
  Show({1110, 3007, 16045}, Present(7));
  Show({1119, 1210, 16048}, Present(12));
  Show({1111, 1135, 16046}, Present(127));
  Show({1114, 1128, 16047}, Present(128));
  Show({1112, 16049, 1136}, Present(125));
  Show({1115, 16050, 1129}, Present(126));
  Show({3040, 3037}, Present(0x8F9F) && m_nSignalExe == 0);
  const bool direct = Present(8), computed = Present(6);
  Show({1122}, direct || computed);
  if (m_pBar) {
    const COLORREF c = direct || computed ? kRed : kGrey;
    m_pBar->SetProperty(21, c);
    m_pBar->SetProperty(60, short(1));
    m_pBar->SetProperty(2, c);
  }
  m_nCapacitySource = direct ? 1 : 0;

  // A rebuild must not lose a state: the cache forwards only changes, so a flag put
  // back to its start value would never be set again.
  std::vector<std::pair<int, int>> old;
  old.swap(m_flags);
  auto take = [&](const FlagDef& f) {
    int v = f.start;
    if (keepFlags) {
      bool kept = false;
      for (const auto& [id, value] : old)
        if (id == f.paraId) v = value, kept = true;
      CVxkData cached;
      if (!kept && m_pMsgClient && m_nDevID > 0 &&
          m_pMsgClient->GetValue(m_nDevID, VxMakeDataID(m_nDevID, 6, UINT(f.paraId)), cached))
        v = cached.Get_short();
    }
    m_flags.emplace_back(f.paraId, v);
  };
  for (const FlagDef& f : kOptionalFlags)
    if (Present(f.paraId)) take(f);
  for (const FlagDef& f : kFixedFlags) take(f);
}

int CDevStatusDlg::GetStatusFlag(int nParaId) const {
  for (const auto& [id, value] : m_flags)
    if (id == nParaId) return value;
  return 0;
}

void CDevStatusDlg::SetStatusFlag(int nParaId, int nValue) {
  for (auto& [id, value] : m_flags)
    if (id == nParaId) value = nValue;
}

void CDevStatusDlg::ChangStatus(short nValue, UINT nParaId, BOOL bOnlyEvaluate) {
  if (!bOnlyEvaluate && GetStatusFlag(int(nParaId)) != nValue) SetStatusFlag(int(nParaId), nValue);
  const int bypass = GetStatusFlag(0x8005), fault = GetStatusFlag(0x8004), status = GetStatusFlag(0x8002);
  const int temp = GetStatusFlag(0x801F), shut = GetStatusFlag(0x8001), comm = GetStatusFlag(0x1005);
  const int ac = GetStatusFlag(0x8007), pass = GetStatusFlag(0xF006), typeErr = GetStatusFlag(0xF002);
  const int zero = GetStatusFlag(0x9000);
  int state;
  if (comm == 2 || pass == 1 || typeErr == 1) state = 5;
  else if (temp == 1 || comm == 1) state = 6;
  else if (m_nUPSType != 0) {
    if (bypass == 1) state = 9;
    else if (status == 1 || ac == 1) state = 8;
    else if (shut == 1) state = 7;
    else if (fault == 1) state = 10;
    else state = 0;
  } else if (zero == 1) state = ac == 1 ? 4 : 12;
  else if (bypass == 1) state = ac == 1 ? 11 : 1;
  else if (status == 1 || ac == 1) state = 2;
  else if (shut == 1) state = 4;
  else if (fault == 1) state = 3;
  else state = 0;
  WriteTrace(0,
             "CDevStatusDlg::ChangStatus(%u-%X,%u-%X,%u)-nGifStatus:%u m_nUPSType:%u nBypassData:%u nFaultData:%u "
             "nStatusData:%u nTempData:%u nShut:%u nCommunication:%u nIntData:%u nPassWord:%u nTypeError:%u "
             "nOutputVolZero:%u\r\n",
             unsigned(nValue), unsigned(nValue), nParaId, nParaId, unsigned(bOnlyEvaluate), unsigned(state),
             unsigned(m_nUPSType), unsigned(bypass), unsigned(fault), unsigned(status), unsigned(temp), unsigned(shut),
             unsigned(comm), unsigned(ac), unsigned(pass), unsigned(typeErr), unsigned(zero));
  SetGifStatus(state);
}

BOOL CDevStatusDlg::SetGifStatus(int nState) {
  if (nState == nGifStatus || nState < 0 || nState > 12) return FALSE;
  std::string file = kGifFiles[nState];
  for (char& c : file)
    if (c == '\\') c = '/';
  const QString path = QString::fromStdString(vxp::ProgramFolder() + file);
  ++m_nGifLoads;
  // A file that does not load keeps the picture on view.
  if (!QImageReader(path).canRead()) return FALSE;
  m_pPicture->Stop();
  if (!m_pPicture->Load(vxp::ProgramFolder() + file)) return FALSE;
  m_pPicture->SetBkColor(0xFFFFFF);
  m_pPicture->setGeometry(plugcore::GridRect(width(), height(), 22, 6, 34, 20));
  m_pPicture->Draw();
  nGifStatus = nState;
  return TRUE;
}

void CDevStatusDlg::LoadLamp(int lampId, int nValue) {
  CPictureEx* lamp = nullptr;
  for (int i = 0; i < 6; ++i)
    if (kLampIds[i] == lampId) lamp = m_lamps[size_t(i)];
  if (!lamp) return;
  lamp->Stop();
  lamp->UnLoad();
  // A missing file leaves the lamp empty.
  if (lamp->Load(nValue == 1 ? "Gif_one/red.gif" : nValue == 0 ? "Gif_one/yellow.gif" : "Gif_one/gray.gif"))
    lamp->Draw();
}

void CDevStatusDlg::SetLamp(int nParaId, int nValue) {
  for (const LampDef& l : kLampDefs) {
    if (l.paraId != nParaId) continue;
    LoadLamp(kLampIds[l.slot], nValue);
    if (nParaId == 0x8005 && nValue == 1) UpdateBypassText();
    else Text(kLampTextIds[l.slot])->setText(QTr(l.texts[nValue == 1 ? 0 : nValue == 0 ? 1 : 2]));
  }
}

void CDevStatusDlg::UpdateBypassText() {
  if (GetStatusFlag(0x8005) != 1) return;
  const std::string* text = &m_bypassTexts[0];
  if (m_nUPSType == 1) {
    if (m_fOutVol > m_fInVol) text = &m_bypassTexts[1];
    else if (m_fOutVol < m_fInVol) text = &m_bypassTexts[2];
  }
  Text(9020)->setText(QString::fromStdString(*text));
}

int CDevStatusDlg::CalcBatCapacity(float fBatVol, float fRateVol, int nUpsType) const {
  WatchLine(400, "CalcBatCapacity UpsType:" + std::to_string(nUpsType) + " BatVol:" + Format("%f", fBatVol) +
                     " BatRateVol:" + Format("%f", fRateVol));
  return static_cast<int>(BatteryPercent(fBatVol, fRateVol, nUpsType));
}

float CDevStatusDlg::GetAdjust(int nParaId) const {
  return m_pScales ? m_pScales->Lookup(nParaId, plugcore::CScaleTable::kAnyKind, 0.01f) : 0.01f;
}

void CDevStatusDlg::SetBatteryRating(float fRating) {
  if (m_nCapacitySource != 0 || fRating == BatRateVol) return;
  BatRateVol = fRating;
  if (m_pBar) m_pBar->SetValue(CalcBatCapacity(BatVol, BatRateVol, m_nUPSType));
}

void CDevStatusDlg::SetBoardPicture(int bitmap) {
  m_pBoardPic->setPixmap(bitmap == 28009 ? m_boardAlarm : m_boardNormal);
}

void CDevStatusDlg::OnDeviceData(int nParaId, const CVxkData& data) {
  const float f = GetAdjust(nParaId);
  const UINT kind = VxDataKind(data.GetID());
  if (kind == 5) {
    if (m_nCapacitySource == 0 && nParaId == 6) SetBatteryRating(ParseRating(data));
    return;
  }
  if (kind == 15) {
    if (nParaId == 0x1005 || nParaId == 0xF002 || nParaId == 0xF006) ChangStatus(data.Get_short(), UINT(nParaId), FALSE);
    return;
  }
  if (kind != 6 || !Present(nParaId)) return;
  if (m_pBoard) m_pBoard->SetValue(m_nDevID, nParaId, data, f);
  const float v = float(data.Get_long()) * f;
  auto gauge = [&](int slot) {
    if (CAGauge* g = m_gauges[size_t(slot)]) g->SetValue(v), g->SetCaption(Format("%.1f", v));
  };
  auto led = [&](int slot) {
    if (CNumLED* l = m_leds[size_t(slot)]) l->SetProperty23(Format("%.2f", v));
  };
  switch (nParaId) {
    case 1:
      gauge(0);
      if (v != m_fInVol) m_fInVol = v, UpdateBypassText();
      break;
    case 3:
      gauge(2);
      if (v != m_fOutVol) {
        m_fOutVol = v;
        UpdateBypassText();
        ChangStatus(v < 0.01f ? 1 : 0, 0x9000, FALSE);
      }
      break;
    case 4: gauge(3); break;
    case 5: gauge(1); break;
    case 6:
      BatVol = v;
      if (m_nCapacitySource == 0 && m_pBar) m_pBar->SetValue(CalcBatCapacity(BatVol, BatRateVol, m_nUPSType));
      break;
    case 7: led(1); break;
    case 8:
      if (m_nCapacitySource == 1) {
        const float fBatCha = float(data.Get_long()) * f;
        WatchLine(400, "Bat capacity raw:" + std::to_string(data.Get_long()) + " fBatCha:" + Format("%f", fBatCha) +
                           " fAk:" + Format("%f", f));
        if (m_pBar) m_pBar->SetValue(fBatCha);
      }
      break;
    case 12: led(0); break;
    case 125: led(4); break;
    case 126: led(5); break;
    case 127: led(2); break;
    case 128: led(3); break;
    case 0x8001: {
      const short s = data.Get_short();
      ChangStatus(s, 0x8001, FALSE);
      if (m_pShutLed) m_pShutLed->SetBackColor(s == 1 ? kLedShut : kLedIdle);
      break;
    }
    case 0x8002:
    case 0x8004:
    case 0x8005:
    case 0x8007:
    case 0x801F: {
      const short s = data.Get_short();
      ChangStatus(s, UINT(nParaId), FALSE);
      SetLamp(nParaId, s);
      break;
    }
    case 0x8006: SetLamp(0x8006, data.Get_short()); break;
    case 0x8003: {
      const short s = data.Get_short();
      if (s != m_nUPSType) {
        if (m_nCapacitySource == 0 && m_pBar) m_pBar->SetValue(CalcBatCapacity(BatVol, BatRateVol, s));
        m_nUPSType = s;
        ChangStatus(0, 0, TRUE);
        UpdateBypassText();
      }
      break;
    }
    case 0x8F9F: {
      const short s = data.Get_short();
      if (s == 1) SetBoardPicture(28009);
      else if (s == 0) SetBoardPicture(28008);
      break;
    }
    default: break;
  }
}

std::string CDevStatusDlg::TooltipText() const {
  if (!m_pBoardPic->isVisible()) return {};
  std::tm t{};
  if (m_clock.now) {
    t = m_clock.now();
  } else {
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &t);
  }
  char time[128];
  std::snprintf(time, sizeof time, "%s:%2d:%2d:%2d", GetTranslateText("Time"), t.tm_hour, t.tm_min, t.tm_sec);
  std::string html = "<table> <tr><td colspan=\"2\"> <center><h2>";
  html += GetTranslateText("signal collecting board information");
  html += "</h2></center><br><hr color=green><br><font color=blue size=12pt style=b>";
  html += time;
  html += "</font> </td></tr></table>";
  std::string rows;
  if (m_pBoard) m_pBoard->BuildHtml(rows);
  html += "<table border=\"1\" cellspacing=\"0\" align=\"CENTER\" bordercolor=\"#8B8A8A\" valign=middle> " + rows +
          " </table>";
  return html;
}

LRESULT CDevStatusDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PLUG_SELFTEST:
      if (wParam == 1) {
        m_nUserID = static_cast<int>(lParam);
        SetEnabledByUser();
      } else {
        m_cmd.OnPlugMessage(message, wParam);
      }
      return 0;
    case WM_CLOSE:
      WatchLine(400, "退出DevStatusDlg。。。。。。。。。。。。");
      return 1;
    default: m_cmd.OnPlugMessage(message, wParam); return 0;
  }
}

void CDevStatusDlg::closeEvent(QCloseEvent* event) {
  WatchLine(400, "退出DevStatusDlg。。。。。。。。。。。。");
  event->ignore();
}

void CDevStatusDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void CDevStatusDlg::paintEvent(QPaintEvent*) {
  if (!m_bInit) return;
  const int h = height();
  for (int i = 0; i < 6; ++i)
    if (m_lamps[size_t(i)]) m_lamps[size_t(i)]->move(kLampX[i] * width() / 81, plugcore::GridY(h, 48));
}

void CDevStatusDlg::LayOut() {
  if (!m_bInit) return;
  const int W = width(), H = height();
  auto grid = [&](int id, int x, int y, int cx, int cy) {
    if (QWidget* w = Ctrl(id)) w->setGeometry(plugcore::GridRect(W, H, x, y, cx, cy));
  };
  // x, y on the grid; the size in pixels.
  auto px = [&](int id, int x, int y, int cx, int cy) {
    if (QWidget* w = Ctrl(id)) w->setGeometry(plugcore::GridX(W, x), plugcore::GridY(H, y), cx, cy);
  };
  m_pPicture->setGeometry(plugcore::GridRect(W, H, 22, 6, 34, 20));
  grid(3034, 2, 2, 16, 15), grid(1187, 3, 18, 16, 4);
  grid(3038, 2, 22, 16, 15), grid(1188, 3, 38, 16, 4);
  grid(3033, 61, 2, 16, 15), grid(1189, 62, 18, 16, 4);
  grid(3039, 61, 22, 16, 15), grid(1121, 62, 38, 16, 4);
  grid(1093, 35, 26, 8, 11), grid(1122, 35, 39, 12, 4);
  px(1119, 24, 34, W / 12, H / 15), px(16048, 31, 35, 10, 10), grid(1210, 24, 39, 11, 4);
  px(1110, 46, 34, W / 12, H / 15), px(3007, 53, 35, 15, 15), grid(16045, 47, 39, 12, 3);
  const int leds[4][3] = {{16046, 1111, 1135}, {16047, 1114, 1128}, {16049, 1112, 1136}, {16050, 1115, 1129}};
  const int ledX[4] = {17, 33, 50, 66};
  for (int i = 0; i < 4; ++i) {
    grid(leds[i][0], ledX[i], 44, 7, i < 2 ? 5 : 4);
    px(leds[i][1], ledX[i] + 7, 43, plugcore::GridX(W, 6), H / 15);
    px(leds[i][2], ledX[i] + 13, 44, 15, 15);
  }
  grid(3040, 3, 44, 7, 4);
  px(3037, 10, 43, W / 15, plugcore::GridY(H, 5));
  for (int i = 0; i < 6; ++i) {
    px(kLampIds[i], kLampX[i], 48, 24, 24);
    grid(kLampTextIds[i], kLampTextX[i], 48, 9, 6);
  }
  // The buttons keep their places of the 485 x 247 template.
  const vxgui::CDialogUnits du(font());
  if (m_pTestLed) m_pTestLed->setGeometry(du.Rect(325, 1, 32, 29));
  // A caption wider than its 17 units keeps its centre and shows whole.
  auto caption = [&](int id, int x, int y) {
    QLabel* c = Text(id);
    if (!c) return;
    QRect r = du.Rect(x, y, 17, 8);
    const int need = c->fontMetrics().horizontalAdvance(c->text()) + 2;
    if (need > r.width()) r.adjust(-(need - r.width()) / 2, 0, (need - r.width() + 1) / 2, 0);
    c->setGeometry(r);
    c->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  };
  caption(1125, 333, 38);
  if (m_pShutLed) m_pShutLed->setGeometry(du.Rect(323, 49, 30, 29));
  caption(1126, 327, 83);
}

}  // namespace WtxUps
