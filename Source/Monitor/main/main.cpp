// WattloreSE, the operator's monitor.
#include <QApplication>
#include <clocale>

#include "VxGUI/WindowBridge.h"
#include "WattloreSEApp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  // A hidden main window is still running: only the frame ends the program.
  app.setQuitOnLastWindowClosed(false);
  CWattloreSEApp theApp(app.arguments());
  if (!theApp.InitInstance()) return 0;
  int rc = app.exec();
  theApp.ExitInstance();
  return rc;
}
