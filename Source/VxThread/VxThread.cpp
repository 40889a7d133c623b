#include "VxThread.h"

#include <cxxabi.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <string>
#include <thread>
#include <typeinfo>

#include "VxAPI.h"

namespace {

constexpr const char* kModule = "VxThread.dll";
constexpr int kDefaultStopTimeoutMs = 10000;

UINT CurrentThreadID() { return static_cast<UINT>(gettid()); }

// Windows priorities as nice values of the thread.
struct PriorityNice {
  int priority;
  int nice;
};
constexpr PriorityNice kPriorities[] = {
    {THREAD_PRIORITY_TIME_CRITICAL, -20}, {THREAD_PRIORITY_HIGHEST, -10},    {THREAD_PRIORITY_ABOVE_NORMAL, -5},
    {THREAD_PRIORITY_NORMAL, 0},          {THREAD_PRIORITY_BELOW_NORMAL, 5}, {THREAD_PRIORITY_LOWEST, 10},
    {THREAD_PRIORITY_IDLE, 19},
};

int NiceToPriority(int nice) {
  // The nearest named priority: nice values set by others need not be one of ours.
  const PriorityNice* best = &kPriorities[0];
  for (const auto& p : kPriorities)
    if (std::abs(p.nice - nice) < std::abs(best->nice - nice)) best = &p;
  return best->priority;
}

}  // namespace

// The state shared by the owner and its worker. The worker keeps its own reference,
// so a worker that was abandoned or orphaned never touches freed state.
class CThreadProcess {
 public:
  explicit CThreadProcess(CVxThread* owner) : m_pOwner(owner) {}

  static void Body(std::shared_ptr<CThreadProcess> self);

  // Waits, with the lock held, until the worker has ended or `ms` passed.
  bool WaitEnded(std::unique_lock<std::mutex>& l, int ms) {
    return m_cv.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_bEnded; });
  }

  // Requests the stop and waits for the worker within the bound; abandons it after.
  // Called with the lock held and a live worker; the lock is released on return.
  // 1 when it ended, 0 when it was abandoned.
  int StopAndWait(std::unique_lock<std::mutex>& l) {
    m_bStop = true;
    m_nSuspend = 0;  // a suspended worker must see the stop
    m_cv.notify_all();
    const bool ended = WaitEnded(l, m_nStopTimeoutMs);
    if (!ended) m_bOrphaned = true;
    m_bHandle = false;
    std::thread t = std::move(m_thread);
    l.unlock();
    if (ended) {
      t.join();
      return 1;
    }
    // Never killed: it may hold locks or be halfway through a write.
    InitWatch(kModule, WATCH_ERROR);
    Watch("TIME OUT:0x%X ...\n", m_nThreadID.load());
    t.detach();
    return 0;
  }

  std::mutex m_lock;
  std::condition_variable m_cv;
  std::thread m_thread;
  CVxThread* m_pOwner;
  std::atomic<UINT> m_nThreadID{0};
  int m_nStopTimeoutMs = kDefaultStopTimeoutMs;
  int m_nSuspend = 0;
  bool m_bCreated = false;   // CreateThread succeeded once; a worker is never made twice
  bool m_bHandle = false;    // the worker has not been stopped or joined yet
  bool m_bStarted = false;   // the worker has published its id
  bool m_bStop = false;      // the stop event is set
  bool m_bWake = false;      // WakeThread was called: the next Sleep ends at once
  bool m_bEnded = false;     // the worker's body has finished (its stop event released)
  bool m_bOrphaned = false;  // the owner is gone or gave up: the worker must not call it
};

// The worker shows its class in top -H, ps -L and /proc (at most 15 characters).
static void NameThisThread(const std::type_info& type) {
  int status = 0;
  char* made = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && made ? made : type.name();
  std::free(made);
  const size_t colon = name.rfind("::");
  if (colon != std::string::npos) name.erase(0, colon + 2);
  name.resize(std::min<size_t>(name.size(), 15));
  pthread_setname_np(pthread_self(), name.c_str());
}

