// The event page's four operations: confirm, clear, export and print.
#include <QTreeWidget>

#include "GridCtrl.h"
#include "HisEventDlg.h"
#include "RepairMemoDlg.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxData.h"
#include "VxGUI/CsvWriter.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/WaitCursor.h"
#include "VxSettings/CommonUtil.h"
#include "VxTranslate/VxTranslate.h"
#include "Wtx_RecordModule.h"

namespace {

using wtxrecord::kModule;

// Code of the confirmation notice (kind 0xF) the alarm action module takes.
constexpr UINT kWarnConfirm = 0x1046;

std::string Tr(const char* text) { return GetTranslateText(text); }

std::string Cell(QTreeWidgetItem* item, int column) { return item->text(column).toStdString(); }

std::string TimeText(const SYSTEMTIME& st) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                st.wSecond);
  return text;
}

}  // namespace

int CHisEventDlg::DoOperate(int nID) {
  switch (nID) {
    case IDC_BUTTON_AFFIRM: return Confirm();
    case IDC_BUTTON_CLEAR: return Clear();
    case IDC_BUTTON_EDUCE: return Export();
    case IDC_BUTTON_PRINT: return Print();
    default: return 0;
  }
}

int CHisEventDlg::Confirm() {
  vxgui::CWaitCursor wait;
  const int row = CCommonUtil().GetFirstSelected(m_list);
  if (row < 0) return 0;
  if (m_nUserID < 1) return 0;
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  const std::string status = Cell(item, 4);
  if (status.empty()) {
    wait.Restore();
    vxgui::MessageBox(Tr("The alarm is cancel warning"));
    return 0;
  }
  if (status == "Y") {
    wait.Restore();
    std::string text = Tr("Confirmed man") + ":" + Cell(item, 5) + "," + Tr("Confirmed time") + ":" + Cell(item, 6) +
                       "\n" + Tr("Confirmed content") + ":" + Cell(item, 7);
    vxgui::MessageBox(text, Tr("You have already confirmed").c_str());
    return 0;
  }

  CRepairMemoDlg memo(this);
  memo.m_strDevName = Cell(item, 0);
  wait.Restore();
  const int answer = runMemo ? runMemo(memo) : memo.exec();
  if (answer != IDOK) return 0;
  vxgui::CWaitCursor busy;

  const std::string time = TimeText(now());
  const int elId = item->data(0, CCommonUtil::kItemDataRole).toInt();
  // The memo is operator text: it travels as a bound value, never inside the statement.
  const char* update = "update t_eventlist set el_isaffirm=1,u_id=?,el_affirmtime=?,el_memo=? where el_id=?";
  if (!m_pDB || !m_pDB->ExecuteSQL(update, {std::to_string(m_nUserID), time, memo.m_strMemo, std::to_string(elId)})) {
    InitWatch(kModule, WATCH_INFO);
    Watch("m_pDB->ExecuteSQL(%s)------------>fail!", update);
    return 0;
  }

  // The row is confirmed now, so the list shows it and the service hears of it even
  // when the operator's name cannot be read.
  std::string name;
  const std::string sql = "select u_name from t_user where u_id = " + std::to_string(m_nUserID) + " order by u_id";
  if (!m_pDB->Open(sql.c_str())) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("m_pDB->Open(%s)-------->fail!", sql.c_str());
  } else if (m_pDB->GetRecordCount() <= 0) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("%s------>no record ！", sql.c_str());
  } else {
    name = m_pDB->GetStringValue("u_name");
  }
  item->setText(4, "Y");
  item->setText(5, QString::fromStdString(name));
  item->setText(6, QString::fromStdString(time));
  item->setText(7, QString::fromStdString(memo.m_strMemo));

  const UINT key = row < static_cast<int>(m_arrRowKey.size()) ? static_cast<UINT>(m_arrRowKey[row]) : 0;
  CVxkData notice;
  notice.SetID(VxMakeDataID(key & 0xFFFFu, DATA_KIND_SYSTEM, kWarnConfirm));
  notice.Set_int(static_cast<int>(key >> 16));
  CVxkDataGroup group;
  group.Add(notice);
  wtxkit::SendNotice(m_sent, group);
  return 1;
}

