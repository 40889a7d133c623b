#include "AreaStatusDlg.h"

#include <arpa/inet.h>

#include <QBitmap>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <cstdio>

#include "MonitorIds.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/MainWindow.h"
#include "VxGUI/PPToolTip.h"
#include "VxGUI/WindowBridge.h"
#include "VxLMsg.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Process.h"
#include "VxSettings/CommonUtil.h"
#include "VxSettings/RegSetting.h"
#include "VxSettings/WriteTrace.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"
#include "WtxPageKit/AlarmTooltip.h"
#include "WtxPageKit/TitleBand.h"
#include "Wtx_DevMgnModule.h"

namespace {

constexpr int kBandHeight = 40;
constexpr COLORREF kBandColour = 0xE1E1E1;
constexpr int kDataRole = CCommonUtil::kItemDataRole, kImageRole = CCommonUtil::kItemImageRole;
constexpr const char* kColumns[] = {"Device name", "Code", "Type", "IP address", "Record data preserving time",
                                    "Dispark or not", "Memo"};
constexpr int kWidths[] = {100, 70, 90, 140, 100, 80, 200};
constexpr const char* kRowColumns =
    "select a.ab_t_id,a.ab_id,a.ab_code,a.ab_name,a.ab_ip,a.ab_savetime,a.ab_enable,a.ab_memo,b.ab_t_name"
    " from t_ambrel a left join t_ambrel_type b on a.ab_t_id=b.ab_t_id where ";

std::string Tr(const char* text) { return GetTranslateText(text); }

// A translated text with a number: only its first %d stands for the number (a
// translation is not a format).
std::string WithNumber(const char* text, int n) {
  std::string s = Tr(text);
  size_t at = s.find("%d");
  if (at != std::string::npos) s.replace(at, 2, std::to_string(n));
  return s;
}

bool IsDevice(DWORD data) { return (data & 0xFFFF) != 0; }

// The list's model, refilled as one reset: the views hear of the new rows once rather
// than row by row.
class CStatusModel : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;
  template <class Fill>
  void Refill(Fill fill) {
    beginResetModel();
    blockSignals(true);
    removeRows(0, rowCount());
    fill();
    blockSignals(false);
    endResetModel();
  }
};

struct MenuItem {
  const char* text;  // null: a separator
  UINT id;
};

}  // namespace

extern "C" IAreaStatusPage* CreateAreaStatusPage(QWidget* parent) { return new CAreaStatusDlg(parent); }

CAreaStatusDlg::CAreaStatusDlg(QWidget* pParent) : QWidget(pParent) {
  setObjectName(QString::number(IDD));
  m_nRowIndex.fill(-1);
  m_pModel = new CStatusModel(0, 7, this);
  m_pList = new QStackedWidget(this);
  m_pList->setObjectName(QString::number(IDC_LIST));
  m_pIconView = new QListView(m_pList);
  m_pIconView->setModel(m_pModel);
  m_pIconView->setResizeMode(QListView::Adjust);
  m_pIconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pIconView->setUniformItemSizes(true);
  m_pDetailView = new QTreeView(m_pList);
  m_pDetailView->setModel(m_pModel);
  m_pDetailView->setSelectionModel(m_pIconView->selectionModel());  // one selection in every view
  m_pDetailView->setRootIsDecorated(false);
  m_pDetailView->setUniformRowHeights(true);
  m_pDetailView->setSelectionBehavior(QAbstractItemView::SelectRows);  // full-row select
  m_pDetailView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pDetailView->setIconSize(QSize(16, 16));
  m_pList->addWidget(m_pIconView);
  m_pList->addWidget(m_pDetailView);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_pIconView), static_cast<QAbstractItemView*>(m_pDetailView)}) {
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](QPoint at) { OnContextMenu(view->viewport()->mapToGlobal(at)); });
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnDblclkList(); });
    view->viewport()->installEventFilter(this);
  }
  SetViewMode(ID_LARGE_ICONS);
  m_pBlink = new QTimer(this);
  m_pBlink->setInterval(500);
  connect(m_pBlink, &QTimer::timeout, this, [this] { OnTimer(kBlinkTimer); });
  m_pBridge = new vxgui::WindowBridge(
      this, [this](HWND, UINT msg, WPARAM w, LPARAM l) { return WindowProc(msg, w, l); }, "CAreaStatusDlg");
  m_hWnd = m_pBridge->Handle();
  launch = [](const std::vector<std::string>& argv) {
    vxp::SpawnOptions options;
    options.detach = true;  // the terminal or browser outlives the page
    return vxp::SpawnProcess(argv, options) > 0;
  };
  runMenu = [](QMenu& menu, QPoint at) { return menu.exec(at); };
  now = [] { return std::time(nullptr); };
}

