#include "DevInfoDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <cstring>

#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/DialogUnits.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxUps {

namespace {

// The factory's verify code of a new adapter; the settings file may name another.
constexpr const char* kDefaultVerifyCode = "MAPLEKIT";

struct LabelDef {
  int id;
  const char* key;
  int x, y, cx;
};
struct EditDef {
  int id;
  int x, y, cx;
};

// Template 157, three-phase rows (the single-phase template is one unit lower).
constexpr int kRow = 11;
constexpr int kTop = 14;
constexpr LabelDef kLabels[] = {
    {13013, "Name:", 14, kTop, 60},
    {13006, "Code:", 14, kTop + kRow, 60},
    {13014, "Locus:", 14, kTop + 2 * kRow, 60},
    {13007, "Types:", 14, kTop + 3 * kRow, 60},
    {13011, "IP address:", 14, kTop + 4 * kRow, 60},
    {13015, "Verify code:", 14, kTop + 5 * kRow, 60},
    {13008, "Dispark:", 14, kTop + 6 * kRow, 60},
    {13012, "MAC address:", 14, kTop + 7 * kRow, 60},
    {13009, "Interval for saving the history data:", 196, kTop, 126},
    {13022, "minutes", 372, kTop, 40},
    {13016, "Request data Every", 196, kTop + kRow, 126},
    {13021, "secs.", 372, kTop + kRow, 40},
    {13017, "Remaining time for discharge less than", 196, kTop + 2 * kRow, 126},
    {3017, "%", 372, kTop + 2 * kRow, 40},
    {13010, "Battery maintenance time:", 196, kTop + 3 * kRow, 126},
    {13023, "hours", 372, kTop + 3 * kRow, 40},
    {13003, "Remark:", 196, kTop + 4 * kRow, 60},
    {13018, "COM PORT COM:", 196, kTop + 7 * kRow, 60},
    {3018, "Manufacturer:", 14, 118, 60},
    {3020, "Model:", 14, 118 + kRow, 60},
    {3022, "Version:", 14, 118 + 2 * kRow, 60},
    {3024, "Voltage:", 212, 118, 70},
    {3026, "V", 366, 118, 30},
    {3027, "Current:", 212, 118 + kRow, 70},
    {3029, "A", 366, 118 + kRow, 30},
    {3030, "Battery voltage:", 212, 118 + 2 * kRow, 70},
    {3032, "V", 366, 118 + 2 * kRow, 30},
    {3033, "Frequency:", 212, 118 + 3 * kRow, 70},
    {3035, "Hz", 366, 118 + 3 * kRow, 30},
};
constexpr EditDef kEdits[] = {
    {1008, 78, kTop - 1, 110},   {1040, 78, kTop + kRow - 1, 110},     {3012, 78, kTop + 2 * kRow - 1, 110},
    {3013, 78, kTop + 3 * kRow - 1, 110}, {3016, 78, kTop + 4 * kRow - 1, 110}, {1036, 78, kTop + 5 * kRow - 1, 110},
    {3011, 78, kTop + 6 * kRow - 1, 110}, {1204, 78, kTop + 7 * kRow - 1, 110}, {23027, 324, kTop - 1, 46},
    {23022, 324, kTop + kRow - 1, 46},    {23037, 324, kTop + 2 * kRow - 1, 46}, {23035, 324, kTop + 3 * kRow - 1, 46},
    {1011, 196, kTop + 5 * kRow - 1, 204}, {23023, 260, kTop + 7 * kRow - 1, 46},
    {3019, 78, 117, 118},                  {3021, 78, 117 + kRow, 118},          {3023, 78, 117 + 2 * kRow, 118},
    {3025, 280, 117, 82},                  {3028, 280, 117 + kRow, 82},          {3031, 280, 117 + 2 * kRow, 82},
    {3034, 280, 117 + 3 * kRow, 82},
};
struct GroupDef {
  int id;
  const char* key;
  int x, y, cx, cy;
};
constexpr GroupDef kGroups[] = {
    {13025, "Device information", 6, 3, 400, 100},
    {3014, "Manufacturer Information", 6, 106, 198, 58},
    {3015, "Rateding Information", 206, 106, 200, 58},
};
constexpr int kRatingEdits[7] = {3019, 3021, 3023, 3025, 3028, 3031, 3034};

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

CDevInfoDlg::CDevInfoDlg(QWidget* parent, const PageContext& ctx)
    : CInfoPageBase(parent), m_variant(ctx.variant), m_pDB(ctx.db) {
  setObjectName("157");
  // The white brush of the page and of every control.
  PaintWhite(this);
  const QFont font = vxgui::CDialogUnits::TemplateFont("宋体", 9);
  setFont(font);
  vxgui::CDialogUnits du(font);
  const int dy = m_variant == Variant::SinglePhase ? 1 : 0;
  for (const GroupDef& g : kGroups) {
    auto* box = new QGroupBox(this);
    box->setObjectName(QString::number(g.id));
    box->setGeometry(du.Rect(g.x, g.y + dy, g.cx, g.cy));
    box->lower();
  }
  for (const LabelDef& l : kLabels) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(l.id));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(du.Rect(l.x, l.y + dy, l.cx, 8));
  }
  for (const EditDef& e : kEdits) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(e.id));
    edit->setReadOnly(true);
    edit->setGeometry(du.Rect(e.x, e.y + dy, e.cx, 11));
  }
  // The verify code is masked: one mask character per character.
  findChild<QLineEdit*>("1036")->setEchoMode(QLineEdit::Password);
  findChild<QLineEdit*>("23023")->hide();
  findChild<QLabel*>("13018")->hide();
  resize(du.X(412), du.Y(m_variant == Variant::SinglePhase ? 169 : 165));

  m_start.verifyCode = vxp::ini::ReadString(vxp::ProgramFolder() + "WattloreSE.ini", "Device", "DefaultVerifyCode",
                                            kDefaultVerifyCode);
  m_f = m_start;
  m_bInit = true;
  InitTexts();
  UpdateData();
}