int CHisEventDlg::Clear() {
  vxgui::CWaitCursor wait;
  // The button is off for nobody logged in; a command from elsewhere is refused too.
  if (m_nUserID < 1) return 0;
  const int rows = m_list->topLevelItemCount();
  if (rows > 0) {
    wait.Restore();
    if (vxgui::MessageBox(Tr("Are you sure for deleting?"), Tr("system information").c_str(),
                          MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return 0;
  }
  vxgui::CWaitCursor busy;
  for (int i = 0; i < rows; ++i) {
    QTreeWidgetItem* first = m_list->topLevelItem(0);
    const int elId = first->data(0, CCommonUtil::kItemDataRole).toInt();
    const std::string sql = "delete from t_eventlist where el_id=" + std::to_string(elId);
    if (!m_pDB || !m_pDB->ExecuteSQL(sql.c_str())) return 0;
    delete first;
    // The keys follow their rows, so a confirmation after a stopped clear names the
    // right alarm.
    std::copy(m_arrRowKey.begin() + 1, m_arrRowKey.end(), m_arrRowKey.begin());
    m_arrRowKey.back() = 0;
  }
  const bool device = m_nCurID < kAllDevices;
  const std::string text = Tr(device ? "Delete device" : "Delete Area") + ":" +
                           (device ? m_strDevName : m_strAreaPath) + Tr("event");
  CCommonUtil().AddSystemLog(m_pDB, m_nCurID, m_nUserID, text.c_str());
  return 1;
}

int CHisEventDlg::Export() {
  vxgui::CWaitCursor wait;
  const int rows = m_list->topLevelItemCount();
  if (rows == 0) return 1;
  wait.Restore();
  std::optional<std::string> path = vxgui::CCsvWriter::AskFileName(Tr("Educe"));
  if (!path) return 1;
  vxgui::CCsvWriter file;
  if (!file.CreateOrTell(*path)) return 1;
  file.WriteLine(std::vector<std::string>(m_arrTitle.begin(), m_arrTitle.begin() + COLUMNS));
  const int columns = m_list->columnCount();
  for (int r = 0; r < rows; ++r) {
    QTreeWidgetItem* item = m_list->topLevelItem(r);
    std::vector<std::string> cells;
    for (int c = 0; c < columns; ++c) cells.push_back(Cell(item, c));
    file.WriteLine(cells);
  }
  file.Close();
  return 1;
}

int CHisEventDlg::Print() {
  vxgui::CWaitCursor wait;
  if (m_nRecordCount <= 0 || !m_gridPrint) return 1;
  const std::string sql = "select " + m_strQuery;
  // Sized from what the query returns now: events written or deleted since the count
  // neither overflow the grid nor leave blank rows.
  m_gridPrint->DeleteAllItems();
  m_gridPrint->SetColumnCount(COLUMNS);
  m_gridPrint->SetRowCount(1);
  m_gridPrint->SetFixedRowCount(1);
  m_gridPrint->SetFixedColumnCount(1);
  if (m_strQuery.empty() || !m_pDB || !m_pDB->Open(sql.c_str())) return 1;
  const int rows = m_pDB->GetRecordCount();
  if (rows <= 0) return 1;
  m_gridPrint->SetRowCount(rows + 1);
  for (int c = 0; c < COLUMNS; ++c) {
    m_gridPrint->SetItemText(0, c, m_arrTitle[c]);
    m_gridPrint->SetItemFormat(0, c, DT_WORDBREAK);
  }
  constexpr UINT kRowFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  int r = 1;
  for (m_pDB->MoveFirst(); !m_pDB->IsEof() && r <= rows; m_pDB->MoveNext(), ++r) {
    std::array<std::string, COLUMNS> cells;
    int elId = 0, key = 0;
    ReadRow(cells, elId, key);
    for (int c = 0; c < COLUMNS; ++c) {
      m_gridPrint->SetItemText(r, c, cells[c]);
      m_gridPrint->SetItemFormat(r, c, kRowFormat);
    }
  }
  m_gridPrint->AutoSize();
  wait.Restore();
  m_gridPrint->PrintPreview();
  return 1;
}

void CHisEventDlg::DataPrint() {
  if (!m_gridPrint) return;
  m_gridPrint->Print();
}

extern "C" IHisEventPage* CreateHisEventPage(QWidget* parent) { return new CHisEventDlg(parent); }
