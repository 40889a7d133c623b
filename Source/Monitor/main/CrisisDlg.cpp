#include "CrisisDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cstdio>
#include <new>

#include "MonitorEnv.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxLMsg.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSettings/RegSetting.h"
#include "VxSettings/WriteTrace.h"
#include "VxTranslate/VxTranslate.h"

namespace {

constexpr const char* kModule = "WattloreSE.exe";
constexpr const char* kSection = "ServiceCrisis";
constexpr int kTraceCrisis = 20;

// Items of the settings group (device 0, kind 0xF) and the adapter's address item.
constexpr UINT MSGID_CRISIS_TYPE = 0xF1066;
constexpr UINT MSGID_CRISIS_AC = 0xF1067;
constexpr UINT MSGID_CRISIS_ACTIME = 0xF1068;
constexpr UINT MSGID_CRISIS_BATLOW = 0xF1069;
constexpr UINT MSGID_CRISIS_BATTIME = 0xF1070;
constexpr UINT MSGID_CRISIS_UPSOFF = 0xF1071;
constexpr UINT MSGID_CRISIS_UPSTIME = 0xF1072;
constexpr UINT MSGID_CRISIS_AUTOSAVE = 0xF1073;
constexpr uint32_t MSGID_CRISIS_ADDRESS = 0xF1065;

std::string Tr(const char* text) { return GetTranslateText(text); }
QString QTr(const char* text) { return QString::fromStdString(Tr(text)); }
std::string IniFile() { return vxp::ProgramFolder() + "WattloreSE.ini"; }

using monitor::Named;

}  // namespace

CCrisisDlg::CCrisisDlg(QWidget* pParent) : QDialog(pParent), m_controls(this) {
  setObjectName(QString::number(IDD));
  auto* label = Named(IDC_LABEL_ADDRESS, new QLabel(this));
  m_combo = Named(IDC_COMBO, new QComboBox(this));
  m_combo->setMinimumWidth(220);
  connect(m_combo, &QComboBox::activated, this, [this] { OnSelChangeCombo(); });
  for (int i = 0; i < 3; ++i)
    connect(m_controls.checks[i], &QCheckBox::clicked, this, [this, i] { OnCheck(IDC_CHECK_AC + i); });
  m_autoSave = Named(IDC_AUTOSAVE, new QCheckBox(this));

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = Named(IDOK, buttons->addButton(QString(), QDialogButtonBox::AcceptRole));
  ok->setDefault(true);
  auto* cancel = Named(IDCANCEL, buttons->addButton(QString(), QDialogButtonBox::RejectRole));
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(label);
  top->addWidget(m_combo, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_controls.typeBox);
  layout->addWidget(m_controls.powerBox);
  layout->addWidget(m_autoSave);
  layout->addWidget(buttons);
}

CCrisisDlg::~CCrisisDlg() { m_pSentMsg.reset(); }

void CCrisisDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) OnInitDialog();
  QDialog::showEvent(event);
}

void CCrisisDlg::done(int result) {
  QDialog::done(result);
  DestroyWindow();
}

BOOL CCrisisDlg::DestroyWindow() {
  m_pSentMsg.reset();
  m_bSenderOpen = false;
  hide();
  return TRUE;
}

