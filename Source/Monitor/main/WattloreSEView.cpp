#include "WattloreSEView.h"

#include <dlfcn.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <algorithm>
#include <cctype>

#include "MonitorIds.h"
#include "TabBars.h"
#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/WaitCursor.h"
#include "VxGUI/WindowBridge.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Window.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace {

constexpr int kAllDevices = 3000;
constexpr int kShow = 5;
constexpr const char* kPlugQuery =
    "select ab_t_id,ab_t_dllname from t_ambrel_type where ab_t_id>0 and ab_t_enable=1 order by ab_t_id";

QWidget* PageWidget(IRecordPage* page) { return page ? page->Widget() : nullptr; }
QWidget* PageWidget(IAreaStatusPage* page) { return page ? page->Widget() : nullptr; }
bool Shown(QWidget* w) { return w && !w->isHidden(); }

}  // namespace

std::optional<std::string> PlugLibraryPath(const std::string& folder, const std::string& dllName) {
  std::string name = dllName;
  if (name.size() >= 4) {
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".dll") name.resize(name.size() - 4);
  }
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos ||
      name.find('\0') != std::string::npos)
    return std::nullopt;
  return folder + name + ".so";
}

CWattloreSEView::CWattloreSEView(QWidget* parent) : QWidget(parent) {
  setObjectName("CWattloreSEView");
  m_bridge = new vxgui::WindowBridge(
      this, [this](HWND, UINT msg, WPARAM w, LPARAM l) { return WindowProc(msg, w, l); }, "CWattloreSEView");
  m_hWnd = m_bridge->Handle();
}

CWattloreSEView::~CWattloreSEView() {
  OnDestroy();
  delete m_bridge;
}

LRESULT CWattloreSEView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_CONTEXTMENU:
      OnContextMenu(QPoint(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)));
      return 0;
    default: return 0;
  }
}

void CWattloreSEView::OnInitialUpdate(ViewLinks links) {
  m_links = std::move(links);
  if (!m_links.mainWnd || !m_links.db) return;
  m_pDevTab = new CDevTabDlg(this, m_links.mainWnd);
  m_pDevTab->ShowBar(0);
  m_pAreaTab = new CAreaTabDlg(this, m_links.mainWnd);
  m_pAreaTab->ShowBar(0);

  if (m_links.createAreaStatus) m_pAreaStatusDlg.reset(m_links.createAreaStatus(this));
  if (m_pAreaStatusDlg) {
    m_pAreaStatusDlg->SetDB(m_links.db);
    m_pAreaStatusDlg->SetInfo(kAllDevices, m_links.areas, m_links.devices, m_links.points);
    m_pAreaStatusDlg->Widget()->hide();
  }
  if (m_links.createHistory) m_pHistoryDlg.reset(m_links.createHistory(this));
  if (m_pHistoryDlg) {
    m_pHistoryDlg->SetDB(m_links.db);
    m_pHistoryDlg->SetInfo(kAllDevices, m_links.areas, m_links.devices);
    m_pHistoryDlg->Widget()->hide();
  }
  if (m_links.createHisEvent) m_pHisEventDlg.reset(m_links.createHisEvent(this));
  if (m_pHisEventDlg) {
    m_pHisEventDlg->SetDB(m_links.db);
    m_pHisEventDlg->SetInfo(0, m_links.areas, m_links.devices);
    m_pHisEventDlg->Widget()->hide();
  }
  LayOut();
  LoadPlugTable();
}

void CWattloreSEView::LoadPlugTable() {
  m_arrPlug.clear();
  std::string folder = vxp::ProgramFolder();
  CVxDB& db = *m_links.db;
  if (!db.Open(kPlugQuery)) {
    vxgui::MessageBox(std::string("pDB->Open(") + kPlugQuery + ")----->Fail!");
    return;
  }
  // An empty result is a working view without plug-ins.
  int count = db.GetRecordCount();
  if (count > 0 && !db.MoveFirst()) {
    vxgui::MessageBox(std::string("pDB->MoveFirst(") + kPlugQuery + ")----->Fail!");
    return;
  }
  // LoadPlug runs no statement, but read the rows first all the same: a plug-in's Init
  // may use the frame's connection.
  std::vector<std::pair<int, std::string>> rows;
  for (int i = 0; i < count && !db.IsEof(); ++i) {
    rows.emplace_back(db.GetIntValue("ab_t_id"), db.GetStringValue("ab_t_dllname"));
    db.MoveNext();
  }
  for (const auto& [type, dllName] : rows) {
    if (type <= 0) continue;
    std::optional<std::string> path = PlugLibraryPath(folder, dllName);
    if (!path || !LoadPlug(type, *path)) {
      std::string shown = path ? *path : folder + dllName;
      vxgui::MessageBox("Load Plug:" + shown + " FAiled", GetTranslateText("system information"),
                        MB_OK | MB_ICONEXCLAMATION);
    }
  }
  if (m_links.startDone) m_links.startDone();
}