const char* CDevInfoDlg::Module() const {
  return m_variant == Variant::ThreePhase ? "Wtx_ThreeUPS.dll" : "Wtx_UPS.dll";
}

void CDevInfoDlg::InitTexts() {
  for (const LabelDef& l : kLabels)
    if (auto* w = findChild<QLabel*>(QString::number(l.id))) w->setText(QString::fromUtf8(GetTranslateText(l.key)));
  for (const GroupDef& g : kGroups)
    if (auto* w = findChild<QGroupBox*>(QString::number(g.id))) w->setTitle(QString::fromUtf8(GetTranslateText(g.key)));
}

void CDevInfoDlg::ShowPage(int nCmdShow) {
  if (nCmdShow != 0 && m_bInit && parentWidget())
    setGeometry(0, 40, parentWidget()->width(), parentWidget()->height() - 40);
  setVisible(nCmdShow != 0);
}

void CDevInfoDlg::UpdateData() {
  auto put = [this](int id, const QString& text) {
    if (auto* e = findChild<QLineEdit*>(QString::number(id))) e->setText(text);
  };
  put(1008, Q(m_f.name));
  put(1040, Q(m_f.code));
  put(3012, Q(m_f.area));
  put(3013, Q(m_f.typeName));
  put(3016, Q(m_f.address));
  put(1036, Q(m_f.verifyCode));
  put(23027, QString::number(m_f.saveTime));
  put(23022, QString::number(m_f.clock));
  put(23037, QString::number(m_f.measurement));
  put(23035, QString::number(double(m_f.dischargeTime), 'g', 6));
  put(3011, Q(m_f.inUse));
  put(1204, Q(m_f.mac));
  put(1011, Q(m_f.remark));
  put(23023, QString::number(m_f.port));
  for (int i = 0; i < 7; ++i) put(kRatingEdits[i], Q(m_f.ratings[size_t(i)]));
}

void CDevInfoDlg::SetDevice(int nDevID, const std::string& area) {
  // Nothing of the previous device may stay on the page of this one.
  m_f = m_start;
  LoadDevice(nDevID);
  m_f.area = area;
  UpdateData();
}

bool CDevInfoDlg::LoadDevice(int nDevID) {
  const std::string sql =
      "select t_ambrel.ab_name,t_ambrel.ab_t_id,t_ambrel.ab_mac,t_ambrel.ab_ip,t_ambrel.ab_enable,t_ambrel.ab_pwd,"
      "t_ambrel.ab_savetime,t_ambrel.ab_port,t_ambrel.ab_clock,t_ambrel.ab_memo,t_ambrel.ab_dischargetime,"
      "t_ambrel.ab_measurement,t_ambrel.ab_code,t_ambrel_type.ab_t_name from t_ambrel inner join t_ambrel_type on "
      "t_ambrel.ab_t_id = t_ambrel_type.ab_t_id where t_ambrel.ab_id=" +
      std::to_string(nDevID);
  InitWatch(Module(), 400);
  Watch("%s", sql.c_str());
  if (!m_pDB || !m_pDB->Open(sql.c_str()) || !m_pDB->MoveFirst() || m_pDB->GetRecordCount() < 1) return false;
  do {
    m_f.name = m_pDB->GetStringValue("ab_name");
    m_f.code = m_pDB->GetStringValue("ab_code");
    m_f.typeName = m_pDB->GetStringValue("ab_t_name");
    m_f.mac = m_pDB->GetStringValue("ab_mac");
    m_f.address = m_pDB->GetStringValue("ab_ip");
    m_f.inUse = GetTranslateText(m_pDB->GetIntValue("ab_enable") == 1 ? "yes" : "no");
    m_f.verifyCode = m_pDB->GetStringValue("ab_pwd");
    m_f.saveTime = m_pDB->GetIntValue("ab_savetime");
    m_f.port = m_pDB->GetIntValue("ab_port");
    m_f.clock = m_pDB->GetIntValue("ab_clock");
    m_f.remark = m_pDB->GetStringValue("ab_memo");
    m_f.dischargeTime = m_pDB->GetFloatValue("ab_dischargetime");
    m_f.measurement = m_pDB->GetIntValue("ab_measurement");
  } while (m_pDB->MoveNext());
  return true;
}

void CDevInfoDlg::OnDeviceData(int nParaId, const CVxkData& value) {
  if (nParaId >= 1 && nParaId <= 7) {
    // A buffer need not end in a NUL: read no further than its length.
    const char* text = value.GetType() == RD_string || value.GetType() == RD_Buffer ? value.Get_string() : nullptr;
    m_f.ratings[size_t(nParaId - 1)] = text ? std::string(text, strnlen(text, value.GetLength())) : std::string();
  }
  UpdateData();
}

}  // namespace WtxUps