void CThreadProcess::Body(std::shared_ptr<CThreadProcess> self) {
  CThreadProcess& p = *self;
  CVxThread* owner;
  {
    std::unique_lock<std::mutex> l(p.m_lock);
    p.m_nThreadID = CurrentThreadID();
    p.m_bStarted = true;
    p.m_cv.notify_all();
    // Created suspended: nothing runs until a resume or a stop.
    p.m_cv.wait(l, [&p] { return p.m_nSuspend == 0 || p.m_bStop; });
    owner = p.m_bOrphaned ? nullptr : p.m_pOwner;
  }
  if (!owner) {
    VX_WATCH_ERROR(kModule, "pThis != NULL");
  } else {
    NameThisThread(typeid(*owner));
    owner->ThreadEntry();
    bool orphaned = false;
    for (;;) {
      {
        std::unique_lock<std::mutex> l(p.m_lock);
        // Between passes the worker honours a suspension.
        p.m_cv.wait(l, [&p] { return p.m_nSuspend == 0 || p.m_bStop || p.m_bOrphaned; });
        orphaned = p.m_bOrphaned;
        if (p.m_bStop || orphaned) break;
      }
      if (!owner->Run()) break;
    }
    if (!orphaned) {
      std::lock_guard<std::mutex> l(p.m_lock);
      orphaned = p.m_bOrphaned;
    }
    if (!orphaned) owner->ThreadExit();
  }
  std::lock_guard<std::mutex> l(p.m_lock);
  p.m_bEnded = true;
  p.m_cv.notify_all();
}

CVxThread::CVxThread() : m_pProcess(std::make_shared<CThreadProcess>(this)) {}

CVxThread::~CVxThread() {
  CThreadProcess& p = *m_pProcess;
  std::unique_lock<std::mutex> l(p.m_lock);
  if (!p.m_bHandle) return;
  if (p.m_nThreadID == CurrentThreadID()) {
    // Deleted from its own worker: the worker keeps the shared state and leaves
    // without calling this object again.
    p.m_bOrphaned = true;
    p.m_bHandle = false;
    p.m_thread.detach();
    l.unlock();
    InitWatch(kModule, WATCH_ERROR);
    Watch("*** ERROR  *** Release Thread By MySelf ****\n");
    VX_WATCH_ERROR(kModule, "FALSE");
    return;
  }
  if (p.m_bEnded) {
    std::thread t = std::move(p.m_thread);
    p.m_bHandle = false;
    l.unlock();
    t.join();
    return;
  }
  // The subclass should have stopped its worker in its own destructor: the worker
  // may still be calling into parts of the object that are already gone.
  const UINT id = p.m_nThreadID;
  l.unlock();
  InitWatch(kModule, WATCH_ERROR);
  Watch("Try Stop Thread:0x%X ...\n", id);
  VX_WATCH_ERROR(kModule, "ShutdownThread() before the destructor");
  l.lock();
  if (p.m_bHandle) p.StopAndWait(l);
}

int CVxThread::CreateThread(int suspended) {
  CThreadProcess& p = *m_pProcess;
  std::unique_lock<std::mutex> l(p.m_lock);
  if (p.m_bCreated) {
    l.unlock();
    InitWatch(kModule, WATCH_WARNING);
    Watch("The Thread Start Already.....\n");
    return 0;
  }
  p.m_nSuspend = 1;
  try {
    p.m_thread = std::thread(&CThreadProcess::Body, m_pProcess);
  } catch (const std::system_error&) {
    l.unlock();
    InitWatch(kModule, WATCH_WARNING);
    Watch("*** Thread Create Failed \n");
    return 0;
  }
  p.m_bCreated = true;
  p.m_bHandle = true;
  p.m_cv.wait(l, [&p] { return p.m_bStarted; });
  const UINT id = p.m_nThreadID;
  l.unlock();
  InitWatch(kModule, WATCH_PROGRESS);
  Watch("Thread:0x%X Create Successs...\n", id);
  if (!suspended) ResumeThread();
  return 1;
}