CAreaStatusDlg::~CAreaStatusDlg() { DestroyWindow(); }

LRESULT CAreaStatusDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) return OnCommand(wParam, lParam);
  if (message == WM_TIMER) OnTimer(UINT(wParam));
  return 0;
}

BOOL CAreaStatusDlg::DestroyWindow() {
  wtxkit::DeleteEngine(m_engine);
  if (m_pBlink) m_pBlink->stop();
  return TRUE;
}

void CAreaStatusDlg::SetInfo(int nCurID, AreaArray* pAreas, DeviceArray* pDevices, TreePointMap* pPoints) {
  m_nCurID = nCurID;
  m_pAreas = pAreas;
  m_pDevices = pDevices;
  m_pPoints = pPoints;
  if (!m_bCreated) OnInitDialog();
}

BOOL CAreaStatusDlg::OnInitDialog() {
  m_bCreated = true;
  LoadPictures();
  QStringList captions;
  for (const char* c : kColumns) captions << QString::fromStdString(Tr(c));
  m_pModel->setHorizontalHeaderLabels(captions);
  for (int c = 0; c < 7; ++c) {
    m_pModel->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pDetailView->setColumnWidth(c, kWidths[c]);
  }
  m_bInit = TRUE;
  BuildMenu();
  m_pBlink->start();
  StartEngine();
  if (!m_engine.engine) return TRUE;  // no tooltip and no signal alarm map
  CPPToolTip::Params params;  // 100 ms, 20 s, the gradient and border of the list
  for (size_t i = 0; i < 2; ++i) {
    QAbstractItemView* view = i == 0 ? static_cast<QAbstractItemView*>(m_pIconView) : m_pDetailView;
    m_pToolTips[i] = new CPPToolTip(
        view, wtxdevmgn::kResourcePrefix,
        [this, view](QPoint at, QPoint* where) { return OnToolTipNotify(view, at, where); }, params);
  }
  FillSignalWarnMap();
  return TRUE;
}

