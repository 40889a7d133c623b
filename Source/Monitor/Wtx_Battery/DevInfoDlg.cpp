#include "DevInfoDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <cstdio>

#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/DialogUnits.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxBattery {

namespace {

struct FieldDef {
  UINT id;
  const char* label;
  const char* unit;
};
// Two columns of seven, in the template's order.
constexpr FieldDef kFields[] = {
    {1008, "Name:", ""},
    {1040, "Code:", ""},
    {3012, "Locus:", ""},
    {3013, "Types:", ""},
    {3016, "IP address:", ""},
    {1036, "Verify code:", ""},
    {3011, "Dispark:", ""},
    {23027, "Interval for saving the history data:", "minutes"},
    {23022, "Request data Every", "secs."},
    {23037, "Remaining time for discharge less than", "%"},
    {23035, "Battery maintenance time:", "hours"},
    {23023, "COM PORT COM:", ""},
    {1204, "MAC address:", ""},
    {1011, "Remark:", ""},
};

}  // namespace

CDevInfoDlg::CDevInfoDlg(QWidget* parent, CVxDB* db) : CBatteryPage(parent, "157"), m_pDB(db) {
  const vxgui::CDialogUnits du("宋体", 9);
  setFont(vxgui::CDialogUnits::TemplateFont("宋体", 9));
  auto* box = new QGroupBox(QString::fromUtf8("Device information"), this);
  box->setObjectName("13025");
  box->setGeometry(du.Rect(6, 6, 436, 180));
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const FieldDef& f = kFields[i];
    const int col = static_cast<int>(i) / 7, row = static_cast<int>(i) % 7;
    const int x = col ? 200 : 14, y = 22 + row * 22;
    const int labelW = col ? 150 : 56;
    auto* label = new QLabel(QString::fromUtf8(f.label), this);
    label->setGeometry(du.Rect(x, y + 2, labelW, 10));
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(f.id));
    edit->setReadOnly(true);
    const int ex = x + labelW + 2;
    // Numbers are short; the MAC address and the remark need the column's room.
    edit->setGeometry(du.Rect(ex, y, col ? (*f.unit ? 48 : 82) : 124, 13));
    if (*f.unit) {
      auto* unit = new QLabel(QString::fromUtf8(f.unit), this);
      unit->setGeometry(du.Rect(ex + 50, y + 2, 32, 10));
    }
    // The verify code never shows in clear.
    if (f.id == 1036) edit->setEchoMode(QLineEdit::Password);
    m_fields[f.id] = edit;
  }
  TranslateWindow(this);
  m_f = Initial();
  WriteFields();
}

QLineEdit* CDevInfoDlg::Field(UINT id) const {
  auto it = m_fields.find(id);
  return it == m_fields.end() ? nullptr : it->second;
}

CDevInfoDlg::Fields CDevInfoDlg::Initial() const {
  Fields f;
  f.pwd = vxp::ini::ReadString(vxp::ProgramFolder() + "WattloreSE.ini", "Device", "DefaultVerifyCode", "MAPLEKIT");
  return f;
}

std::string CDevInfoDlg::Query(int nDevID) {
  return "select a.ab_name,a.ab_t_id,a.ab_mac,a.ab_ip,a.ab_enable,a.ab_pwd,a.ab_savetime,a.ab_port,a.ab_clock,"
         "a.ab_memo,a.ab_dischargetime,a.ab_measurement,a.ab_code,b.ab_t_name from t_ambrel as a inner join "
         "t_ambrel_type as b on a.ab_t_id = b.ab_t_id where a.ab_id=" +
         std::to_string(nDevID);
}

BOOL CDevInfoDlg::QueryDevice(int nDevID) {
  // A device without a row must not show the previous one's settings.
  const std::string area = m_f.area;
  m_f = Initial();
  m_f.area = area;
  if (!m_pDB) return FALSE;
  const std::string sql = Query(nDevID);
  InitWatch(kModule, WATCH_ERROR);
  Watch("%s", sql.c_str());
  if (!m_pDB->Open(sql.c_str()) || m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst() || m_pDB->IsEof())
    return FALSE;
  m_f.name = m_pDB->GetStringValue("ab_name");
  m_f.code = m_pDB->GetStringValue("ab_code");
  m_f.type = m_pDB->GetStringValue("ab_t_name");
  m_f.ip = m_pDB->GetStringValue("ab_ip");
  m_f.pwd = m_pDB->GetStringValue("ab_pwd");
  m_f.mac = m_pDB->GetStringValue("ab_mac");
  m_f.memo = m_pDB->GetStringValue("ab_memo");
  m_f.saveTime = m_pDB->GetIntValue("ab_savetime");
  m_f.port = m_pDB->GetIntValue("ab_port");
  m_f.clock = m_pDB->GetIntValue("ab_clock");
  m_f.measurement = m_pDB->GetIntValue("ab_measurement");
  m_f.dischargeTime = m_pDB->GetFloatValue("ab_dischargetime");
  m_f.enable = GetTranslateText(m_pDB->GetIntValue("ab_enable") == 1 ? "yes" : "no");
  return TRUE;
}

void CDevInfoDlg::LoadDevice(int nDevID, const std::string& strAreaName) {
  QueryDevice(nDevID);
  m_f.area = strAreaName;
  WriteFields();
}

void CDevInfoDlg::WriteFields() {
  char hours[32];
  std::snprintf(hours, sizeof hours, "%g", static_cast<double>(m_f.dischargeTime));
  const std::pair<UINT, std::string> texts[] = {
      {1008, m_f.name},        {1040, m_f.code},
      {3012, m_f.area},        {3013, m_f.type},
      {3016, m_f.ip},          {1036, m_f.pwd},
      {3011, m_f.enable},      {23027, std::to_string(m_f.saveTime)},
      {23022, std::to_string(m_f.clock)}, {23037, std::to_string(m_f.measurement)},
      {23035, hours},          {23023, std::to_string(m_f.port)},
      {1204, m_f.mac},         {1011, m_f.memo},
  };
  for (const auto& [id, text] : texts)
    if (QLineEdit* e = Field(id)) e->setText(QString::fromStdString(text));
}

}  // namespace WtxBattery