BOOL CCrisisDlg::OnInitDialog() {
  setWindowTitle(QTr("Crisis process"));
  findChild<QLabel*>(QString::number(IDC_LABEL_ADDRESS))->setText(QTr("UPS IP address:"));
  m_controls.SetTexts(this);
  m_autoSave->setText(QTr("When crisis process,Autosave Application files"));
  findChild<QPushButton*>(QString::number(IDOK))->setText(QTr("OK"));
  findChild<QPushButton*>(QString::number(IDCANCEL))->setText(QTr("Cancel"));
  // The constructor's values stand until the file is read.
  UpdateData(false);

  // A sender that cannot open leaves the dialog usable: OK still stores the settings.
  m_pSentMsg.reset(new (std::nothrow) CVxLMsg);
  m_bSenderOpen = false;
  if (!m_pSentMsg) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("m_pSentMsg = new CVxLMsg ---------------fail!");
  } else {
    std::string channel = CRegSetting().GetClientMsgName();
    m_bSenderOpen = m_pSentMsg->InitEngine(channel.c_str(), {}, nullptr, 0, MonitorChannelSize(), 128) == 1;
    if (!m_bSenderOpen) {
      InitWatch(kModule, WATCH_WARNING);
      Watch("m_pSentMsg->InitEngine(%s,arrID,0,nMaxSize*nMsgSize)-----------fail!", channel.c_str());
    }
  }

  for (auto* spin : m_controls.spins) {
    spin->SetRange(1, 1000);
    spin->SetWrap(true);
  }

  const char* sql =
      "select a.ab_crisis,a.ab_ip,a.ab_id from t_ambrel as a left join t_ambrel_type as b on a.ab_t_id = b.ab_t_id "
      "\t\twhere b.ab_t_enable=1 and a.ab_delflag=0 order by ab_id";
  if (!m_pDB || !m_pDB->Open(sql) || !m_pDB->MoveFirst()) {
    monitor::FitTexts(this);
    return 0;
  }
  m_combo->clear();
  m_combo->addItem(QTr("Unable to crisis processing"), 0);
  int selected = 0;
  m_nCrisisID = 0;
  for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
    int id = m_pDB->GetIntValue("ab_id");
    int crisis = m_pDB->GetIntValue("ab_crisis");
    m_combo->addItem(QString::fromUtf8(m_pDB->GetStringValue("ab_ip")), id);
    if (crisis == 1) {
      selected = m_combo->count() - 1;
      m_nCrisisID = id;
    }
  }
  m_combo->setCurrentIndex(selected);

  std::string ini = IniFile();
  m_nShutdownType = vxp::ini::ReadInt(ini, kSection, "shutdown_type", 0);
  m_bACFail = vxp::ini::ReadInt(ini, kSection, "bIsAC", 0);
  m_nACTime = vxp::ini::ReadInt(ini, kSection, "ACTime", 120);
  m_bBatLow = vxp::ini::ReadInt(ini, kSection, "bIsBatVolLow", 0);
  m_nBatLowTime = vxp::ini::ReadInt(ini, kSection, "BatVolLowTime", 120);
  m_bUpsOff = vxp::ini::ReadInt(ini, kSection, "bIsShutUPS", 0);
  m_nUpsOffTime = vxp::ini::ReadInt(ini, kSection, "ShutUPSTime", 120);
  m_bAutoSave = vxp::ini::ReadInt(ini, kSection, "bIsAutoSave", 0);

  UpdateData(false);
  EnableControls(m_nCrisisID != 0);
  monitor::FitTexts(this);
  return 1;
}

bool CCrisisDlg::UpdateData(bool save) {
  BOOL* flags[] = {&m_bACFail, &m_bBatLow, &m_bUpsOff};
  int* delays[] = {&m_nACTime, &m_nBatLowTime, &m_nUpsOffTime};
  if (!save) {
    m_controls.Show({m_bACFail, m_bBatLow, m_bUpsOff}, {m_nACTime, m_nBatLowTime, m_nUpsOffTime}, m_nShutdownType);
    m_autoSave->setChecked(m_bAutoSave != 0);
    return true;
  }
  const int limits[] = {kMaxACTime, kMaxBatLowTime, kMaxUpsOffTime};
  int read[3];
  for (int i = 0; i < 3; ++i)
    if (!vxgui::ExchangeInt(m_controls.edits[i], read[i], 0, limits[i])) return false;
  for (int i = 0; i < 3; ++i) {
    *flags[i] = m_controls.checks[i]->isChecked() ? TRUE : FALSE;
    *delays[i] = read[i];
  }
  m_nShutdownType = m_controls.type->checkedId();
  m_bAutoSave = m_autoSave->isChecked() ? TRUE : FALSE;
  return true;
}

void CCrisisDlg::EnableControls(bool enable) {
  for (QAbstractButton* b : m_controls.type->buttons()) b->setEnabled(enable);
  for (int i = 0; i < 3; ++i) {
    m_controls.checks[i]->setEnabled(enable);
    m_controls.EnableDelay(i, enable);
  }
  m_autoSave->setEnabled(enable);
}

