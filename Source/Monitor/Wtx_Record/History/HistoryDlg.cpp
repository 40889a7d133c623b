#include "HistoryDlg.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

#include "GridCtrl.h"
#include "HistoryDeleteDlg.h"
#include "HistoryFilterDlg.h"
#include "HistoryWidgets.h"
#include "OneTimeInfo.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/ResolveFont.h"
#include "VxGUI/WaitCursor.h"
#include "VxPlatform/Profile.h"
#include "VxSettings/CommonUtil.h"
#include "WtxPageKit/TitleBand.h"
#include "Wtx_RecordModule.h"

using wtxrecord::kModule;
using wtxrecord::kPageRows;
using wtxrecord::Tr;

namespace {

constexpr COLORREF kBandColour = RGB(225, 225, 225);
constexpr int kShow = 5;
constexpr int kRoot = 3000;
constexpr const char* kDateMessage = "Setting time error, the end time must be later than the Start time!";

void WatchText(int level, const char* format, const std::string& text) {
  InitWatch(kModule, level);
  Watch(format, text.c_str());
}

}  // namespace

CHistoryDlg::CHistoryDlg(QWidget* pParent) : QWidget(pParent) {
  setObjectName(QString::number(IDD));
  setFont(vxgui::ResolveFont("宋体", -12, 400));
  QDate today = QDate::currentDate();
  auto fixed = [this](QWidget* w, int x, int y, int cx, int cy) {
    w->setGeometry(x, y, cx, cy);
    m_fixed.emplace_back(w, QRect(x, y, cx, cy));
  };
  auto* dateLabel = new QLabel(this);
  dateLabel->setObjectName(QString::number(IDC_STATIC_DATE));
  fixed(dateLabel, 10, 48, 44, 20);
  m_startDate = new QDateEdit(today.addDays(-30), this);
  m_startDate->setObjectName(QString::number(IDC_DATE_START));
  fixed(m_startDate, 56, 45, 110, 24);
  m_endDate = new QDateEdit(today, this);
  m_endDate->setObjectName(QString::number(IDC_DATE_END));
  fixed(m_endDate, 172, 45, 110, 24);
  auto* typeLabel = new QLabel(this);
  typeLabel->setObjectName(QString::number(IDC_STATIC_TYPE));
  fixed(typeLabel, 300, 48, 92, 20);
  m_combo = new QComboBox(this);
  m_combo->setObjectName(QString::number(IDC_COMBO_TYPE));
  fixed(m_combo, 394, 45, 220, 24);
  auto* query = wtxrecord::IdButton(this, IDC_BUTTON_QUERY, "Filter...");
  fixed(query, 624, 45, 80, 24);
  for (QDateEdit* d : {m_startDate, m_endDate}) {
    d->setDisplayFormat("yyyy-MM-dd");
    d->setCalendarPopup(true);
  }

  m_list = new QTreeWidget(this);
  m_list->setObjectName(QString::number(IDC_LIST_HIS));
  wtxrecord::SetUpReportList(m_list);

  m_filter = wtxrecord::IdButton(this, IDC_BUTTON_FILTER, "Filter");
  m_delete = wtxrecord::IdButton(this, IDC_BUTTON_DELETE, "Delete");
  auto* educe = wtxrecord::IdButton(this, IDC_BUTTON_EXPORT, "Educe");
  auto* print = wtxrecord::IdButton(this, IDC_BUTTON_PRINT, "Print");
  m_first = wtxrecord::IdButton(this, IDC_FIRST, "|<First");
  m_prior = wtxrecord::IdButton(this, IDC_PRIOR, "<Prior");
  m_next = wtxrecord::IdButton(this, IDC_NEXT, ">Next");
  m_last = wtxrecord::IdButton(this, IDC_LAST, ">|Last");
  wtxrecord::IdButton(this, IDC_GOTO, "Go to");
  m_gotoEdit = new QLineEdit(this);
  m_gotoEdit->setObjectName(QString::number(IDC_GOTO_PAGE));
  auto* pageButton = wtxrecord::IdButton(this, IDC_PAGE_LABEL, "Page");
  pageButton->setFlat(true);
  m_pageTextLabel = new QLabel(this);
  m_pageTextLabel->setObjectName(QString::number(IDC_PAGE_TEXT));
  m_pageTextLabel->setTextFormat(Qt::PlainText);
  // The page text sits on the band's grey.
  m_pageTextLabel->setAutoFillBackground(true);
  QPalette pal = m_pageTextLabel->palette();
  pal.setColor(QPalette::Window, vxgui::ColorFromRef(kBandColour));
  m_pageTextLabel->setPalette(pal);
  m_grid = new CGridCtrl(this);
  m_grid->setObjectName(QString::number(IDC_GRID));
  m_grid->setGeometry(10, 10, 190, 290);
  m_grid->hide();
  // The template's OK and Cancel: Enter and Esc do not close the page.
  for (int id : {IDOK, IDCANCEL}) wtxrecord::IdButton(this, id, "")->hide();

  connect(query, &QPushButton::clicked, this, [this] { OnButtonQuery(); });
  connect(m_filter, &QPushButton::clicked, this, [this] { OnButtonFilter(); });
  connect(m_delete, &QPushButton::clicked, this, [this] { OnButtonDelete(); });
  connect(educe, &QPushButton::clicked, this, [this] { OnButtonExport(); });
  connect(print, &QPushButton::clicked, this, [this] { OnButtonHisPrintView(); });
  for (int id : {int(IDC_FIRST), int(IDC_PRIOR), int(IDC_NEXT), int(IDC_LAST), int(IDC_GOTO)})
    connect(findChild<QPushButton*>(QString::number(id)), &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  for (bool start : {true, false}) {
    QDateEdit* d = start ? m_startDate : m_endDate;
    connect(d, &QDateEdit::editingFinished, this, [this, start] { OnCloseupDate(start); });
    // The popup's choice is the picker's date once the click has been handled.
    connect(
        d->calendarWidget(), &QCalendarWidget::clicked, this, [this, start] { OnCloseupDate(start); },
        Qt::QueuedConnection);
  }
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnDblclkListHis(); });

  runDialog = [](QDialog& dlg) { return dlg.exec(); };

  // What the dialog's initialisation did.
  InitUIText();
  m_bListLoaded = 0;
  m_bInit = true;
  m_strPageFormat = Tr("(Current %d/%d Page  %d records in total)");
  m_strPageText = wtxrecord::FillNumbers(m_strPageFormat, {0, 0, 0});
  m_nSignalExe = vxp::ini::ReadInt(CCommonUtil().GetAppPath() + "WattloreSE.ini", "envi_signal", "signal_exe", 0);
  WritePageControls();
  EnableWindowPage();
  Display(FALSE);
  resize(760, 520);
}

