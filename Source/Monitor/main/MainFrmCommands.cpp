// The frame's command dispatch: the selection and view state, the view and record
// commands, the enabling of menu and tool bar items, and the tool tips.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "IDeviceTree.h"
#include "IMonitorView.h"
#include "MainFrm.h"
#include "MonitorIds.h"
#include "MonitorResources.h"
#include "WarnStates.h"
#include "VxTranslate/VxTranslate.h"

namespace {

constexpr int kRoot = 3000;
constexpr WORD kSelectOnly = 2;  // notification code: a selection without a new view
constexpr size_t kTipChars = 79;

// The view modes given to the view.
enum : int {
  MODE_AREA_STATUS = -10,
  MODE_HIS_EVENT = -11,
  MODE_PLUG = -13,
  MODE_HIS_RECORD = -14,
  MODE_TESTING = -18,
  MODE_TURNOFF = -19,
  MODE_SIGNAL = -20,
  MODE_MANAGE = -30,
  MODE_PRINT = -31,
};

}  // namespace

static std::string CutUtf8(const std::string& text, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A byte that does not continue a sequence starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == maxChars) return text.substr(0, i);
  }
  return text;
}

namespace {

// When a command may run.
enum class Rule { Operator, OperatorArea, OperatorDevice, NoDevice, Device, Never, Always };

Rule RuleOf(UINT id) {
  switch (id) {
    case ID_SYS_SETTING:
    case ID_SERVER_CRISIS:
    case ID_CLIENT_CRISIS:
    case ID_SYS_PASSWORD:
    case ID_DEV_ADD:
    case ID_AREA_ADD: return Rule::Operator;
    case ID_AREA_MODIFY:
    case ID_AREA_DELETE: return Rule::OperatorArea;
    case ID_DEV_MODIFY:
    case ID_DEV_DELETE:
    case ID_CTRL_TESTING:
    case ID_CTRL_TURNOFF:
    case ID_CTRL_SIGNAL: return Rule::OperatorDevice;
    case ID_VIEW_AREASTATUS: return Rule::NoDevice;
    case ID_VIEW_STATUS:
    case ID_VIEW_CURVE:
    case ID_VIEW_LIST:
    case ID_VIEW_INFO:
    case ID_REC_HISRECORD: return Rule::Device;
    case ID_HELP_TOPICS: return Rule::Never;
    default: return Rule::Always;
  }
}

// The commands that change the system or drive a device.
bool NeedsOperator(UINT id) {
  Rule r = RuleOf(id);
  return r == Rule::Operator || r == Rule::OperatorArea || r == Rule::OperatorDevice;
}

}  // namespace

bool CMainFrame::IsCommandEnabled(UINT id) const {
  switch (RuleOf(id)) {
    case Rule::Operator: return m_bLoggedIn;
    case Rule::OperatorArea: return m_bLoggedIn && m_bAreaSelected;
    case Rule::OperatorDevice: return m_bLoggedIn && m_bDevSelected;
    case Rule::NoDevice: return !m_bDevSelected;
    case Rule::Device: return m_bDevSelected;
    case Rule::Never: return false;
    case Rule::Always: break;
  }
  return true;
}

// The menus and the tool bar follow the login and the selection: there is no idle
// update, so every change of either ends here.
void CMainFrame::EnableCommands() {
  auto apply = [this](const QList<QAction*>& actions, auto& self) -> void {
    for (QAction* a : actions) {
      if (a->menu()) {
        self(a->menu()->actions(), self);
        continue;
      }
      if (a->isSeparator()) continue;
      UINT id = a->data().toUInt();
      if (id) a->setEnabled(IsCommandEnabled(id));
    }
  };
  if (QMenuBar* bar = menuBar()) apply(bar->actions(), apply);
  if (m_wndToolBar) apply(m_wndToolBar->actions(), apply);
  if (m_trayMenu) apply(m_trayMenu->actions(), apply);
}

