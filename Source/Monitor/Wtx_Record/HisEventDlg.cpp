#include "HisEventDlg.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

#include "GridCtrl.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Color.h"
#include "VxGUI/DialogUnits.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/WaitCursor.h"
#include "VxLMsg.h"
#include "VxSettings/CommonUtil.h"
#include "VxSettings/RegSetting.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"
#include "WtxPageKit/TitleBand.h"
#include "Wtx_RecordModule.h"

namespace {

using wtxrecord::kModule;

const char* const kTitleKeys[CHisEventDlg::COLUMNS] = {"Device name",    "Event name",     "Event class",
                                                       "Alarm time",     "Confirm status", "Confirm person",
                                                       "Confirm time",   "Memo"};
constexpr int kWidths[CHisEventDlg::COLUMNS] = {80, 100, 70, 140, 70, 70, 140, 100};
constexpr COLORREF kBandColour = RGB(225, 225, 225);
constexpr COLORREF kTextColour = RGB(85, 29, 88);
constexpr int kBandHeight = 40;
// What the view leaves below its pages (the tab bar).
constexpr int kViewMargin = 24;
constexpr int kShow = 5;
// The signal-board inputs among the alarm ids.
constexpr int kFirstBoardInput = 971, kLastBoardInput = 986;
// What an event row reads.
constexpr const char* kEventColumns =
    " t_ambrel.ab_id,t_ambrel.ab_name,t_warndefine.wd_name,t_warndefine.wd_cancelname,t_warndefine.wd_level,"
    "t_warndefine.wd_id,t_warndefine.wd_cancellevel,t_eventlist.el_id,t_eventlist.u_id,t_eventlist.el_time,"
    "t_eventlist.el_isaffirm,t_eventlist.el_affirmtime,t_eventlist.el_value,t_eventlist.el_memo";

std::string Tr(const char* text) { return GetTranslateText(text); }

void WatchAt(int level, const char* format, const std::string& arg) {
  InitWatch(kModule, level);
  Watch(format, arg.c_str());
}

// `format` with its %d conversions replaced by `values` in order; every other '%'
// stays (a translation is not trusted as a printf format).
std::string FillNumbers(const std::string& format, std::initializer_list<int> values) {
  std::string out;
  auto next = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && next != values.end()) {
      out += std::to_string(*next++);
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace

CHisEventDlg::CHisEventDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  if (pParent) setWindowFlags(Qt::Widget);
  // The template's font, which its fixed places are made for.
  setFont(vxgui::CDialogUnits::TemplateFont("宋体", 9));
  QDateTime t = QDateTime::currentDateTime();
  m_dtEnd = t.date();
  m_dtStart = t.addDays(-10).date();
  now = [] {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return st;
  };

  auto add = [](QWidget* w, int id) {
    w->setObjectName(QString::number(id));
    return w;
  };
  auto button = [&](int id, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setAutoDefault(false);
    add(b, id);
    return b;
  };
  auto label = [&](int id, const char* text) {
    auto* l = new QLabel(text, this);
    add(l, id);
    return l;
  };

  m_list = new QTreeWidget(this);
  add(m_list, IDC_LIST_HISEVENT);
  m_list->setRootIsDecorated(false);
  m_list->setColumnCount(COLUMNS);
  m_list->setAllColumnsShowFocus(true);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setUniformRowHeights(true);
  m_list->setStyleSheet("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }");
  QPalette pal = m_list->palette();
  pal.setColor(QPalette::Text, vxgui::ColorFromRef(kTextColour));
  m_list->setPalette(pal);
  m_list->header()->setSectionsClickable(true);
  m_list->header()->setSectionsMovable(true);
  m_list->header()->setHighlightSections(true);
  m_list->header()->setStretchLastSection(false);

  label(IDC_STATIC_START, "Start:");
  m_pickStart = new QDateEdit(m_dtStart, this);
  add(m_pickStart, IDC_EVENT_DTSTART);
  label(IDC_STATIC_END, "End:");
  m_pickEnd = new QDateEdit(m_dtEnd, this);
  add(m_pickEnd, IDC_EVENT_DTEND);
  for (QDateEdit* d : {m_pickStart, m_pickEnd}) {
    d->setDisplayFormat("yyyy-M-d");
    d->setCalendarPopup(true);
  }
  label(IDC_STATIC_GRADING, "Grading:");
  m_comboClass = new QComboBox(this);
  add(m_comboClass, IDC_COMBO_ECLASS);
  label(IDC_STATIC_TYPE, "Type:");
  m_comboType = new QComboBox(this);
  add(m_comboType, IDC_COMBO_ETYPE);
  button(IDC_BUTTON_FILTER, "Filter...");

  button(IDC_BUTTON_AFFIRM, "Affirm");
  button(IDC_BUTTON_CLEAR, "Clear all");
  button(IDC_BUTTON_EDUCE, "Educe");
  button(IDC_BUTTON_PRINT, "Print");
  button(IDC_BUTTON_FIRST, "|<First");
  button(IDC_BUTTON_PRIOR, "<Prior");
  button(IDC_BUTTON_NEXT, ">Next");
  button(IDC_BUTTON_LAST, ">|Last");
  button(IDC_BUTTON_GOTO, "Go to");
  m_editGoto = new QLineEdit(this);
  add(m_editGoto, IDC_EDIT_GOTO);
  button(IDC_BUTTON_PAGE, "Page")->setFlat(true);
  m_labelPage = label(IDC_STATIC_PAGEINFO, "(Current N/N Page   N records in total)");
  m_labelPage->setTextFormat(Qt::PlainText);
  // The page label on the band's grey (the dialog's colour handler gave it that brush).
  m_labelPage->setAutoFillBackground(true);
  QPalette lp = m_labelPage->palette();
  lp.setColor(QPalette::Window, vxgui::ColorFromRef(kBandColour));
  m_labelPage->setPalette(lp);

  // The filter row keeps the template's places above the list.
  struct Place {
    int id, x, y, w, h;
  } places[] = {
      {IDC_STATIC_START, 10, 52, 40, 20},     {IDC_EVENT_DTSTART, 50, 50, 110, 24},
      {IDC_STATIC_END, 172, 52, 36, 20},      {IDC_EVENT_DTEND, 208, 50, 110, 24},
      {IDC_STATIC_GRADING, 332, 52, 60, 20},  {IDC_COMBO_ECLASS, 392, 50, 130, 24},
      {IDC_STATIC_TYPE, 536, 52, 40, 20},     {IDC_COMBO_ETYPE, 576, 50, 160, 24},
      {IDC_BUTTON_FILTER, 750, 50, 80, 24},
  };
  for (const Place& p : places) findChild<QWidget*>(QString::number(p.id))->setGeometry(p.x, p.y, p.w, p.h);
  // The hidden print surface.
  m_gridPrint = new CGridCtrl(this);
  add(m_gridPrint, IDC_GRID_PRINT);
  m_gridPrint->setGeometry(10, 10, 190, 290);
  m_gridPrint->hide();
  resize(860, 520);

  connect(Button(IDC_BUTTON_FILTER), &QPushButton::clicked, this, [this] { OnButtonFilterEvent(); });
  for (int id : {int(IDC_BUTTON_AFFIRM), int(IDC_BUTTON_CLEAR), int(IDC_BUTTON_EDUCE), int(IDC_BUTTON_PRINT),
                 int(IDC_BUTTON_FIRST), int(IDC_BUTTON_PRIOR), int(IDC_BUTTON_NEXT), int(IDC_BUTTON_LAST),
                 int(IDC_BUTTON_GOTO)})
    connect(Button(id), &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  // A date picked in the drop-down closes it; a date typed is taken when editing ends.
  connect(m_pickStart->calendarWidget(), &QCalendarWidget::clicked, this, [this] { OnCloseupEventDtStart(); });
  connect(m_pickEnd->calendarWidget(), &QCalendarWidget::clicked, this, [this] { OnCloseupEventDtEnd(); });
  connect(m_pickStart, &QDateEdit::editingFinished, this, [this] { OnCloseupEventDtStart(); });
  connect(m_pickEnd, &QDateEdit::editingFinished, this, [this] { OnCloseupEventDtEnd(); });
  connect(m_pickStart, &QDateEdit::dateChanged, this, [this] { OnDatetimechangeStart(); });
  connect(m_pickEnd, &QDateEdit::dateChanged, this, [this] { OnDatetimechangeEnd(); });
  connect(m_comboClass, QOverload<int>::of(&QComboBox::activated), this, [this] { OnSelendokComboEclass(); });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnDblclkListHisevent(); });

