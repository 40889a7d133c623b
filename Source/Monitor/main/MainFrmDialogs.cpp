// The frame's commands that open dialogs and programs: login and logout, the settings,
// crisis, client, password and system-log dialogs, the update check and the viewer of
// saved files.
#include <signal.h>

#include <cstring>

#include <QAction>
#include <QMenuBar>

#include "ClientManageDlg.h"
#include "CrisisDlg.h"
#include "IDeviceTree.h"
#include "IMonitorView.h"
#include "ISysConfigDialog.h"
#include "LoginDlg.h"
#include "MainFrm.h"
#include "MonitorEnv.h"
#include "MonitorIds.h"
#include "MonitorResources.h"
#include "SysLogDlg.h"
#include "UpdateProgressDlg.h"
#include "VxGUI/Prompt.h"
#include "VxPlatform/Process.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/VxTranslate.h"

namespace {
std::string Tr(const char* text) { return GetTranslateText(text); }
}  // namespace

BOOL CMainFrame::OnDialogCommand(UINT id) {
  switch (id) {
    case ID_SYS_LOGIN: OnLogin(); return TRUE;
    case ID_SYS_SETTING: {
      std::unique_ptr<ISysConfigDialog> dlg(m_createSysConfig ? m_createSysConfig() : nullptr);
      if (dlg) {
        dlg->SetDB(m_pDB.get());
        dlg->DoModal();
      }
      return TRUE;
    }
    case ID_SYS_PASSWORD: {
      CModifyPwdDlg dlg(this);
      dlg.SetUser(m_nCurUser, m_pDB.get());
      dlg.exec();
      return TRUE;
    }
    case ID_CLIENT_CRISIS: {
      CClientManageDlg dlg;
      dlg.SetClientManage(m_pClientManage.get());
      dlg.exec();
      return TRUE;
    }
    case ID_SERVER_CRISIS: {
      CCrisisDlg dlg(this);
      dlg.m_pDB = m_pDB.get();
      dlg.exec();
      return TRUE;
    }
    case ID_REC_SYSLOG: {
      CSysLogDlg dlg(this);
      dlg.m_pDB = m_pDB.get();
      dlg.m_nUserID = m_nCurUser;
      dlg.exec();
      return TRUE;
    }
    case ID_HELP_UPDATE: CheckForUpdate(); return FALSE;
    case ID_TRAY_SAVEDFILES: OpenSavedFiles(); return FALSE;
    default: return FALSE;
  }
}

void CMainFrame::OnLogin() {
  QAction* item = monitor::FindAction(menuBar()->actions(), ID_SYS_LOGIN);
  if (!m_bLoggedIn || m_nCurUser <= 0) {
    CLoginDlg dlg(this);
    dlg.m_pDB = m_pDB.get();
    if (dlg.exec() != IDOK || dlg.m_nUserID <= 0) return;
    m_nCurUser = dlg.m_nUserID;
    if (item) item->setText(QString::fromStdString(Tr("logout")));
    m_bLoggedIn = TRUE;
  } else {
    if (vxgui::MessageBox(Tr("Are you sure to log out the administration?"), Tr("system information").c_str(),
                          MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return;
    if (item) item->setText(QString::fromStdString(Tr("Logging in")));
    m_bLoggedIn = FALSE;
    m_nCurUser = 0;
  }
  if (m_pView) m_pView->ChangeUserID(m_nCurUser);
  if (m_pTree) m_pTree->EnableMenus(m_nCurUser);
}

// One check on the scanner's own thread; after an update it asks the frame to close
// with WM_CLOSE (1, 0).
void CMainFrame::CheckForUpdate() {
  if (!m_pUpdateProgress) {
    m_pUpdateProgress = std::make_unique<CUpdateProgressDlg>(this);
    SetUpdateProgress(m_pUpdateProgress.get());
  }
  tagUPDATESCAN scan;
  std::memset(&scan, 0, sizeof scan);
  scan.hOwner = m_hWnd;
  if (MonitorEnv().updateAtOnce) MonitorEnv().updateAtOnce(scan);
}

// The viewer this monitor started is ended first; a window of any other program is
// never looked for.
void CMainFrame::OpenSavedFiles() {
  if (m_viewerPid > 0) {
    if (!vxp::WaitProcess(m_viewerPid, std::chrono::milliseconds(0))) {
      kill(m_viewerPid, SIGTERM);
      if (!vxp::WaitProcess(m_viewerPid, std::chrono::seconds(5))) {
        kill(m_viewerPid, SIGKILL);
        vxp::WaitProcess(m_viewerPid);
      }
    }
    m_viewerPid = -1;
  }
  const std::string path = vxp::ProgramFolder() + "AppInfo";
  if (!vxp::IsExecutableFile(path)) {
    vxgui::MessageBox(Tr("The viewer of saved files is missing:") + std::string(" ") + path);
    return;
  }
  m_viewerPid = vxp::SpawnProcess({path});
}
