#include "DeviceEditDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <cstdio>
#include <cctype>

#include "DevMgnKit.h"
#include "SignalParamDlg.h"
#include "VxDB.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/IPAddressCtrl.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxPlatform/Profile.h"
#include "VxSettings/WriteTrace.h"
#include "VxTranslate/TranslateWindow.h"

using namespace wtxdevmgn;

namespace {

struct Label {
  const char* text;
  int x, y, cx;
};
// The labels of the template.
constexpr Label kLabels[] = {
    {"设备名称:", 12, 13, 48},   {"设备编号:", 128, 13, 40}, {"设备类型:", 12, 26, 48},  {"是否启用:", 128, 26, 40},
    {"所属区域:", 12, 39, 48},   {"IP地址:", 12, 52, 48},    {"MAC地址:", 12, 65, 48},   {"校验码:", 128, 65, 40},
    {"备注:", 12, 90, 48},       {"请求间隔(秒):", 12, 106, 56}, {"保存间隔(分):", 128, 106, 56},
    {"维护时间(时):", 12, 122, 56}, {"放电百分比:", 128, 122, 56},
};

}  // namespace

CDeviceEditDlg::CDeviceEditDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  CPlacer t(this);
  const vxgui::CDialogUnits& du = t.Units();
  m_nFullHeight = du.Y(166);
  resize(du.X(300), m_nFullHeight);
  setFixedWidth(du.X(300));
  t.Place(new QGroupBox(QString::fromUtf8("设备信息"), this), IDC_GROUP_FULL, 6, 2, 230, 160)->lower();
  t.Place(new QGroupBox(QString::fromUtf8("设备信息"), this), IDC_GROUP_SHORT, 6, 2, 230, 77)->lower();
  for (const Label& l : kLabels) t.Place(new QLabel(QString::fromUtf8(l.text), this), 0, l.x, l.y, l.cx, 8);
  m_name = t.Place(new QLineEdit(this), IDC_NAME, 62, 11, 62, 12);
  m_code = t.Place(new QLineEdit(this), IDC_CODE, 170, 11, 60, 12);
  m_type = t.Place(new QComboBox(this), IDC_TYPE, 62, 24, 62, 12);
  m_enable = t.Place(new QComboBox(this), IDC_ENABLE, 170, 24, 60, 12);
  m_area = t.Place(new QComboBox(this), IDC_AREA, 62, 37, 168, 12);
  m_area->setEditable(true);
  m_area->setInsertPolicy(QComboBox::NoInsert);
  m_ip = t.Place(new CIPAddressCtrl(this), IDC_IP, 62, 50, 86, 12);
  m_autoIP = t.Place(new QCheckBox(QString::fromUtf8("自动获取IP地址"), this), IDC_AUTO_IP, 152, 51, 80, 10);
  m_mac = t.Place(new QLineEdit(this), IDC_MAC, 62, 63, 62, 12);
  m_verify = t.Place(new QLineEdit(this), IDC_VERIFY, 170, 63, 60, 12);
  m_verify->setEchoMode(QLineEdit::Password);
  m_memo = t.Place(new QLineEdit(this), IDC_MEMO, 62, 88, 168, 12);
  m_port = t.Place(new QLineEdit(this), IDC_PORT, 62, 88, 30, 12);
  m_port->hide();
  m_port->setEnabled(false);
  m_clock = t.Place(new QLineEdit(this), IDC_CLOCK, 70, 104, 42, 12);
  m_savetime = t.Place(new QLineEdit(this), IDC_SAVETIME, 186, 104, 34, 12);
  m_measure = t.Place(new QLineEdit(this), IDC_MEASURE, 70, 120, 42, 12);
  m_discharge = t.Place(new QLineEdit(this), IDC_DISCHARGE, 186, 120, 34, 12);
  const std::pair<QLineEdit*, int> spins[] = {{m_clock, IDC_CLOCK_SPIN}, {m_savetime, IDC_SAVETIME_SPIN},
                                              {m_measure, IDC_MEASURE_SPIN}, {m_discharge, IDC_DISCHARGE_SPIN}};
  for (auto [edit, id] : spins) {
    QRect r = edit->geometry();
    auto* spin = new vxgui::CSpinButtonCtrl(this);
    spin->setObjectName(QString::number(id));
    spin->setGeometry(r.right() + 1, r.top(), du.X(10), r.height());
    spin->SetBuddy(edit);
  }
  t.Place(new QLabel(QString::fromUtf8("提示: 保存间隔为0时不保存历史记录; 请求间隔至少20秒。"), this), 0, 12, 138, 218, 20)
      ->setWordWrap(true);
  auto* ok = t.Place(new QPushButton(QString::fromUtf8("添加"), this), IDOK, 242, 8, 52, 14);
  auto* cancel = t.Place(new QPushButton(QString::fromUtf8("取消"), this), IDCANCEL, 242, 26, 52, 14);
  auto* advanced = t.Place(new QPushButton(QString::fromUtf8("高级..."), this), IDC_ADVANCED, 242, 44, 52, 14);
  auto* signal = t.Place(new QPushButton(QString::fromUtf8("信号配置"), this), IDC_SIGNAL, 242, 62, 52, 14);
  ok->setDefault(true);
  for (QPushButton* b : {cancel, advanced, signal}) b->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(advanced, &QPushButton::clicked, this, [this] { OnAdvanced(); });
  connect(signal, &QPushButton::clicked, this, [this] { OnSignal(); });
  connect(m_autoIP, &QCheckBox::clicked, this, [this] { OnAutoIP(); });
  // Typing in the area combo asks for that area; picking an item takes the item.
  connect(m_area->lineEdit(), &QLineEdit::textEdited, this, [this] { m_bAreaTyped = 1; });
  connect(m_area, qOverload<int>(&QComboBox::activated), this, [this] { m_bAreaTyped = 0; });
  m_strPwd = DefaultVerifyCode();
}

