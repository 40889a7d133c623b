#include "HistoryFilterDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "HistoryWidgets.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "VxTranslate/TranslateWindow.h"
#include "Wtx_RecordModule.h"

using wtxrecord::Tr;

CHistoryFilterDlg::CHistoryFilterDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  setWindowTitle("Filtrate record");
  auto* group = new QGroupBox("Filtrate parameter", this);
  group->setObjectName(QString::number(IDC_GROUP));
  m_list = new QTreeWidget(group);
  m_list->setObjectName(QString::number(IDC_LIST_PARAM));
  wtxrecord::SetUpReportList(m_list);
  QPalette pal = m_list->palette();
  pal.setColor(QPalette::Base, QColor(224, 240, 255));
  m_list->setPalette(pal);
  auto* inGroup = new QVBoxLayout(group);
  inGroup->addWidget(m_list);
  auto* all = wtxrecord::IdButton(this, IDC_CHOOSE_ALL, "Choose all");
  auto* none = wtxrecord::IdButton(this, IDC_CANCEL_ALL, "Cancel all");
  auto* ok = wtxrecord::IdButton(this, IDOK, "OK");
  auto* cancel = wtxrecord::IdButton(this, IDCANCEL, "Cancel");
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(all);
  buttons->addWidget(none);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addLayout(buttons);
  setMinimumSize(340, 400);
  connect(all, &QPushButton::clicked, this, [this] { OnChooseAll(); });
  connect(none, &QPushButton::clicked, this, [this] { OnCancelAll(); });
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

CHistoryFilterDlg::~CHistoryFilterDlg() = default;

void CHistoryFilterDlg::SetInfo(CVxDB* pDB, int nDevID, int nDevTypeID, const int* pPresence, int nPresenceFlag,
                                int nSel, int nSignalExe, const std::map<int, std::string>* pSignalNames) {
  m_pDB = pDB;
  m_nDevID = nDevID;
  m_nDevTypeID = nDevTypeID;
  m_pPresence = pPresence;
  m_nPresenceFlag = nPresenceFlag;
  m_nSel = nSel;
  m_nSignalExe = nSignalExe;
  m_pSignalNames = pSignalNames;
}

int CHistoryFilterDlg::exec() {
  if (!m_bInit) OnInitDialog();
  return QDialog::exec();
}

BOOL CHistoryFilterDlg::OnInitDialog() {
  m_bInit = true;
  TranslateWindow(this);
  wtxrecord::ClearList(m_list);
  // Wider than the template's 60 pixels: the check box shares the cell.
  wtxrecord::AppendColumn(m_list, Tr("Parameter ID"), 90);
  wtxrecord::AppendColumn(m_list, Tr("Parameter name"), 190);

  std::string sql = "select p_fieldtype,p_id,p_index,p_fieldname,p_fielddesc from t_param where dt_id=" +
                    std::to_string(m_nDevTypeID) + " and (" +
                    wtxrecord::ParamCondition(m_nDevTypeID, m_nSel == -1, true) + ") order by p_id";
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    VX_WATCH_ERROR(wtxrecord::kModule, "m_pDB->Open(strSQL)");
    return TRUE;
  }
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
    int id = m_pDB->GetIntValue("p_id");
    if (id == wtxrecord::kFirstMaskId) continue;
    std::string name = m_pDB->GetStringValue("p_fielddesc");
    if (m_nSel == -1 && m_nSignalExe) {
      if (!m_pSignalNames) continue;
      auto s = m_pSignalNames->find(id);
      if (s == m_pSignalNames->end()) continue;
      name = s->second;
    }
    if (m_nPresenceFlag && !wtxrecord::PresenceBit(m_pPresence, id)) continue;
    auto* item = new QTreeWidgetItem({QString::number(id), QString::fromStdString(name)});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, Qt::UserRole, m_pDB->GetIntValue("p_index"));
    m_list->addTopLevelItem(item);
  }
  return TRUE;
}

void CHistoryFilterDlg::OnChooseAll() {
  for (int r = 0; r < m_list->topLevelItemCount(); ++r) m_list->topLevelItem(r)->setCheckState(0, Qt::Checked);
}

void CHistoryFilterDlg::OnCancelAll() {
  for (int r = 0; r < m_list->topLevelItemCount(); ++r) m_list->topLevelItem(r)->setCheckState(0, Qt::Unchecked);
}

void CHistoryFilterDlg::OnOK() {
  for (int r = 0; r < m_list->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = m_list->topLevelItem(r);
    if (item->checkState(0) != Qt::Checked) continue;
    std::string sql = "select p_index,p_fieldname,p_fielddesc,p_fieldtype,p_id from t_param where p_index = " +
                      std::to_string(item->data(0, Qt::UserRole).toInt());
    if (!m_pDB || !m_pDB->Open(sql.c_str())) {
      InitWatch(wtxrecord::kModule, WATCH_INFO);
      Watch("m_pDB->Open(%s)-------->fail!", sql.c_str());
      return;
    }
    tag_filter_field f;
    f.p_fieldname = m_pDB->GetStringValue("p_fieldname");
    f.caption = m_pDB->GetStringValue("p_fielddesc");
    f.p_fieldtype = m_pDB->GetIntValue("p_fieldtype");
    f.p_id = m_pDB->GetIntValue("p_id");
    f.p_index = m_pDB->GetIntValue("p_index");
    if (m_nSel == -1 && m_nSignalExe && m_pSignalNames) {
      auto s = m_pSignalNames->find(f.p_id);
      if (s != m_pSignalNames->end()) f.caption = s->second;
    }
    m_chosen.push_back(f);
  }
  accept();
}
