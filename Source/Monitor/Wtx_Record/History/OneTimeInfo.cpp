#include "OneTimeInfo.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "GridCtrl.h"
#include "HistoryWidgets.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "VxSettings/CommonUtil.h"
#include "VxTranslate/TranslateWindow.h"
#include "Wtx_RecordModule.h"

using wtxrecord::Tr;

namespace {

struct BatteryColumn {
  const char* caption;
  const char* column;
  int type;
  float factor;
  int bit;  // in the page's presence table
};

// The ten values of a battery row, with the presence bits of battery 1's parameters.
constexpr BatteryColumn kColumns[10] = {
    {"Voltage", "BVol", 7, 0.01f, 128},
    {"Current", "BCur", 7, 0.01f, 129},
    {"Temperature", "BTemp", 7, 0.01f, 130},
    {"Current status", "BCurAbnormity", 3, 1.0f, 32896},
    {"Temperature status", "BTempAbnormity", 3, 1.0f, 32897},
    {"Voltage low", "BVolLower", 3, 1.0f, 32898},
    {"Voltage status", "BVolAbnormity", 3, 1.0f, 32899},
    {"Bad status", "BInjure", 3, 1.0f, 32900},
    {"Network status", "BCommStatus", 3, 1.0f, 32901},
    {"Current direction", "BCurSign", 3, 1.0f, 32902},
};

}  // namespace

COneTimeInfo::COneTimeInfo(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  m_list = new QTreeWidget(this);
  m_list->setObjectName(QString::number(IDC_LIST_BATTERY));
  wtxrecord::SetUpReportList(m_list);
  auto* educe = wtxrecord::IdButton(this, IDC_EDUCE, "Educe");
  auto* print = wtxrecord::IdButton(this, IDC_PRINT, "Print");
  auto* close = wtxrecord::IdButton(this, IDCANCEL, "Close");
  wtxrecord::IdButton(this, IDOK, "OK")->hide();
  m_grid = new CGridCtrl(this);
  m_grid->setObjectName(QString::number(IDC_GRID));
  m_grid->setGeometry(10, 10, 190, 290);
  m_grid->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(educe);
  buttons->addWidget(print);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(buttons);
  setMinimumSize(940, 320);
  connect(educe, &QPushButton::clicked, this, [this] { OnEduce(); });
  connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

COneTimeInfo::~COneTimeInfo() = default;

void COneTimeInfo::SetInfo(int nDevID, const std::string& strDevName, const std::string& strRecordTime, CVxDB* pDB,
                           int nPresenceFlag, const int* pPresence, const std::string& strStoredTime) {
  m_nDevID = nDevID;
  m_strDevName = strDevName;
  m_strRecordTime = strRecordTime;
  m_pDB = pDB;
  m_nPresenceFlag = nPresenceFlag;
  m_pPresence = pPresence;
  m_strStoredTime = strStoredTime;
}

int COneTimeInfo::exec() {
  if (!m_bInit) OnInitDialog();
  return QDialog::exec();
}

std::string COneTimeInfo::Query() const {
  // The stored form of the row's time, not the list's text, goes into the statement;
  // it is quoted all the same.
  std::string time = m_pDB ? m_pDB->EscapeString(m_strStoredTime) : std::string();
  return "select ab_id,h_datetime,batterynumber,BVol,BCur,BTemp,BCurAbnormity,BTempAbnormity,BVolLower,"
         "BVolAbnormity,BInjure,BCommStatus,BCurSign from t_battery_history where ab_id=" +
         std::to_string(m_nDevID) + " and h_datetime='" + time + "'";
}

BOOL COneTimeInfo::OnInitDialog() {
  m_bInit = true;
  TranslateWindow(this);
  setWindowTitle(QString::fromStdString(m_strDevName));
  m_texts[0] = Tr("Record time");
  m_texts[1] = Tr("Battery");
  wtxrecord::ClearList(m_list);
  wtxrecord::AppendColumn(m_list, m_texts[0], 120);
  wtxrecord::AppendColumn(m_list, m_texts[1], 100);
  m_fields.clear();
  for (const BatteryColumn& c : kColumns) {
    if (m_nPresenceFlag && !wtxrecord::PresenceBitAt(m_pPresence, c.bit)) continue;
    m_fields.push_back({c.type, c.column, Tr(c.caption), c.factor, 2 + static_cast<int>(m_fields.size())});
    wtxrecord::AppendColumn(m_list, m_fields.back().caption, 100);
  }

  m_nRows = 0;
  std::string sql = Query();
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    InitWatch(wtxrecord::kModule, WATCH_INFO);
    Watch("SQL->%s \r\n", sql.c_str());
    VX_WATCH_ERROR(wtxrecord::kModule, "m_pDB->Open(szSQL)");
    return TRUE;
  }
  m_nRows = m_pDB->GetRecordCount();
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
    QStringList texts;
    for (const std::string& t : RowTexts()) texts << QString::fromStdString(t);
    m_list->addTopLevelItem(new QTreeWidgetItem(texts));
  }
  return TRUE;
}

std::vector<std::string> COneTimeInfo::RowTexts() const {
  std::vector<std::string> texts;
  texts.push_back(CCommonUtil().FormatSysTime(m_pDB->GetDateTimeValue("h_datetime")));
  texts.push_back(std::to_string(m_pDB->GetIntValue("batterynumber")));
  for (const tag_battery_field& f : m_fields) {
    char buf[64];
    if (f.type == 3)
      std::snprintf(buf, sizeof buf, "%d", m_pDB->GetIntValue(f.column.c_str()));
    else
      std::snprintf(buf, sizeof buf, "%.2f", m_pDB->GetFloatValue(f.column.c_str()) * f.factor);
    texts.push_back(buf);
  }
  return texts;
}

void COneTimeInfo::OnEduce() {
  std::vector<std::string> header{m_texts[0], m_texts[1]};
  for (const tag_battery_field& f : m_fields) header.push_back(f.caption);
  wtxrecord::ExportList(m_list, header);
}

void COneTimeInfo::OnPrint() {
  if (m_nRows <= 0 || !m_pDB || !m_grid) return;
  std::string sql = Query();
  if (!m_pDB->Open(sql.c_str())) {
    InitWatch(wtxrecord::kModule, WATCH_INFO);
    Watch("SQL->%s \r\n", sql.c_str());
    VX_WATCH_ERROR(wtxrecord::kModule, "m_pDB->Open(szSQL)");
    return;
  }
  std::vector<std::string> captions{m_texts[0], m_texts[1]};
  for (const tag_battery_field& f : m_fields) captions.push_back(f.caption);
  wtxrecord::FillGrid(*m_grid, captions, m_pDB, [this] { return RowTexts(); });
  m_grid->PrintPreview();
}
