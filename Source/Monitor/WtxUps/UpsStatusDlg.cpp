#include "UpsStatusDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QTime>
#include <cmath>

#include "Instruments/Instruments.h"
#include "MonitorIds.h"
#include "PlugCore/Presence.h"
#include "VxAPI.h"
#include "VxGUI/PPToolTip.h"
#include "VxGUI/WindowBridge.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxUps {

namespace {

constexpr UINT kWmClose = 0x0010;
constexpr COLORREF kLedIdle = 0x74FEFC, kLedOn = 0xFF00FF, kLedOff = 0x5AFFFF;

QString Tr(const char* key) { return QString::fromUtf8(GetTranslateText(key)); }

// Built-in lamp, line and board pictures, drawn where no file is delivered.
QPixmap Painted(QColor c, int w = 16, int h = 16, bool round = true) {
  QPixmap pm(w, h);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(c.darker(140));
  p.setBrush(c);
  if (round)
    p.drawEllipse(1, 1, w - 3, h - 3);
  else
    p.drawRect(0, 0, w - 1, h - 1);
  return pm;
}

// A bitmap of the module's resources; the painted one where the module has none
// (the pages linked into a test).
QPixmap BuiltIn(int id, QPixmap painted) {
  for (const char* module : {"Wtx_ThreeUPS", "Wtx_UPS"}) {
    QPixmap pm(QString(":/%1/%2.bmp").arg(module).arg(id));
    if (!pm.isNull()) return pm;
  }
  return painted;
}

QPixmap FileOr(const char* name, QPixmap fallback) {
  QPixmap pm(QString::fromStdString(vxp::ProgramFolder() + name));
  return pm.isNull() ? fallback : pm;
}

QPixmap BoardPicture(bool alarm) {
  QPixmap pm(48, 32);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setPen(QColor(0x20, 0x50, 0x20));
  p.setBrush(QColor(0x30, 0x90, 0x50));
  p.drawRect(2, 4, 43, 24);
  for (int i = 0; i < 6; ++i) p.fillRect(6 + i * 6, 24, 3, 6, QColor(0xC0, 0xA0, 0x30));
  p.setBrush(alarm ? QColor(0xE0, 0x20, 0x20) : QColor(0x20, 0xE0, 0x20));
  p.drawEllipse(32, 8, 8, 8);
  return pm;
}

const char* const kGif[8] = {nullptr,
                             "Gif_three\\UPS_OnLine.gif",
                             "Gif_three\\stop.gif",
                             "Gif_three\\UPS_Fail.gif",
                             "Gif_three\\UPS_Bypass.gif",
                             "Gif_three\\ups_unknow.gif",
                             "Gif_three\\UPS_Power.gif",
                             "Gif_three\\ups_dis.gif"};

// The string resources of the source and synchronisation texts.
const char* Resource(int id) {
  switch (id) {
    case 24: return "On Battery";
    case 25: return "On Bypass";
    case 26: return "Synchronous";
    case 27: return "Asynchronous";
    case 28: return "Inverter";
    case 29: return "Reducing";
    case 30: return "Boosting";
    case 31: return "Other";
    case 32: return "UnKnown";
    case 33: return "Repose";
    default: return "";
  }
}

// Kind-6 states with their lamp and flag (0: none).
struct StateRow {
  int para, lamp, flag;
};
constexpr StateRow kStates[] = {
    {0x8010, 7006, 0},      {0x8011, 7004, 0x8000}, {0x8012, 7005, 0x8012}, {0x8013, 7007, 0},
    {0x8014, 7018, 0},      {0x8015, 7017, 0x8015}, {0x8016, 7008, 0x8016}, {0x8017, 9004, 0},
    {0x8018, 7009, 0x8018}, {0x801B, 9003, 0x8003}, {0x801D, 7019, 0},      {0x801E, 7020, 0x8006},
    {0x801F, 7001, 0x801F}, {0x8020, 9001, 0},      {0x8021, 9007, 0},      {0x8022, 0, 0x8022},
    {0x8024, 0, 0x8024},
};

// Lamps with their texts and keys, in row order.
struct LampRow {
  int lamp, text;
  const char* key;
};
constexpr LampRow kUpperLamps[] = {{9001, 9002, "Batt Failure"},    {9003, 9008, "General Fault"},
                                   {9004, 9009, "Charger Failure"}, {9005, 9010, "Inverter"},
                                   {9006, 9011, "Synchronous"},     {9007, 9012, "Batt Vol Low"}};
constexpr LampRow kLowerLamps[] = {
    {7001, 7010, "Connect"},           {7003, 7002, "Network"},        {7004, 7011, "Input Bad"},
    {7005, 7012, "Output Bad"},        {7006, 7013, "Over temperature"}, {7007, 7014, "Overload"},
    {7008, 7015, "Shutdown"},          {7009, 7016, "System Off"},     {7017, 7021, "Output Off"},
    {7018, 7022, "Bypass Bad"},        {7019, 7023, "Shutdown Pending"}, {7020, 7024, "Shutdown Imminent"}};

// Displays with their unit (text id or image id) and caption.
struct DisplayRow {
  int id, unit;
  const char* unitText;  // null: the unit image
};
constexpr DisplayRow kDisplays[] = {
    {1168, 1164, "V"},  {1169, 16043, "V"}, {1114, 16044, "V"}, {1170, 16048, "A"}, {1117, 16049, "A"},
    {1118, 16050, "A"}, {1115, 16045, "V"}, {1119, 16046, "V"}, {1120, 16047, "V"}, {1121, 1167, "%"},
    {1122, 1171, "%"},  {1123, 1172, "%"},  {1130, 16056, "Hz"}, {1126, 16053, "V"}, {1124, 1165, "A"},
    {1125, 9013, nullptr}, {1111, 9014, nullptr}, {1116, 1128, "%"}, {1112, 9015, nullptr}, {1127, 1129, "%"}};

int UnitOf(int display) {
  for (const DisplayRow& d : kDisplays)
    if (d.id == display) return d.unit;
  return 0;
}

}  // namespace

