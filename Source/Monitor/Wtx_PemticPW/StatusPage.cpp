#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Pages.h"
#include "PlugDlg.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/DialogUnits.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxPemtic {

QRect DlgRect(int x, int y, int cx, int cy) {
  static const vxgui::CDialogUnits units("Tahoma", 9);
  return units.Rect(x, y, cx, cy);
}

QPixmap ResourceBitmap(UINT id) { return QPixmap(QString(":/Wtx_PemticPW/%1.png").arg(id)); }

namespace {

constexpr UINT kLinkState = 0x1005;

// The parameters of the four property lists: two ranges each.
struct ListSet {
  int list, arrow, lx, ly, lcx, lcy, ax, ay, acx, acy;
  UINT a0, a1, b0, b1;
  int pointer;  // 0 bottom, 1 right, 2 left
};
constexpr ListSet kLists[4] = {
    {1070, 1064, 21, 35, 62, 30, 11, 29, 104, 58, 0x142D, 0x1430, 0x1441, 0x1443, 0},
    {1073, 1065, 284, 35, 59, 30, 251, 29, 104, 58, 0x1425, 0x142B, 0x143E, 0x143F, 0},
    {1072, 1067, 275, 123, 70, 33, 229, 115, 125, 48, 0x1422, 0x1424, 0x1432, 0x1435, 2},
    {1071, 1066, 31, 126, 70, 32, 12, 115, 125, 48, 0x1436, 0x143D, 0x1440, 0x1440, 1},
};

std::string Scaled(long v, float k) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v) * k);
  return buf;
}

}  // namespace

