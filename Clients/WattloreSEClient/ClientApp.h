// The start of the network shutdown client.
#pragma once

#include <memory>

#include "ClientTiming.h"
#include "VxPlatform/NamedObject.h"

class CClientMainDlg;

class CClientApp {
 public:
  // The instance mark, the service check, the language and the look; then the settings
  // window, initialised. Null when the program is to end (a second start, or the
  // service runs on this computer).
  std::unique_ptr<CClientMainDlg> Start(const ClientTiming& timing = {});

 private:
  std::unique_ptr<vxp::NamedObject> m_pMark;
};

inline constexpr const char* CLIENT_INSTANCE_MARK = "WattloreSEClient.exe";
inline constexpr const char* SERVICE_INSTANCE_MARK = "Global\\WattloreServiceSE";