void CAreaStatusDlg::LoadPictures() {
  static const char* kFiles[] = {"green", "yellow", "yellow", "red", "red"};
  static const int kPhase[] = {1, 1, 2, 1, 2};
  const std::string folder = vxp::ProgramFolder() + "Image/";
  m_large.clear();
  m_small.clear();
  m_icons.clear();
  QPixmap initial(QString::fromStdString(std::string(wtxdevmgn::kResourcePrefix) + "icon13003.png"));
  QPixmap missing(QString::fromStdString(std::string(wtxdevmgn::kResourcePrefix) + "bitmap179.png"));
  for (int size : {32, 16}) {
    std::vector<QPixmap>& list = size == 32 ? m_large : m_small;
    list.push_back(initial.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    for (int i = 0; i < 5; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%d_%d.bmp", kFiles[i], size, kPhase[i]);
      QPixmap pix(QString::fromStdString(folder + name));
      if (pix.isNull()) pix = missing.scaled(size, size);
      pix.setMask(pix.createMaskFromColor(Qt::white, Qt::MaskInColor));  // white is transparent
      list.push_back(pix);
    }
  }
  for (size_t i = 0; i < m_large.size(); ++i) {
    QIcon icon(m_large[i]);
    icon.addPixmap(m_small[i]);
    m_icons.push_back(icon);
  }
}

void CAreaStatusDlg::BuildMenu() {
  static const std::vector<std::pair<const char*, std::vector<MenuItem>>> kMenu = {
      {"Area", {{"Large Icons", ID_LARGE_ICONS}, {"Small Icons", ID_SMALL_ICONS}, {"List", ID_LIST},
                {"Details", ID_DETAILS}, {nullptr, 0}, {"Add Device", ID_ADD_DEVICE}}},
      {"Device", {{"Open...", ID_OPEN}, {"Edit...", ID_EDIT_DEVICE}, {"Delete...", ID_DELETE_DEVICE}, {nullptr, 0},
                  {"Connecting to Testing network", ID_PING}, {"Connecting to Telnet", ID_TELNET},
                  {"Connecting to Web browser", ID_WEB}, {nullptr, 0}, {"History Event", ID_HISTORY_EVENT},
                  {"History Record", ID_HISTORY_RECORD}}},
  };
  m_pMenu = new QMenu(this);
  m_pMenu->setObjectName(QString::number(IDR_MENU));
  for (const auto& [title, items] : kMenu) {
    QMenu* sub = m_pMenu->addMenu(title);
    for (const MenuItem& item : items) {
      if (!item.text)
        sub->addSeparator();
      else
        sub->addAction(item.text)->setData(item.id);
    }
    m_pSubMenus.push_back(sub);
  }
  m_bMenu = TRUE;
  TranslateMenu(m_pMenu);
  ChaneUserID(m_nUserID);
}

void CAreaStatusDlg::StartEngine() {
  CRegSetting reg;
  const std::string channel = reg.GetClientMsgName();
  auto* engine = new CVxLMsg;
  if (engine->InitEngine(channel.c_str(), {}, nullptr, 0, reg.GetChannelSize(), 128) != 1) {
    WriteTrace(3, "m_pSentMsg->InitEngine(%s,arrID,0,nMaxSize*nMsgSize)-----------fail!", channel.c_str());
    delete engine;
    return;
  }
  std::lock_guard<std::recursive_mutex> guard(m_engine.lock);
  m_engine.engine = engine;
}

void CAreaStatusDlg::FillSignalWarnMap() {
  m_mapSignalWarn.clear();
  const char* sql =
      "select a.ab_t_id,a.p_id,b.wd_id from t_param a left join t_warncond b on a.p_index=b.p_index"
      " where a.p_id>36735 and a.p_id<36752 order by b.wd_id";
  if (!m_pDB || !m_pDB->Open(sql)) return;
  int count = m_pDB->GetRecordCount();
  if (count <= 0 || !m_pDB->MoveFirst()) return;
  for (int i = 0; i < count && !m_pDB->IsEof(); ++i, m_pDB->MoveNext()) {
    int key = (m_pDB->GetIntValue("ab_t_id") << 16) | (m_pDB->GetIntValue("p_id") & 0xFFFF);
    m_mapSignalWarn[key] = m_pDB->GetIntValue("wd_id");
  }
}

QAbstractItemView* CAreaStatusDlg::CurrentView() const {
  return m_pList->currentWidget() == m_pDetailView ? static_cast<QAbstractItemView*>(m_pDetailView) : m_pIconView;
}

void CAreaStatusDlg::SetViewMode(UINT id) {
  if (id == ID_DETAILS) {
    m_pList->setCurrentWidget(m_pDetailView);
    return;
  }
  m_pIconView->setViewMode(id == ID_LARGE_ICONS ? QListView::IconMode : QListView::ListMode);
  m_pIconView->setIconSize(id == ID_LARGE_ICONS ? QSize(32, 32) : QSize(16, 16));
  // Small icons run in rows, a list in columns; both wrap.
  m_pIconView->setFlow(id == ID_LIST ? QListView::TopToBottom : QListView::LeftToRight);
  m_pIconView->setWrapping(true);
  m_pIconView->setMovement(QListView::Static);
  m_pIconView->setGridSize(id == ID_LARGE_ICONS ? QSize(100, 64) : QSize());
  m_pIconView->setWordWrap(id == ID_LARGE_ICONS);
  m_pList->setCurrentWidget(m_pIconView);
}

void CAreaStatusDlg::ShowDlgWindow(int nID, int nCmdShow, int nUserID) {
  if (nCmdShow == 5) {
    m_nCurID = nID;
    ChaneUserID(nUserID);
    InitData();
    if (m_bInit && parentWidget()) {
      QRect r = parentWidget()->contentsRect();
      setGeometry(0, 0, r.width(), std::max(0, r.height() - 24));
    }
  }
  setVisible(nCmdShow != 0);
}

void CAreaStatusDlg::ChaneUserID(int nUserID) {
  m_nUserID = nUserID;
  for (QMenu* sub : m_pSubMenus)
    for (QAction* a : sub->actions()) {
      UINT id = a->data().toUInt();
      if (id == ID_ADD_DEVICE || id == ID_EDIT_DEVICE || id == ID_DELETE_DEVICE) a->setEnabled(nUserID >= 1);
    }
}

int CAreaStatusDlg::PictureOf(int nLevel) {
  switch (nLevel) {
    case 2:
    case 3: return 2;
    case 4: return 4;
    case -2: return 1;
    default: return 0;
  }
}

void CAreaStatusDlg::FindAreaName(int nAreaID, BOOL bReset) {
  if (bReset) m_strPath.clear();
  if (!m_pAreas) return;
  for (const tag_area_info& a : *m_pAreas)
    if (a.a_id == nAreaID) {
      m_strPath = "-->" + a.a_name + m_strPath;
      return;
    }
}

std::vector<CAreaStatusDlg::DevRow> CAreaStatusDlg::ReadRows(const std::string& where, bool* failed) {
  std::vector<DevRow> rows;
  const std::string sql = kRowColumns + where;
  *failed = !m_pDB || !m_pDB->Open(sql.c_str());
  if (*failed) {
    WriteTrace(0, "ShowDevInfo Open(%s) fail!\r\n", sql.c_str());
    return rows;
  }
  int count = m_pDB->GetRecordCount();
  if (count <= 0 || !m_pDB->MoveFirst()) return rows;
  for (int i = 0; i < count && !m_pDB->IsEof(); ++i, m_pDB->MoveNext()) {
    DevRow r;
    r.ab_t_id = m_pDB->GetIntValue("ab_t_id");
    r.ab_id = m_pDB->GetIntValue("ab_id");
    auto text = [&](const char* field) {
      const char* s = m_pDB->GetStringValue(field);
      return std::string(s ? s : "");
    };
    r.texts[0] = text("ab_name");
    r.texts[1] = text("ab_code");
    r.texts[2] = text("ab_t_name");
    r.texts[3] = text("ab_ip");
    r.texts[4] = std::to_string(m_pDB->GetIntValue("ab_savetime"));
    r.texts[5] = m_pDB->GetIntValue("ab_enable") ? "Y" : "N";
    r.texts[6] = text("ab_memo");
    rows.push_back(std::move(r));
  }
  return rows;
}

void CAreaStatusDlg::AppendRow(const DevRow& row, int nImage) {
  QList<QStandardItem*> items;
  for (int c = 0; c < 7; ++c) items << new QStandardItem(QString::fromStdString(row.texts[c]));
  items[0]->setData(QVariant::fromValue<quint32>(DWORD(row.ab_t_id) << 16 | DWORD(row.ab_id & 0xFFFF)), kDataRole);
  items[0]->setData(nImage, kImageRole);
  if (nImage >= 0 && nImage < int(m_icons.size())) items[0]->setIcon(m_icons[size_t(nImage)]);
  m_pModel->appendRow(items);
  if (row.ab_id >= 0 && row.ab_id < 4096) m_nRowIndex[size_t(row.ab_id)] = m_pModel->rowCount() - 1;
}

bool CAreaStatusDlg::ShowDevInfo(int nDevID, int nImage) {
  bool failed = false;
  std::vector<DevRow> rows = ReadRows("a.ab_id=" + std::to_string(nDevID), &failed);
  if (failed) return false;
  if (rows.empty()) {
    WriteTrace(0, "ShowDevInfo GetRecordCount fail!\r\n");
    return false;
  }
  AppendRow(rows.front(), nImage);
  return true;
}

void CAreaStatusDlg::InitData() {
  std::lock_guard<std::recursive_mutex> guard(m_listLock);
  m_bRefilled = 1;
  m_bDirty = false;
  static_cast<CStatusModel*>(m_pModel)->Refill([this] { FillRows(); });
  update();
}

void CAreaStatusDlg::FillRows() {
  m_nRowIndex.fill(-1);
  m_strPath.clear();
  m_nTotal = m_nSingle = m_nBattery = 0;
  if (!m_pAreas && !m_pDevices) return;
  if (m_nCurID > kAllDevices) FindAreaName(m_nCurID, TRUE);
  if (m_nCurID < kAllDevices || !m_pDevices) return;
  // Groups by level: red, yellow, nothing received, green; each in array order.
  std::vector<size_t> groups[4];
  for (size_t i = 0; i < m_pDevices->size(); ++i) {
    const tag_simdev_info& d = (*m_pDevices)[i];
    if (m_nCurID != kAllDevices && d.a_id != m_nCurID) continue;
    ++m_nTotal;
    if (d.ab_t_id == 1) ++m_nSingle;
    if (d.ab_t_id == 12) ++m_nBattery;
    switch (d.warn_level) {
      case 4: groups[0].push_back(i); break;
      case 2:
      case 3: groups[1].push_back(i); break;
      case 0: groups[2].push_back(i); break;
      case -2: groups[3].push_back(i); break;
      default: break;  // counted, not listed
    }
  }
  // One query for every listed device, rather than one per row.
  std::string ids;
  for (const auto& group : groups)
    for (size_t i : group) ids += (ids.empty() ? "" : ",") + std::to_string((*m_pDevices)[i].ab_id);
  if (ids.empty()) return;
  bool failed = false;
  std::vector<DevRow> rows = ReadRows("a.ab_id in (" + ids + ")", &failed);
  std::unordered_map<int, size_t> byId;
  for (size_t r = 0; r < rows.size(); ++r) byId.emplace(rows[r].ab_id, r);
  for (const auto& group : groups)
    for (size_t i : group) {
      const tag_simdev_info& d = (*m_pDevices)[i];
      auto it = byId.find(d.ab_id);
      if (it != byId.end())
        AppendRow(rows[it->second], PictureOf(d.warn_level));
      else if (!failed)
        WriteTrace(0, "ShowDevInfo GetRecordCount fail!\r\n");
    }
}

int CAreaStatusDlg::PictureAt(int row) const {
  QStandardItem* item = m_pModel->item(row, 0);
  return item ? item->data(kImageRole).toInt() : -1;
}

void CAreaStatusDlg::SetPicture(int row, int nImage) {
  QStandardItem* item = m_pModel->item(row, 0);
  if (!item) return;
  item->setData(nImage, kImageRole);
  if (nImage >= 0 && nImage < int(m_icons.size())) item->setIcon(m_icons[size_t(nImage)]);
}

void CAreaStatusDlg::UpdateItem(int nDevID, int nState) {
  int row = RowOf(nDevID);
  if (row < 0) return;
  int picture = PictureAt(row);
  if (picture == 3) picture = 2;
  if (picture == 5) picture = 4;
  // The device moves to its new group at the next tick; a burst of changes refills once.
  if (PictureOf(nState) != picture) m_bDirty = true;
}

void CAreaStatusDlg::OnTimer(UINT nIDEvent) {
  if (nIDEvent != kBlinkTimer) return;
  if (m_bDirty) InitData();
  for (int row = 0; row < m_pModel->rowCount(); ++row) {
    int p = PictureAt(row);
    static const int swap[] = {0, 1, 3, 2, 5, 4};
    if (p >= 2 && p <= 5) SetPicture(row, swap[p]);
  }
}

std::string CAreaStatusDlg::TitleText() const { return Tr("All devices") + m_strPath; }

std::string CAreaStatusDlg::CountText() const {
  std::string s = WithNumber("Stat:(%d) devices in all", m_nTotal);
  if (m_nSingle > 0) s += ";" + WithNumber("Single-phase UPS:(%d)", m_nSingle);
  if (m_nTotal - m_nBattery != m_nSingle) s += ";" + WithNumber("Three-phase UPS:(%d)", m_nTotal - m_nSingle - m_nBattery);
  if (m_nBattery > 0) s += ";" + WithNumber("Battery:(%d)", m_nBattery);
  return s;
}

void CAreaStatusDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  wtxkit::PaintTitleBand(p, width(), kBandHeight, kBandColour);
  wtxkit::PaintBandText(p, QPoint(20, 8), 16, 600, TitleText(), kBandColour);
  wtxkit::PaintBandText(p, QPoint(190, 25), 13, 400, CountText(), kBandColour);
}

