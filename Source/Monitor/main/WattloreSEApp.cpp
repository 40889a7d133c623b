#include "WattloreSEApp.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <csignal>

#include "MainFrm.h"
#include "MonitorEnv.h"
#include "SplashWnd.h"
#include "TipDlg.h"
#include "VxAPI.h"
#include "VxGUI/EndOfSession.h"
#include "VxGUI/Prompt.h"
#include "VxPlatform/NamedObject.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/VxTranslate.h"

namespace {

constexpr const char* kInstanceMark = "Global\\WattloreSE--monito";

}  // namespace

CWattloreSEApp::CWattloreSEApp(QStringList args)
    : m_args(std::move(args)), m_runModal([](QDialog& d) { return d.exec(); }) {}

CWattloreSEApp::~CWattloreSEApp() {
  m_endOfSession.reset();
  m_frame.reset();
}

BOOL CWattloreSEApp::InitInstance() {
  // One instance per computer; a second start ends silently.
  m_mark = vxp::NamedObject::Create(kInstanceMark, 128);
  if (!m_mark) {
    InitWatch("WattloreSE.exe", WATCH_INFO);
    Watch("create FileMap failure!");
    return FALSE;
  }
  if (!m_mark->IsNew()) {
    m_mark.reset();
    return FALSE;
  }
  std::string lang = vxp::ini::ReadString(vxp::ProgramFolder() + "local.ini", "Language", "LocalLang", "English");
  SetLocalLang(lang.c_str(), 0);
  vxgui::CPrompt::SetDefaultCaption("WattloreSE");

  CSplashWnd::EnableSplashScreen(CSplashWnd::CommandLineShowsSplash(m_args));
  m_frame = std::make_unique<CMainFrame>();
  m_frame->SetTipCommand([this] { ShowTipOfTheDay(); });
  m_frame->SetOnClosed([] {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
  });
  // From here a logout waits for the message loop instead of killing the start.
  WatchEndOfSession();
  if (m_frame->Create() == -1) {
    m_frame.reset();
    return FALSE;
  }

  if (!m_frame->IsDestroyed()) {
    m_frame->show();
    // Centred on the screen, keeping the size.
    QSize screen = MonitorEnv().screenSize();
    QRect g = m_frame->geometry();
    m_frame->move((screen.width() - g.width()) / 2, (screen.height() - g.height()) / 2);
    m_frame->setWindowTitle(QString::fromUtf8(GetTranslateText("WattloreSE")));
  }
  ShowTipAtStartup();
  return TRUE;
}

int CWattloreSEApp::ExitInstance() { return 0; }

int CWattloreSEApp::DoMessageBox(const char* prompt, UINT type) {
  return vxgui::MessageBox(prompt ? prompt : "", nullptr, type);
}

void CWattloreSEApp::ShowTipAtStartup() {
  if (!CSplashWnd::CommandLineShowsSplash(m_args)) return;
  CTipDlg dlg(m_frame.get());
  if (dlg.m_bStartup) m_runModal(dlg);
}

void CWattloreSEApp::ShowTipOfTheDay() {
  CTipDlg dlg(m_frame.get());
  m_runModal(dlg);
}

void CWattloreSEApp::OnEndSession() {
  if (m_frame && !m_frame->IsDestroyed()) m_frame->WindowProc(WM_QUERYENDSESSION, 0, 0);
}

// SIGTERM and SIGHUP (the desktop logs out) reach the GUI thread through a pipe; the
// session manager asks through commitDataRequest.
void CWattloreSEApp::WatchEndOfSession() {
  if (!m_endOfSession) m_endOfSession = std::make_unique<vxgui::CEndOfSession>([this] { OnEndSession(); });
}
