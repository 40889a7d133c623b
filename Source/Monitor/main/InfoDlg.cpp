#include "InfoDlg.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <cstdio>

#include "ColumnSortList.h"
#include "MonitorIds.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/MainWindow.h"
#include "VxPlatform/Window.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace {

constexpr const char* kModule = "WattloreSE.exe";
constexpr int kCols = 4;
// String resources of the four column captions.
constexpr const char* kCaptions[kCols] = {"Device name", "Device code", "Recent occur time", "Alarm description"};

int IndexOfClass(int nClass) {
  switch (nClass) {
    case 4: return 1;
    case 3: return 2;
    case 2: return 3;
    default: return -1;
  }
}

}  // namespace

CInfoDlg::CInfoDlg(QWidget* parent) : QWidget(parent) {
  setObjectName("131");
  m_nClass.fill(-1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  char spec[512];
  std::snprintf(spec, sizeof spec, "%s,80;%s,80;%s,150;%s,640;", GetTranslateText(kCaptions[0]),
                GetTranslateText(kCaptions[1]), GetTranslateText(kCaptions[2]), GetTranslateText(kCaptions[3]));
  const char* names[4] = {"1001", "1002", "1000", "1003"};
  for (int i = 0; i < 4; ++i) {
    auto* list = new CColumnSortList(this);
    list->setObjectName(names[i]);
    list->SetHeadings(spec);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::NoContextMenu);  // the dialog's menu
    layout->addWidget(list);
    m_lists[i] = list;
  }
}

CInfoDlg::~CInfoDlg() = default;

void CInfoDlg::SetSource(DeviceArray* pDevices, CVxDB* pDB) {
  std::lock_guard<std::mutex> g(m_lock);
  m_pDevices = pDevices;
  m_pDB = pDB;
}

CColumnSortList* CInfoDlg::List(int nIndex) const { return nIndex >= 0 && nIndex < 4 ? m_lists[nIndex] : nullptr; }

CColumnSortList* CInfoDlg::ClassList(int nClass) const { return List(IndexOfClass(nClass)); }

int CInfoDlg::DeviceClass(int nDevID) const { return nDevID > 0 && nDevID < kMaxDevice ? m_nClass[nDevID] : -1; }

void CInfoDlg::ShowList(int nIndex) {
  for (CColumnSortList* list : m_lists) list->hide();
  m_nShown = nIndex;
  if (CColumnSortList* list = List(nIndex)) list->show();
}

int CInfoDlg::FindRow(CColumnSortList* list, int nDevID, bool last) {
  int found = -1;
  for (int r = 0; r < list->GetItemCount(); ++r)
    if (static_cast<int>(list->GetItemData(r) & 0xFFFF) == nDevID) {
      found = r;
      if (!last) break;
    }
  return found;
}

COLORREF CInfoDlg::ClassColor(int nLevel) {
  if (!m_pDB) return 0;
  char sql[128];
  std::snprintf(sql, sizeof sql, "select wcl_color from t_warnclass where wcl_id=%d", nLevel);
  if (!m_pDB->Open(sql) || m_pDB->IsEof()) return 0;
  return static_cast<COLORREF>(m_pDB->GetIntValue("wcl_color"));
}

void CInfoDlg::AddClassRow(int nClass, const std::string& name, const std::string& code, const std::string& time,
                           const std::string& text, DWORD data, COLORREF color) {
  CColumnSortList* list = ClassList(nClass);
  if (!list) return;
  int row = list->AddItem(name.c_str(), code.c_str(), time.c_str(), text.c_str());
  list->SetItemData(row, data);
  list->SetRowColors(row, kCols, 0, color);
}

