// What the end-to-end tests of the host share: the settings of a test database and a
// local mail server, short module waits, and the host run on a thread of the test.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "NetCommCore.h"
#include "NetCommTesting.h"
#include "ServiceHost.h"
#include "VxDBSrv.h"
#include "VxWarnSrv.h"
#include "WarnSrvTesting.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"

namespace e2e {

// WattloreSE.ini for the database `db` of `server`, mail to the server on `smtpPort`,
// sound, network messages and SMS off.
inline std::string Settings(const wtest::TestDatabase& server, const std::string& db, int smtpPort) {
  return "[DATABASE]\r\nDB_NAME=" + db + "\r\nDB_HOST=" + server.Server() + "\r\nDB_USER=" + server.user +
         "\r\nDB_PASS=" + server.password + "\r\n[BASE]\r\nPort=" +
         std::to_string(wtest::FreeLoopbackPort(SOCK_DGRAM)) +
         "\r\nIsSound=0\r\nIsNetSend=0\r\n[SMS]\r\nIsSms=0\r\n[Email]\r\nIsEmail=1\r\nSmtp=127.0.0.1\r\n"
         "SmtpPort=" + std::to_string(smtpPort) + "\r\nSendMailBox=alarm@site.test\r\n";
}

// Short waits; the history clock stands in a save window of every device.
inline ModuleSetup ShortWaits() {
  ModuleSetup setup;
  setup.warnSrv = [](CVxWarnSrv& srv) {
    WarnSrvTestAccess::SetStartWait(srv, 0);
    WarnSrvTestAccess::SetCheckInterval(srv, 20);
  };
  setup.netComm = [](CVxNetComm& link) {
    netcomm::NetCommTiming timing;
    timing.startWaitMs = 0;
    timing.periodMs = 100;
    NetCommTestAccess::SetTiming(link, timing);
  };
  setup.dbSrv = [](CVxDBSrv& srv) { srv.SetTiming({[] { return std::time_t(1700000100); }, 100, 0}); };
  return setup;
}

// Runs the host with its real modules on `thread` until it quits; the result of its
// start, or -1 when it did not finish starting within 30 s.
inline int StartHost(std::thread& thread, const ModuleSetup& setup) {
  auto started = std::make_shared<std::atomic<int>>(-1);
  thread = std::thread([started, setup] {
    HostOptions options;
    options.startScanner = false;
    options.console = [](const std::string&) {};
    CServiceMainDlg host(BuiltInModules(setup), options);
    *started = host.Start();
    host.Run();
  });
  wtest::WaitFor([&] { return started->load() != -1; }, std::chrono::seconds(30));
  return started->load();
}

}  // namespace e2e