StatusFlags StartFlags() {
  return {{0x8000, 0}, {0x8022, 0}, {0x8003, 0}, {0x8024, 0}, {0x801F, 0}, {0x8006, 0},
          {0x8012, 0}, {0x8015, 0}, {0x8016, 0}, {0x8018, 0}, {0x1005, 2}, {35, 0},
          {39, 0},     {43, 0},     {0xF006, 0}, {0xF002, 0}, {46, 0}};
}

int FlagValue(const StatusFlags& flags, int id) {
  for (const auto& [fid, value] : flags)
    if (fid == id) return value;
  return 0;
}

int PictureState(const StatusFlags& f) {
  auto v = [&](int id) { return FlagValue(f, id); };
  if (v(0x1005) == 2 || v(0xF006) == 1 || v(0xF002) == 1) return 5;
  if (v(0x801F) == 1 || v(0x1005) == 1) return 7;
  if (v(0x8003) == 1 || v(0x8018) == 1 || v(0x8016) == 1) return 2;
  if (v(0x8006) == 1) return 6;
  if (v(0x8000) == 1 || v(0x8024) == 1 || v(46) == 1) return 3;
  if (v(0x8022) == 1 || v(46) == 2) return 4;
  return 1;
}

std::array<int, 6> LineStates(const StatusFlags& f) {
  auto v = [&](int id) { return FlagValue(f, id); };
  if (v(0xF006) == 1 || v(0xF002) == 1 || v(0x8003) == 1 || v(0x801F) == 1 || v(0x1005) == 1 || v(0x1005) == 2)
    return {1, 1, 1, 1, 1, 1};
  const int out = (v(0x8006) == 1 || v(0x8012) == 1 || v(0x8015) == 1) ? 1 : 0;
  if (v(0x8000) == 1 || v(0x8024) == 1 || v(46) == 1) return {1, 1, 1, out, out, out};
  return {v(35), v(39), v(43), out, out, out};
}

std::pair<LampState, const char*> SourceLamp(int value) {
  static constexpr int kText[6] = {28, 24, 25, 29, 30, 33};
  if (value >= 0 && value <= 5) return {value == 0 ? kLampNormal : kLampFault, Resource(kText[value])};
  return {kLampUnknown, Resource(31)};
}

std::pair<LampState, const char*> SyncLamp(int value) {
  if (value == 1) return {kLampFault, Resource(27)};
  if (value == 0) return {kLampNormal, Resource(26)};
  return {kLampUnknown, Resource(32)};
}

int RoundedState(long raw, float factor) {
  if (raw == 0) return 0;
  return static_cast<int>(static_cast<float>(raw) * factor + 0.05f);
}

