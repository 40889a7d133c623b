#include "ClientApp.h"

#include <clocale>

#include "ClientMainDlg.h"
#include "VxGUI/Prompt.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/VxTranslate.h"

std::unique_ptr<CClientMainDlg> CClientApp::Start(const ClientTiming& timing) {
  m_pMark = vxp::NamedObject::Create(CLIENT_INSTANCE_MARK, 128);
  if (!m_pMark || !m_pMark->IsNew()) {
    m_pMark.reset();
    return nullptr;  // another copy runs: end silently
  }
  std::string lang = vxp::ini::ReadString(vxp::ResolveInProgramFolder("local.ini"), "Language", "LocalLang", "default");
  SetLocalLang(std::string(vxp::Utf8Prefix(lang, 127)).c_str());
  std::setlocale(LC_NUMERIC, "C");
  vxgui::CPrompt::SetDefaultCaption("WattloreSEClient");

  // The client's and the service's crisis channels are one object here: two crisis
  // handlers would act on each other's messages.
  if (vxp::NamedObjectExists(SERVICE_INSTANCE_MARK)) {
    vxgui::MessageBox(GetTranslateText("The Wattlore service runs on this computer and shuts it down itself; "
                                       "WattloreSEClient is not needed here and ends."),
                      "WattloreSEClient", MB_OK | MB_ICONINFORMATION);
    m_pMark.reset();
    return nullptr;
  }
  ApplyClientPalette();
  auto dlg = std::make_unique<CClientMainDlg>(timing);
  dlg->Initialize();
  return dlg;
}
