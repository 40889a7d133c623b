#include "UpsCommands.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "MonitorIds.h"
#include "PlugCore/PlugMsgClient.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxSettings/CommonUtil.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxUps {

namespace {

QString Tr(const char* key) { return QString::fromUtf8(GetTranslateText(key)); }

template <class W>
W* Named(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

// The conversions of a format ("%s", "%d" ...), "%%" left out.
std::vector<std::string> Conversions(const std::string& f) {
  std::vector<std::string> out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < f.size() && std::string_view("-+ #0123456789.*hlLqjzt'").find(f[j]) != std::string_view::npos) ++j;
    out.push_back(f.substr(i, j < f.size() ? j - i + 1 : j - i));
    i = j;
  }
  return out;
}

QRadioButton* Radio(QWidget* parent, int id, const char* key, QButtonGroup* group, int index) {
  auto* r = Named(new QRadioButton(Tr(key), parent), id);
  group->addButton(r, index);
  return r;
}

// OK "Execute" and Cancel under the fields.
QHBoxLayout* Buttons(QDialog* dlg) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = Named(new QPushButton(Tr("Execute"), dlg), 1);
  auto* cancel = Named(new QPushButton(Tr("Cancel"), dlg), 2);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

QLineEdit* MinutesEdit(QWidget* parent, int id, QGridLayout* grid, int row, int col) {
  auto* edit = Named(new QLineEdit("0", parent), id);
  edit->setFixedWidth(60);
  auto* spin = Named(new vxgui::CSpinButtonCtrl(parent), id + 1);
  spin->SetBuddy(edit);
  spin->SetRange(1, 1000);
  auto* box = new QHBoxLayout;
  box->setSpacing(0);
  box->addWidget(edit);
  box->addWidget(spin);
  grid->addLayout(box, row, col);
  return edit;
}

}  // namespace

CommandItems SelfTestItems(int mode, int minutes) {
  switch (mode) {
    case 0: return {{CTRL_SELFTEST, 10}};
    case 1: return {{CTRL_SELFTEST, -1}};
    case 2: return {{CTRL_SELFTEST, minutes * 60L}};
    case 3: return {{CTRL_SELFTEST, 0}};
    default: return {};
  }
}

CommandItems TurnOffItems(int mode, int offMinutes, int delayMinutes, int restartMinutes) {
  switch (mode) {
    case 0: return {{CTRL_TURNOFF, offMinutes * 60L}};
    case 1: return {{CTRL_OFFDELAY, delayMinutes * 60L}, {CTRL_RESTART, restartMinutes * 60L}};
    case 2: return {{CTRL_TURNOFF, 0}};
    default: return {};
  }
}

CommandItems SignalItems(int number, int seconds, int level) {
  return {{CTRL_OBJECT, 1}, {CTRL_NUMBER, number}, {CTRL_TIME, seconds}, {CTRL_LEVEL, level}};
}

CommandItems AirCondItems(int choice) {
  return {{CTRL_OBJECT, 255}, {CTRL_NUMBER, 256}, {CTRL_TIME, 0}, {CTRL_LEVEL, choice}};
}

CVxkDataGroup BuildCommandGroup(int nDevID, const CommandItems& items) {
  CVxkDataGroup group;
  for (const auto& [code, value] : items) {
    CVxkData data;
    data.SetID(VxMakeDataID(static_cast<UINT>(nDevID) % 4096u, DATA_KIND_COMMAND, code));
    data.Set_long(value);
    group.Add(data);
  }
  return group;
}

std::string SelfTestMemoKey(int mode, int minutes) {
  switch (mode) {
    case 0: return "Cortrol:%s,UPS Self-Test for 10 Secs";
    case 1: return "Cortrol:%s,UPS Self-Test Until Battery Low";
    case 2: return minutes == 0 ? "Cortrol:%s,Cancel UPS Self-Test" : "Cortrol:%s,UPS Self-Test for %d minute";
    case 3: return "Cortrol:%s,Cancel UPS Self-Test";
    default: return {};
  }
}

std::string TurnOffMemoKey(int mode, int offMinutes) {
  switch (mode) {
    case 0:
      return offMinutes == 0 ? "Cortrol:%s,Cancel ups command of turnoff" : "Cortrol:%s,Turn off UPS delay %d Minutes";
    case 1: return "Cortrol:%s,Turn off UPS delay %d Minutes and reboot UPS after %d Minutes";
    case 2: return "Cortrol:%s,Cancel ups command of turnoff";
    default: return {};
  }
}