BOOL CMainFrame::PressViewButton(UINT nID) {
  if (nID == m_nViewButton) return TRUE;
  if (m_wndToolBar)
    for (QAction* a : m_wndToolBar->actions()) {
      if (!a->isCheckable()) continue;
      UINT id = a->data().toUInt();
      if (id == m_nViewButton) a->setChecked(false);
      if (id == nID) a->setChecked(true);
    }
  m_nViewButton = nID;
  return TRUE;
}

// A click on the pressed view button must not release it.
void CMainFrame::KeepViewButtonPressed() {
  if (!m_wndToolBar) return;
  for (QAction* a : m_wndToolBar->actions())
    if (a->isCheckable()) a->setChecked(a->data().toUInt() == m_nViewButton);
}

std::string CMainFrame::OnToolTipText(UINT id) {
  if (id == 0) return {};
  return CutUtf8(GetTranslateText(monitor::CommandTip(id).c_str()), kTipChars);
}

void CMainFrame::ShowView(int nSelID, int nMode, int nTypeID, int nView) {
  if (m_pView) m_pView->ShowDevView(nSelID, nMode, m_nCurUser, nTypeID, nView);
}

void CMainFrame::SetSelection(int id) {
  m_nSelID = m_nCurID = id;
  m_bDevSelected = id < kRoot;
  m_bAreaSelected = id > kRoot;
  m_bRootSelected = id == kRoot;
}

void CMainFrame::SelectFromLParam(LPARAM lParam) {
  m_nSelType = static_cast<int>((lParam >> 16) & 0xFFFF);
  m_nSelID = m_nCurID = static_cast<int>(lParam & 0xFFFF);
  m_bDevSelected = TRUE;
  m_bAreaSelected = m_bRootSelected = FALSE;
  if (m_pTree) m_pTree->SelectItemByID(m_nCurID);
}

void CMainFrame::OnTreeSelect(WORD code, LPARAM lParam) {
  int id = static_cast<int>(lParam & 0xFFFF);
  int type = static_cast<int>((lParam >> 16) & 0xFFFF);
  if (id == m_nCurID) {
    m_nSelType = type;
    return;
  }
  if (code != kSelectOnly) {
    if (id < kRoot) {
      if (m_nViewMode == MODE_AREA_STATUS) {
        PressViewButton(ID_VIEW_STATUS);
        ShowView(id, MODE_PLUG, type, 1);
        m_nViewMode = MODE_PLUG;
      } else {
        ShowView(id, m_nViewMode, type, m_nPlugPage);
      }
    } else if (m_nViewMode == MODE_PLUG || m_nViewMode == MODE_HIS_RECORD) {
      PressViewButton(ID_VIEW_AREASTATUS);
      ShowView(id, MODE_AREA_STATUS, 0, 0);
      m_nViewMode = MODE_AREA_STATUS;
    } else {
      ShowView(id, m_nViewMode, type, m_nPlugPage);
    }
  }
  SetSelection(id);
  m_nSelType = type;
}

void CMainFrame::OnSuperior() {
  if (m_nCurID == kRoot) return;
  int target = m_nCurID > kRoot ? kRoot : WarnStates().GetDevInfo(m_nCurID, 1);
  if (target < kRoot) return;  // a device without a record has no area to go to
  if (m_nViewMode == MODE_PLUG || m_nViewMode == MODE_HIS_RECORD) {
    PressViewButton(ID_VIEW_AREASTATUS);
    m_nViewMode = MODE_AREA_STATUS;
  }
  ShowView(target, m_nViewMode, 0, 0);
  if (m_pTree) m_pTree->SelectItemByID(target);
  SetSelection(target);
}

// History events or records of the current item, or of the device a page names.
void CMainFrame::ShowRecords(UINT button, int mode, WORD code, LPARAM lParam) {
  PressViewButton(button);
  if (code == kSelectOnly) SelectFromLParam(lParam);
  ShowView(m_nCurID, mode, 0, 0);
  m_nViewMode = mode;
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (m_bDestroyed) return FALSE;
  BOOL handled = DispatchCommand(static_cast<UINT>(wParam & 0xFFFF), static_cast<WORD>((wParam >> 16) & 0xFFFF), lParam);
  if (!m_bDestroyed) {
    KeepViewButtonPressed();
    EnableCommands();
  }
  return handled;
}

