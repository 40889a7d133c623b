#include "SysLogDlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "MonitorEnv.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/CsvWriter.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/WaitCursor.h"
#include "VxSettings/CommonUtil.h"
#include "VxSettings/UserRight.h"
#include "VxTranslate/TranslateWindow.h"

namespace {

constexpr const char* kModule = "WattloreSE.exe";
const char* const kColumns[4] = {"Log serial number", "Operating person", "Operating time", "Operating content"};
constexpr int kWidths[4] = {80, 100, 150, 250};
const QColor kTextColour(85, 29, 88);

std::string Tr(const char* text) { return GetTranslateText(text); }

void WatchError(const char* format, const std::string& arg) {
  InitWatch(kModule, WATCH_ERROR);
  Watch(format, arg.c_str());
}

QPushButton* Button(QWidget* parent, int id, const char* text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::number(id));
  b->setAutoDefault(false);
  return b;
}

QLabel* Label(QWidget* parent, int id, const char* text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::number(id));
  return l;
}

void AddRow(QTreeWidget* list, int number, int id, const std::string& name, const std::string& time,
            const std::string& memo) {
  auto* item = new QTreeWidgetItem(
      {QString::number(number), QString::fromStdString(name), QString::fromStdString(time), QString::fromStdString(memo)});
  item->setData(0, CCommonUtil::kItemDataRole, id);
  for (int c = 0; c < 4; ++c) item->setTextAlignment(c, Qt::AlignCenter);
  list->addTopLevelItem(item);
}

}  // namespace

