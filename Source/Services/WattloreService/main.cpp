#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ControlSocket.h"
#include "ServiceHost.h"
#include "VxAPI.h"
#include "VxPlatform/NamedObject.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSettings/WriteTrace.h"
#include "VxShell.h"
#include "VxTranslate/VxTranslate.h"

namespace {

// "WattloreService -control <code>": one maintenance command to the running service.
int SendControl(const std::string& codeText) {
  char* end = nullptr;
  unsigned long code = strtoul(codeText.c_str(), &end, 10);
  if (codeText.empty() || *end || code > 0xFFFFFFFFul) {
    fprintf(stderr, "usage: WattloreService -control <code>\n");
    return 2;
  }
  std::optional<int> answer = SendControlCommand(static_cast<unsigned>(code), kControlMagic);
  if (!answer) {
    fprintf(stderr, "WattloreService is not running or did not take the command\n");
    return 1;
  }
  printf("%d\n", *answer);
  return *answer == 1 ? 0 : 1;
}

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Run from a terminal: SIGINT and SIGTERM stop the host as the exit command does. They
// are blocked before any thread starts, so only this one takes them.
std::thread StopOnSignals(HWND hwnd) {
  return std::thread([set = StopSignals(), hwnd] {
    int signo = 0;
    while (sigwait(&set, &signo) == 0)
      if (signo == SIGINT || signo == SIGTERM) break;
    PostMessage(hwnd, WM_COMMAND, ID_APP_EXIT_SERVICE, 0);
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() >= 2 && args[1] == "-control") return SendControl(args.size() >= 3 ? args[2] : "");

  sigset_t stops = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  WriteTrace(0, "CWattloreServiceApp::InitInstance()!\r\n");
  auto mark = vxp::NamedObject::Create("Global\\WattloreServiceSE", 128);
  if (!mark) {
    InitWatch("WattloreService.exe", WATCH_INFO);
    Watch("create FileMap failure!");
    return 1;
  }
  if (!mark->IsNew()) return 0;  // another instance runs

  CVxSysSrv service("WattloreSE");
  if (!service.InitInstance(args)) return 0;  // a verb ran, or the framework failed
  bool serviceMode = args.size() >= 2 && args[1].find("service") != std::string::npos;

  std::string language =
      vxp::ini::ReadString(vxp::ProgramFolder() + "local.ini", "Language", "LocalLang", "Englist");
  SetLocalLang(language.c_str());

  HostOptions options;
  // Tests shorten the wait between database attempts.
  if (const char* ms = getenv("WATTLORE_DB_RETRY_MS")) options.dbRetryInterval = std::chrono::milliseconds(atoi(ms));
  CServiceMainDlg host(BuiltInModules(), options);
  if (!host.Create()) return 1;
  HWND hwnd = host.GetSafeHwnd();
  std::thread signals;
  if (serviceMode)
    service.SetStopCallback([hwnd] { PostMessage(hwnd, WM_COMMAND, ID_APP_EXIT_SERVICE, 0); });
  else
    signals = StopOnSignals(hwnd);
  int started = host.Start();
  {
    CControlServer control(hwnd);
    if (started && !control.Listen()) {
      InitWatch("WattloreService.exe", WATCH_ERROR);
      Watch("cannot open the control socket %s", ControlSocketPath().c_str());
    }
    host.Run();
  }
  host.ShutDownModules();
  if (signals.joinable()) {
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
  }
  if (serviceMode) service.ServiceStop();
  return started ? 0 : 1;
}
