// The monitor's application object: one instance per computer, the interface
// language, the main frame, and the tip of the day.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "VxPlatform/WinTypes.h"

class CMainFrame;
class QDialog;
namespace vxgui {
class CEndOfSession;
}
namespace vxp {
class NamedObject;
}

class CWattloreSEApp {
 public:
  explicit CWattloreSEApp(QStringList args);
  ~CWattloreSEApp();

  // FALSE: the process ends at once (a second instance, or no main window).
  BOOL InitInstance();
  int ExitInstance();
  // Every box of the program: the translated caption, owned by the main window.
  int DoMessageBox(const char* prompt, UINT type);
  void ShowTipAtStartup();
  void ShowTipOfTheDay();
  static BOOL IsNT6OrLater() { return TRUE; }

  CMainFrame* MainFrame() const { return m_frame.get(); }
  // How modal dialogs run (tests answer them).
  void SetModalRunner(std::function<int(QDialog&)> run) { m_runModal = std::move(run); }
  // The end of the desktop session (SIGTERM, SIGHUP, the session manager): the frame
  // closes without telling the service.
  void OnEndSession();

 private:
  void WatchEndOfSession();

  QStringList m_args;
  std::unique_ptr<vxp::NamedObject> m_mark;
  std::unique_ptr<CMainFrame> m_frame;
  std::function<int(QDialog&)> m_runModal;
  std::unique_ptr<vxgui::CEndOfSession> m_endOfSession;
};