std::string FillMemo(const char* key, const std::string& name, std::initializer_list<int> numbers) {
  std::string format = GetTranslateText(key);
  if (Conversions(format) != Conversions(key)) format = key;
  std::string out;
  auto number = numbers.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      char c = format[i + 1];
      if (c == '%' || c == 's' || c == 'd') {
        ++i;
        if (c == '%') out += '%';
        if (c == 's') out += name;
        if (c == 'd' && number != numbers.end()) out += std::to_string(*number++);
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

// ---- dialogs ----

CSelfTestDlg::CSelfTestDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("16006");
  setWindowTitle(Tr("Control") + "--->" + Tr("Testing"));
  m_modes = new QButtonGroup(this);
  auto* grid = new QGridLayout;
  grid->addWidget(Radio(this, 16004, "UPS Self-Test for 10 Secs", m_modes, 0), 0, 0, 1, 3);
  grid->addWidget(Radio(this, 16005, "UPS Self-Test Until Battery Low", m_modes, 1), 1, 0, 1, 3);
  grid->addWidget(Radio(this, 16006, "UPS Self-Test for", m_modes, 2), 2, 0);
  m_edit = MinutesEdit(this, 16008, grid, 2, 1);
  m_spin = findChild<vxgui::CSpinButtonCtrl*>("16009");
  grid->addWidget(Named(new QLabel(Tr("minutes"), this), 16010), 2, 2);
  grid->addWidget(Radio(this, 16007, "Cancel UPS Self-Test", m_modes, 3), 3, 0, 1, 3);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(Buttons(this));
  m_modes->button(0)->setChecked(true);
  connect(m_modes, &QButtonGroup::idClicked, this, &CSelfTestDlg::OnMode);
  OnMode(0);
}

void CSelfTestDlg::OnMode(int mode) {
  m_edit->setEnabled(mode == 2);
  m_spin->setEnabled(mode == 2);
}

void CSelfTestDlg::accept() {
  int minutes = m_nMinutes;
  if (!vxgui::ExchangeInt(m_edit, minutes, 0, 900)) return;
  m_nMinutes = static_cast<short>(minutes);
  m_nMode = m_modes->checkedId();
  QDialog::accept();
}

CTurnOffDlg::CTurnOffDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("16007");
  setWindowTitle(Tr("Control") + "--->" + Tr("Turn off"));
  m_modes = new QButtonGroup(this);
  auto* grid = new QGridLayout;
  grid->addWidget(Radio(this, 16011, "Turn off UPS,", m_modes, 0), 0, 0);
  grid->addWidget(Radio(this, 16021, "Turn off UPS,", m_modes, 1), 1, 0);
  grid->addWidget(Named(new QLabel(Tr("Reboot UPS,"), this), 16014), 2, 0);
  const int delays[3] = {9016, 9017, 9018}, minutes[3] = {9014, 9015, 9019}, edits[3] = {16015, 16017, 16019};
  for (int row = 0; row < 3; ++row) {
    grid->addWidget(Named(new QLabel(Tr("Delay"), this), delays[row]), row, 1);
    m_edits[row] = MinutesEdit(this, edits[row], grid, row, 2);
    grid->addWidget(Named(new QLabel(Tr("Minutes"), this), minutes[row]), row, 3);
  }
  grid->addWidget(Radio(this, 16013, "Cancel ups command of turn off", m_modes, 2), 3, 0, 1, 4);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(Buttons(this));
  m_modes->button(0)->setChecked(true);
  connect(m_modes, &QButtonGroup::idClicked, this, &CTurnOffDlg::OnMode);
  OnMode(0);
}

void CTurnOffDlg::OnMode(int mode) {
  const bool on[3] = {mode == 0, mode == 1, mode == 1};
  for (int i = 0; i < 3; ++i) {
    m_edits[i]->setEnabled(on[i]);
    findChild<QWidget*>(QString::number(m_edits[i]->objectName().toInt() + 1))->setEnabled(on[i]);
  }
}

void CTurnOffDlg::accept() {
  short* fields[3] = {&m_nOffMinutes, &m_nDelayMinutes, &m_nRestartMinutes};
  int values[3];
  for (int i = 0; i < 3; ++i) {
    values[i] = *fields[i];
    if (!vxgui::ExchangeInt(m_edits[i], values[i], 0, 9000)) return;
  }
  for (int i = 0; i < 3; ++i) *fields[i] = static_cast<short>(values[i]);
  m_nMode = m_modes->checkedId();
  QDialog::accept();
}

CSignalCtrlDlg::CSignalCtrlDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("3029");
  setWindowTitle("Cortrol-->Output signal");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Cortrol object:", this), 0, 0);
  m_combo = Named(new QComboBox(this), 3052);
  m_combo->setMinimumWidth(180);
  grid->addWidget(m_combo, 0, 1, 1, 3);
  grid->addWidget(new QLabel("Execute time:", this), 1, 0);
  m_edit = Named(new QLineEdit("0", this), 3051);
  grid->addWidget(m_edit, 1, 1, 1, 2);
  grid->addWidget(new QLabel("secs.", this), 1, 3);
  grid->addWidget(new QLabel("Cortrol signal:", this), 2, 0);
  m_levels = new QButtonGroup(this);
  auto* low = Named(new QRadioButton("Low", this), 3049);
  auto* high = Named(new QRadioButton("High", this), 3050);
  m_levels->addButton(low, 0);
  m_levels->addButton(high, 1);
  low->setChecked(true);
  grid->addWidget(low, 2, 1);
  grid->addWidget(high, 2, 2);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(Buttons(this));
}