  InitUIText();
  ChangUserID(0);
  EnableWindowPage();
}

CHisEventDlg::~CHisEventDlg() { DestroyWindow(); }

QPushButton* CHisEventDlg::Button(int nID) const { return findChild<QPushButton*>(QString::number(nID)); }

void CHisEventDlg::SetDB(CVxDB* pDB) { m_pDB = pDB; }

void CHisEventDlg::SetInfo(int nCurID, AreaArray* pAreas, DeviceArray* pDevices) {
  m_nCurID = nCurID;
  m_pAreaArray = pAreas;
  m_pDevArray = pDevices;
}

BOOL CHisEventDlg::DestroyWindow() {
  wtxkit::DeleteEngine(m_sent);
  return TRUE;
}

void CHisEventDlg::InitUIText() {
  TranslateWindow(this);
  struct Text {
    int id;
    const char* key;
  } texts[] = {
      {IDC_STATIC_START, "Start:"},      {IDC_STATIC_END, "End:"},          {IDC_STATIC_GRADING, "Grading:"},
      {IDC_STATIC_TYPE, "Type:"},        {IDC_BUTTON_FILTER, "Filter..."},  {IDC_BUTTON_AFFIRM, "Affirm"},
      {IDC_BUTTON_CLEAR, "Clear all"},   {IDC_BUTTON_EDUCE, "Educe"},       {IDC_BUTTON_PRINT, "Print"},
      {IDC_BUTTON_FIRST, "|<First"},     {IDC_BUTTON_PRIOR, "<Prior"},      {IDC_BUTTON_NEXT, ">Next"},
      {IDC_BUTTON_LAST, ">|Last"},       {IDC_BUTTON_GOTO, "Go to"},        {IDC_BUTTON_PAGE, "Page"},
  };
  for (const Text& t : texts) {
    QWidget* w = findChild<QWidget*>(QString::number(t.id));
    QString s = QString::fromUtf8(Tr(t.key).c_str());
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(s);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(s);
  }
}