UPSStatusDlg::UPSStatusDlg(QWidget* parent, const PageContext& ctx)
    : CStatusPageBase(parent), m_variant(ctx.variant), m_pScales(ctx.scales) {
  setObjectName("238");
  m_cmd.m_pDB = ctx.db;
  m_cmd.m_pClient = ctx.client;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
  m_bridge = new vxgui::WindowBridge(this, [this](HWND, UINT m, WPARAM w, LPARAM l) { return WindowProc(m, w, l); });
  Build();
}

UPSStatusDlg::~UPSStatusDlg() { m_board.reset(); }

HWND UPSStatusDlg::Handle() const { return m_bridge->Handle(); }

void UPSStatusDlg::Watch400(const char* text) {
  InitWatch("Wtx_ThreeUPS.dll", WATCH_ERROR);
  Watch("%s", text);
}

void UPSStatusDlg::Build() {
  auto label = [this](int id, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::number(id));
    m_ctl[id] = l;
    return l;
  };
  LoadImages();
  for (const DisplayRow& d : kDisplays) {
    auto* n = new CNumLED(this);
    n->setObjectName(QString::number(d.id));
    n->SetProperty19(1);
    m_num[d.id] = n;
    m_ctl[d.id] = n;
    QLabel* u = label(d.unit, d.unitText ? QString(d.unitText) : QString());
    if (!d.unitText) u->setPixmap(m_unit);
  }
  for (int id : {1111, 1116, 1112, 1127}) m_num[id]->SetProperty2(1);
  const std::pair<int, const char*> captions[] = {
      {1194, "signal board"}, {1200, "In Current"},  {8073, "Explanatory cutline:"}, {1358, "Unknown/Un Load"},
      {1185, "Fault/ Turn off"}, {1357, "Normal/ Turn on"}, {1197, "Out Voltage"}, {1198, "Out Load"},
      {1166, "Batt current"}, {1361, "Total Batt Vol"}, {1134, "Temperature"},  {1175, "Testing"},
      {1177, "Turn off"},     {1201, "Out Frequency"}};
  for (const auto& [id, key] : captions) label(id, Tr(key));
  label(1199, "输入电压");
  label(16051, Tr("Environment Temperature") + "1");
  label(16052, Tr("Environment Humidity") + "1");
  label(16054, Tr("Environment Temperature") + "2");
  label(16055, Tr("Environment Humidity") + "2");
  const char* letters[3] = {"A ", "B ", "C "};
  for (int i = 0; i < 6; ++i) label(1209 + i, letters[i % 3]);
  for (int id : {1173, 1178, 1179, 1180, 1181, 1182}) label(id, {})->setScaledContents(true);
  for (int id : {8045, 8046, 8047}) label(id, {});
  m_lamp[8045] = static_cast<QLabel*>(m_ctl[8045]);
  m_lamp[8046] = static_cast<QLabel*>(m_ctl[8046]);
  m_lamp[8047] = static_cast<QLabel*>(m_ctl[8047]);
  SetLamp(8045, kLampUnknown);
  SetLamp(8046, kLampFault);
  SetLamp(8047, kLampNormal);
  auto lamps = [&](const LampRow* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      m_lamp[rows[i].lamp] = label(rows[i].lamp, {});
      label(rows[i].text, Tr(rows[i].key));
      SetLamp(rows[i].lamp, kLampUnknown);
    }
  };
  lamps(kUpperLamps, std::size(kUpperLamps));
  lamps(kLowerLamps, std::size(kLowerLamps));
  label(3037, {})->setPixmap(m_board1);
  m_picture = new CPictureEx(this);
  m_picture->setObjectName("1163");
  m_ctl[1163] = m_picture;
  m_ledTest = new CLED(this);
  m_ledOff = new CLED(this);
  auto* ledConf = new CLED(this);
  const std::pair<int, CLED*> leds[] = {{1174, m_ledTest}, {1176, m_ledOff}, {1183, ledConf}};
  for (const auto& [id, led] : leds) {
    led->setObjectName(QString::number(id));
    led->SetBackColor(kLedIdle);
    m_ctl[id] = led;
  }
  label(1184, "配置");
  ledConf->hide();
  m_ctl[1184]->hide();
  QObject::connect(m_ledTest, &CVxControl::Click, this, [this] { m_cmd.OnSelfTest(); });
  QObject::connect(m_ledOff, &CVxControl::Click, this, [this] { m_cmd.OnTurnOff(); });
  TranslateWindow(this);

  CPPToolTip::Params params;  // 20000 ms, 100 ms and the kit's colours
  params.showDelayMs = 100;
  params.displayMs = 20000;
  params.begin = 0xFFFFFF;
  params.middle = 0xFFF7F0;
  params.end = 0xD0C0C0;
  params.border = 0xD0C0C0;
  m_tooltip = new CPPToolTip(
      this, ":/Wtx_ThreeUPS/",
      [this](QPoint at, QPoint*) {
        QWidget* board = m_ctl[3037];
        return board->geometry().contains(at) ? TooltipText() : std::string();
      },
      params);
  m_board = std::make_unique<plugcore::CBoardValues>();

  const std::string ini = vxp::ProgramFolder() + "WattloreSE.ini";
  m_nControlShut = vxp::ini::ReadInt(ini, "CONTROL", "Control_shut_three", 0);
  m_nControlTest = vxp::ini::ReadInt(ini, "CONTROL", "Control_test_three", 0);
  m_cmd.m_nSignalExe = vxp::ini::ReadInt(ini, "envi_signal", "signal_exe", 0);
  Show(1176, m_nControlShut != 0);
  Show(1177, m_nControlShut != 0);
  Show(1174, m_nControlTest != 0);
  Show(1175, m_nControlTest != 0);
  m_flags = StartFlags();
  EnableLeds();
  m_bInit = true;
  LayOut();
}