vxgui::CSpinButtonCtrl* CDeviceEditDlg::Spin(int id) const { return Ctrl<vxgui::CSpinButtonCtrl>(this, id); }

std::string CDeviceEditDlg::DefaultVerifyCode() {
  return vxp::ini::ReadString(ProgramFile("WattloreSE.ini"), "Device", "DefaultVerifyCode", "MAPLEKIT");
}

void CDeviceEditDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !m_bInit) OnInitDialog();
  QDialog::showEvent(event);
}

BOOL CDeviceEditDlg::OnInitDialog() {
  m_bInit = true;
  TranslateWindow(this);
  FillLists();
  m_nSaveTime = vxp::ini::ReadInt(ProgramFile("HisDefine.ini"), "HisDefine", "hissavetime", 0);
  if (vxp::ini::ReadInt(ProgramFile("HisDefine.ini"), "HisDefine", "isEnable", 0) == 1) {
    m_savetime->setEnabled(false);
    Spin(IDC_SAVETIME_SPIN)->setEnabled(false);
  }
  if (vxp::ini::ReadInt(ProgramFile("WattloreSE.ini"), "envi_signal", "signal_exe", 0) != 1)
    Ctrl<QPushButton>(this, IDC_SIGNAL)->hide();
  auto* ok = Ctrl<QPushButton>(this, IDOK);
  if (m_nMode == MODE_EDIT) {
    LoadDevice();
    ok->setText(QTr("Save"));
    m_type->setEnabled(false);  // the type of an existing device cannot change
  } else {
    ok->setText(QTr("Add"));
  }
  for (int id : {IDC_CLOCK_SPIN, IDC_SAVETIME_SPIN, IDC_MEASURE_SPIN, IDC_DISCHARGE_SPIN}) Spin(id)->SetRange(1, 1000);
  SetExpanded(false);
  if (m_nMode == MODE_EDIT) LoadSignals();
  UpdateData(false);
  return TRUE;
}

void CDeviceEditDlg::FillLists() {
  m_enable->clear();
  m_enable->addItem("N", 0);
  m_enable->addItem("Y", 1);
  m_enable->setCurrentIndex(1);
  m_type->clear();
  m_area->clear();
  const std::string types =
      "select ab_t_id,ab_t_name from t_ambrel_type where ab_t_id>0 and ab_t_enable=1 order by ab_t_id";
  if (!OpenQuery(m_pDB, types) || m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst()) return;
  for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
    const int id = m_pDB->GetIntValue("ab_t_id");
    m_type->addItem(QString::fromUtf8(m_pDB->GetStringValue("ab_t_name")), id);
  }
  m_type->setCurrentIndex(0);
  if (!OpenQuery(m_pDB, "select a_id,a_name from t_area order by a_id")) return;
  if (m_pDB->GetRecordCount() > 0 && m_pDB->MoveFirst())
    for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
      const int id = m_pDB->GetIntValue("a_id");
      m_area->addItem(QString::fromUtf8(m_pDB->GetStringValue("a_name")), id);
    }
  const int at = m_area->findData(m_nAreaID);
  m_area->setCurrentIndex(at >= 0 ? at : 0);
  m_bAreaTyped = 0;
}