CHistoryDlg::~CHistoryDlg() = default;

void CHistoryDlg::InitUIText() {
  auto set = [this](int id, const char* key) {
    QWidget* w = findChild<QWidget*>(QString::number(id));
    QString text = QString::fromStdString(Tr(key));
    if (auto* b = qobject_cast<QPushButton*>(w))
      b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
      l->setText(text);
  };
  set(IDC_STATIC_DATE, "Data:");
  set(IDC_STATIC_TYPE, "Device types:");
  set(IDC_BUTTON_QUERY, "Filter...");
  set(IDC_BUTTON_FILTER, "Filter");
  set(IDC_BUTTON_DELETE, "Delete");
  set(IDC_BUTTON_EXPORT, "Educe");
  set(IDC_BUTTON_PRINT, "Print");
  set(IDC_FIRST, "|<First");
  set(IDC_PRIOR, "<Prior");
  set(IDC_NEXT, ">Next");
  set(IDC_LAST, ">|Last");
  set(IDC_GOTO, "Go to");
  set(IDC_PAGE_LABEL, "Page");
  set(IDC_PAGE_TEXT, "(Current N/N Page   N records in total)");
  m_texts[0] = Tr("Record time");
  m_texts[1] = Tr("Device name");
}

void CHistoryDlg::SetDB(CVxDB* pDB) { m_pDB = pDB; }

void CHistoryDlg::SetInfo(int nCurID, AreaArray* pAreas, DeviceArray* pDevices) {
  m_nCurID = nCurID;
  m_pAreas = pAreas;
  m_pDevices = pDevices;
}