// Only the switch is read back: a half-typed delay elsewhere is checked by OK.
void CCrisisDlg::OnCheck(int nID) {
  int i = nID - IDC_CHECK_AC;
  if (i >= 0 && i < 3) m_controls.EnableDelay(i);
}

void CCrisisDlg::OnSelChangeCombo() { EnableControls(m_combo->currentData().toInt() != 0); }

bool CCrisisDlg::ChangeCrisisAdapter(int nNewID) {
  auto run = [this](int flag, int id) {
    char sql[128];
    std::snprintf(sql, sizeof sql, "update t_ambrel set ab_crisis=%d where ab_id=%d", flag, id);
    if (m_pDB && m_pDB->ExecuteSQL(sql)) return true;
    char text[256];
    std::snprintf(text, sizeof text, "ExecuteSQL %s -------------->fail!", sql);
    InitWatch(kModule, WATCH_PROGRESS);
    Watch("%s", text);
    vxgui::MessageBox(text);
    return false;
  };
  // A first statement that succeeded stays in force; OK again repairs the rest.
  if (m_nCrisisID > 0 && !run(0, m_nCrisisID)) return false;
  m_nCrisisID = 0;
  if (nNewID > 0 && !run(1, nNewID)) return false;
  m_nCrisisID = nNewID;
  return true;
}

bool CCrisisDlg::WriteSettings(int nID, const std::string& address) {
  std::string ini = IniFile();
  const std::pair<const char*, int> values[] = {
      {"DevID", nID},         {"shutdown_type", m_nShutdownType}, {"bIsAC", m_bACFail},
      {"ACTime", m_nACTime},  {"bIsBatVolLow", m_bBatLow},        {"BatVolLowTime", m_nBatLowTime},
      {"bIsShutUPS", m_bUpsOff}, {"ShutUPSTime", m_nUpsOffTime},  {"bIsAutoSave", m_bAutoSave}};
  bool ok = vxp::ini::WriteString(ini, kSection, "UPS_address", address);
  for (const auto& [key, value] : values) ok = vxp::ini::WriteInt(ini, kSection, key, value) && ok;
  if (!ok) {
    char text[600];
    std::snprintf(text, sizeof text, "WritePrivateProfileString(%s)--->Fail!", ini.c_str());
    InitWatch(kModule, WATCH_ERROR);
    Watch("%s", text);
    vxgui::MessageBox(text);
  }
  return ok;
}

void CCrisisDlg::OnOK() {
  if (!UpdateData(true)) return;
  int index = m_combo->currentIndex();
  int id = index >= 0 ? m_combo->itemData(index).toInt() : 0;
  std::string address = index >= 0 ? m_combo->itemText(index).toStdString() : std::string();
  if (id != m_nCrisisID && !ChangeCrisisAdapter(id)) return;
  // Written before the send, so a send that fails still leaves the settings stored.
  if (!WriteSettings(id, address)) return;

  CVxkDataGroup group;
  group.Add(m_nShutdownType, MSGID_CRISIS_TYPE);
  if (m_bACFail) group.Add(static_cast<long>(m_nACTime), MSGID_CRISIS_ACTIME);
  if (m_bBatLow) group.Add(static_cast<long>(m_nBatLowTime), MSGID_CRISIS_BATTIME);
  if (m_bUpsOff) group.Add(static_cast<long>(m_nUpsOffTime), MSGID_CRISIS_UPSTIME);
  group.Add(static_cast<int>(m_bACFail), MSGID_CRISIS_AC);
  group.Add(static_cast<int>(m_bBatLow), MSGID_CRISIS_BATLOW);
  group.Add(static_cast<int>(m_bUpsOff), MSGID_CRISIS_UPSOFF);
  group.Add(static_cast<int>(m_bAutoSave), MSGID_CRISIS_AUTOSAVE);
  // The adapter number is the item's 12 device bits.
  group.Add(address.c_str(), (static_cast<uint32_t>(id) << 20) | MSGID_CRISIS_ADDRESS);
  WriteTrace(kTraceCrisis, "SE szIp:%s,m_bACFail:%d \r\n", address.c_str(), m_bACFail);
  if (m_pSentMsg) m_pSentMsg->SendMsg(group, 0);
  accept();
}