BOOL CMainFrame::DispatchCommand(UINT id, WORD code, LPARAM lParam) {
  // A command reaches the frame from the menus, but also from libraries, plug-ins and
  // the tree whatever the menus show: the rights of the enabling rules are checked here.
  if (NeedsOperator(id) && !IsCommandEnabled(id)) return TRUE;
  switch (id) {
    case ID_DEV_ADD:
    case ID_DEV_MODIFY:
    case ID_DEV_DELETE:
    case ID_AREA_ADD:
    case ID_AREA_MODIFY:
    case ID_AREA_DELETE: {
      static constexpr UINT order[] = {ID_DEV_ADD, ID_DEV_MODIFY, ID_DEV_DELETE, ID_AREA_ADD, ID_AREA_MODIFY, ID_AREA_DELETE};
      int n = 1;
      while (order[n - 1] != id) ++n;
      ShowView(m_nSelID, MODE_MANAGE, m_nSelType, n);
      return TRUE;
    }
    case ID_CTRL_TESTING: ShowView(m_nCurID, MODE_TESTING, m_nSelType, 0); return TRUE;
    case ID_CTRL_TURNOFF: ShowView(m_nCurID, MODE_TURNOFF, m_nSelType, 0); return TRUE;
    case ID_CTRL_SIGNAL: ShowView(m_nCurID, MODE_SIGNAL, m_nSelType, 0); return TRUE;
    case ID_VIEW_AREASTATUS:
      PressViewButton(ID_VIEW_AREASTATUS);
      ShowView(m_nCurID, MODE_AREA_STATUS, 0, 0);
      m_nViewMode = MODE_AREA_STATUS;
      return TRUE;
    case ID_VIEW_STATUS:
    case ID_DEV_OPEN:
      PressViewButton(ID_VIEW_STATUS);
      if (code == kSelectOnly) SelectFromLParam(lParam);
      ShowView(m_nCurID, MODE_PLUG, m_nSelType, 1);
      m_nViewMode = MODE_PLUG;
      m_nPlugPage = 1;
      return TRUE;
    case ID_VIEW_CURVE:
    case ID_VIEW_LIST:
    case ID_VIEW_INFO: {
      int page = id == ID_VIEW_CURVE ? 2 : id == ID_VIEW_LIST ? 3 : 4;
      PressViewButton(id);
      ShowView(m_nCurID, MODE_PLUG, m_nSelType, page);
      m_nViewMode = MODE_PLUG;
      m_nPlugPage = page;
      return TRUE;
    }
    case ID_REC_HISEVENT:
    case ID_DEV_HISEVENT: ShowRecords(ID_REC_HISEVENT, MODE_HIS_EVENT, code, lParam); return TRUE;
    case ID_REC_HISRECORD:
    case ID_DEV_HISRECORD: ShowRecords(ID_REC_HISRECORD, MODE_HIS_RECORD, code, lParam); return TRUE;
    case ID_TREE_SELECT: OnTreeSelect(code, lParam); return TRUE;
    case ID_VIEW_SUPERIOR: OnSuperior(); return TRUE;
    case ID_FILE_PRINT:
      if (m_nViewMode == MODE_HIS_EVENT || m_nViewMode == MODE_HIS_RECORD)
        ShowView(m_nViewMode, MODE_PRINT, m_nSelType, 0);
      return TRUE;
    case ID_APP_EXIT:
      m_bExitRequested = TRUE;
      PostMessage(m_hWnd, WM_CLOSE, 0, 0);
      return TRUE;
    case ID_TRAY_STATUS: ShowStatus(); return TRUE;
    case ID_SHOW_TIPS:
      if (m_showTip) m_showTip();
      return TRUE;
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
    case ID_VIEW_NAVIGATOR:
    case ID_VIEW_INFOBAR: ToggleBar(id); return TRUE;
    default: return OnDialogCommand(id);
  }
}