BOOL CHisEventDlg::OnInitDialog() {
  InitUIText();
  QStringList titles;
  for (int c = 0; c < COLUMNS; ++c) {
    m_arrTitle[c] = Tr(kTitleKeys[c]);
    titles << QString::fromStdString(m_arrTitle[c]);
  }
  m_list->setHeaderLabels(titles);
  QFontMetrics fm(m_list->header()->font());
  for (int c = 0; c < COLUMNS; ++c) m_list->setColumnWidth(c, std::max(kWidths[c], fm.horizontalAdvance(titles[c]) + 16));

  m_comboType->clear();
  m_comboType->addItem(QString::fromUtf8(Tr("All Events").c_str()), 0);
  m_comboType->addItem(QString::fromUtf8(Tr("Communication Event").c_str()), 1);
  m_comboType->addItem(QString::fromUtf8(Tr("Device Event").c_str()), 2);
  m_comboType->setCurrentIndex(2);
  m_nLastTypeSel = 2;
  LoadWarnLevel();
  loadUserName();
  m_bInit = true;
  m_strPageFormat = Tr("(Current %d/%d Page  %d records in total)");

  CRegSetting reg;
  int nMsgSize = reg.GetMsgSize(), nMaxSize = reg.GetDevMax();
  std::string channel = reg.GetClientMsgName();
  wtxkit::DeleteEngine(m_sent);
  bool opened = false;
  {
    std::lock_guard<std::recursive_mutex> guard(m_sent.lock);
    m_sent.engine = new CVxLMsg;
    opened = m_sent.engine->InitEngine(channel.c_str(), {}, nullptr, 0, nMsgSize * nMaxSize, 128) == 1;
  }
  if (!opened) {
    WatchAt(WATCH_WARNING, "m_pSentMsg->InitEngine(%s,arrID,0,nMaxSize*nMsgSize)-----------fail!", channel);
    wtxkit::DeleteEngine(m_sent);  // without an open engine no notice goes out
  }
  UpdateData(false);
  return opened ? TRUE : FALSE;
}