void LoadLampImages(QPixmap (&img)[3]) {
  img[kLampNormal] = BuiltIn(9002, Painted(QColor(0x20, 0xC0, 0x30)));
  img[kLampFault] = FileOr("Gif_three/red.bmp", BuiltIn(9004, Painted(QColor(0xE0, 0x20, 0x20))));
  img[kLampUnknown] = FileOr("Gif_three/gray.bmp", BuiltIn(9003, Painted(QColor(0xA0, 0xA0, 0xA0))));
}

void UPSStatusDlg::LoadImages() {
  LoadLampImages(m_img);
  m_line[0] = FileOr("Gif_three/Line_OK.bmp", m_img[kLampNormal]);
  m_line[1] = FileOr("Gif_three/Line_Stop.bmp", m_img[kLampNormal]);
  m_unit = FileOr("Image/unit.bmp", BuiltIn(9009, [] {
    QPixmap pm(12, 12);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setFont(QFont("Sans", 7));
    p.drawText(pm.rect(), Qt::AlignCenter, QString::fromUtf8("℃"));
    return pm;
  }()));
  m_board0 = BuiltIn(28008, BoardPicture(false));
  m_board1 = BuiltIn(28009, BoardPicture(true));
}

void UPSStatusDlg::Show(int id, bool on) {
  auto it = m_ctl.find(id);
  if (it != m_ctl.end()) it->second->setVisible(on);
}

int UPSStatusDlg::LampOf(int id) const {
  auto it = m_lampState.find(id);
  return it == m_lampState.end() ? -1 : it->second;
}

void UPSStatusDlg::SetLamp(int id, LampState state) {
  auto it = m_lamp.find(id);
  if (it == m_lamp.end()) return;
  it->second->setPixmap(m_img[state]);
  m_lampState[id] = state;
}

void UPSStatusDlg::EnableLeds() {
  const bool on = m_cmd.m_nUserID >= 1;
  m_ledTest->setEnabled(on);
  m_ledOff->setEnabled(on);
}

void UPSStatusDlg::ShowPage(int nCmdShow) {
  if (nCmdShow != 0 && m_bInit && parentWidget()) {
    const QSize s = parentWidget()->size();
    setGeometry(0, 40, m_cmd.m_nSignalExe == 1 ? s.width() - 85 : s.width(), s.height() - 40);
    // A hidden page gets its resize event only when shown.
    LayOut();
  }
  setVisible(nCmdShow != 0);
}

bool UPSStatusDlg::Present(int p) const { return m_pPresence && plugcore::TestParamBit(m_pPresence, p); }

