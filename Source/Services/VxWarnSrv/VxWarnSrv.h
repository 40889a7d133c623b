// The alarm evaluation module of the service: it judges the values on the service
// channel against the alarm definitions of each device's type and announces alarm
// state changes and alarm counts on the same channel. The service host creates it,
// starts it with Run and deletes it at shutdown.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace warnsrv {
class CMsgEngine;
class CEngineThread;
}  // namespace warnsrv

class CVxWarnSrv {
 public:
  CVxWarnSrv();
  virtual ~CVxWarnSrv();
  // The module owns its engine and thread; a copy would delete them twice.
  CVxWarnSrv(const CVxWarnSrv&) = delete;
  CVxWarnSrv& operator=(const CVxWarnSrv&) = delete;

  // Opens the service channel, loads areas, devices and alarm definitions from the
  // database of WattloreSE.ini [DATABASE] and starts the one-second check. 1 running,
  // 0 failed (the reason is in the watch log and on standard error).
  int Run();
  // With the switch on, alarm, count and failure lines also go to standard output. 1.
  int SetDebugActive(int nActive);
  // Prints the number of devices and definitions and every device; 0 before Run.
  int GetMapCount();

 private:
  friend struct WarnSrvTestAccess;
  void Stop();

  std::unique_ptr<warnsrv::CMsgEngine> m_pMsgEngine;
  std::unique_ptr<warnsrv::CEngineThread> m_pEngineThread;
  // Fixed in service; tests shorten them and bring their own clock.
  int m_nStartWait = 500;
  int m_nCheckInterval = 1000;
  std::function<std::chrono::steady_clock::time_point()> m_fnClock;
};
