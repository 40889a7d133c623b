// The history and event writer of the service: announces the enabled adapters on the
// service channel at start, writes each device's values into its history table at
// its save interval and records the alarm states in the event tables.
#pragma once

#include <ctime>
#include <functional>

class CMsgEngine;
class CHistoryThread;

class CVxDBSrv {
 public:
  CVxDBSrv();
  virtual ~CVxDBSrv();
  // The object owns its engine and thread: a copy would delete them twice.
  CVxDBSrv(const CVxDBSrv&) = delete;
  CVxDBSrv& operator=(const CVxDBSrv&) = delete;

  // Opens the service channel, connects to the database, loads and announces the
  // devices and starts the history thread. 1 running, 0 failed.
  int Run();

  // What the running module takes from outside (tests and benchmarks shorten them);
  // set before Run.
  struct Timing {
    std::function<std::time_t()> clock;  // empty: the system clock
    int historyPeriodMs = 60000;         // pause after each history pass
    int startWaitMs = 500;               // pause between opening the channel and loading
  };
  void SetTiming(const Timing& timing) { m_Timing = timing; }
  // Asked during the start-up's device announcements; true ends them early (set before Run).
  void SetCancel(std::function<bool()> cancel) { m_Cancel = std::move(cancel); }
  // The engine (null before Run), for tests.
  CMsgEngine* GetEngine() const { return m_pMsgEngine; }

 private:
  CMsgEngine* m_pMsgEngine = nullptr;
  CHistoryThread* m_pHistoryThread = nullptr;
  Timing m_Timing;
  std::function<bool()> m_Cancel;
};