void CHistoryDlg::ShowDlgWindow(int nID, int nCmdShow, int nUserID) {
  if (nCmdShow == kShow) {
    ChangUserID(nUserID);
    m_bStartChanged = m_bEndChanged = false;
    m_nCurID = nID;
    LoadData(nID);
    update();
  }
  setVisible(nCmdShow != 0);
}

void CHistoryDlg::ChangUserID(int nUserID) {
  m_nUserID = nUserID;
  m_bDelRight = nUserID >= 1 ? 1 : 0;
  m_delete->setEnabled(m_bDelRight != 0);
}

void CHistoryDlg::Display(BOOL bEnable) {
  m_filter->setEnabled(bEnable != 0);
  m_delete->setEnabled(bEnable && m_bDelRight);
}

void CHistoryDlg::DeleteAllData() { m_list->clear(); }

void CHistoryDlg::FindAreaName(int nAreaID, BOOL bReset) {
  if (bReset) m_strPath.clear();
  if (nAreaID == kRoot || !m_pAreas) return;
  for (const tag_area_info& area : *m_pAreas) {
    if (area.a_id != nAreaID) continue;
    m_strPath = "-->" + area.a_name + m_strPath;
    FindAreaName(kRoot, FALSE);
    break;
  }
}

void CHistoryDlg::InitDevAdjustk() {
  m_adjusts.clear();
  std::string sql = "select p_index,p_cmdup,p_id,p_adjustk from t_param where ab_t_id=" + std::to_string(m_nAbTypeID) +
                    " or ab_t_id=-1 order by p_index";
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    WatchText(WATCH_WARNING, "m_pDB->Open(%s)---------->fail!", sql);
    return;
  }
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext())
    m_adjusts.push_back({m_pDB->GetIntValue("p_id"), m_pDB->GetIntValue("p_index"), m_pDB->GetFloatValue("p_adjustk")});
}

float CHistoryDlg::GetDevAdjustk(int p_index) const {
  for (const tag_his_adjust& a : m_adjusts)
    if (a.p_index == p_index) return a.p_adjustk;
  return 1.0f;
}

void CHistoryDlg::LoadData(int nID) {
  m_bStartChanged = m_bEndChanged = false;
  m_strPath.clear();
  m_strDevName.clear();
  m_nAbTypeID = 0;
  if (m_pDevices) {
    for (const tag_simdev_info& dev : *m_pDevices) {
      if (dev.ab_id != nID) continue;
      FindAreaName(dev.a_id, TRUE);
      m_strPath += "-->" + dev.ab_name;
      m_strDevName = dev.ab_name;
      m_nAbTypeID = dev.ab_t_id;
      break;
    }
  }
  InitDevAdjustk();

  m_hisTypes.clear();
  m_combo->clear();
  std::string sql =
      "select a.dt_id, a.dt_name, a.dt_historytable from t_devtype as a left join t_ambrel_manage as b on "
      "a.dt_id=b.dt_id where b.ab_t_id=" +
      std::to_string(m_nAbTypeID) + " or a.dt_id=-1 order by a.dt_id desc";
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    WatchText(WATCH_INFO, "m_pDB->Open(%s)---------->fail!", sql);
    return;
  }
  std::string board = Tr("Signal Collecting Board");
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
    int id = m_pDB->GetIntValue("dt_id");
    std::string name = m_pDB->GetStringValue("dt_name");
    m_hisTypes.push_back({id, m_pDB->GetStringValue("dt_historytable")});
    m_combo->addItem(QString::fromStdString(name), id);
    m_combo->addItem(QString::fromStdString(board), -1);
  }
  m_combo->setCurrentIndex(0);
  m_nLastSel = 0;

  m_signalNames.clear();
  sql = "select p_id,s_name from t_devsignalparam where s_use=1 and ab_id=" + std::to_string(nID) +
        " and s_type<>2 order by p_id";
  if (m_pDB->Open(sql.c_str()))
    for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext())
      m_signalNames.emplace(m_pDB->GetIntValue("p_id"), m_pDB->GetStringValue("s_name"));

  ListDataOperate(0);
  WritePageControls();
}