CDiagramStatusDlg::CDiagramStatusDlg(QWidget* parent, CPlugDlg* plug) : QWidget(parent), m_plug(plug) {
  setObjectName("1004");
  setFont(vxgui::CDialogUnits::TemplateFont("Tahoma", 9));
  setAutoFillBackground(true);
  // The template's size is where the layout starts from.
  resize(DlgRect(0, 0, 380, 278).size());
  m_anchor.SetOwner(this);
  m_anchor.SetInitialSize(width(), height());
  m_anchor.SetMinSize(width(), height());
  m_stateMap = {{kLinkState, 3}, {0x941F, 5}, {0x9410, 4}, {0x9442, 2}, {0x9412, 1}};

  // The diagram: boxes, pipes, the state picture.
  auto fixed = [this](CControlHandle* h, int id, QRect r) {
    h->Create(this, id, r);
    m_owned.emplace_back(h);
  };
  fixed(new CUpsGenericCtrl, 1053, DlgRect(39, 91, 50, 14));
  fixed(new CUpsGenericCtrl, 1057, DlgRect(161, 45, 42, 16));
  fixed(new CUpsGenericCtrl, 1054, DlgRect(162, 86, 42, 22));
  m_load.Create(this, 1055, DlgRect(276, 91, 50, 14));
  m_battery.Create(this, 1062, DlgRect(163, 131, 42, 33));
  m_pipeLeft.Create(this, 1058, DlgRect(89, 49, 74, 52));
  m_pipeRight.Create(this, 1059, DlgRect(203, 49, 74, 52));
  m_pipeVer.Create(this, 1060, DlgRect(180, 108, 8, 31));
  m_state.Create(this, 1063, DlgRect(174, 68, 17, 15));

  for (int i = 0; i < 4; ++i) {
    const ListSet& s = kLists[i];
    m_arrows[i].Create(this, s.arrow, DlgRect(s.ax, s.ay, s.acx, s.acy));
    m_lists[i] = new CPropertyListBox(this);
    m_lists[i]->setObjectName(QString::number(s.list));
    m_lists[i]->setGeometry(DlgRect(s.lx, s.ly, s.lcx, s.lcy));
  }

  // Environment readings.
  const struct {
    int led, caption, unit, code;
    const char* text;
    int x, y, cx, cy;
    const char* unitText;  // null: the degree-Celsius picture
  } env[] = {
      {1078, 1100, 1093, 127, "ET 1", 30, 175, 41, 12, nullptr},
      {1080, 1102, 1101, 128, "EH 1", 123, 175, 41, 13, "%"},
      {1079, 1103, 1105, 125, "ET 2", 214, 175, 41, 12, nullptr},
      {1081, 1106, 1107, 126, "EH 2", 296, 175, 41, 12, "%"},
  };
  for (const auto& e : env) {
    auto r = std::make_unique<Env>(Env{e.led, e.caption, e.unit, e.code, e.text, {}, nullptr, nullptr});
    r->ctl.Create(this, e.led, DlgRect(e.x, e.y, e.cx, e.cy));
    r->captionLabel = Static(e.caption, e.text, DlgRect(e.x - 24, e.y + 2, 24, 9));
    r->unitLabel = Static(e.unit, e.unitText ? e.unitText : "", DlgRect(e.x + e.cx + 2, e.y + 1, 10, 10));
    if (!e.unitText) r->unitLabel->setPixmap(ResourceBitmap(1012));
    m_env.push_back(std::move(r));
  }

  // Legend row.
  Static(1126, "Legend:", DlgRect(6, 7, 30, 9));
  const struct {
    int lamp, caption, x, bitmap;
    const char* text;
  } legend[] = {{1075, 1127, 40, 6, "Unknow/UnInstall"}, {1076, 1128, 130, 4, "Fault/Off"},
                {1077, 1129, 200, 5, "Normal/On"}};
  for (const auto& l : legend) {
    auto* lamp = new CFlipImageCtrl;
    if (lamp->Create(this, l.lamp, DlgRect(l.x, 7, 9, 9))) lamp->SetBitmap(l.bitmap);
    m_owned.emplace_back(lamp);
    Static(l.caption, l.text, DlgRect(l.x + 11, 7, 80, 9));
  }

  // Alarm lamps.
  const struct {
    int lamp, x, y, caption;
    const char* text;
    std::vector<int> codes;
  } lamps[] = {
      {1082, 6, 207, 1108, "Bat uninstall", {0x9400}},
      {1084, 66, 207, 1109, "Bat failure", {0x9404, 0x9414}},
      {1085, 119, 207, 1110, "Bat test fail", {0x940E}},
      {1088, 179, 207, 1111, "Inverter fault", {0x9410}},
      {1089, 240, 207, 1112, "Inverter shut", {0x9420}},
      {1086, 310, 207, 1113, "In fre abnormity", {0x9459}},
      {1094, 6, 231, 1114, "Bypass work", {0x9442}},
      {1096, 66, 231, 1115, "UPS offline", {0x941F}},
      {1097, 119, 231, 1116, "UPS overload", {0x9411}},
      {1092, 178, 231, 1117, "Inverter flow", {0x9424}},
      {1095, 240, 231, 1118, "Bypass overload", {0x9444}},
      {1083, 310, 231, 1119, "In vol abnormity", {0x9458}},
      {1099, 6, 253, 1120, "Network state", {0x1005}},
      {1098, 66, 253, 1121, "Load flow", {0x9434}},
      {1090, 119, 253, 1122, "Chopper shut", {0x9468}},
      {1091, 179, 253, 1123, "Chopper open", {0x946B}},
      {1104, 240, 253, 1124, "Chopper overload", {0x946C}},
      {1087, 310, 253, 1125, "In2 vol abnormity", {0x9470}},
  };
  for (const auto& l : lamps) {
    auto lamp = std::make_unique<Lamp>(Lamp{l.lamp, l.caption, l.text, l.codes, {}});
    if (lamp->ctl.Create(this, l.lamp, DlgRect(l.x, l.y, 9, 9))) lamp->ctl.SetBitmap(6);
    // A caption reaches to the next lamp of its row (the last one to the page's edge).
    int next = 380;
    for (const auto& o : lamps)
      if (o.y == l.y && o.x > l.x) next = std::min(next, o.x);
    QLabel* caption = Static(l.caption, l.text, DlgRect(l.x + 11, l.y, next - l.x - 12, 9));
    m_captionLimits[caption] = next == 380 ? -1 : DlgRect(next, 0, 0, 0).left() - 1;
    m_lamps.push_back(std::move(lamp));
  }

  // What the dialog's initialisation does.
  TranslateTexts();
  FitCaptions();
  DockLists();
  for (int i = 0; i < 4; ++i) LoadList(i);
  ShowEnvironment();
  m_anchor.SetMode(CAnchorLayout::kCentre);
  m_anchor.AddAllChildren();
  m_pipeLeft.StartFlow();
  m_pipeRight.StartFlow();
  m_pipeVer.StartFlow();
  m_state.StartAnimate();
  m_nPowerState = 3;
  ApplyPowerState();
}