std::string FillConversions(const std::string& format, std::initializer_list<long long> values,
                            const std::string* text) {
  std::string out;
  auto next = values.begin();
  bool textUsed = text == nullptr;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      char k = format[i + 1];
      if ((k == 'd' || k == 'i') && next != values.end()) {
        out += std::to_string(*next++);
        ++i;
        continue;
      }
      if (k == 's' && !textUsed) {
        out += *text;
        textUsed = true;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

CSysLogDlg::CSysLogDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  setWindowTitle("System Log");
  QDateTime now = QDateTime::fromSecsSinceEpoch(MonitorEnv().now());

  m_printList = new QTreeWidget(this);
  m_printList->setObjectName(QString::number(IDC_PRINT_LIST));
  m_printList->hide();
  auto* operatorLabel = Label(this, IDC_OPERATOR_LABEL, "Operator:");
  operatorLabel->hide();
  m_operators = new QComboBox(this);
  m_operators->setObjectName(QString::number(IDC_OPERATOR));
  m_operators->hide();

  auto* startLabel = Label(this, IDC_START_LABEL, "Start:");
  m_startDate = new QDateEdit(now.date().addDays(-10), this);
  m_startDate->setObjectName(QString::number(IDC_START));
  auto* endLabel = Label(this, IDC_END_LABEL, "End:");
  m_endDate = new QDateEdit(now.date(), this);
  m_endDate->setObjectName(QString::number(IDC_END));
  for (QDateEdit* d : {m_startDate, m_endDate}) {
    d->setDisplayFormat("yyyy-MM-dd");
    d->setCalendarPopup(true);
  }
  auto* filter = Button(this, IDC_FILTER, "Filtrate");

  m_logList = new QTreeWidget(this);
  m_logList->setObjectName(QString::number(IDC_LOG_LIST));
  SetUpList(m_logList);
  SetUpList(m_printList);
  m_logList->setMinimumSize(600, 330);

  m_first = Button(this, IDC_FIRST, "|<First");
  m_prior = Button(this, IDC_PRIOR, "<Prior");
  m_next = Button(this, IDC_NEXT, ">Next");
  m_last = Button(this, IDC_LAST, ">|Last");
  auto* gotoButton = Button(this, IDC_GOTO, "Go to");
  m_gotoEdit = new QLineEdit(this);
  m_gotoEdit->setObjectName(QString::number(IDC_GOTO_PAGE));
  m_gotoEdit->setFixedWidth(50);
  auto* pageButton = Button(this, IDC_PAGE_LABEL, "Page");
  pageButton->setFlat(true);
  m_statusLabel = Label(this, IDC_PAGE_STATUS, "(Current N/N Page   N records in total)");
  m_statusLabel->setTextFormat(Qt::PlainText);

  auto* exportButton = Button(this, IDC_EXPORT, "Educe");
  m_clearAll = Button(this, IDC_CLEAR_ALL, "Clear all events");
  auto* print = Button(this, IDC_PRINT, "Print");
  m_delete = Button(this, IDC_DELETE, "Delete");
  m_delete->hide();
  auto* exitButton = Button(this, IDC_EXIT, "Exit");
  auto* ok = Button(this, IDOK, "OK");
  ok->hide();

  auto* top = new QHBoxLayout;
  top->addWidget(startLabel);
  top->addWidget(m_startDate);
  top->addSpacing(12);
  top->addWidget(endLabel);
  top->addWidget(m_endDate);
  top->addSpacing(12);
  top->addWidget(operatorLabel);
  top->addWidget(m_operators);
  top->addWidget(filter);
  top->addStretch();
  auto* paging = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_prior), static_cast<QWidget*>(m_next),
                     static_cast<QWidget*>(m_last), static_cast<QWidget*>(gotoButton), static_cast<QWidget*>(m_gotoEdit),
                     static_cast<QWidget*>(pageButton)})
    paging->addWidget(w);
  paging->addSpacing(8);
  paging->addWidget(m_statusLabel, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(exportButton);
  bottom->addWidget(m_clearAll);
  bottom->addWidget(print);
  bottom->addWidget(m_delete);
  bottom->addStretch();
  bottom->addWidget(exitButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_logList, 1);
  layout->addLayout(paging);
  layout->addLayout(bottom);

  connect(m_startDate, &QDateEdit::dateChanged, this, [this] { m_bStartChanged = 1; });
  connect(m_endDate, &QDateEdit::dateChanged, this, [this] { m_bEndChanged = 1; });
  connect(filter, &QPushButton::clicked, this, [this] { OnFilter(); });
  connect(exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
  connect(m_clearAll, &QPushButton::clicked, this, [this] { OnClearAll(); });
  connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
  // The delete button does nothing.
  connect(exitButton, &QPushButton::clicked, this, [this] { reject(); });
  for (int id : {int(IDC_FIRST), int(IDC_PRIOR), int(IDC_NEXT), int(IDC_LAST), int(IDC_GOTO)})
    connect(findChild<QPushButton*>(QString::number(id)), &QPushButton::clicked, this, [this, id] { OnCommand(id); });
}

CSysLogDlg::~CSysLogDlg() = default;

void CSysLogDlg::SetUpList(QTreeWidget* list) {
  list->setRootIsDecorated(false);
  list->setColumnCount(4);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setUniformRowHeights(true);
  list->setStyleSheet("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }");
  QPalette pal = list->palette();
  pal.setColor(QPalette::Text, kTextColour);
  list->setPalette(pal);
  list->header()->setSectionsClickable(true);
  list->header()->setSectionsMovable(true);
  list->header()->setDefaultAlignment(Qt::AlignCenter);
  list->header()->setStretchLastSection(false);
  QStringList titles;
  for (const char* t : kColumns) titles << t;
  list->setHeaderLabels(titles);
  FitColumns(list);
}

void CSysLogDlg::FitColumns(QTreeWidget* list) {
  // The widths of the template, widened where a title would be cut in this font.
  QFontMetrics fm(list->header()->font());
  for (int c = 0; c < 4; ++c)
    list->setColumnWidth(c, std::max(kWidths[c], fm.horizontalAdvance(list->headerItem()->text(c)) + 16));
}

int CSysLogDlg::exec() {
  if (!m_bInit) OnInitDialog();
  return QDialog::exec();
}

void CSysLogDlg::done(int result) {
  DestroyWindow();
  QDialog::done(result);
}

void CSysLogDlg::DestroyWindow() { m_logList->clear(); }

BOOL CSysLogDlg::OnInitDialog() {
  m_bInit = true;
  TranslateWindow(this);
  setWindowTitle(QString::fromUtf8(Tr("System Log").c_str()));
  m_strStatusFormat = Tr("(Current %d/%d Page  %d records in total)");
  for (int i = 0; i < 4; ++i) m_texts[i] = Tr(kColumns[i]);
  m_texts[4] = Tr("All the persons");

  m_bAdministrator = CUserRight().IsAdministrator(m_pDB, m_nUserID);
  m_delete->setEnabled(m_bAdministrator);
  m_clearAll->setEnabled(m_bAdministrator);

  QStringList titles;
  for (int i = 0; i < 4; ++i) titles << QString::fromStdString(m_texts[i]);
  m_logList->setHeaderLabels(titles);
  m_printList->setHeaderLabels(titles);
  FitColumns(m_logList);
  m_operators->clear();
  m_operators->addItem(QString::fromStdString(m_texts[4]), 0);
  m_operators->setCurrentIndex(0);

  const char* users = "select u_id,u_name from t_user order by u_id";
  if (!m_pDB || !m_pDB->Open(users)) {
    WatchError("m_pDB->Open(%s)-------->fail!", users);
    return TRUE;
  }
  if (m_pDB->GetRecordCount() <= 0) {
    WatchError("%s------>no record !", users);
    return TRUE;
  }
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
    int id = m_pDB->GetIntValue("u_id");
    m_operators->addItem(QString::fromUtf8(m_pDB->GetStringValue("u_name")), id);
  }
  m_operators->setCurrentIndex(0);

  m_nLastOperator = 0;
  m_bStartChanged = m_bEndChanged = 0;
  Query();
  UpdateData(false);
  return TRUE;
}

