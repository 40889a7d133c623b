#include "HistoryDeleteDlg.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "HistoryRecords.h"
#include "HistoryWidgets.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "Wtx_RecordModule.h"

using wtxrecord::Tr;

namespace {

QDateEdit* Picker(QWidget* parent, int id, QDate date) {
  auto* d = new QDateEdit(date, parent);
  d->setObjectName(QString::number(id));
  d->setDisplayFormat("yyyy-MM-dd");
  d->setCalendarPopup(true);
  return d;
}

}  // namespace

CHistoryDeleteDlg::CHistoryDeleteDlg(QWidget* pParent, QDate today) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  setWindowTitle("Delete history record");
  auto* note = new QLabel(this);
  note->setObjectName(QString::number(IDC_STATIC_NOTE));
  note->setWordWrap(true);
  note->setTextFormat(Qt::PlainText);
  const int ids[3] = {IDC_RADIO_RANGE, IDC_RADIO_BEFORE, IDC_RADIO_ALL};
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    m_radios[i] = new QRadioButton(this);
    m_radios[i]->setObjectName(QString::number(ids[i]));
    group->addButton(m_radios[i], i);
  }
  m_radios[0]->setChecked(true);
  m_from = Picker(this, IDC_DATE_FROM, today.addDays(-30));
  m_to = Picker(this, IDC_DATE_TO, today);
  m_before = Picker(this, IDC_DATE_BEFORE, today.addDays(-30));
  auto* dash = new QLabel("--", this);
  dash->setObjectName(QString::number(IDC_STATIC_DASH));
  auto* ok = wtxrecord::IdButton(this, IDOK, "OK");
  auto* cancel = wtxrecord::IdButton(this, IDCANCEL, "Cancel");
  ok->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(m_radios[0], 0, 0);
  grid->addWidget(m_from, 0, 1);
  grid->addWidget(dash, 0, 2);
  grid->addWidget(m_to, 0, 3);
  grid->addWidget(m_radios[1], 1, 0);
  grid->addWidget(m_before, 1, 1);
  grid->addWidget(m_radios[2], 2, 0, 1, 4);
  grid->setColumnStretch(4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addSpacing(6);
  layout->addLayout(grid);
  layout->addSpacing(6);
  layout->addLayout(buttons);

  connect(group, &QButtonGroup::idClicked, this, [this](int mode) { OnMode(mode); });
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

CHistoryDeleteDlg::~CHistoryDeleteDlg() = default;

void CHistoryDeleteDlg::SetInfo(CVxDB* pDB, int nDevID, const std::string& strTable, int nDevTypeID) {
  m_pDB = pDB;
  m_nDevID = nDevID;
  m_strTable = strTable;
  m_nDevTypeID = nDevTypeID;
}

int CHistoryDeleteDlg::exec() {
  if (!m_bInit) OnInitDialog();
  return QDialog::exec();
}

BOOL CHistoryDeleteDlg::OnInitDialog() {
  m_bInit = true;
  setWindowTitle(QString::fromStdString(Tr("Delete history record")));
  findChild<QLabel*>(QString::number(IDC_STATIC_NOTE))
      ->setText(QString::fromStdString(Tr("Please select the mode before you delete the records, and then click "
                                          "\"execute\" button to delete the records.")));
  m_radios[0]->setText(QString::fromStdString(Tr("Delete the records, from")));
  m_radios[1]->setText(QString::fromStdString(Tr("Delete the records, before")));
  m_radios[2]->setText(QString::fromStdString(Tr("Delete all history record")));
  findChild<QPushButton*>(QString::number(IDOK))->setText(QString::fromStdString(Tr("OK")));
  findChild<QPushButton*>(QString::number(IDCANCEL))->setText(QString::fromStdString(Tr("Cancel")));
  m_radios[m_nMode]->setChecked(true);
  OnMode(m_nMode);
  return TRUE;
}

void CHistoryDeleteDlg::OnMode(int mode) {
  m_nMode = mode;
  m_radios[mode]->setChecked(true);
  m_from->setEnabled(mode == kRange);
  m_to->setEnabled(mode == kRange);
  m_before->setEnabled(mode == kBefore);
}

std::string CHistoryDeleteDlg::Statement(const std::string& table) const {
  std::string dev = std::to_string(m_nDevID);
  switch (m_nMode) {
    case kRange:
      return "delete from " + table + " where ((h_datetime >= '" + wtxrecord::DayStart(m_from->date()) +
             "') and (h_datetime <= '" + wtxrecord::DayEnd(m_to->date()) + "')) and (ab_id = " + dev + ") ";
    case kBefore:
      return "delete from " + table + " where (h_datetime<= '" + wtxrecord::DayEnd(m_before->date()) +
             "') and (ab_id = " + dev + ")";
    default:
      return "delete from " + table + " where ab_id = " + dev + " ";
  }
}

bool CHistoryDeleteDlg::Run(const std::string& sql, const char* what) {
  if (m_pDB && m_pDB->ExecuteSQL(sql.c_str())) return true;
  VX_WATCH_ERROR(wtxrecord::kModule, what);
  return false;
}

void CHistoryDeleteDlg::OnOK() {
  if (vxgui::MessageBox(Tr("Are you sure for deleting?"), Tr("Delete Data").c_str(), MB_OKCANCEL) != IDOK) return;
  m_bSucceeded = false;
  std::optional<std::string> table = CVxDB::QuoteIdentifier(m_strTable);
  bool ok = false;
  if (table) {
    std::string sql = Statement(*table);
    InitWatch(wtxrecord::kModule, WATCH_ERROR);
    Watch("%s", sql.c_str());
    ok = Run(sql, "m_pDB->ExecuteSQL(szSQL)");
    if (m_nDevTypeID == wtxrecord::kBatteryType)
      ok = Run(Statement("t_battery_history"), "m_pDB->ExecuteSQL(szDelSQL)") && ok;
  }
  m_bSucceeded = ok;
  if (!ok) vxgui::MessageBox(Tr("Delete history data fail!"), Tr("Delete Data").c_str(), MB_OK | MB_ICONERROR);
  accept();
}