CDiagramStatusDlg::~CDiagramStatusDlg() {
  m_pipeLeft.StopFlow();
  m_pipeRight.StopFlow();
  m_pipeVer.StopFlow();
  m_state.StopAnimate(0);
}

QLabel* CDiagramStatusDlg::Static(int id, const char* text, const QRect& r) {
  auto* l = new QLabel(QString::fromUtf8(text), this);
  l->setObjectName(QString::number(id));
  l->setGeometry(r);
  m_statics[id] = l;
  return l;
}

void CDiagramStatusDlg::TranslateTexts() {
  for (int id : {1126, 1127, 1128, 1129, 1100, 1102, 1103, 1106})
    m_statics[id]->setText(QString::fromUtf8(GetTranslateText(m_statics[id]->text().toUtf8().constData())));
  for (int id = 1108; id <= 1125; ++id)
    m_statics[id]->setText(QString::fromUtf8(GetTranslateText(m_statics[id]->text().toUtf8().constData())));
}

void CDiagramStatusDlg::FitCaptions() {
  // The template's widths are made for narrower fonts than the installed ones: a
  // caption grows to its text, up to the next lamp (where it takes the condensed
  // face when that is what fits); the last of a row may pass the page's edge, the
  // page has room around the centred diagram.
  auto wanted = [](const QLabel* label) { return label->fontMetrics().horizontalAdvance(label->text()) + 2; };
  for (auto [label, limit] : m_captionLimits) {
    const int room = limit < 0 ? wanted(label) : limit - label->x();
    if (wanted(label) > room) {
      QFont narrow = label->font();
      narrow.setStretch(QFont::Condensed);
      label->setFont(narrow);
    }
    label->resize(std::max(label->width(), std::min(wanted(label), room)), label->height());
  }
}

void CDiagramStatusDlg::DockLists() {
  for (int i = 0; i < 4; ++i) {
    CVxControl* arrow = m_arrows[i].Control();
    if (!arrow) continue;  // no arrow library: the list stays where the page put it
    const int tip = static_cast<int>(m_arrows[i].GetArrowHeight());
    QRect r = arrow->rect().adjusted(3, 3, -3, -3);
    switch (kLists[i].pointer) {
      case 0: r.setBottom(arrow->rect().bottom() - (tip + 2)); break;
      case 1: r.setRight(arrow->rect().right() - (tip + 2)); break;
      default: r.setLeft(tip + 3); break;
    }
    m_lists[i]->setParent(arrow);
    m_lists[i]->setGeometry(r);
    m_lists[i]->show();
  }
}

void CDiagramStatusDlg::LoadList(int n) {
  if (n < 0 || n > 3 || !m_plug->DB()) return;
  const ListSet& s = kLists[n];
  const std::string sql = "select p_id,p_cmdup,p_fielddesc,p_unit from t_param where ab_t_id=" +
                          std::to_string(m_plug->TypeID()) + " and ((p_id>=" + std::to_string(s.a0) +
                          " and p_id<=" + std::to_string(s.a1) + ") or (p_id>=" + std::to_string(s.b0) +
                          " and p_id<=" + std::to_string(s.b1) + ")) order by p_id";
  CVxDB& db = *m_plug->DB();
  if (!db.Open(sql.c_str())) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("Open (%s) Fail! \r\n", sql.c_str());
    return;
  }
  if (db.GetRecordCount() <= 0 || !db.MoveFirst()) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("MoveFirst(%s) Fail! \r\n", sql.c_str());
    return;
  }
  while (!db.IsEof()) {
    const UINT key = (static_cast<UINT>(db.GetIntValue("p_cmdup")) << 16) | static_cast<UINT>(db.GetIntValue("p_id"));
    const int row = m_lists[n]->AddString(db.GetStringValue("p_fielddesc"), "?", db.GetStringValue("p_unit"));
    if (row >= 0) {
      m_lists[n]->SetNameColors(row, RGB(192, 192, 192), RGB(1, 48, 47));
      m_lists[n]->SetValueColors(row, RGB(255, 255, 255), RGB(0, 0, 255));
      m_rowMaps[n].emplace(key, row);
    }
    if (!db.MoveNext()) break;
  }
}