void UPSStatusDlg::UpdatePresence(int nPhaseIn, int nPhaseOut, const DWORD* pPresence) {
  m_nPhaseIn = nPhaseIn;
  m_nPhaseOut = nPhaseOut;
  m_pPresence = pPresence;
  auto both = [this](int display, bool on) {
    Show(display, on);
    Show(UnitOf(display), on);
  };
  both(1130, Present(47));
  Show(1201, Present(47));
  both(1126, Present(29));
  Show(1361, Present(29));
  both(1124, Present(30));
  Show(1166, Present(30));
  both(1125, Present(31));
  Show(1134, Present(31));
  const std::pair<int, int> envi[] = {{1111, 127}, {1116, 128}, {1112, 125}, {1127, 126}};
  const int enviCaption[] = {16051, 16052, 16054, 16055};
  for (size_t i = 0; i < 4; ++i) {
    both(envi[i].first, Present(envi[i].second));
    Show(enviCaption[i], Present(envi[i].second));
  }
  const bool board = Present(0x8F9F) && m_cmd.m_nSignalExe == 0;
  Show(3037, board);
  Show(1194, board);

  bool voltage = false, current = false;
  const bool single = nPhaseIn == 1;
  const int inV[3] = {1168, 1169, 1114}, inA[3] = {1170, 1117, 1118}, pV[3] = {35, 39, 43}, pA[3] = {36, 40, 44};
  for (int i = 0; i < 3; ++i) {
    const bool phaseShown = !single || i == 1;
    const bool v = phaseShown && Present(pV[i]), a = phaseShown && Present(pA[i]);
    both(inV[i], v);
    both(inA[i], a);
    voltage |= v;
    current |= a;
  }
  Show(1173, !single);
  Show(1179, !single);
  for (int id : {1209, 1210, 1211}) Show(id, !single);
  Show(1199, voltage);
  Show(1200, current);

  const int outV[3] = {1115, 1119, 1120}, outL[3] = {1121, 1122, 1123};
  bool outVoltage = false, outLoad = false;
  auto out = [&](int i, bool v, bool l) {
    both(outV[i], v);
    both(outL[i], l);
    outVoltage |= v;
    outLoad |= l;
  };
  if (nPhaseOut == 1) {
    out(0, false, false);
    out(1, Present(49), Present(52));
    out(2, false, false);
    Show(1180, false);
    Show(1182, false);
    for (int id : {1212, 1213, 1214}) Show(id, false);
  } else if (nPhaseOut == 2) {
    out(0, Present(49), Present(52));
    out(1, Present(53), Present(56));
    out(2, false, false);
    Show(1180, true);
    Show(1182, false);
    Show(1212, true);
    Show(1213, true);
    Show(1214, false);
  } else {
    out(0, Present(49), Present(52));
    out(1, Present(53), Present(56));
    out(2, Present(57), Present(60));
    for (int id : {1180, 1182, 1212, 1213, 1214}) Show(id, true);
  }
  Show(1197, outVoltage);
  Show(1198, outLoad);
  Show(1178, true);
  Show(1181, true);
}

void UPSStatusDlg::SetDevice(int nUserID, int nDevID, const std::string& name, const DWORD*) {
  if (nDevID < 1) {
    m_cmd.m_nDevID = -1;
    return;
  }
  m_cmd.m_strDevName = name;
  m_cmd.m_nUserID = nUserID;
  m_board->Reset(nDevID);
  EnableLeds();
  m_cmd.m_nDevID = nDevID;
  m_flags = StartFlags();
  SetGifStatus(5);
  const int lines[6] = {1173, 1178, 1179, 1180, 1181, 1182};
  for (int i = 0; i < 6; ++i) {
    static_cast<QLabel*>(m_ctl[lines[i]])->setPixmap(m_line[1]);
    m_nLine[size_t(i)] = 1;
  }
  SetLamp(7003, kLampUnknown);
  ResetLamps();
  for (auto& [id, num] : m_num) num->SetProperty23("-- ");
}

void UPSStatusDlg::Display(int id, const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  m_num[id]->SetProperty23(text);
}

void UPSStatusDlg::SetLedColor(short v) { m_ledTest->SetBackColor(v == 1 ? kLedOn : kLedOff); }