void CAreaStatusDlg::resizeEvent(QResizeEvent*) { OnSize(width(), height()); }

void CAreaStatusDlg::OnSize(int cx, int cy) {
  if (!m_bInit) return;
  m_pList->setGeometry(0, kBandHeight, cx, std::max(0, cy - kBandHeight));
}

int CAreaStatusDlg::SelectedRow(DWORD* data) const {
  int row = CCommonUtil().GetFirstSelected(CurrentView());
  QStandardItem* item = row >= 0 ? m_pModel->item(row, 0) : nullptr;
  *data = item ? item->data(kDataRole).toUInt() : 0;
  return item ? row : -1;
}

void CAreaStatusDlg::SendToMain(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HWND main = vxgui::MainWindowHandle()) SendMessage(main, message, wParam, lParam);
}

void CAreaStatusDlg::OnContextMenu(QPoint screenPos) {
  if (!m_bMenu) return;
  DWORD data = 0;
  int row = SelectedRow(&data);
  QMenu* sub = SubMenu(row < 0 ? 0 : IsDevice(data) ? 1 : -1);
  if (!sub) return;
  QAction* chosen = runMenu(*sub, screenPos);
  if (chosen) OnCommand(chosen->data().toUInt(), 0);
}

BOOL CAreaStatusDlg::OnCommand(WPARAM wParam, LPARAM) {
  const UINT id = UINT(wParam & 0xFFFF);
  DWORD data = 0;
  const int row = SelectedRow(&data);
  const bool device = IsDevice(data);
  switch (id) {
    case ID_LARGE_ICONS:
    case ID_SMALL_ICONS:
    case ID_LIST:
    case ID_DETAILS: SetViewMode(id); break;
    case ID_OPEN:
      if (device) SendToMain(WM_COMMAND, 0x2FFFE, LPARAM(data));
      break;
    case ID_HISTORY_EVENT:
      if (device) SendToMain(WM_COMMAND, 0x2FFFB, LPARAM(data));
      break;
    case ID_HISTORY_RECORD:
      if (device) SendToMain(WM_COMMAND, 0x2FFFC, LPARAM(data));
      break;
    case ID_TELNET:
    case ID_PING:
    case ID_WEB:
      if (device) RunOnAddress(id, row);
      break;
    // The page's own management commands need an operator, whatever sent them.
    case ID_ADD_DEVICE:
      if (m_nUserID >= 1) ManagerAreaORDev(m_nCurID, 1);
      break;
    case ID_EDIT_DEVICE:
      if (m_nUserID >= 1 && row >= 0) ManagerAreaORDev(int(data & 0xFFFF), 2);
      break;
    case ID_DELETE_DEVICE:
      if (m_nUserID >= 1 && row >= 0) ManagerAreaORDev(int(data & 0xFFFF), 3);
      break;
    default: return FALSE;
  }
  return TRUE;
}

