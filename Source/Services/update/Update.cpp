#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "UpdateScan.h"
#include "VxAPI.h"

namespace vxupdate {
namespace {

std::atomic<IUpdateProgress*> g_progress{nullptr};

struct Scan {
  explicit Scan(ScanTask t) : task(std::move(t)) {}
  ScanTask task;
  std::mutex m;
  std::condition_variable cv;
  bool running = true;
  bool wake = false;
  std::chrono::steady_clock::time_point due;
  std::chrono::milliseconds period = UpdatePeriod(1);
  vxp::http::StopSignal stop;
  std::thread thread;

  void Loop() {
    std::unique_lock<std::mutex> lock(m);
    while (running) {
      lock.unlock();
      CheckForUpdate(task, &stop);
      lock.lock();
      due = std::chrono::steady_clock::now() + period;
      // A changed period re-arms the wait from the time it was set.
      while (running && !wake && !cv.wait_until(lock, due, [&] { return !running || wake; })) {
        if (std::chrono::steady_clock::now() >= due) break;
      }
      wake = false;
    }
  }
  void Wake() {
    std::lock_guard<std::mutex> g(m);
    wake = true;
    cv.notify_all();
  }
};

void Join(Scan& scan) {
  {
    std::lock_guard<std::mutex> g(scan.m);
    scan.running = false;
    scan.cv.notify_all();
  }
  scan.stop.Stop();
  if (scan.thread.joinable()) scan.thread.join();
}

// The registered scans; its end (library unload) stops every one still live.
class Registry {
 public:
  Registry() {
    InitWatch(kModule, WATCH_ERROR);
    Watch("finished  InitInstance.......\n");
  }
  ~Registry() {
    std::map<UINT, std::shared_ptr<Scan>> left;
    {
      std::lock_guard<std::mutex> g(lock);
      left.swap(scans);
    }
    for (auto& [id, scan] : left) Join(*scan);
    std::unique_lock<std::mutex> g(lock);
    oneShotDone.wait(g, [&] { return oneShots == 0; });
    g.unlock();
    InitWatch(kModule, WATCH_ERROR);
    Watch("try to CloseUpdateProcess.......\n");
  }
  std::shared_ptr<Scan> Find(UINT id) {
    std::lock_guard<std::mutex> g(lock);
    auto it = scans.find(id);
    return it == scans.end() ? nullptr : it->second;
  }

  std::mutex lock;
  std::map<UINT, std::shared_ptr<Scan>> scans;
  UINT next = 0;
  int oneShots = 0;  // UpdateAtOnce checks still running
  std::condition_variable oneShotDone;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

IUpdateProgress* CurrentProgress() { return g_progress.load(); }

}  // namespace vxupdate

using namespace vxupdate;

// Made at library load, so the load line is written then.
[[maybe_unused]] static Registry& g_registry = TheRegistry();

UINT StartupScan(tagUPDATESCAN arg) {
  Registry& r = TheRegistry();
  auto scan = std::make_shared<Scan>(MakeTask(arg));
  std::lock_guard<std::mutex> g(r.lock);
  for (auto& [id, other] : r.scans)
    if (other->task.exeName == scan->task.exeName) return 0;
  UINT id;
  do id = ++r.next;
  while (id == 0 || r.scans.count(id));
  scan->thread = std::thread([s = scan.get()] { s->Loop(); });
  r.scans[id] = scan;
  return id;
}

int StopScan(UINT scanId) {
  if (scanId == 0) return 1;
  Registry& r = TheRegistry();
  std::shared_ptr<Scan> scan = r.Find(scanId);
  if (!scan) return 1;
  Join(*scan);  // never under the registry lock
  std::lock_guard<std::mutex> g(r.lock);
  r.scans.erase(scanId);
  return 1;
}

int SetUpdateFreq(UINT scanId, int n) {
  if (scanId == 0) return 0;
  if (std::shared_ptr<Scan> scan = TheRegistry().Find(scanId)) {
    std::lock_guard<std::mutex> g(scan->m);
    scan->period = UpdatePeriod(n);
    scan->due = std::chrono::steady_clock::now() + scan->period;
    scan->cv.notify_all();
  }
  return 1;
}

int UpdateNow(UINT scanId) {
  if (scanId == 0) return 0;
  std::shared_ptr<Scan> scan = TheRegistry().Find(scanId);
  if (!scan) return 0;
  scan->Wake();
  return 1;
}

int UpdateAtOnce(tagUPDATESCAN arg) {
  Registry& r = TheRegistry();
  {
    std::lock_guard<std::mutex> g(r.lock);
    ++r.oneShots;
  }
  std::thread([&r, task = MakeTask(arg)] {
    CheckForUpdate(task, nullptr);
    std::lock_guard<std::mutex> g(r.lock);
    --r.oneShots;
    r.oneShotDone.notify_all();
  }).detach();
  return 0;
}

void SetUpdateProgress(IUpdateProgress* progress) { g_progress = progress; }