void CHisEventDlg::LoadWarnLevel() {
  m_arrLevelName.clear();
  m_comboClass->clear();
  m_comboClass->addItem(QString::fromUtf8(Tr("All Level").c_str()), 0);
  m_comboClass->setCurrentIndex(0);
  m_nLastLevelSel = 0;
  const std::string sql = "select wcl_id,wcl_name from t_warnclass order by wcl_id";
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    WatchAt(WATCH_ERROR, "m_pDB->Open(%s)-------->fail!", sql);
    return;
  }
  if (m_pDB->GetRecordCount() <= 0) {
    WatchAt(WATCH_ERROR, "%s------>no record ！", sql);
    return;
  }
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
    int id = m_pDB->GetIntValue("wcl_id");
    std::string name = m_pDB->GetStringValue("wcl_name");
    m_comboClass->addItem(QString::fromStdString(name), id);
    m_arrLevelName[id] = name;
  }
  m_comboClass->setCurrentIndex(0);
}

void CHisEventDlg::loadUserName() {
  m_arrUserName.clear();
  const std::string sql = "select u_name,u_id from t_user order by u_id";
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    WatchAt(WATCH_ERROR, "m_pDB->Open(%s)-------->fail!", sql);
    return;
  }
  if (m_pDB->GetRecordCount() <= 0) {
    WatchAt(WATCH_ERROR, "%s------>no record ！", sql);
    return;
  }
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext())
    m_arrUserName[m_pDB->GetIntValue("u_id")] = m_pDB->GetStringValue("u_name");
}

void CHisEventDlg::ShowDlgWindow(int nID, int nCmdShow, int nUserID) {
  if (nCmdShow == kShow) {
    if (!m_bInit) OnInitDialog();
    m_nCurID = nID;
    m_bStartChanged = m_bEndChanged = false;
    UpdateData(true);
    InitData();
    ChangUserID(nUserID);
    if (m_bInit) {
      FitToParent();
      OnSize(width(), height());  // a page not yet on screen gets no resize event
    }
    update();
  }
  setVisible(nCmdShow != 0);
}

void CHisEventDlg::ChangUserID(int nUserID) {
  m_nUserID = nUserID;
  Button(IDC_BUTTON_AFFIRM)->setEnabled(nUserID >= 1);
  Button(IDC_BUTTON_CLEAR)->setEnabled(nUserID >= 1);
}

void CHisEventDlg::UpdateData(bool bSave) {
  if (bSave) {
    m_dtStart = m_pickStart->date();
    m_dtEnd = m_pickEnd->date();
    return;  // the go-to number is read where it is used, through the exchange
  }
  m_pickStart->setDate(m_dtStart);
  m_pickEnd->setDate(m_dtEnd);
  m_editGoto->setText(QString::number(m_nGotoPage));
  m_labelPage->setText(QString::fromStdString(m_strPageInfo));
}