void CAreaStatusDlg::RunOnAddress(UINT id, int row) {
  QStandardItem* item = m_pModel->item(row, 3);
  const std::string ip = item ? item->text().toStdString() : std::string();
  // The address is a database text that becomes a program's argument: only a dotted
  // IPv4 address is passed on, as an argument of its own.
  in_addr parsed{};
  if (inet_pton(AF_INET, ip.c_str(), &parsed) != 1) {
    InitWatch(wtxdevmgn::kModule, 300);
    Watch("Not an IPv4 address, nothing started: \"%s\"\n", ip.c_str());
    return;
  }
  std::vector<std::string> argv;
  if (id == ID_TELNET) argv = {"x-terminal-emulator", "-e", "telnet", ip};
  if (id == ID_PING) argv = {"x-terminal-emulator", "-e", "ping", ip};
  if (id == ID_WEB) {
    QUrl url;
    url.setScheme("http");
    url.setHost(QString::fromStdString(ip));
    url.setPath("/");
    argv = {"xdg-open", url.toString().toStdString()};
  }
  if (!launch(argv)) {
    InitWatch(wtxdevmgn::kModule, 300);
    Watch("%s could not be started\n", argv[0].c_str());
  }
}

void CAreaStatusDlg::OnClickList() {
  DWORD data = 0;
  if (SelectedRow(&data) < 0)
    SendToMain(WM_FRAME_NOTIFY, 0xD0000 | (m_nCurID & 0xFFFF), 0);
  else if (IsDevice(data))
    SendToMain(WM_FRAME_NOTIFY, 0xD0000 | (data & 0xFFFF), LPARAM(data));
}