void CHistoryDlg::ListDataOperate(int nIndex) {
  DeleteAllData();
  wtxrecord::ClearList(m_list);
  m_bListLoaded = 0;
  Display(FALSE);
  if (nIndex >= 0 && static_cast<size_t>(nIndex / 2) < m_hisTypes.size()) {
    const tag_his_type& type = m_hisTypes[nIndex / 2];
    m_nDevTypeID = type.dt_id;
    OneDevTypeOperate(type.dt_historytable, type.dt_id, nIndex % 2 ? -1 : type.dt_id);
  } else {
    // No history type: nothing to list.
    m_fields.clear();
    m_strTable.clear();
    ResetColumns();
  }
  m_bListLoaded = 1;
  Display(TRUE);
}

void CHistoryDlg::AddColumn(const std::string& caption, int width) { wtxrecord::AppendColumn(m_list, caption, width); }

void CHistoryDlg::ResetColumns() {
  wtxrecord::ClearList(m_list);
  AddColumn(m_texts[0], 120);
  AddColumn(m_texts[1], 120);
  // What an earlier listing counted is no longer shown.
  m_nRecordCount = m_nPageCount = m_nCurPage = m_nGotoPage = 0;
  m_strFromWhere.clear();
  m_strPageText = wtxrecord::FillNumbers(m_strPageFormat, {0, 0, 0});
  EnableWindowPage();
}

void CHistoryDlg::OneDevTypeOperate(const std::string& strTable, int nDevTypeID, int nDevID) {
  m_strTable = strTable;
  m_fields.clear();
  m_presence.fill(0);
  m_bPresence = 0;
  ResetColumns();
  if (!CVxDB::QuoteIdentifier(strTable)) {
    WatchText(WATCH_WARNING, "history table name refused: %s", strTable);
    return;
  }
  std::string sql =
      "select p_fieldtype,p_id,p_index,p_fieldname,p_fielddesc from t_param where dt_id=" + std::to_string(nDevTypeID) +
      " and (" + wtxrecord::ParamCondition(nDevTypeID, nDevID == -1, false) + ") order by p_id";
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    VX_WATCH_ERROR(kModule, "m_pDB->Open(szSQL)");
    return;
  }
  std::vector<tag_his_field> masks, values;
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
    tag_his_field f;
    f.p_fieldtype = m_pDB->GetIntValue("p_fieldtype");
    f.p_id = m_pDB->GetIntValue("p_id");
    f.p_index = m_pDB->GetIntValue("p_index");
    f.p_fieldname = m_pDB->GetStringValue("p_fieldname");
    f.p_fielddesc = m_pDB->GetStringValue("p_fielddesc");
    if (!CVxDB::QuoteIdentifier(f.p_fieldname)) {
      WatchText(WATCH_WARNING, "history column name refused: %s", f.p_fieldname);
      continue;
    }
    if (f.p_id >= wtxrecord::kFirstMaskId && f.p_id <= wtxrecord::kLastMaskId) {
      masks.push_back(f);
      continue;
    }
    if (nDevID == -1 && m_nSignalExe) {
      auto name = m_signalNames.find(f.p_id);
      if (name == m_signalNames.end()) continue;
      f.p_fielddesc = name->second;
    }
    values.push_back(f);
  }

  if (!masks.empty()) {
    m_bPresence = 1;
    std::string mask = "select b.ab_id";
    for (const tag_his_field& f : masks) mask += ", a." + *CVxDB::QuoteIdentifier(f.p_fieldname);
    mask += " from " + *CVxDB::QuoteIdentifier(strTable) +
            " as a left join t_ambrel as b on a.ab_id=b.ab_id where a.ab_id=" + std::to_string(m_nCurID) +
            " order by a.h_id desc limit 1";
    WatchText(WATCH_ERROR, "%s", mask);
    if (!m_pDB->Open(mask.c_str())) {
      VX_WATCH_ERROR(kModule, "m_pDB->Open(szSQL)");
      return;
    }
    if (m_pDB->GetRecordCount() <= 0) {
      WatchText(WATCH_WARNING, "%s no recordcount!\n", mask);
      return;
    }
    if (!m_pDB->MoveFirst()) {
      WatchText(WATCH_WARNING, "%s", "MoveFirst szSQL fail!\n");
      return;
    }
    for (const tag_his_field& f : masks)
      m_presence[f.p_id - wtxrecord::kFirstMaskId] = wtxrecord::MaskWord(m_pDB->GetStringValue(f.p_fieldname.c_str()));
    for (const tag_his_field& f : values) {
      if (!wtxrecord::PresenceBit(m_presence.data(), f.p_id)) continue;
      m_fields.push_back(f);
      AddColumn(f.p_fielddesc, 100);
    }
  } else {
    for (const tag_his_field& f : values) {
      m_fields.push_back(f);
      AddColumn(f.p_fielddesc, 100);
    }
  }
  UpdateListData();
}