std::string CSysLogDlg::PageStatement(int offset) const {
  // The page's keys first, then their rows: deep pages stay cheap, the rows are those of
  // the whole statement from the offset on.
  return "select a.sl_id,a.sl_objectid, a.sl_occurtime, b.u_name,\ta.sl_memo from (select a.sl_id from t_systemlog "
         "as a" +
         m_strWhere + " order by a.sl_id desc limit " + std::to_string(offset) + "," + std::to_string(PAGE_ROWS) +
         ") as k join t_systemlog as a on a.sl_id=k.sl_id left join t_user as b on a.u_id=b.u_id order by a.sl_id desc";
}

void CSysLogDlg::Query() {
  vxgui::CWaitCursor wait;
  m_logList->clear();
  std::string start = m_startDate->date().toString("yyyy-MM-dd").toStdString();
  std::string end = m_endDate->date().toString("yyyy-MM-dd").toStdString() + " 23:59:59";
  int op = m_operators->currentData().toInt();
  m_strWhere = " \twhere (a.sl_occurtime>='" + start + "' ) and (a.sl_occurtime<='" + end + "')";
  if (op != 0) m_strWhere += " and a.u_id=" + std::to_string(op);
  m_strClause = " a.sl_id,a.sl_objectid, a.sl_occurtime, b.u_name,\ta.sl_memo from t_systemlog as a left join t_user "
                "as b on a.u_id=b.u_id" +
                m_strWhere + "  order by a.sl_id desc ";

  std::string count = "select count(*) as n from t_systemlog as a left join t_user as b on a.u_id=b.u_id" + m_strWhere;
  InitWatch(kModule, WATCH_INFO);
  Watch("%s \n\r", count.c_str());
  m_nTotal = 0;
  if (m_pDB && m_pDB->Open(count.c_str())) m_nTotal = m_pDB->GetIntValue("n");
  else VX_WATCH_ERROR(kModule, "m_pDB->Open(sSQL)");
  m_nPageCount = (m_nTotal + PAGE_ROWS - 1) / PAGE_ROWS;
  m_nCurPage = m_nGotoPage = 1;
  UpdatePagingButtons();
  if (LoadPage()) SetPageStatus();
}

bool CSysLogDlg::LoadPage() {
  int offset = (m_nCurPage - 1) * PAGE_ROWS;
  if (offset < 0) {  // an empty log's page 0 has no rows to read
    m_logList->clear();
    return true;
  }
  std::string sql = PageStatement(offset);
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    WatchError("SysLogDlg  m_pDB->Open (%s)------->Fail!", sql);
    return false;
  }
  m_logList->clear();
  int i = 1;
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext(), ++i) {
    int id = m_pDB->GetIntValue("sl_id");
    std::string name = m_pDB->GetStringValue("u_name");
    std::string time = m_pDB->GetStringValue("sl_occurtime");
    std::string memo = m_pDB->GetStringValue("sl_memo");
    AddRow(m_logList, i, id, name, time, memo);
  }
  return true;
}

void CSysLogDlg::SetPageStatus() {
  m_strPageStatus = FillConversions(m_strStatusFormat, {m_nCurPage, m_nPageCount, m_nTotal});
}

void CSysLogDlg::UpdatePagingButtons() {
  m_first->setEnabled(m_nCurPage != 1);
  m_prior->setEnabled(m_nCurPage != 1);
  m_next->setEnabled(m_nCurPage != m_nPageCount);
  m_last->setEnabled(m_nCurPage != m_nPageCount);
}

void CSysLogDlg::UpdateData(bool save) {
  if (save) return;  // the pickers and the operator list are read where they are used
  m_statusLabel->setText(QString::fromStdString(m_strPageStatus));
  m_gotoEdit->setText(QString::number(m_nGotoPage));
}