void CDeviceEditDlg::LoadDevice() {
  const std::string sql =
      "select ab_auto_ip,ab_port,ab_clock,ab_dischargetime,ab_measurement,ab_name,ab_code,ab_t_id,a_id,ab_mac,ab_ip,"
      "ab_enable,ab_pwd,ab_savetime,ab_memo from t_ambrel where ab_id=" +
      std::to_string(m_nDevID);
  if (!OpenQuery(m_pDB, sql) || m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst()) return;
  m_bAutoIP = m_pDB->GetIntValue("ab_auto_ip");
  m_nPort = m_pDB->GetIntValue("ab_port");
  m_nClock = m_pDB->GetIntValue("ab_clock");
  m_fMeasurement = m_pDB->GetFloatValue("ab_dischargetime");
  m_nDischarge = m_pDB->GetIntValue("ab_measurement");
  m_strName = m_pDB->GetStringValue("ab_name");
  m_nCode = m_pDB->GetIntValue("ab_code");
  const int type = m_pDB->GetIntValue("ab_t_id");
  const int area = m_pDB->GetIntValue("a_id");
  m_strMac = m_strOldMac = m_pDB->GetStringValue("ab_mac");
  m_strIP = m_strOldIP = m_pDB->GetStringValue("ab_ip");
  const int enable = m_pDB->GetIntValue("ab_enable");
  m_strPwd = m_pDB->GetStringValue("ab_pwd");
  m_nSaveTime = m_pDB->GetIntValue("ab_savetime");
  m_strMemo = m_pDB->GetStringValue("ab_memo");
  char key[32];
  std::snprintf(key, sizeof key, "DevType_%04d", m_nDevID);
  const int ext = vxp::ini::ReadInt(ProgramFile("DevExtType.ini"), "DEV_EXT_TYPE", key, 0);
  m_nTypeCode = type + 10000 * ext;
  int at = m_type->findData(m_nTypeCode);
  if (at >= 0) m_type->setCurrentIndex(at);
  if ((at = m_area->findData(area)) >= 0) m_area->setCurrentIndex(at);
  if ((at = m_enable->findData(enable ? 1 : 0)) >= 0) m_enable->setCurrentIndex(at);
  m_nAreaID = area;
  m_bAreaTyped = 0;
}

void CDeviceEditDlg::LoadSignals() {
  if (!m_pSignals) return;
  const std::string sql = "select s_use,p_id,wd_id,s_way,s_type,s_name from t_devsignalparam where ab_id=" +
                          std::to_string(m_nDevID) + " order by s_id";
  if (!OpenQuery(m_pDB, sql) || m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst()) return;
  for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
    tag_signal_define s;
    s.s_use = m_pDB->GetIntValue("s_use");
    s.p_id = m_pDB->GetIntValue("p_id");
    s.wd_id = m_pDB->GetIntValue("wd_id");
    s.s_way = m_pDB->GetIntValue("s_way");
    s.s_type = m_pDB->GetIntValue("s_type");
    s.s_name = m_pDB->GetStringValue("s_name");
    m_pSignals->push_back(s);
  }
}

void CDeviceEditDlg::UpdateData(bool save) {
  if (save) {
    m_strName = S(m_name->text());
    m_strMac = S(m_mac->text());
    m_strPwd = S(m_verify->text());
    m_strMemo = S(m_memo->text());
    m_bAutoIP = m_autoIP->isChecked() ? 1 : 0;
    return;
  }
  m_name->setText(Q(m_strName));
  m_code->setText(QString::number(m_nCode));
  m_mac->setText(Q(m_strMac));
  m_verify->setText(Q(m_strPwd));
  m_memo->setText(Q(m_strMemo));
  m_port->setText(QString::number(m_nPort));
  m_clock->setText(QString::number(m_nClock));
  m_savetime->setText(QString::number(m_nSaveTime));
  m_measure->setText(QString::number(m_fMeasurement, 'g', 6));
  m_discharge->setText(QString::number(m_nDischarge));
  m_autoIP->setChecked(m_bAutoIP != 0);
  m_ip->setEnabled(!m_bAutoIP);
  if (m_bAutoIP)
    m_ip->ClearAddress();
  else if (!m_strIP.empty())
    m_ip->SetAddressText(m_strIP);
}