std::string CHistoryDlg::SelectList() const {
  std::string s = " b.ab_id,b.ab_name, a.h_datetime";
  for (const tag_his_field& f : m_fields) s += ", a." + CVxDB::QuoteIdentifier(f.p_fieldname).value_or("h_id");
  return s;
}

std::string CHistoryDlg::FromClause() const {
  return " from " + CVxDB::QuoteIdentifier(m_strTable).value_or("t_ups_history") +
         " as a left join t_ambrel as b on a.ab_id=b.ab_id";
}

void CHistoryDlg::UpdateListData() {
  vxgui::CWaitCursor wait;
  DeleteAllData();
  if (m_startDate->date() > m_endDate->date()) {
    wait.Restore();
    vxgui::MessageBox(Tr(kDateMessage));
    return;
  }
  if (m_fields.empty() || !CVxDB::QuoteIdentifier(m_strTable)) return;
  m_strFromWhere = FromClause() + " where a.ab_id=" + std::to_string(m_nCurID) + " and" +
                   wtxrecord::DayRange("a.h_datetime", m_startDate->date(), m_endDate->date());
  std::string count = "select count(*) as n" + m_strFromWhere;
  m_nRecordCount = 0;
  if (m_pDB && m_pDB->Open(count.c_str()))
    m_nRecordCount = m_pDB->GetIntValue("n");
  else
    VX_WATCH_ERROR(kModule, "m_pDB->Open(szSQL)");
  m_nPageCount = (m_nRecordCount + kPageRows - 1) / kPageRows;
  m_nCurPage = m_nGotoPage = m_nRecordCount > 0 ? 1 : 0;
  EnableWindowPage();
  if (m_nRecordCount > 0) LoadPage(0);
  m_strPageText = wtxrecord::FillNumbers(m_strPageFormat, {m_nCurPage, m_nPageCount, m_nRecordCount});
  WritePageControls();
}

bool CHistoryDlg::LoadPage(int offset) {
  // The page's h_ids first, then their rows: a deep page reads 25 rows, not all
  // those before it; the rows are those of the whole statement from the offset on.
  std::string table = CVxDB::QuoteIdentifier(m_strTable).value_or("t_ups_history");
  std::string sql = "select" + SelectList() + " from (select a.h_id" + m_strFromWhere + " order by a.h_id desc limit " +
                    std::to_string(offset) + "," + std::to_string(kPageRows) + ") as k join " + table +
                    " as a on a.h_id=k.h_id left join t_ambrel as b on a.ab_id=b.ab_id order by a.h_id desc";
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    VX_WATCH_ERROR(kModule, "m_pDB->Open(szSQL)");
    return false;
  }
  DeleteAllData();
  int row = 0;
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
    QStringList texts;
    for (const std::string& t : RowTexts()) texts << QString::fromStdString(t);
    auto* item = new QTreeWidgetItem(texts);
    item->setData(0, CCommonUtil::kItemDataRole, m_pDB->GetIntValue("ab_id"));
    item->setData(0, kRecordTimeRole,
                  QString::fromStdString(wtxrecord::StoredTime(m_pDB->GetDateTimeValue("h_datetime"))));
    m_list->insertTopLevelItem(row++, item);
  }
  return true;
}