void CSysLogDlg::OnFilter() {
  if (m_startDate->date() > m_endDate->date()) {
    vxgui::MessageBox(Tr("Setting time error, the end time must be later than the Start time!"));
    return;
  }
  int op = m_operators->currentIndex();
  if (op == m_nLastOperator && !m_bStartChanged && !m_bEndChanged) return;
  Query();
  m_nLastOperator = op;
  m_bStartChanged = m_bEndChanged = 0;
  UpdateData(false);
}

BOOL CSysLogDlg::OnCommand(int nID) {
  int p = m_nCurPage, n = m_nPageCount;
  switch (nID) {
    case IDC_FIRST:
      if (p == 1) return TRUE;
      p = 1;
      break;
    case IDC_PRIOR:
      if (p < 2) return TRUE;
      --p;
      break;
    case IDC_NEXT:
      if (p >= n) return TRUE;
      ++p;
      break;
    case IDC_LAST:
      if (p == n) return TRUE;
      p = n;
      break;
    case IDC_GOTO: {
      int typed = m_nGotoPage;
      if (!vxgui::ExchangeInt(m_gotoEdit, typed)) return TRUE;
      if (typed == p) return TRUE;
      if (typed < 1) typed = 1;
      if (typed > n) {
        typed = n;
        m_gotoEdit->setText(QString::number(typed));
      }
      p = typed;
      break;
    }
    default: return FALSE;
  }
  m_nCurPage = p;
  if (!LoadPage()) return TRUE;
  m_nGotoPage = p;
  SetPageStatus();
  UpdatePagingButtons();
  UpdateData(false);
  return TRUE;
}

void CSysLogDlg::OnClearAll() {
  if (!m_bAdministrator) return;  // the button is off for others; a command from elsewhere is refused too
  if (vxgui::MessageBox(Tr("Are you sure for deleting?"), Tr("system information").c_str(),
                        MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  const char* sql = "delete from t_systemlog";
  InitWatch(kModule, WATCH_INFO);
  Watch("%s", sql);
  if (!m_pDB || !m_pDB->ExecuteSQL(sql)) return;
  m_logList->clear();
  CCommonUtil().AddSystemLog(m_pDB, 0, m_nUserID, Tr("Delete all the system log").c_str());
}

void CSysLogDlg::OnExport() {
  int rows = m_logList->topLevelItemCount();
  if (rows == 0) return;
  std::optional<std::string> path = vxgui::CCsvWriter::AskFileName(Tr("Educe"));
  if (!path) return;
  vxgui::CCsvWriter file;
  if (!file.CreateOrTell(*path)) return;
  file.WriteLine({m_texts[0], m_texts[1], m_texts[2], m_texts[3]});
  for (int r = 0; r < rows; ++r) {
    QTreeWidgetItem* item = m_logList->topLevelItem(r);
    std::vector<std::string> cells;
    for (int c = 0; c < 4; ++c) cells.push_back(item->text(c).toStdString());
    file.WriteLine(cells);
  }
  file.Close();
}

void CSysLogDlg::OnPrint() {
  std::string sql = "select " + m_strClause;
  InitWatch(kModule, WATCH_INFO);
  Watch("%s \n\r", sql.c_str());
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    WatchError("SysLogDlg  m_pDB->Open (%s)------->Fail!", sql);
    return;
  }
  if (m_pDB->GetRecordCount() <= 0) return;
  m_printList->clear();
  QList<QTreeWidgetItem*> items;
  int i = 1;
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext(), ++i) {
    std::string name = m_pDB->GetStringValue("u_name");
    std::string time = m_pDB->GetStringValue("sl_occurtime");
    std::string memo = m_pDB->GetStringValue("sl_memo");
    items.push_back(new QTreeWidgetItem(
        {QString::number(i), QString::fromStdString(name), QString::fromStdString(time), QString::fromStdString(memo)}));
  }
  m_printList->addTopLevelItems(items);

  tag_print_info info;
  info.nData[tag_print_info::ROWS] = static_cast<int32_t>(items.size());
  info.nData[tag_print_info::PAGE] = 1;
  info.nData[tag_print_info::PRINTER] = 0;
  info.pOwner = this;
  info.pPrintList = m_printList;
  CPrintPreviewDlg preview(this);
  preview.SetPrintInfo(&CSysLogDlg::DrawPrintPage, info);
  if (runPreview) runPreview(preview);
  else preview.exec();
}