void CDeviceEditDlg::SetExpanded(bool expanded) {
  m_bExpanded = expanded;
  Ctrl(this, IDC_GROUP_FULL)->setVisible(expanded);
  Ctrl(this, IDC_GROUP_SHORT)->setVisible(!expanded);
  setFixedHeight(expanded ? m_nFullHeight : kCollapsedHeight);
}

void CDeviceEditDlg::OnAdvanced() { SetExpanded(!m_bExpanded); }

void CDeviceEditDlg::OnAutoIP() {
  UpdateData(true);
  m_ip->setEnabled(!m_bAutoIP);
  if (m_bAutoIP) {
    m_ip->ClearAddress();
    m_strIP.clear();
  }
}

void CDeviceEditDlg::OnSignal() {
  CSignalParamDlg dlg(this);
  dlg.m_pSignals = m_pSignals;
  if (RunModal(dlg) == QDialog::Accepted) m_bSignalSet = 1;
}

std::string CDeviceEditDlg::NormalizeMac(const std::string& text) {
  unsigned parts[6];
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && (at >= text.size() || text[at++] != '-')) return {};
    size_t digits = 0;
    unsigned value = 0;
    while (at < text.size() && digits < 3 && std::isxdigit(static_cast<unsigned char>(text[at]))) {
      value = value * 16 + unsigned(std::stoul(std::string(1, text[at]), nullptr, 16));
      ++at;
      ++digits;
    }
    if (digits == 0 || digits > 2) return {};
    parts[i] = value;
  }
  if (at != text.size() || (parts[0] & 1)) return {};  // trailing text; a group address
  char buf[18];
  std::snprintf(buf, sizeof buf, "%02X-%02X-%02X-%02X-%02X-%02X", parts[0], parts[1], parts[2], parts[3], parts[4],
                parts[5]);
  return buf;
}

bool CDeviceEditDlg::CheckFields() {
  if (!vxgui::ExchangeInt(m_code, m_nCode) || !vxgui::ExchangeInt(m_port, m_nPort) ||
      !vxgui::ExchangeInt(m_clock, m_nClock, 20, 9999) || !vxgui::ExchangeInt(m_savetime, m_nSaveTime, 0, 9999) ||
      !vxgui::ExchangeFloat(m_measure, m_fMeasurement) || !vxgui::ExchangeInt(m_discharge, m_nDischarge, 1, 9999))
    return false;
  m_strArea = Trim(S(m_area->currentText()));
  m_strName = Trim(m_strName);
  m_strPwd = Trim(m_strPwd);
  if (m_strName.empty()) {
    Refuse("The device name can not be vacant!");
    return false;
  }
  if (CharCount(m_strName) > kMaxName) {
    RefuseTooLong("Sorry! The name is too long, Please input again!");
    m_strName.clear();
    m_name->clear();
    return false;
  }
  if (m_strPwd.size() > kMaxVerifyCode) {
    RefuseTooLong("Sorry! The Word is too long, Please input again!");
    m_strPwd.clear();
    m_verify->clear();
    return false;
  }
  if (m_strArea.empty()) {
    Refuse("The area name can not be vacant!");
    return false;
  }
  if (CharCount(m_strArea) > kMaxName) {
    RefuseTooLong("Sorry! The name is too long, Please input again!");
    m_strArea.clear();
    m_area->setEditText({});
    return false;
  }
  if (m_nSaveTime >= 1 && m_nSaveTime <= 9) {
    Refuse("The time of data saving interval should be 10 minutes at least!");
    return false;
  }
  if (!m_bAutoIP) {
    BYTE b[4];
    if (m_ip->IsBlank()) {
      m_strIP.clear();
    } else if (m_ip->GetAddress(b[0], b[1], b[2], b[3]) < 4 || b[3] == 0 || b[3] == 255) {
      Refuse("Sorry! The IP address is unlaw! Please input again!");
      return false;
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
      m_strIP = buf;
    }
  }
  m_strMac = Trim(m_strMac);
  if (!m_strMac.empty()) {
    std::string mac = NormalizeMac(m_strMac);
    if (mac.empty()) {
      Refuse("Sorry! The MAC address is unlaw! Please input again!");
      return false;
    }
    m_strMac = mac;
  }
  return true;
}