void UPSStatusDlg::OnDeviceData(int nParaId, const CVxkData& value) {
  const UINT kind = VxDataKind(value.GetID());
  if (kind == DATA_KIND_SYSTEM) {
    const short v = value.Get_short();
    if (nParaId == 0x1005) {
      SetStatusFlag(v, 0x1005);
      if (v == 1) {
        SetLamp(7003, kLampFault);
        ResetLamps();
      } else if (v == 0) {
        SetLamp(7003, kLampNormal);
      } else {
        SetLamp(7003, kLampUnknown);
        ResetLamps();
      }
    } else if (nParaId == 0xF002 || nParaId == 0xF006) {
      SetStatusFlag(v, nParaId);
    }
    return;
  }
  if (kind != DATA_KIND_MEASURE || !Present(nParaId)) return;
  const float factor = m_pScales ? m_pScales->Factor(nParaId) : 1.0f;
  if (m_board) m_board->SetValue(static_cast<int>(VxDataDevice(value.GetID())), nParaId, value, factor);
  const double scaled = static_cast<double>(static_cast<float>(value.Get_long()) * factor);
  const bool single = m_nPhaseIn == 1, singleOut = m_nPhaseOut == 1;
  const short low = scaled < 170.0 ? 1 : 0;
  switch (nParaId) {
    case 29: Display(1126, "%.1f", scaled); return;
    case 30: Display(1124, "%.1f", scaled); return;
    case 31: Display(1125, "%.1f", scaled); return;
    case 35:
      Display(single ? 1169 : 1168, "%.1f", scaled);
      SetStatusFlag(low, single ? 39 : 35);
      return;
    case 36: Display(single ? 1117 : 1170, "%.1f", scaled); return;
    case 39:
      if (!single) Display(1169, "%.1f", scaled);
      SetStatusFlag(low, 39);
      return;
    case 40:
      if (!single) Display(1117, "%.1f", scaled);
      return;
    case 43:
      Display(1114, "%.1f", scaled);
      SetStatusFlag(low, 43);
      return;
    case 44: Display(1118, "%.1f", scaled); return;
    case 47: Display(1130, "%.1f", scaled); return;
    case 49: Display(singleOut ? 1119 : 1115, "%.1f", scaled); return;
    case 52: Display(singleOut ? 1122 : 1121, "%.0f", scaled); return;
    case 53:
      if (!singleOut) Display(1119, "%.1f", scaled);
      return;
    case 56:
      if (!singleOut) Display(1122, "%.0f", scaled);
      return;
    case 57: Display(1120, "%.1f", scaled); return;
    case 60: Display(1123, "%.0f", scaled); return;
    case 125: Display(1112, "%.1f", scaled); return;
    case 126: Display(1127, "%.1f", scaled); return;
    case 127: Display(1111, "%.1f", scaled); return;
    case 128: Display(1116, "%.1f", scaled); return;
    case 46: {
      const int state = RoundedState(value.Get_long(), factor);
      auto [lamp, text] = SourceLamp(state);
      SetLamp(9005, lamp);
      static_cast<QLabel*>(m_ctl[9010])->setText(Tr(text));
      SetStatusFlag(static_cast<short>(state), 46);
      return;
    }
    case 77: {
      auto [lamp, text] = SyncLamp(RoundedState(value.Get_long(), factor));
      SetLamp(9006, lamp);
      static_cast<QLabel*>(m_ctl[9011])->setText(Tr(text));
      return;
    }
    case 0x8F9F: {
      const short v = value.Get_short();
      static_cast<QLabel*>(m_ctl[3037])->setPixmap(v == 1 ? m_board1 : v == 0 ? m_board0 : m_img[kLampUnknown]);
      return;
    }
    default: break;
  }
  for (const StateRow& row : kStates) {
    if (row.para != nParaId) continue;
    const short v = value.Get_short();
    if (row.lamp) SetLamp(row.lamp, v == 1 ? kLampFault : v == 0 ? kLampNormal : kLampUnknown);
    if (row.flag) SetStatusFlag(v, row.flag);
    if (row.para == 0x801E || row.para == 0x8024) SetLedColor(v);
    return;
  }
}

void UPSStatusDlg::SetStatusFlag(short nValue, int nFlagID) {
  for (auto& [id, value] : m_flags) {
    if (id != nFlagID) continue;
    if (value == nValue) return;
    value = nValue;
    ChangStatus();
    return;
  }
}

void UPSStatusDlg::ChangStatus() {
  SetGifStatus(PictureState(m_flags));
  SetLine();
}