void CHisEventDlg::FindAreaName(int nAreaID, BOOL bReset) {
  if (bReset) m_strAreaPath.clear();
  if (!m_pAreaArray || nAreaID == kAllDevices) return;
  for (const tag_area_info& a : *m_pAreaArray) {
    if (a.a_id != nAreaID) continue;
    m_strAreaPath = "-->" + a.a_name + m_strAreaPath;
    FindAreaName(a.a_parent, FALSE);
    return;
  }
}

BOOL CHisEventDlg::InitData() {
  m_strAreaPath.clear();
  m_strDevName.clear();
  if (m_nCurID < kAllDevices) {
    m_strScope = Tr("Show all the records for the device");
    if (m_pDevArray) {
      for (const tag_simdev_info& d : *m_pDevArray) {
        if (d.ab_id != m_nCurID) continue;
        FindAreaName(d.a_id, TRUE);
        m_strDevName = d.ab_name;
        m_strAreaPath += "-->" + m_strDevName;
        break;
      }
    }
  } else if (m_nCurID == kAllDevices) {
    m_strAreaPath = Tr("All Devices");
    m_strScope = Tr("Show all the history for all the devices");
  } else {
    m_strScope = Tr("Show all the records for the devices in the current area");
    FindAreaName(m_nCurID, TRUE);
    m_arrAreaDev.clear();
    if (m_pDevArray)
      for (const tag_simdev_info& d : *m_pDevArray)
        if (d.a_id == m_nCurID) m_arrAreaDev.push_back(d);
  }
  UpdateData(true);
  UpDateListData();
  UpdateData(false);
  return TRUE;
}

std::string CHisEventDlg::GetSignalDesc(int nDevID, int nWarnID, int nValue) {
  UINT key = (static_cast<UINT>(nWarnID) << 16) | (static_cast<UINT>(nDevID) & 0xFFFFu);
  auto it = m_mapSignal.find(key);
  if (it == m_mapSignal.end()) return {};
  return nValue == 1 ? it->second.s_warn : it->second.s_cancelwarn;
}

void CHisEventDlg::ReadRow(std::array<std::string, COLUMNS>& cells, int& elId, int& key) {
  CCommonUtil util;
  int abId = m_pDB->GetIntValue("ab_id");
  int wdId = m_pDB->GetIntValue("wd_id");
  int value = m_pDB->GetIntValue("el_value");
  int affirmed = m_pDB->GetIntValue("el_isaffirm");
  cells[0] = m_pDB->GetStringValue("ab_name");
  std::string text;
  int level = 0;
  if (wdId >= kFirstBoardInput && wdId <= kLastBoardInput) text = GetSignalDesc(abId, wdId, value);
  if (!text.empty()) {
    level = m_pDB->GetIntValue("wd_level");
  } else if (value == 1) {
    text = m_pDB->GetStringValue("wd_name");
    level = m_pDB->GetIntValue("wd_level");
  } else {
    text = m_pDB->GetStringValue("wd_cancelname");
    level = m_pDB->GetIntValue("wd_cancellevel");
  }
  cells[1] = text;
  auto name = m_arrLevelName.find(level);
  cells[2] = name == m_arrLevelName.end() ? std::string() : name->second;
  cells[3] = util.FormatSysTime(m_pDB->GetDateTimeValue("el_time"));
  cells[4] = affirmed == 1 ? "Y" : value == 1 ? "N" : "";
  if (affirmed == 1) {
    auto user = m_arrUserName.find(m_pDB->GetIntValue("u_id"));
    cells[5] = user == m_arrUserName.end() ? std::string() : user->second;
    cells[6] = util.FormatSysTime(m_pDB->GetDateTimeValue("el_affirmtime"));
  } else {
    cells[5].clear();
    cells[6].clear();
  }
  cells[7] = m_pDB->GetStringValue("el_memo");
  elId = m_pDB->GetIntValue("el_id");
  key = static_cast<int>((static_cast<UINT>(wdId) << 16) | (static_cast<UINT>(abId) & 0xFFFFu));
}