std::vector<std::string> CHistoryDlg::RowTexts() const {
  std::vector<std::string> texts;
  texts.push_back(CCommonUtil().FormatSysTime(m_pDB->GetDateTimeValue("h_datetime")));
  texts.push_back(m_pDB->GetStringValue("ab_name"));
  for (const tag_his_field& f : m_fields)
    texts.push_back(wtxrecord::FormatHistoryValue(m_pDB->GetStringValue(f.p_fieldname.c_str()), f.p_fieldtype, f.p_id,
                                                  m_nDevTypeID, GetDevAdjustk(f.p_index)));
  return texts;
}

void CHistoryDlg::WritePageControls() {
  m_pageTextLabel->setText(QString::fromStdString(m_strPageText));
  m_gotoEdit->setText(QString::number(m_nGotoPage));
}

void CHistoryDlg::EnableWindowPage() {
  m_first->setEnabled(m_nCurPage >= 2);
  m_prior->setEnabled(m_nCurPage >= 2);
  m_next->setEnabled(m_nCurPage != m_nPageCount);
  m_last->setEnabled(m_nCurPage != m_nPageCount);
}

bool CHistoryDlg::OnCommand(int nID) {
  int p = m_nCurPage, n = m_nPageCount;
  if (nID < IDC_FIRST || nID > IDC_GOTO) return false;
  if (n == 0) return false;  // nothing listed: no page to go to
  switch (nID) {
    case IDC_FIRST:
      if (p == 1) return false;
      p = 1;
      break;
    case IDC_PRIOR:
      if (p <= 1) return false;
      --p;
      break;
    case IDC_NEXT:
      if (p >= n) return false;
      ++p;
      break;
    case IDC_LAST:
      if (p == n) return false;
      p = n;
      break;
    default: {
      int typed = m_nGotoPage;
      if (!vxgui::ExchangeInt(m_gotoEdit, typed)) return true;
      if (typed == p) return false;
      p = std::min(std::max(typed, 1), n);
      if (p == m_nCurPage) {
        WritePageControls();
        return true;
      }
      break;
    }
  }
  if (!LoadPage((p - 1) * kPageRows)) return true;
  m_nCurPage = m_nGotoPage = p;
  m_strPageText = wtxrecord::FillNumbers(m_strPageFormat, {m_nCurPage, m_nPageCount, m_nRecordCount});
  EnableWindowPage();
  WritePageControls();
  return true;
}

void CHistoryDlg::OnButtonQuery() {
  if (m_startDate->date() > m_endDate->date()) {
    vxgui::MessageBox(Tr(kDateMessage));
    return;
  }
  int sel = m_combo->currentIndex();
  if (sel == m_nLastSel && !m_bStartChanged && !m_bEndChanged) return;
  ListDataOperate(sel);
  m_nLastSel = sel;
  m_bStartChanged = m_bEndChanged = false;
  WritePageControls();
}

void CHistoryDlg::OnCloseupDate(bool start) {
  if (m_startDate->date() > m_endDate->date()) {
    vxgui::MessageBox(Tr(kDateMessage));
    return;
  }
  (start ? m_bStartChanged : m_bEndChanged) = true;
}

void CHistoryDlg::OnDblclkListHis() {
  if (m_nDevTypeID != wtxrecord::kBatteryType) return;
  int row = CCommonUtil().GetSelectedItem(m_list);
  if (row < 0) return;
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  COneTimeInfo dlg;
  dlg.SetInfo(item->data(0, CCommonUtil::kItemDataRole).toInt(), item->text(1).toStdString(),
              item->text(0).toStdString(), m_pDB, m_bPresence, m_presence.data(),
              item->data(0, kRecordTimeRole).toString().toStdString());
  runDialog(dlg);
}

void CHistoryDlg::OnButtonFilter() {
  int sel = m_combo->currentIndex();
  int itemData = sel >= 0 ? m_combo->itemData(sel).toInt() : 0;
  CHistoryFilterDlg dlg;
  dlg.SetInfo(m_pDB, m_nCurID, m_nDevTypeID, m_presence.data(), m_bPresence, itemData, m_nSignalExe, &m_signalNames);
  if (runDialog(dlg) != QDialog::Accepted) return;
  if (!dlg.Chosen().empty()) {
    DeleteAllData();
    wtxrecord::ClearList(m_list);
    AddColumn(m_texts[0], 120);
    AddColumn(m_texts[1], 120);
    m_fields.clear();
    for (const tag_filter_field& c : dlg.Chosen()) {
      if (!CVxDB::QuoteIdentifier(c.p_fieldname)) {
        WatchText(WATCH_WARNING, "history column name refused: %s", c.p_fieldname);
        continue;
      }
      m_fields.push_back({c.p_fieldtype, c.p_fieldname, c.caption, c.p_id, c.p_index});
      AddColumn(c.caption, 120);
    }
    UpdateListData();
  }
  Display(TRUE);
}