void CSignalCtrlDlg::SetInfo(CVxDB* pDB, int nDevID, int nSignalExe) {
  m_combo->clear();
  if (pDB) {
    const bool board = nSignalExe == 1;
    std::string sql = board ? "select s_way,s_type,s_name from t_devsignalparam where ab_id=" + std::to_string(nDevID) +
                                  " and s_use=1 and s_type=2 order by s_id"
                            : "select r_id,r_use,r_fielddesc from t_DevRelayDesc where ab_id=" + std::to_string(nDevID) +
                                  " and r_use=1 order by r_id";
    if (pDB->Open(sql.c_str())) {
      for (; !pDB->IsEof(); pDB->MoveNext()) {
        m_combo->addItem(QString::fromUtf8(pDB->GetStringValue(board ? "s_name" : "r_fielddesc")),
                         pDB->GetIntValue(board ? "s_way" : "r_id"));
      }
    }
  }
  if (m_combo->count() > 0) m_combo->setCurrentIndex(0);
  TranslateWindow(this);
}

void CSignalCtrlDlg::accept() {
  int time = m_nTime;
  if (!vxgui::ExchangeInt(m_edit, time, -32768, 32767)) return;
  m_nTime = static_cast<short>(time);
  m_nLevel = m_levels->checkedId();
  m_nNumber = m_combo->currentIndex() >= 0 ? m_combo->currentData().toInt() : -1;
  QDialog::accept();
}

CAirCondDlg::CAirCondDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("3030");
  setWindowTitle("空调控制");
  m_choice = new QButtonGroup(this);
  auto* on = Named(new QRadioButton("开启", this), 3054);
  auto* off = Named(new QRadioButton("关闭", this), 3055);
  m_choice->addButton(on, 0);
  m_choice->addButton(off, 1);
  on->setChecked(true);
  auto* row = new QHBoxLayout;
  row->addWidget(on);
  row->addWidget(off);
  auto* top = new QVBoxLayout(this);
  top->addLayout(row);
  top->addLayout(Buttons(this));
  TranslateWindow(this);
}

void CAirCondDlg::accept() {
  m_nSwitch = m_choice->checkedId();
  QDialog::accept();
}

// ---- the frame ----

int CUpsCommander::Run(QDialog& dlg) { return runDialog ? runDialog(dlg) : dlg.exec(); }

bool CUpsCommander::Send(const CommandItems& items, const std::string& memo) {
  if (!m_pClient) {
    InitWatch(m_module, WATCH_ERROR);
    Watch("MsgEngine not Init!");
    return false;
  }
  m_pClient->SendMsg(BuildCommandGroup(m_nDevID, items), 0);
  if (!memo.empty()) CCommonUtil().AddSystemLog(m_pDB, m_nDevID, m_nUserID, memo.c_str());
  return true;
}

void CUpsCommander::OnSelfTest() {
  if (m_nUserID < 1) return;
  CSelfTestDlg dlg;
  if (Run(dlg) != QDialog::Accepted) return;
  CommandItems items = SelfTestItems(dlg.m_nMode, dlg.m_nMinutes);
  if (items.empty()) return;
  Send(items, FillMemo(SelfTestMemoKey(dlg.m_nMode, dlg.m_nMinutes).c_str(), m_strDevName, {dlg.m_nMinutes}));
}

void CUpsCommander::OnTurnOff() {
  if (m_nUserID < 1) return;
  CTurnOffDlg dlg;
  if (Run(dlg) != QDialog::Accepted) return;
  CommandItems items = TurnOffItems(dlg.m_nMode, dlg.m_nOffMinutes, dlg.m_nDelayMinutes, dlg.m_nRestartMinutes);
  if (items.empty()) return;
  std::string key = TurnOffMemoKey(dlg.m_nMode, dlg.m_nOffMinutes);
  std::string memo = dlg.m_nMode == 1 ? FillMemo(key.c_str(), m_strDevName, {dlg.m_nDelayMinutes, dlg.m_nRestartMinutes})
                                      : FillMemo(key.c_str(), m_strDevName, {dlg.m_nOffMinutes});
  Send(items, memo);
}

void CUpsCommander::OnSignalControl() {
  if (m_nUserID < 1) return;
  CSignalCtrlDlg dlg;
  dlg.SetInfo(m_pDB, m_nDevID, m_nSignalExe);
  if (Run(dlg) != QDialog::Accepted) return;
  Send(SignalItems(dlg.m_nNumber, dlg.m_nTime, dlg.m_nLevel), {});
}

void CUpsCommander::OnAirCondition() {
  if (m_nUserID < 1) return;
  CAirCondDlg dlg;
  if (Run(dlg) != QDialog::Accepted) return;
  Send(AirCondItems(dlg.m_nSwitch), {});
}

bool CUpsCommander::OnPlugMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_PLUG_SELFTEST:
      if (wParam != 0) return false;
      OnSelfTest();
      return true;
    case WM_PLUG_TURNOFF: OnTurnOff(); return true;
    case WM_PLUG_SIGNALCTRL: OnSignalControl(); return true;
    case WM_PLUG_CONDITIONER: OnAirCondition(); return true;
    default: return false;
  }
}

}  // namespace WtxUps