int CDiagramStatusDlg::Row(int n, UINT key) const {
  auto it = m_rowMaps[n].find(key);
  return it == m_rowMaps[n].end() ? -1 : it->second;
}

void CDiagramStatusDlg::OnData(const CVxkData& d) {
  UpdatePowerState(d);
  SetListValue(d);
  SetAlarmLamp(d);
  SetEnvironmentValue(d);
  SetPercentage(d);
}

void CDiagramStatusDlg::SetListValue(const CVxkData& d) {
  const UINT code = VxDataCode(d.GetID());
  int n = -1;
  for (int i = 0; i < 4 && n < 0; ++i)
    if ((code >= kLists[i].a0 && code <= kLists[i].a1) || (code >= kLists[i].b0 && code <= kLists[i].b1)) n = i;
  if (n < 0) return;
  const int row = Row(n, d.GetID() & 0xFFFFF);
  if (row < 0) return;
  const int c = static_cast<int>(code);
  m_lists[n]->SetValue(row, m_plug->TestParamBit(c) ? Scaled(d.Get_long(), m_plug->GetAdjustK(code)) : "?");
}

void CDiagramStatusDlg::SetAlarmLamp(const CVxkData& d) {
  const int code = static_cast<int>(VxDataCode(d.GetID()));
  for (auto& l : m_lamps) {
    if (std::find(l->codes.begin(), l->codes.end(), code) == l->codes.end()) continue;
    long picture;
    if (code == static_cast<int>(kLinkState)) picture = d.Get_short() == 1 ? 4 : 5;
    else if (!m_plug->TestParamBit(code)) picture = 6;
    else picture = d.Get_short() == 1 ? 4 : 5;
    l->ctl.SetBitmap(picture);
  }
}

long CDiagramStatusDlg::LampPicture(int lampId) const {
  for (const auto& l : m_lamps)
    if (l->id == lampId) return l->ctl.GetBitmap();
  return -1;
}

void CDiagramStatusDlg::SetEnvironmentValue(const CVxkData& d) {
  const int code = static_cast<int>(VxDataCode(d.GetID()));
  for (auto& e : m_env) {
    if (e->code != code) continue;
    const bool shown = m_plug->TestParamBit(code);
    if (e->ctl.Control()) e->ctl.Control()->setVisible(shown);
    e->captionLabel->setVisible(shown);
    e->unitLabel->setVisible(shown);
    if (shown) e->ctl.SetText(Scaled(d.Get_long(), m_plug->GetAdjustK(static_cast<UINT>(code))));
  }
}

void CDiagramStatusDlg::ShowEnvironment() {
  for (auto& e : m_env) {
    const bool shown = m_plug->TestParamBit(e->code);
    if (e->ctl.Control()) e->ctl.Control()->setVisible(shown);
    e->captionLabel->setVisible(shown);
    e->unitLabel->setVisible(shown);
    if (shown) {
      e->ctl.SetProperty2(2);
      e->ctl.SetProperty19(1);
      e->ctl.SetText("-- ");
    }
  }
}

bool CDiagramStatusDlg::EnvironmentShown(int ledId) const {
  for (const auto& e : m_env)
    if (e->led == ledId) return !e->captionLabel->isHidden();
  return false;
}