void CAreaStatusDlg::OnDblclkList() {
  DWORD data = 0;
  if (SelectedRow(&data) >= 0 && IsDevice(data)) SendToMain(WM_COMMAND, 0x2FFFE, LPARAM(data));
}

bool CAreaStatusDlg::eventFilter(QObject* watched, QEvent* event) {
  // A click is told after the view has moved its selection.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      (watched == m_pIconView->viewport() || watched == m_pDetailView->viewport()))
    QTimer::singleShot(0, this, [this] { OnClickList(); });
  return QWidget::eventFilter(watched, event);
}

std::string CAreaStatusDlg::OnToolTipNotify(QAbstractItemView* view, QPoint at, QPoint* where) const {
  if (!view || view != CurrentView()) return {};
  QModelIndex index = view->indexAt(at);
  if (!index.isValid()) return {};
  QStandardItem* item = m_pModel->item(index.row(), 0);
  if (!item) return {};
  const DWORD data = item->data(kDataRole).toUInt();
  // Devices are 1..2999; ids from 3000 on are areas.
  if ((data & 0xFFFF) >= 3000) return {};
  const int picture = item->data(kImageRole).toInt();
  if (picture < 2 || picture > 5 || !m_pPoints) return {};
  auto point = m_pPoints->find(int(data & 0xFFFF));
  if (point == m_pPoints->end()) return {};
  *where = view->visualRect(m_pModel->index(index.row(), 0)).topLeft() + QPoint(1, 1);
  std::time_t t = now();
  std::tm tm{};
  localtime_r(&t, &tm);
  return wtxkit::AlarmTooltipHtml(item->text().toStdString(), int(data >> 16), point->second, tm);
}
