// The port probe program: one dialog, run modally as the main window.
#include <QApplication>
#include <clocale>

#include "PortProbeDlg.h"
#include "ProbeTrace.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/WindowBridge.h"

class CPortProbeApp {
 public:
  int InitInstance(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // the log's decimal point
    vxgui::InstallMessagePump();
    vxgui::CPrompt::SetDefaultCaption("PortProbe");
    probe::ProbeTrace(0, "CPortProbeApp::InitInstance()\n");
    CPortProbeDlg dlg;
    dlg.exec();
    return 0;
  }
};

int main(int argc, char** argv) {
  CPortProbeApp theApp;
  return theApp.InitInstance(argc, argv);
}