std::string CDiagramStatusDlg::EnvironmentText(int ledId) const {
  for (const auto& e : m_env)
    if (e->led == ledId) return e->ctl.GetText();
  return {};
}

void CDiagramStatusDlg::SetPercentage(const CVxkData& d) {
  const UINT code = VxDataCode(d.GetID());
  if (code != 0x1422 && code != 0x1431) return;
  std::string text = "?%";
  if (m_plug->TestParamBit(static_cast<int>(code))) {
    // Rounded to 1/10000 first: a factor such as 0.1 is not exact in binary, and 450
    // x 0.1 must stay 45, not become 46.
    const double v = std::round(static_cast<double>(d.Get_long()) * m_plug->GetAdjustK(code) * 10000.0) / 10000.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%2d%%", static_cast<int>(std::ceil(v)));
    text = buf;
  }
  if (code == 0x1422) m_battery.SetSecondText(text);
  else m_load.SetSecondText(text);
}

void CDiagramStatusDlg::UpdatePowerState(const CVxkData& d) {
  const UINT code = VxDataCode(d.GetID());
  if (!m_stateMap.count(code)) return;
  StorePowerValue(code, d.Get_short());
  const int winner = SelectPowerState(code);
  m_nPowerState = winner < 0 ? 0 : m_stateMap[static_cast<UINT>(winner)];
  ApplyPowerState();
}

void CDiagramStatusDlg::StorePowerValue(UINT code, short value) {
  static const std::map<UINT, int> kPriority = {{kLinkState, 1}, {0x941F, 2}, {0x9410, 3}, {0x9412, 4}, {0x9442, 5}};
  auto it = m_powerValues.find(code);
  if (it == m_powerValues.end()) m_powerValues[code] = {kPriority.at(code), value};
  else it->second.second = value;
}

int CDiagramStatusDlg::SelectPowerState(UINT just) const {
  auto active = [this](UINT c) {
    auto it = m_powerValues.find(c);
    return it != m_powerValues.end() && it->second.second == 1;
  };
  if (active(kLinkState)) return static_cast<int>(kLinkState);
  if (active(0x941F)) return 0x941F;
  if (active(just)) return static_cast<int>(just);
  int best = -1, bestPriority = 0;
  for (const auto& [c, pv] : m_powerValues)
    if (pv.second == 1 && (best < 0 || pv.first < bestPriority)) best = static_cast<int>(c), bestPriority = pv.first;
  return best;
}

void CDiagramStatusDlg::ApplyPowerState() {
  // FlowType of the left, right and vertical pipe and the state picture per state.
  static const int kStates[6][4] = {{0, 0, 1, -1}, {3, 0, 0, -1}, {2, 1, 1, -1},
                                    {3, 2, 2, 3},  {3, 2, 2, 2},  {3, 2, 2, 1}};
  if (m_nPowerState < 0 || m_nPowerState > 5) return;
  const int* s = kStates[m_nPowerState];
  m_pipeLeft.SetFlowType(s[0]);
  m_pipeRight.SetFlowType(s[1]);
  m_pipeVer.SetFlowType(s[2]);
  m_state.SetBitmap(s[3]);
}

long CDiagramStatusDlg::FlowType(int pipe) const {
  switch (pipe) {
    case 1058: return m_pipeLeft.GetFlowType();
    case 1059: return m_pipeRight.GetFlowType();
    case 1060: return m_pipeVer.GetFlowType();
    default: return -1;
  }
}

void CDiagramStatusDlg::Clear() {
  for (int i = 0; i < 4; ++i)
    for (int r = 0; r < m_lists[i]->RowCount(); ++r) m_lists[i]->SetValue(r, "?");
  m_battery.SetSecondText("?%");
  m_load.SetSecondText("?%");
  for (auto& l : m_lamps) l->ctl.SetBitmap(6);
  m_nPowerState = 3;
  ApplyPowerState();
  ShowEnvironment();
  m_powerValues.clear();
}

void CDiagramStatusDlg::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  m_anchor.PageResized(width(), height());
}

}  // namespace WtxPemtic