bool CHisEventDlg::FillList() {
  m_list->clear();
  m_arrRowKey.fill(0);
  int row = 0;
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
    std::array<std::string, COLUMNS> cells;
    int elId = 0, key = 0;
    ReadRow(cells, elId, key);
    CCommonUtil().InsertRow(m_list, COLUMNS, cells.data(), static_cast<DWORD>(elId), 0, row, 0);
    if (row < static_cast<int>(m_arrRowKey.size())) m_arrRowKey[row] = key;
    ++row;
  }
  return row > 0;
}

void CHisEventDlg::SetPageInfo() {
  m_strPageInfo = FillNumbers(m_strPageFormat, {m_nCurPage, m_nPageCount, m_nRecordCount});
}

BOOL CHisEventDlg::UpDateListData() {
  vxgui::CWaitCursor wait;
  m_list->clear();
  m_arrRowKey.fill(0);
  auto endEarly = [&] {
    m_strQuery.clear();
    m_strCount.clear();
    m_strPageKeys.clear();
    m_nRecordCount = m_nPageCount = m_nCurPage = m_nGotoPage = 0;
    EnableWindowPage();
    SetPageInfo();
    return FALSE;
  };
  if (m_dtStart > m_dtEnd) {
    wait.Restore();
    vxgui::MessageBox(Tr("Setting time error, the end time must be later than the Start time!"));
    return endEarly();
  }
  const std::string from = m_dtStart.toString("yyyy-MM-dd").toStdString();
  const std::string to = m_dtEnd.toString("yyyy-MM-dd").toStdString() + " 23:59:59";
  const int nClass = m_comboClass->currentData().toInt();
  const int nType = m_comboType->currentData().toInt();

  // The devices in scope: one, or the listed ones written as one "in" list.
  std::string scope, signalScope;
  if (m_nCurID < kAllDevices) {
    scope = " and t_ambrel.ab_id=" + std::to_string(m_nCurID);
    signalScope = " and ab_id=" + std::to_string(m_nCurID);
  } else {
    const DeviceArray* devices = m_nCurID == kAllDevices ? m_pDevArray : &m_arrAreaDev;
    std::string ids;
    if (devices)
      for (const tag_simdev_info& d : *devices) ids += (ids.empty() ? "" : ",") + std::to_string(d.ab_id);
    if (ids.empty()) return endEarly();
    scope = " and t_ambrel.ab_id in (" + ids + ")";
    signalScope = " and ab_id in (" + ids + ")";
  }

  std::string where = " inner join t_warndefine on t_eventlist.wd_id=t_warndefine.wd_id"
                      " inner join t_ambrel on t_eventlist.ab_id=t_ambrel.ab_id and"
                      " (t_warndefine.ab_t_id=t_ambrel.ab_t_id or t_warndefine.ab_t_id=-1)"
                      " where t_eventlist.el_time>='" + from + "' and t_eventlist.el_time<='" + to + "'" + scope;
  if (nClass == 1)
    where += " and t_warndefine.wd_cancellevel=1 and t_eventlist.el_value=0";
  else if (nClass > 0)
    where += " and t_warndefine.wd_level=" + std::to_string(nClass) + " and t_eventlist.el_value=1";
  if (nType == 1) where += " and t_warndefine.wd_id>994";
  else if (nType == 2) where += " and t_warndefine.wd_id<995";
  m_strQuery = std::string(kEventColumns) + " from t_eventlist" + where + "  order by t_eventlist.el_id desc ";
  m_strCount = "select count(*) as n from t_eventlist" + where;
  // Over every device the newest events are the first keys: walking the key finds a
  // page at once, where the server would otherwise sort the whole range.
  m_strPageKeys = std::string(" from t_eventlist") + (m_nCurID == kAllDevices ? " force index (PRIMARY)" : "") + where;

  m_nRecordCount = 0;
  if (m_pDB && m_pDB->Open(m_strCount.c_str())) m_nRecordCount = m_pDB->GetIntValue("n");
  else VX_WATCH_ERROR(kModule, "m_pDB->Open(sSQL)");
  m_nPageCount = (m_nRecordCount + PAGE_ROWS - 1) / PAGE_ROWS;
  m_nCurPage = m_nGotoPage = m_nRecordCount > 0 ? 1 : 0;
  EnableWindowPage();

  m_mapSignal.clear();
  const std::string signalSql =
      "select ab_id,wd_id,s_name,s_warn,s_cancelwarn from t_devsignalparam where s_use=1 " + signalScope;
  if (m_pDB && m_pDB->Open(signalSql.c_str())) {
    for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
      UINT key = ((static_cast<UINT>(m_pDB->GetIntValue("wd_id")) & 0xFFFFu) << 16) |
                 (static_cast<UINT>(m_pDB->GetIntValue("ab_id")) & 0xFFFFu);
      SignalText& s = m_mapSignal[key];
      s.s_name = m_pDB->GetStringValue("s_name");
      s.s_warn = m_pDB->GetStringValue("s_warn");
      s.s_cancelwarn = m_pDB->GetStringValue("s_cancelwarn");
    }
  } else {
    WatchAt(WATCH_ERROR, "m_pDB->Open (%s)------->Fail!", signalSql);
  }

  SetPageInfo();
  if (m_nRecordCount <= 0) return FALSE;
  const std::string first = PageStatement(0);
  if (!m_pDB || !m_pDB->Open(first.c_str()) || !FillList()) return FALSE;
  return TRUE;
}

