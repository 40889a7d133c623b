// The network shutdown client: one program on the desktop of the logged-in user.
#include <QApplication>
#include <clocale>

#include "ClientApp.h"
#include "ClientMainDlg.h"
#include "ClientTray.h"
#include "VxGUI/EndOfSession.h"
#include "VxGUI/WindowBridge.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);  // the window hides; only "Exit" ends
  vxgui::InstallMessagePump();
  CClientApp client;
  auto dlg = client.Start();
  if (!dlg) return 0;
  QObject::connect(dlg.get(), &QDialog::finished, &app, [](int code) { QApplication::exit(code == 1 ? 0 : code); });
  // Logging out ends the client as "Exit" does: a managed client says it leaves.
  vxgui::CEndOfSession endOfSession([&dlg] { dlg->OnCommand(ID_CLIENT_EXIT); });
  int code = app.exec();
  dlg.reset();
  return code;
}
