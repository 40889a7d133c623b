#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ControlSocket.h"
#include "NetCommTesting.h"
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

// Run from a terminal: SIGINT and SIGTERM stop the host as the stop control does, and
// so does every repeat, which the host only notes. They are blocked in every other
// thread, so only this one takes them.
class CStopOnSignals {
 public:
  explicit CStopOnSignals(CServiceMainDlg& host) {
    sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_thread = std::thread([this, set, &host] {
      int signo = 0;
      while (sigwait(&set, &signo) == 0 && !m_done) host.RequestStop();
    });
  }
  ~CStopOnSignals() {
    m_done = true;
    pthread_kill(m_thread.native_handle(), SIGTERM);
    m_thread.join();
  }
  CStopOnSignals(const CStopOnSignals&) = delete;
  CStopOnSignals& operator=(const CStopOnSignals&) = delete;

 private:
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() >= 2 && args[1] == "-control") return SendControl(args.size() >= 3 ? args[2] : "");

  // Every thread started from here on must leave SIGINT and SIGTERM to the one that
  // takes them; only the main thread lets them act while a verb runs.
  sigset_t stops = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  WriteTrace(0, "CWattloreServiceApp::InitInstance()!\r\n");
  // Declared first so it goes last: the mark outlives every other object.
  std::unique_ptr<vxp::NamedObject> mark;

  HostOptions options;
  // Tests shorten the wait between database attempts.
  if (const char* ms = getenv("WATTLORE_DB_RETRY_MS")) options.dbRetryInterval = std::chrono::milliseconds(atoi(ms));
  // Tests poll their simulated adapters every few hundred milliseconds, not every minute.
  ModuleSetup setup;
  if (const char* ms = getenv("WATTLORE_POLL_MS"); ms && atoi(ms) > 0)
    setup.netComm = [period = atoi(ms)](CVxNetComm& link) {
      netcomm::NetCommTiming timing;
      timing.periodMs = period;
      NetCommTestAccess::SetTiming(link, timing);
    };
  // Made before the service framework, which calls it on a stop signal until it is gone.
  CServiceMainDlg host(BuiltInModules(setup), options);

  // The verbs (install, start, stop, remove, help) run before the instance mark is
  // taken: stop and remove are meant for the instance that runs.
  CVxSysSrv service("WattloreSE");
  service.SetStopCallback([&host] { host.RequestStop(); });
  pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);  // "-service" blocks them again itself
  if (!service.InitInstance(args)) return service.ExitCode();
  bool serviceMode = args.size() >= 2 && args[1].find("service") != std::string::npos;
  std::unique_ptr<CStopOnSignals> signals;
  if (!serviceMode) signals = std::make_unique<CStopOnSignals>(host);

  mark = vxp::NamedObject::Create("Global\\WattloreServiceSE", 128);
  if (!mark) {
    InitWatch("WattloreService.exe", WATCH_INFO);
    Watch("create FileMap failure!");
    return 1;
  }
  if (!mark->IsNew()) return 0;  // another instance runs

  std::string language =
      vxp::ini::ReadString(vxp::ProgramFolder() + "local.ini", "Language", "LocalLang", "Englist");
  SetLocalLang(language.c_str());

  if (!host.Create()) return 1;
  HWND hwnd = host.GetSafeHwnd();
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
  signals.reset();
  if (serviceMode) service.ServiceStop();
  return started || host.Stopped() ? 0 : 1;
}