bool CDeviceEditDlg::LiveDeviceExists(const std::string& where, bool* failed) {
  std::string sql = "select ab_id from t_ambrel where ab_delflag=0 and " + where;
  if (m_nMode == MODE_EDIT) sql += " and ab_id<>" + std::to_string(m_nDevID);
  *failed = !OpenQuery(m_pDB, sql);
  if (*failed) {
    WriteTrace(0, "m_pDB->Open(%s)--------->fail!\r\n", sql.c_str());
    return false;
  }
  return m_pDB->GetRecordCount() > 0;
}

bool CDeviceEditDlg::CheckUnique() {
  bool failed = false;
  // Every value in these statements is a number, a dotted address made of numbers or
  // a MAC in its checked form.
  if (LiveDeviceExists("ab_code=" + std::to_string(m_nCode), &failed) || failed) {
    Refuse("Sorry! The Device number has already existed!");
    return false;
  }
  if (m_nMode == MODE_EDIT && m_strIP != m_strOldIP && m_strMac == m_strOldMac) m_strMac.clear();
  const std::string ip = m_bAutoIP ? std::string() : m_strIP;
  if (!m_strMac.empty()) {
    if (LiveDeviceExists("ab_mac='" + m_strMac + "'", &failed)) {
      Refuse("The MAC address has already been used! Please input again!");
      return false;
    }
    return !failed;
  }
  if (!ip.empty()) {
    if (LiveDeviceExists("ab_ip='" + ip + "'", &failed)) {
      Refuse("The ambrelIP address has already been used! Please input again!");
      return false;
    }
    return !failed;
  }
  Refuse(m_bAutoIP ? "The MAC address can not be vacant!"
                   : "The MAC address, AmbrelIP address can not be vacant at the same time!");
  return false;
}

bool CDeviceEditDlg::ChooseArea() {
  const bool typed = m_bAreaTyped || m_strArea != Trim(S(m_area->itemText(m_area->currentIndex())));
  if (!typed) {
    m_nAreaID = m_area->currentData().toInt();
    return true;
  }
  // The typed name is compared here rather than in a statement.
  if (OpenQuery(m_pDB, "select a_id,a_name from t_area")) {
    if (m_pDB->GetRecordCount() > 0 && m_pDB->MoveFirst())
      for (; !m_pDB->IsEof(); m_pDB->MoveNext())
        if (m_strArea == m_pDB->GetStringValue("a_name")) {
          m_nAreaID = m_pDB->GetIntValue("a_id");
          m_strNewArea = m_strArea;
          return true;
        }
  } else {
    return true;  // the device stays in the opener's area
  }
  bool failed = false;
  const int id = FreeAreaNumber(m_pDB, &failed);
  if (!id || !InsertArea(m_pDB, id, m_strArea, {}, false)) return true;
  m_nAreaID = id;
  m_bNewArea = 1;
  m_strNewArea = m_strArea;
  return true;
}

bool CDeviceEditDlg::PrepareSave() {
  m_nTypeCode = m_type->currentData().toInt();
  m_strTypeName = S(m_type->currentText());
  m_nEnable = m_enable->currentData().toInt();
  m_strEnable = S(m_enable->currentText());
  // The device number is secured before a typed area is created, so a refused add
  // leaves no new area behind.
  if (m_nMode == MODE_ADD) {
    m_bReuse = 0;
    const int max = vxp::ini::ReadInt(ProgramFile("WattloreSE.ini"), "DEV_AREA_ID", "AmbrelIDmax", 0);
    if (max >= 2999) {
      const std::string sql =
          "select ab_id from t_ambrel where ab_delflag=1 and ab_id<3000 order by ab_updatetime,ab_id limit 1";
      if (!OpenQuery(m_pDB, sql)) {
        vxgui::MessageBox("m_pDB->Open(" + sql + ")---------------->fail");
        return false;
      }
      if (m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst()) {
        Refuse("Sorry! No device number is free.");
        return false;
      }
      m_bReuse = 1;
      m_nDevID = m_pDB->GetIntValue("ab_id");
    }
  }
  return ChooseArea();
}

void CDeviceEditDlg::OnOK() {
  m_bSaved = 0;
  UpdateData(true);
  if (!CheckFields() || !CheckUnique()) return;
  if (!PrepareSave()) {
    reject();
    return;
  }
  m_bSaved = 1;
  UpdateData(false);
  accept();
}
