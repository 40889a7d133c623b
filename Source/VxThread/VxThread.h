// Worker-thread base of the suite. A subclass overrides Run, which does one pass of
// the work and is called again and again on the worker until it returns 0 or the
// owner stops the thread. The worker waits with Sleep, which returns early on a stop
// request, so a stop is seen within one pass.
//
// Suspend and resume are cooperative: the worker pauses between Run passes and inside
// Sleep while it is suspended. A worker that does not stop within the stop bound
// (10 s) is logged and abandoned, never killed. A subclass stops its thread in its own
// destructor (ShutdownThread), before its members are gone; the base destructor only
// checks that this was done.
#pragma once

#include <memory>

#include "VxPlatform/WinTypes.h"

// Priorities, as the suite names them; mapped to the thread's nice value.
enum : int {
  THREAD_PRIORITY_IDLE = -15,
  THREAD_PRIORITY_LOWEST = -2,
  THREAD_PRIORITY_BELOW_NORMAL = -1,
  THREAD_PRIORITY_NORMAL = 0,
  THREAD_PRIORITY_ABOVE_NORMAL = 1,
  THREAD_PRIORITY_HIGHEST = 2,
  THREAD_PRIORITY_TIME_CRITICAL = 15,
};

class CThreadProcess;

class CVxThread {
 public:
  CVxThread();
  CVxThread(const CVxThread&) = delete;
  CVxThread& operator=(const CVxThread&) = delete;

  // Creates the worker; `suspended` 0 starts it at once, else it waits for
  // ResumeThread (or a stop). 1 on success; 0 when a worker was already created or
  // cannot be created.
  int CreateThread(int suspended);
  // Stops the worker: resumes it, requests the stop and waits up to the stop bound.
  // 1 when a running worker was stopped or, after the bound, abandoned; 0 otherwise
  // (no worker, already ended, or called on the worker itself).
  int ShutdownThread();
  // Waits up to `ms` milliseconds (negative: no limit); 1 when the time ran out, 0 when
  // a stop was requested or there is no worker. Meant for the worker.
  int Sleep(int ms);
  // Ends the worker's current Sleep early, as if its time had run out, or its next one
  // when it is not sleeping: a worker that waits for work sleeps without a limit and is
  // woken when work comes.
  void WakeThread();
  // 1 with a live worker; the worker pauses at its next Sleep or between passes.
  int SuspendThread();
  int ResumeThread();
  UINT GetThreadID() const;             // 0 before creation
  int GetThreadPriority() const;        // -1 without a live worker
  int SetThreadPriority(int priority);  // 1 on success; 0 without a worker or privilege

  // The stop bound of ShutdownThread and of the destructor check (default 10000 ms).
  void SetStopTimeout(int ms);

 protected:
  // Called on the worker, in this order of declaration as the suite numbers them.
  virtual void ThreadExit();   // after the last Run
  virtual int Run();           // one pass; 0 ends the worker
  virtual void ThreadEntry();  // before the first Run

 public:
  virtual ~CVxThread();

 private:
  friend class CThreadProcess;
  std::shared_ptr<CThreadProcess> m_pProcess;
};