void CHistoryDlg::OnButtonExport() {
  if (m_fields.empty()) return;
  std::vector<std::string> header{m_texts[0], m_texts[1]};
  for (const tag_his_field& f : m_fields) header.push_back(f.p_fielddesc);
  wtxrecord::ExportList(m_list, header);
}

void CHistoryDlg::OnButtonDelete() {
  // Deleting needs a logged-in operator, whoever pressed the button.
  if (!m_bDelRight) return;
  CHistoryDeleteDlg dlg;
  dlg.SetInfo(m_pDB, m_nCurID, m_strTable, m_nDevTypeID);
  if (runDialog(dlg) != QDialog::Accepted) return;
  UpdateListData();
  if (!dlg.Succeeded()) return;
  std::string memo = Tr("Delete device") + ":" + m_strDevName + Tr("History data");
  CCommonUtil().AddSystemLog(m_pDB, m_nCurID, m_nUserID, memo.c_str());
}

void CHistoryDlg::OnButtonHisPrintView() {
  if (m_nRecordCount <= 0 || !m_pDB) return;
  vxgui::CWaitCursor wait;
  m_grid->DeleteAllItems();
  std::string sql = "select" + SelectList() + m_strFromWhere + " order by a.h_id desc";
  WatchText(WATCH_ERROR, "%s", sql);
  if (!m_pDB->Open(sql.c_str())) {
    VX_WATCH_ERROR(kModule, "m_pDB->Open(szSQL)");
    return;
  }
  std::vector<std::string> captions{m_texts[0], m_texts[1]};
  for (const tag_his_field& f : m_fields) captions.push_back(f.p_fielddesc);
  // Sized from what the query gave: rows stored since the count are printed too.
  wtxrecord::FillGrid(*m_grid, captions, m_pDB, [this] { return RowTexts(); });
  wait.Restore();
  m_grid->PrintPreview();
}

void CHistoryDlg::DataPrint() { m_grid->Print(); }

void CHistoryDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  wtxkit::PaintTitleBand(painter, width(), BAND_HEIGHT, kBandColour);
  wtxkit::PaintBandText(painter, QPoint(20, 8), 16, 600, Tr("History record") + m_strPath, kBandColour);
}

void CHistoryDlg::resizeEvent(QResizeEvent*) { OnSize(); }

void CHistoryDlg::OnSize() {
  if (!m_bInit) return;
  // The view gives the page its place (above the view's tab bar); the controls follow
  // the page's size.
  int w = width(), h = height();
  m_list->setGeometry(0, 80, std::max(0, w - 3), std::max(0, h - 130));
  int x = w - 320;
  for (int id : {int(IDC_BUTTON_FILTER), int(IDC_BUTTON_DELETE), int(IDC_BUTTON_EXPORT), int(IDC_BUTTON_PRINT)}) {
    findChild<QWidget*>(QString::number(id))->setGeometry(x, h - 40, 75, 20);
    x += 80;
  }
  int y = h - 30;
  m_first->setGeometry(10, y, 40, 20);
  m_prior->setGeometry(55, y, 40, 20);
  m_next->setGeometry(100, y, 40, 20);
  m_last->setGeometry(145, y, 40, 20);
  findChild<QWidget*>(QString::number(IDC_GOTO))->setGeometry(190, y, 35, 20);
  m_gotoEdit->setGeometry(230, y, 30, 20);
  findChild<QWidget*>(QString::number(IDC_PAGE_LABEL))->setGeometry(265, y, 30, 20);
  m_pageTextLabel->setGeometry(300, y, std::max(0, w - 330 - 300), 20);
}

extern "C" IHistoryPage* CreateHistoryPage(QWidget* parent) {
  auto* page = new CHistoryDlg(parent);
  page->hide();
  return page;
}