std::string CHisEventDlg::PageStatement(int offset) const {
  // The page's keys first, then their rows: the rows are those of the whole statement
  // from the offset on, and deep pages never carry the wide columns.
  return std::string("select") + kEventColumns + " from (select t_eventlist.el_id as k_el,t_warndefine.wd_index as k_wd" +
         m_strPageKeys + " order by t_eventlist.el_id desc limit " + std::to_string(offset) + "," +
         std::to_string(PAGE_ROWS) +
         ") as k inner join t_eventlist on t_eventlist.el_id=k.k_el inner join t_warndefine on "
         "t_warndefine.wd_index=k.k_wd inner join t_ambrel on t_ambrel.ab_id=t_eventlist.ab_id"
         " order by t_eventlist.el_id desc";
}

bool CHisEventDlg::LoadPage(int page) {
  if (m_strQuery.empty() || page < 1) return false;
  const std::string sql = PageStatement((page - 1) * PAGE_ROWS);
  vxgui::CWaitCursor wait;
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    VX_WATCH_ERROR(kModule, "m_pDB->Open(szSQL)");
    return false;
  }
  if (m_pDB->GetRecordCount() <= 0) return false;  // the rows shown stay
  return FillList();
}

void CHisEventDlg::EnableWindowPage() {
  Button(IDC_BUTTON_FIRST)->setEnabled(m_nCurPage > 1);
  Button(IDC_BUTTON_PRIOR)->setEnabled(m_nCurPage > 1);
  Button(IDC_BUTTON_NEXT)->setEnabled(m_nCurPage != m_nPageCount);
  Button(IDC_BUTTON_LAST)->setEnabled(m_nCurPage != m_nPageCount);
}