void UPSStatusDlg::SetGifStatus(int nState) {
  InitWatch("Wtx_ThreeUPS.dll", WATCH_ERROR);
  Watch("m_nCurStatus:%d,nStatusID:%d \r\n", m_nCurStatus, nState);
  if (nState == m_nCurStatus) return;
  m_picture->Stop();
  if (nState < 1 || nState > 7 || !m_picture->Load(kGif[nState])) {
    Watch400("Load gif file error*****************\n");
    return;
  }
  m_picture->SetBkColor(RGB(255, 255, 255));
  m_picture->setGeometry(plugcore::GridX(width(), 22), plugcore::GridY(height(), 6),
                         plugcore::GridX(width(), 56) - plugcore::GridX(width(), 22),
                         plugcore::GridY(height(), 30) - plugcore::GridY(height(), 6));
  m_picture->Draw();
  m_nCurStatus = nState;
}

void UPSStatusDlg::SetLine() {
  const std::array<int, 6> states = LineStates(m_flags);
  const int lines[6] = {1173, 1178, 1179, 1180, 1181, 1182};
  for (size_t i = 0; i < 6; ++i) {
    if (m_nLine[i] == states[i]) continue;
    m_nLine[i] = states[i];
    static_cast<QLabel*>(m_ctl[lines[i]])->setPixmap(m_line[states[i] == 0 ? 0 : 1]);
  }
}

void UPSStatusDlg::ResetLamps() {
  static_cast<QLabel*>(m_ctl[3037])->setPixmap(m_board1);
  for (int id : {7001, 7004, 7005, 7006, 7007, 7008, 7009, 7017, 7018, 7019, 7020, 9001, 9003, 9004, 9005, 9006, 9007})
    SetLamp(id, kLampUnknown);
  static_cast<QLabel*>(m_ctl[9011])->setText(Tr(Resource(32)));
}

std::string UPSStatusDlg::TooltipText() const {
  auto it = m_ctl.find(3037);
  if (it == m_ctl.end() || !it->second->isVisibleTo(const_cast<UPSStatusDlg*>(this))) return {};
  int h = 0, m = 0, s = 0;
  if (clock) {
    clock(h, m, s);
  } else {
    QTime now = QTime::currentTime();
    h = now.hour(), m = now.minute(), s = now.second();
  }
  char time[160];
  std::snprintf(time, sizeof time, "%s:%2d:%2d:%2d", GetTranslateText("Time"), h, m, s);
  std::string head = std::string("<center><h2>") + GetTranslateText("signal collecting board information") +
                     "</h2></center>" + "<br><hr color=green><br><font color=blue size=12pt style=b>" + time +
                     "</font>";
  std::string rows;
  if (m_board) m_board->BuildHtml(rows);
  return "<table> <tr><td colspan=\"2\"> " + head + " </td></tr></table>" +
         "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" align=\"CENTER\" bordercolor=\"#8B8A8A\"> " + rows +
         " </table>";
}

LRESULT UPSStatusDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PLUG_SELFTEST && wParam == 1) {
    m_cmd.m_nUserID = static_cast<int>(lParam);
    EnableLeds();
    return 0;
  }
  if (message == kWmClose) {
    Watch400("UPSStatusDlg refuses to close\n");
    return 0;
  }
  m_cmd.OnPlugMessage(message, wParam);
  return 0;
}

void UPSStatusDlg::closeEvent(QCloseEvent* event) {
  Watch400("UPSStatusDlg refuses to close\n");
  event->ignore();
}

void UPSStatusDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (parentWidget()) {
    QContextMenuEvent forwarded(event->reason(), parentWidget()->mapFromGlobal(event->globalPos()), event->globalPos());
    QApplication::sendEvent(parentWidget(), &forwarded);
  }
}

void UPSStatusDlg::resizeEvent(QResizeEvent*) {
  if (m_bInit) LayOut();
}