void CInfoDlg::UpdateDevice(int nDevID, int, int nLevel, const std::string& strTexts, const std::string& strTime) {
  if (nDevID <= 0 || nDevID >= kMaxDevice) return;
  if (nLevel <= 0 || strTexts.empty()) {
    RemoveDevice(nDevID);
    return;
  }
  // The last "; " goes; a shorter text is taken whole.
  std::string texts = strTexts.size() >= 2 ? strTexts.substr(0, strTexts.size() - 2) : std::string();
  CColumnSortList* all = m_lists[0];
  int row = FindRow(all, nDevID, true);
  COLORREF color = ClassColor(nLevel);
  std::string time = " " + strTime, text = " " + texts;
  if (row < 0) {
    if (!m_pDevices) return;
    const tag_simdev_info* dev = nullptr;
    for (const tag_simdev_info& d : *m_pDevices)
      if (d.ab_id == nDevID) {
        dev = &d;
        break;
      }
    if (!dev) return;
    std::string name = " " + dev->ab_name, code = " " + dev->ab_code;
    DWORD data = (static_cast<DWORD>(dev->ab_t_id) << 16) | static_cast<DWORD>(dev->ab_id);
    int r = all->AddItem(name.c_str(), code.c_str(), time.c_str(), text.c_str());
    all->SetItemData(r, data);
    all->SetRowColors(r, kCols, 0, color);
    AddClassRow(nLevel, name, code, time, text, data, color);
    m_nClass[nDevID] = nLevel;
    return;
  }
  all->SetItemText(row, 2, time.c_str());
  all->SetItemText(row, 3, text.c_str());
  all->SetRowColors(row, kCols, 0, color);
  if (m_nClass[nDevID] == nLevel) {
    CColumnSortList* list = ClassList(nLevel);
    if (!list) return;  // a class without a list: its row is in the all list only
    int classRow = FindRow(list, nDevID, false);
    if (classRow < 0) {
      InitWatch(kModule, WATCH_ERROR);
      Watch("%s", "更新下面SOE的某个列表出错");
      return;
    }
    list->SetItemText(classRow, 2, time.c_str());
    list->SetItemText(classRow, 3, text.c_str());
    list->SetRowColors(classRow, kCols, 0, color);
    return;
  }
  int oldClass = m_nClass[nDevID];
  m_nClass[nDevID] = nLevel;
  bool removed = true;  // an old class without a list counts as removed
  if (CColumnSortList* old = ClassList(oldClass)) {
    int oldRow = FindRow(old, nDevID, false);
    removed = oldRow >= 0 && old->DeleteItem(oldRow);
  }
  if (removed)
    AddClassRow(nLevel, all->GetItemText(row, 0), all->GetItemText(row, 1), time, text, all->GetItemData(row), color);
}

void CInfoDlg::RemoveDevice(int nDevID) {
  if (nDevID <= 0 || nDevID >= kMaxDevice) return;
  int row = FindRow(m_lists[0], nDevID, false);
  if (row < 0) return;
  m_lists[0]->DeleteItem(row);
  int cls = m_nClass[nDevID];
  m_nClass[nDevID] = -1;
  CColumnSortList* list = ClassList(cls);
  if (!list) return;
  int classRow = FindRow(list, nDevID, false);
  if (classRow < 0) {
    InitWatch(kModule, WATCH_INFO);
    Watch("%s", "删除下面SOE的某一个列表出错！");
    return;
  }
  list->DeleteItem(classRow);
}

void CInfoDlg::OnDeviceNotify(int nDevID, int, int nCmd) {
  if (nCmd == 2 || nCmd == 5) RemoveDevice(nDevID);
}

CColumnSortList* CInfoDlg::VisibleList() const {
  for (int index : {0, 3, 1, 2})
    if (!m_lists[index]->isHidden()) return m_lists[index];
  return nullptr;
}

std::unique_ptr<QMenu> CInfoDlg::MakeContextMenu() {
  CColumnSortList* list = VisibleList();
  if (!list || list->GetItemCount() == 0) return nullptr;
  auto menu = std::make_unique<QMenu>(this);
  for (auto [id, text] : {std::pair<UINT, const char*>{ID_VIEW_STATUS, "Status Chart"}, {ID_REC_HISEVENT, "History Event"}}) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setData(id);
  }
  TranslateMenu(menu.get());
  return menu;
}

void CInfoDlg::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu = MakeContextMenu();
  if (!menu) return;
  if (QAction* chosen = menu->exec(event->globalPos())) OnCommand(chosen->data().toUInt());
}

void CInfoDlg::OnCommand(UINT nID) {
  CColumnSortList* list = List(m_nShown);
  if (!list) return;
  int row = list->GetSelectedRow();
  if (row < 0) return;
  DWORD data = list->GetItemData(row);
  if ((data & 0xFFFF) == 0) return;
  if (HWND main = vxgui::MainWindowHandle())
    SendMessage(main, WM_COMMAND, static_cast<WPARAM>((nID & 0xFFFF) | 0x20000), static_cast<LPARAM>(data));
}