BOOL CHisEventDlg::OnCommand(int nID) {
  int page = 0;
  switch (nID) {
    case IDC_BUTTON_AFFIRM:
    case IDC_BUTTON_CLEAR:
    case IDC_BUTTON_EDUCE:
    case IDC_BUTTON_PRINT: DoOperate(nID); return TRUE;
    case IDC_BUTTON_FIRST:
      if (m_nCurPage == 1) return FALSE;
      page = 1;
      break;
    case IDC_BUTTON_PRIOR:
      if (m_nCurPage <= 1) return FALSE;
      page = m_nCurPage - 1;
      break;
    case IDC_BUTTON_NEXT:
      if (m_nCurPage >= m_nPageCount) return FALSE;
      page = m_nCurPage + 1;
      break;
    case IDC_BUTTON_LAST:
      if (m_nCurPage == m_nPageCount) return FALSE;
      page = m_nPageCount;
      break;
    case IDC_BUTTON_GOTO: {
      int typed = m_nGotoPage;
      if (!vxgui::ExchangeInt(m_editGoto, typed)) return TRUE;
      if (typed == m_nCurPage) return FALSE;
      page = std::min(std::max(typed, 1), m_nPageCount);
      break;
    }
    default: return FALSE;
  }
  // A page that cannot be read leaves the page shown, its number and the counters.
  if (LoadPage(page)) m_nCurPage = page;
  m_nGotoPage = m_nCurPage;
  SetPageInfo();
  EnableWindowPage();
  UpdateData(false);
  return TRUE;
}

void CHisEventDlg::OnButtonFilterEvent() {
  UpdateData(true);
  if (m_dtStart > m_dtEnd) {
    vxgui::MessageBox(Tr("Setting time error, the end time must be later than the Start time!"));
    return;
  }
  int level = m_comboClass->currentIndex(), type = m_comboType->currentIndex();
  if (level == m_nLastLevelSel && type == m_nLastTypeSel && !m_bStartChanged && !m_bEndChanged) return;
  UpDateListData();
  m_nLastLevelSel = level;
  m_nLastTypeSel = type;
  m_bStartChanged = m_bEndChanged = false;
  UpdateData(false);
}

void CHisEventDlg::OnCloseupEventDtStart() {
  UpdateData(true);
  if (m_dtStart > m_dtEnd) vxgui::MessageBox(Tr("Setting time error, the end time must be later than the Start time!"));
  else m_bStartChanged = true;
}

void CHisEventDlg::OnCloseupEventDtEnd() {
  UpdateData(true);
  if (m_dtStart > m_dtEnd) vxgui::MessageBox(Tr("Setting time error, the end time must be later than the Start time!"));
  else m_bEndChanged = true;
}

void CHisEventDlg::OnDblclkListHisevent() {
  if (m_nUserID >= 1) DoOperate(IDC_BUTTON_AFFIRM);
}

void CHisEventDlg::FitToParent() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  QRect r(0, 0, parent->width(), std::max(0, parent->height() - kViewMargin));
  if (geometry() != r) setGeometry(r);
}

void CHisEventDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  OnSize(event->size().width(), event->size().height());
}

void CHisEventDlg::OnSize(int cx, int cy) {
  if (!m_bInit) return;
  FitToParent();
  const int w = width(), h = height();
  m_list->setGeometry(0, 80, w, std::max(0, h - 130));
  const int ops[] = {IDC_BUTTON_AFFIRM, IDC_BUTTON_CLEAR, IDC_BUTTON_EDUCE, IDC_BUTTON_PRINT};
  for (int i = 0; i < 4; ++i) Button(ops[i])->setGeometry(cx - 320 + 80 * i, h - 40, 75, 20);
  const int paging[] = {IDC_BUTTON_FIRST, IDC_BUTTON_PRIOR, IDC_BUTTON_NEXT, IDC_BUTTON_LAST, IDC_BUTTON_GOTO};
  for (int i = 0; i < 5; ++i) Button(paging[i])->setGeometry(10 + 45 * i, cy - 30, 40, 20);
  m_editGoto->setGeometry(230, cy - 30, 30, 20);
  Button(IDC_BUTTON_PAGE)->setGeometry(265, cy - 30, 40, 20);
  m_labelPage->setGeometry(315, cy - 30, std::max(0, cx - 330 - 320), 20);
}

void CHisEventDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  wtxkit::PaintTitleBand(p, width(), kBandHeight, kBandColour);
  wtxkit::PaintBandText(p, QPoint(20, 8), 16, 600, Tr("History Event") + m_strAreaPath, kBandColour);
  wtxkit::PaintBandText(p, QPoint(50, 25), 13, 400, m_strScope, kBandColour);
}