BOOL CWattloreSEView::LoadPlug(int nTypeID, const std::string& path) {
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return FALSE;
  auto create = reinterpret_cast<PFN_CreatePlugObject>(dlsym(lib, "CreatePlugObject"));
  if (!create) {
    dlclose(lib);
    return FALSE;
  }
  CPlugObject* obj = nullptr;
  create(&obj);
  if (!obj) {
    dlclose(lib);
    return FALSE;
  }
  if (!obj->Init(this, nTypeID)) {
    obj->Release();
    dlclose(lib);
    return FALSE;
  }
  obj->Resize();
  m_arrPlug.push_back({nTypeID, obj});
  // An accepted library stays loaded: its threads, timers and Qt types outlive Release.
  if (m_links.mainWnd && m_links.currentValues) obj->SetData(*m_links.currentValues);
  return TRUE;
}

void CWattloreSEView::SendToStatus(CPlugObject* obj, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* status = obj ? obj->GetStatusWnd() : nullptr;
  if (!status) return;
  auto* bridge = status->findChild<vxgui::WindowBridge*>(QString(), Qt::FindDirectChildrenOnly);
  if (bridge && bridge->Handle()) SendMessage(bridge->Handle(), message, wParam, lParam);
}

void CWattloreSEView::SendToPlug(int nTypeID, UINT message) {
  for (const auto& item : m_arrPlug)
    if (item.pObj && item.nTypeID == nTypeID) {
      SendToStatus(item.pObj, message, 0, 0);
      return;
    }
}

void CWattloreSEView::ShowPage(QWidget* page, IRecordPage* record, IAreaStatusPage* area, int nSelID, int nUserID) {
  m_pCurPage = page;
  if (!page) return;
  if (record) record->ShowDlgWindow(nSelID, kShow, nUserID);
  if (area) area->ShowDlgWindow(nSelID, kShow, nUserID);
  page->show();
}

void CWattloreSEView::ShowDevView(int nSelID, int nMode, int nUserID, int nTypeID, int nView) {
  vxgui::CWaitCursor wait;
  switch (nMode) {
    case -31:
      if (nSelID == -11 && m_pHisEventDlg) m_pHisEventDlg->DataPrint();
      if (nSelID == -14 && m_pHistoryDlg) m_pHistoryDlg->DataPrint();
      return;
    case -30:
      if (!m_pAreaStatusDlg) return;
      if (nSelID > 0 || nView == 1 || nView == 4) {
        m_pAreaStatusDlg->ManagerAreaORDev(nSelID, nView);
      } else {
        wait.Restore();
        vxgui::MessageBox(GetTranslateText("Please select the mode before you operating"));
      }
      return;
    case -20: SendToPlug(nTypeID, WM_PLUG_SIGNALCTRL); return;
    case -19: SendToPlug(nTypeID, WM_PLUG_TURNOFF); return;
    case -18: SendToPlug(nTypeID, WM_PLUG_SELFTEST); return;
    default: break;
  }

  for (const auto& item : m_arrPlug)
    if (item.pObj) item.pObj->Show(item.nTypeID, nUserID, m_nCurSel, 0, 0);
  if (m_pCurPage) m_pCurPage->hide();
  m_nCurSel = nSelID;
  if (nSelID >= kAllDevices) {
    if (m_pAreaTab) m_pAreaTab->ShowBar(5);
    if (m_pDevTab) m_pDevTab->ShowBar(0);
  } else if (nSelID >= 1) {
    if (m_pAreaTab) m_pAreaTab->ShowBar(0);
    if (m_pDevTab) m_pDevTab->ShowBar(5);
  }
  switch (nMode) {
    case -14:
      ShowPage(PageWidget(m_pHistoryDlg.get()), m_pHistoryDlg.get(), nullptr, nSelID, nUserID);
      if (m_pCurPage && Shown(m_pDevTab)) m_pDevTab->SetCurTab(4);
      break;
    case -13:
      for (const auto& item : m_arrPlug)
        if (item.pObj && item.nTypeID == nTypeID) {
          item.pObj->Show(nTypeID, nUserID, nSelID, nView, kShow);
          if (Shown(m_pDevTab)) m_pDevTab->SetCurTab(nView - 1);
          break;
        }
      break;
    case -11:
      ShowPage(PageWidget(m_pHisEventDlg.get()), m_pHisEventDlg.get(), nullptr, nSelID, nUserID);
      if (m_pCurPage && Shown(m_pAreaTab)) m_pAreaTab->SetCurTab(1);
      if (m_pCurPage && Shown(m_pDevTab)) m_pDevTab->SetCurTab(5);
      break;
    case -10:
      ShowPage(PageWidget(m_pAreaStatusDlg.get()), nullptr, m_pAreaStatusDlg.get(), nSelID, nUserID);
      if (m_pCurPage && Shown(m_pAreaTab)) m_pAreaTab->SetCurTab(0);
      break;
    default: break;
  }
}

