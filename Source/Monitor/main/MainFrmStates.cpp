// The frame's handling of the service's alarm and link states and of window message
// 1912. The rules live in CWarnStates; here they meet the frame's records, its bars,
// the tree and the view.
#include <QMessageBox>

#include "IClientManage.h"
#include "IDeviceTree.h"
#include "IMonitorView.h"
#include "MainFrm.h"
#include "MonitorEnv.h"
#include "MonitorIds.h"
#include "OutputBar.h"
#include "WarnStates.h"

CWarnStates& CMainFrame::WarnStates() {
  if (!m_pStates) {
    CWarnStates::Links links;
    links.devices = &m_devices;
    links.treePoints = &m_treePoints;
    links.idTypes = &m_idType;
    links.db = [this] { return m_pDB.get(); };
    links.tree = [this] { return m_pTree; };
    links.view = [this] { return m_pView; };
    links.bar = [this]() -> IAlarmBar* { return m_pOutputBar; };
    links.now = [] { return MonitorEnv().now ? MonitorEnv().now() : time(nullptr); };
    links.showLinkLost = [this](const std::string& text, const std::string& caption) {
      ShowLinkLostBox(text, caption);
    };
    m_pStates = std::make_unique<CWarnStates>(std::move(links));
  }
  return *m_pStates;
}

void CMainFrame::LoadContinueWarn() { WarnStates().LoadContinueDefine(); }

void CMainFrame::LoadWarnClasses() {
  if (m_pOutputBar) m_pOutputBar->InitTabs(&m_devices, m_pDB.get());
}

void CMainFrame::LoadWarnDefine() { WarnStates().LoadWarnDefine(); }

void CMainFrame::ApplyStartStates() { WarnStates().ApplyStartValues(m_currentValues, 1); }

void CMainFrame::OnEngineData(CVxkDataGroup* group, UINT param) {
  WarnStates().OnEngineData(group, static_cast<LPARAM>(param));
}

void CMainFrame::ReleaseWarnStates() {
  delete m_linkLostBox.data();
  if (m_pStates) m_pStates->Release();
}

// The box has no owner and does not wait: the dispatch, and with it the engine thread,
// goes on while it is open; while it is open a further loss shows no second one.
void CMainFrame::ShowLinkLostBox(const std::string& text, const std::string& caption) {
  auto* box = new QMessageBox(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                              QMessageBox::Ok | QMessageBox::Cancel);
  box->setObjectName("LinkLostBox");
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  connect(box, &QObject::destroyed, this, [this] {
    if (m_pStates) m_pStates->LinkBoxClosed();
  });
  m_linkLostBox = box;
  box->show();
}

LRESULT CMainFrame::OnFrameNotify(WPARAM wParam, LPARAM lParam) {
  UINT sub = static_cast<UINT>((wParam >> 16) & 0xFFFF);
  int w = static_cast<int>(wParam & 0xFFFF);
  int id = static_cast<int>(lParam);
  switch (sub) {
    case FN_ITEM_ADD:
      m_idType[id] = m_nPendingType;
      if (m_pTree) m_pTree->UpdateTreeItem(w, 0, id, 0, {});
      if (id > 0 && id < 3000) {
        WarnStates().UpdateDevWarnState(id, m_nPendingType, 0);
        if (m_pView) m_pView->NotifyPlugDevice(id, m_nPendingType, 0);
      }
      break;
    case FN_ITEM_UPDATE:
      if (!m_pTree) break;
      m_pTree->UpdateTreeItem(w, 1, id, 0, {});
      if (m_pTree->SelectItemByID(m_nCurID))
        m_pTree->SelectItemByID(id);
      else
        m_pTree->SelectItemByID(w);
      if (m_nCurID == id) OnCommand(0x2FFFE, (m_nPendingType << 16) | (id & 0xFFFF));
      break;
    case FN_ITEM_DELETE:
      m_idType.erase(id);
      if (m_pTree) {
        int parent = WarnStates().GetDevInfo(id, 1);
        m_pTree->UpdateTreeItem(parent, 2, id, 0, {});
        m_pTree->SelectItemByID(parent);
      }
      if (id > 0 && id < 3000) {
        WarnStates().UpdateDevWarnState(id, m_nPendingType, 2);
        if (m_pView) m_pView->NotifyPlugDevice(id, m_nPendingType, 2);
      }
      break;
    case FN_DEVICE_TYPE:
      if (lParam > 0 && lParam < 3000) m_nPendingType = w;
      break;
    case FN_AREA_OPEN: m_nSelID = m_nCurID = id; break;
    case FN_ITEM_SELECT:
      if (!m_bLoggedIn) break;
      m_nSelID = w;
      if (lParam == 0) {
        m_bRootSelected = w == 3000;
        m_bAreaSelected = w != 3000;
        m_bDevSelected = FALSE;
      } else {
        m_nSelType = static_cast<int>((lParam >> 16) & 0xFFFF);
        m_bDevSelected = TRUE;
        m_bRootSelected = m_bAreaSelected = FALSE;
      }
      break;
    case FN_SERVER_PORT:
      if (m_pClientManage) m_pClientManage->ChangePort(id, 1);
      break;
    case FN_CLIENT_PORT:
      if (m_pClientManage) m_pClientManage->ChangePort(id, 0);
      break;
    default: break;
  }
  if (!m_bDestroyed) EnableCommands();
  return 0;
}
