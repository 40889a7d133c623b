// The service companion program: one instance per computer, the language of local.ini,
// and the hidden owner of the alarm window, the alarm sounds and the shutdown
// countdown, until the quit command on the service channel ends it.
#include <QApplication>
#include <clocale>
#include <memory>

#include "VxGUI/Prompt.h"
#include "VxGUI/WindowBridge.h"
#include "VxPlatform/NamedObject.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/VxTranslate.h"
#include "WattloreSESevUIDlg.h"

namespace {

std::unique_ptr<vxp::NamedObject> g_runMark;  // held until the program ends

// TRUE when this start made the mark; a second start finds it and ends silently.
BOOL IsSingleInstance() {
  g_runMark = vxp::NamedObject::Create("Global\\WattloreSESevUIRun", 128);
  if (!g_runMark) {
    vxgui::MessageBox("create FileMap failure!", "WattloreSESevUI", MB_ICONERROR);
    return FALSE;
  }
  return g_runMark->IsNew() ? TRUE : FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  // Nothing of the program is a main window: hiding the countdown must not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  vxgui::InstallMessagePump();
  if (!IsSingleInstance()) return 0;

  const std::string setting = vxp::ini::ReadString(vxp::ProgramFolder() + "local.ini", "Language", "LocalLang", "default");
  const std::string language(vxp::Utf8Prefix(setting, 128));
  SetLocalLang(language.c_str());

  {
    CWattloreSESevUIDlg dlg;
    dlg.OnInitDialog();
    QApplication::exec();
    dlg.DestroyWindow();
  }
  g_runMark.reset();
  return 0;
}