void CWattloreSEView::ChangeUserID(int nUserID) {
  if (Shown(PageWidget(m_pAreaStatusDlg.get())))
    m_pAreaStatusDlg->ChaneUserID(nUserID);
  else if (Shown(PageWidget(m_pHisEventDlg.get())))
    m_pHisEventDlg->ChangUserID(nUserID);
  else if (Shown(PageWidget(m_pHistoryDlg.get())))
    m_pHistoryDlg->ChangUserID(nUserID);
  for (const auto& item : m_arrPlug) SendToStatus(item.pObj, WM_PLUG_SELFTEST, 1, nUserID);
}

void CWattloreSEView::NotifyPlugDevice(int nDevID, int nTypeID, int nChange) {
  for (const auto& item : m_arrPlug) {
    if (!item.pObj) continue;
    if (nChange == 0 && item.nTypeID == nTypeID) item.pObj->OnDeviceChange(nDevID, -2);
    if (nChange == 2) item.pObj->OnDeviceChange(nDevID, -1);
  }
}

void CWattloreSEView::UpdateStatusItem(int nDevID, int nState) {
  if (m_pAreaStatusDlg) m_pAreaStatusDlg->UpdateItem(nDevID, nState);
}

BOOL CWattloreSEView::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (m_links.mainWnd) SendMessage(m_links.mainWnd, WM_COMMAND, wParam, lParam);
  return TRUE;
}

void CWattloreSEView::OnContextMenu(QPoint global) {
  if (m_nCurSel >= kAllDevices) return;
  if (!m_menu) {
    // Menu 162, sub-menu 0.
    m_menu = new QMenu(this);
    m_menu->setObjectName("162");
    for (auto [text, id] : std::initializer_list<std::pair<const char*, UINT>>{
             {"Status Chart", ID_VIEW_STATUS}, {"Curve Chart", ID_VIEW_CURVE}, {"List Chart", ID_VIEW_LIST},
             {"Information", ID_VIEW_INFO}, {nullptr, 0}, {"History Record", ID_REC_HISRECORD},
             {"History Event", ID_REC_HISEVENT}}) {
      if (!text) {
        m_menu->addSeparator();
        continue;
      }
      m_menu->addAction(text)->setData(id);
    }
    TranslateMenu(m_menu);
  }
  QAction* chosen = m_links.execMenu ? m_links.execMenu(m_menu, global) : m_menu->exec(global);
  if (chosen) OnCommand(chosen->data().toUInt(), 0);
}

void CWattloreSEView::contextMenuEvent(QContextMenuEvent* event) { OnContextMenu(event->globalPos()); }

void CWattloreSEView::resizeEvent(QResizeEvent*) { LayOut(); }

void CWattloreSEView::LayOut() {
  int w = width(), h = height() - CTabBarDlg::kHeight;
  for (CTabBarDlg* bar : {static_cast<CTabBarDlg*>(m_pDevTab), static_cast<CTabBarDlg*>(m_pAreaTab)})
    if (bar) bar->setGeometry(0, h, w, CTabBarDlg::kHeight);
  for (QWidget* page : {PageWidget(m_pAreaStatusDlg.get()), PageWidget(m_pHistoryDlg.get()),
                        PageWidget(m_pHisEventDlg.get())})
    if (page) page->setGeometry(0, 0, w, std::max(0, h));
  for (const auto& item : m_arrPlug)
    if (item.pObj) item.pObj->Resize();
}

void CWattloreSEView::OnDestroy() {
  std::vector<tag_plug_item> plugs;
  plugs.swap(m_arrPlug);
  for (const auto& item : plugs)
    if (item.pObj) item.pObj->Release();
  delete m_pDevTab;
  m_pDevTab = nullptr;
  delete m_pAreaTab;
  m_pAreaTab = nullptr;
  m_pCurPage = nullptr;
  m_pAreaStatusDlg.reset();
  m_pHistoryDlg.reset();
  m_pHisEventDlg.reset();
}
