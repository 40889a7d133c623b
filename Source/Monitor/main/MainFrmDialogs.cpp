// The frame's commands that open the login, password, client and crisis dialogs.
#include <QAction>
#include <QMenuBar>

#include "ClientManageDlg.h"
#include "CrisisDlg.h"
#include "LoginDlg.h"
#include "MainFrm.h"
#include "MonitorIds.h"
#include "MonitorResources.h"
#include "VxGUI/Prompt.h"
#include "VxTranslate/VxTranslate.h"

namespace {
std::string Tr(const char* text) { return GetTranslateText(text); }
}  // namespace

BOOL CMainFrame::OnDialogCommand(UINT id) {
  switch (id) {
    case ID_SYS_LOGIN: OnLogin(); return TRUE;
    case ID_SYS_PASSWORD:
    case ID_CLIENT_CRISIS:
    case ID_SERVER_CRISIS: break;
    default: return FALSE;
  }
  // These change the system: nobody logged in, nothing opens.
  if (!m_bLoggedIn || m_nCurUser <= 0) return TRUE;
  if (id == ID_SYS_PASSWORD) {
    CModifyPwdDlg dlg(this);
    dlg.SetUser(m_nCurUser, m_pDB.get());
    dlg.exec();
  } else if (id == ID_CLIENT_CRISIS) {
    CClientManageDlg dlg;
    dlg.SetClientManage(m_pClientManage.get());
    dlg.exec();
  } else {
    CCrisisDlg dlg(this);
    dlg.m_pDB = m_pDB.get();
    dlg.exec();
  }
  return TRUE;
}

void CMainFrame::OnLogin() {
  QAction* item = monitor::FindAction(menuBar()->actions(), ID_SYS_LOGIN);
  if (!m_bLoggedIn || m_nCurUser <= 0) {
    CLoginDlg dlg(this);
    dlg.m_pDB = m_pDB.get();
    if (dlg.exec() != IDOK || dlg.m_nUserID <= 0) return;
    m_nCurUser = dlg.m_nUserID;
    m_bLoggedIn = TRUE;
    if (item) item->setText(QString::fromStdString(Tr("logout")));
    return;
  }
  if (vxgui::MessageBox(Tr("Are you sure to log out the administration?"), Tr("system information").c_str(),
                        MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  if (item) item->setText(QString::fromStdString(Tr("Logging in")));
  m_bLoggedIn = FALSE;
  m_nCurUser = 0;
}