int CVxThread::ShutdownThread() {
  CThreadProcess& p = *m_pProcess;
  InitWatch(kModule, WATCH_PROGRESS);
  Watch("Try Stop Thread:0x%X ...\n", p.m_nThreadID.load());
  std::unique_lock<std::mutex> l(p.m_lock);
  if (p.m_bHandle && p.m_nThreadID == CurrentThreadID()) {
    l.unlock();
    InitWatch(kModule, WATCH_ERROR);
    Watch("*** ERROR  *** Termianl Thread By MySelf ****\n");
    VX_WATCH_ERROR(kModule, "FALSE");
    return 0;
  }
  // No worker to stop: never created, ended by itself, or stopped before.
  if (!p.m_bHandle || p.m_bEnded) {
    std::thread t;
    if (p.m_bHandle) t = std::move(p.m_thread);
    p.m_bHandle = false;
    l.unlock();
    if (t.joinable()) t.join();
    InitWatch(kModule, WATCH_ERROR);
    Watch("The Thread already exit.. %x..\n", p.m_nThreadID.load());
    return 0;
  }
  p.StopAndWait(l);
  return 1;
}

int CVxThread::Sleep(int ms) {
  CThreadProcess& p = *m_pProcess;
  const bool onWorker = p.m_nThreadID == CurrentThreadID();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
  std::unique_lock<std::mutex> l(p.m_lock);
  if (!p.m_bCreated || p.m_bEnded) return 0;
  for (;;) {
    if (p.m_bStop) return 0;
    const bool timeUp = p.m_bWake || (ms >= 0 && std::chrono::steady_clock::now() >= deadline);
    // A suspended worker stays in its sleep until it is resumed.
    if (timeUp && !(onWorker && p.m_nSuspend > 0)) {
      p.m_bWake = false;
      return 1;
    }
    if (timeUp || ms < 0)
      p.m_cv.wait(l);
    else
      p.m_cv.wait_until(l, deadline);
  }
}

void CVxThread::WakeThread() {
  CThreadProcess& p = *m_pProcess;
  std::lock_guard<std::mutex> l(p.m_lock);
  p.m_bWake = true;
  p.m_cv.notify_all();
}

int CVxThread::SuspendThread() {
  CThreadProcess& p = *m_pProcess;
  std::lock_guard<std::mutex> l(p.m_lock);
  if (!p.m_bHandle || p.m_bEnded) return 0;
  ++p.m_nSuspend;
  return 1;
}

int CVxThread::ResumeThread() {
  CThreadProcess& p = *m_pProcess;
  std::lock_guard<std::mutex> l(p.m_lock);
  if (!p.m_bHandle || p.m_bEnded) return 0;
  if (p.m_nSuspend > 0 && --p.m_nSuspend == 0) p.m_cv.notify_all();
  return 1;
}

UINT CVxThread::GetThreadID() const { return m_pProcess->m_nThreadID; }

int CVxThread::GetThreadPriority() const {
  CThreadProcess& p = *m_pProcess;
  // Under the lock the worker cannot end, so its id names no other thread.
  std::lock_guard<std::mutex> l(p.m_lock);
  if (!p.m_bHandle || p.m_bEnded) return -1;
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(p.m_nThreadID));
  if (nice == -1 && errno != 0) return -1;
  return NiceToPriority(nice);
}

int CVxThread::SetThreadPriority(int priority) {
  CThreadProcess& p = *m_pProcess;
  std::lock_guard<std::mutex> l(p.m_lock);
  if (!p.m_bHandle || p.m_bEnded) return 0;
  for (const auto& e : kPriorities)
    if (e.priority == priority) return setpriority(PRIO_PROCESS, static_cast<id_t>(p.m_nThreadID), e.nice) == 0 ? 1 : 0;
  return 0;  // not a priority the suite knows
}

void CVxThread::SetStopTimeout(int ms) {
  std::lock_guard<std::mutex> l(m_pProcess->m_lock);
  m_pProcess->m_nStopTimeoutMs = ms < 0 ? 0 : ms;
}

void CVxThread::ThreadExit() {
  InitWatch(kModule, WATCH_PROGRESS);
  Watch("Thread 0x%X Exit ...\n", GetThreadID());
}

int CVxThread::Run() {
  Sleep(5000);
  return 0;
}

void CVxThread::ThreadEntry() {
  InitWatch(kModule, WATCH_PROGRESS);
  Watch("Thread 0x%X Entry....\n", GetThreadID());
}