void UPSStatusDlg::LayOut() {
  const int w = width(), h = height();
  auto place = [&](int id, int x, int y, int cx, int cy) {
    auto it = m_ctl.find(id);
    if (it != m_ctl.end()) it->second->setGeometry(plugcore::GridRect(w, h, x, y, cx, cy));
  };
  auto fixed = [&](int id, int x, int y, int pw, int ph) {
    auto it = m_ctl.find(id);
    if (it != m_ctl.end()) it->second->setGeometry(plugcore::GridX(w, x), plugcore::GridY(h, y), pw, ph);
  };
  auto caption = [&](int id, int x, int y, int cx) {
    auto it = m_ctl.find(id);
    if (it != m_ctl.end()) it->second->setGeometry(plugcore::GridX(w, x), plugcore::GridY(h, y), plugcore::GridX(w, cx), 15);
  };
  // Legend along the top.
  caption(8073, 1, 1, 12);
  const int legend[3][2] = {{8045, 1358}, {8046, 1185}, {8047, 1357}};
  for (int i = 0; i < 3; ++i) {
    fixed(legend[i][0], 14 + i * 14, 1, 16, 16);
    caption(legend[i][1], 16 + i * 14, 1, 12);
  }
  // Input column.
  caption(1199, 1, 4, 12);
  caption(1200, 1, 15, 12);
  const int inV[3] = {1168, 1169, 1114}, inA[3] = {1170, 1117, 1118};
  for (int i = 0; i < 3; ++i) {
    place(inV[i], 1, 6 + i * 3, 10, 3);
    fixed(UnitOf(inV[i]), 12, 7 + i * 3, 14, 14);
    place(inA[i], 1, 17 + i * 3, 10, 3);
    fixed(UnitOf(inA[i]), 12, 18 + i * 3, 14, 14);
  }
  // Lines and letters on both sides of the picture.
  const int inLines[3] = {1173, 1178, 1179}, outLines[3] = {1180, 1181, 1182};
  for (int i = 0; i < 3; ++i) {
    caption(1209 + i, 15, 9 + i * 5, 2);
    place(inLines[i], 17, 10 + i * 5, 5, 1);
    place(outLines[i], 56, 10 + i * 5, 5, 1);
    caption(1212 + i, 61, 9 + i * 5, 2);
  }
  if (m_picture)
    m_picture->setGeometry(plugcore::GridX(w, 22), plugcore::GridY(h, 6), plugcore::GridX(w, 56) - plugcore::GridX(w, 22),
                           plugcore::GridY(h, 30) - plugcore::GridY(h, 6));
  // Output column.
  caption(1197, 64, 4, 12);
  caption(1198, 64, 15, 12);
  const int outV[3] = {1115, 1119, 1120}, outL[3] = {1121, 1122, 1123};
  for (int i = 0; i < 3; ++i) {
    place(outV[i], 64, 6 + i * 3, 10, 3);
    fixed(UnitOf(outV[i]), 75, 7 + i * 3, 14, 14);
    place(outL[i], 64, 17 + i * 3, 10, 3);
    fixed(UnitOf(outL[i]), 75, 18 + i * 3, 14, 14);
  }
  caption(1201, 64, 27, 12);
  place(1130, 64, 29, 10, 3);
  fixed(16056, 75, 30, 18, 14);
  // Battery values and the LEDs below the input column.
  const int batt[3][2] = {{1361, 1126}, {1166, 1124}, {1134, 1125}};
  for (int i = 0; i < 3; ++i) {
    caption(batt[i][0], 1, 27 + i * 5, 12);
    place(batt[i][1], 1, 29 + i * 5, 10, 3);
    fixed(UnitOf(batt[i][1]), 12, 30 + i * 5, 14, 14);
  }
  place(1174, 16, 29, 3, 3);
  caption(1175, 20, 30, 9);
  place(1176, 16, 34, 3, 3);
  caption(1177, 20, 35, 9);
  place(1183, 16, 38, 3, 3);
  caption(1184, 20, 38, 8);
  // Environment values under the picture.
  const int envi[4][2] = {{16051, 1111}, {16052, 1116}, {16054, 1112}, {16055, 1127}};
  for (int i = 0; i < 4; ++i) {
    const int x = 30 + (i % 2) * 17, y = 31 + (i / 2) * 5;
    caption(envi[i][0], x, y, 16);
    place(envi[i][1], x, y + 2, 10, 3);
    fixed(UnitOf(envi[i][1]), x + 11, y + 3, 14, 14);
  }
  // Signal board.
  caption(1194, 64, 34, 14);
  fixed(3037, 64, 36, 48, 32);
  // Lamp rows.
  auto lampRow = [&](const LampRow* rows, size_t n, size_t from, int y) {
    for (size_t i = 0; i < n; ++i) {
      fixed(rows[from + i].lamp, 1 + int(i) * 13, y, 16, 16);
      caption(rows[from + i].text, 3 + int(i) * 13, y, 11);
    }
  };
  lampRow(kUpperLamps, 6, 0, 43);
  lampRow(kLowerLamps, 6, 0, 47);
  lampRow(kLowerLamps, 6, 6, 50);
}

}  // namespace WtxUps
