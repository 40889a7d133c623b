#include "VxPlatform/Window.h"

#include <strings.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct ThreadQueue;

struct SentMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::shared_ptr<ThreadQueue> sender;
  LRESULT result = 0;
  bool done = false;  // guarded by the sender's queue lock
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  milliseconds interval;
  Clock::time_point due;
};

// The message queue of one thread. Everything in it is guarded by `lock`.
struct ThreadQueue {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  bool closed = false;  // the thread has ended
  std::function<void()> notifier;
  uint64_t changes = 0;

  // Called with the lock held after any change a waiting owner must see.
  void Touch() {
    ++changes;
    changed.notify_all();
    if (notifier) notifier();
  }
};

struct Window {
  uintptr_t id;
  std::string className, title;
  vxp::WindowProc proc;
  std::shared_ptr<ThreadQueue> owner;
  bool destroying = false;
};

// Windows of the process by handle, in creation order. Never destroyed: windows may
// be looked up from static destructors and ending threads.
struct Registry {
  std::mutex lock;
  std::map<uintptr_t, std::shared_ptr<Window>> windows;
  uintptr_t nextId = 0x10000;  // handles are never reused, so a stale one stays invalid
};

Registry& R() {
  static Registry* r = new Registry;
  return *r;
}

HWND ToHandle(uintptr_t id) { return reinterpret_cast<HWND>(id); }
uintptr_t ToId(HWND h) { return reinterpret_cast<uintptr_t>(h); }

DWORD NowMs() {
  return static_cast<DWORD>(std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
}

void Complete(const std::shared_ptr<SentMessage>& m, LRESULT result) {
  ThreadQueue& s = *m->sender;
  std::lock_guard<std::mutex> g(s.lock);
  m->result = result;
  m->done = true;
  s.changed.notify_all();
}

void CloseQueue(ThreadQueue& q);

// The calling thread's queue; when the thread ends its windows go and its blocked
// senders are released.
struct ThreadHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~ThreadHolder() {
    if (queue) CloseQueue(*queue);
  }
};
thread_local ThreadHolder tHolder;

const std::shared_ptr<ThreadQueue>& CurrentQueue() {
  if (!tHolder.queue) tHolder.queue = std::make_shared<ThreadQueue>();
  return tHolder.queue;
}

std::shared_ptr<Window> Find(HWND hwnd) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.windows.find(ToId(hwnd));
  return it == r.windows.end() ? nullptr : it->second;
}

void CloseQueue(ThreadQueue& q) {
  {
    Registry& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    for (auto it = r.windows.begin(); it != r.windows.end();)
      it = it->second->owner.get() == &q ? r.windows.erase(it) : std::next(it);
  }
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard<std::mutex> g(q.lock);
    q.closed = true;
    q.posted.clear();
    q.timers.clear();
    q.notifier = nullptr;
    pending.swap(q.sent);
  }
  for (auto& m : pending) Complete(m, 0);
}

LRESULT CallProc(const std::shared_ptr<Window>& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  return w->proc ? w->proc(ToHandle(w->id), msg, wParam, lParam) : 0;
}

// Handles every message sent to the calling thread, the ones that arrive meanwhile too.
void HandleSent(ThreadQueue& q) {
  for (;;) {
    std::shared_ptr<SentMessage> m;
    {
      std::lock_guard<std::mutex> g(q.lock);
      if (q.sent.empty()) return;
      m = std::move(q.sent.front());
      q.sent.pop_front();
    }
    LRESULT result = 0;
    auto w = Find(m->hwnd);
    if (w && w->owner.get() == &q) result = CallProc(w, m->msg, m->wParam, m->lParam);
    Complete(m, result);
  }
}

bool Matches(HWND filter, UINT min, UINT max, HWND hwnd, UINT msg) {
  if (filter && filter != hwnd) return false;
  return (min == 0 && max == 0) || (msg >= min && msg <= max);
}

std::optional<Clock::time_point> EarliestDue(const ThreadQueue& q) {
  std::optional<Clock::time_point> due;
  for (const Timer& t : q.timers)
    if (!due || t.due < *due) due = t.due;
  return due;
}

// Takes or copies the next posted message, WM_QUIT or due timer; lock held.
bool NextMessage(ThreadQueue& q, MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(hwnd, min, max, it->hwnd, it->message)) continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  if (q.quit && Matches(nullptr, min, max, nullptr, WM_QUIT)) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, NowMs()};
    if (remove) q.quit = false;
    return true;
  }
  auto now = Clock::now();
  for (Timer& t : q.timers) {
    if (t.due > now || !Matches(hwnd, min, max, t.hwnd, WM_TIMER)) continue;
    *out = MSG{t.hwnd, WM_TIMER, t.id, 0, NowMs()};
    if (remove) t.due = now + t.interval;
    return true;
  }
  return false;
}

bool Ready(const ThreadQueue& q) {
  if (!q.posted.empty() || q.quit) return true;
  auto due = EarliestDue(q);
  return due && *due <= Clock::now();
}

// The queue of a live window's owner, or null.
std::shared_ptr<ThreadQueue> OwnerOf(HWND hwnd) {
  auto w = Find(hwnd);
  return w ? w->owner : nullptr;
}

}  // namespace

namespace vxp {

HWND CreateMessageWindow(const char* className, const char* title, WindowProc proc) {
  auto w = std::make_shared<Window>();
  w->className = className ? className : "";
  w->title = title ? title : "";
  w->proc = std::move(proc);
  w->owner = CurrentQueue();
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  w->id = r.nextId++;
  r.windows.emplace(w->id, w);
  return ToHandle(w->id);
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  return static_cast<int>(msg.wParam);
}

bool WaitForMessages(milliseconds timeout) {
  ThreadQueue& q = *CurrentQueue();
  const auto until = Clock::now() + timeout;
  for (;;) {
    HandleSent(q);
    std::unique_lock<std::mutex> lk(q.lock);
    if (Ready(q)) return true;
    if (!q.sent.empty()) continue;
    auto wake = until;
    if (auto due = EarliestDue(q); due && *due < wake) wake = *due;
    if (Clock::now() >= until) return false;
    q.changed.wait_until(lk, wake);
  }
}

void SetMessageNotifier(std::function<void()> notifier) {
  ThreadQueue& q = *CurrentQueue();
  std::lock_guard<std::mutex> g(q.lock);
  q.notifier = std::move(notifier);
  if (q.notifier && (Ready(q) || !q.sent.empty() || !q.timers.empty())) q.notifier();
}

std::optional<Clock::time_point> NextTimerDue() {
  ThreadQueue& q = *CurrentQueue();
  std::lock_guard<std::mutex> g(q.lock);
  return EarliestDue(q);
}

}  // namespace vxp

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto q = OwnerOf(hwnd);
  if (!q) return FALSE;
  std::lock_guard<std::mutex> g(q->lock);
  if (q->closed) return FALSE;
  q->posted.push_back(MSG{hwnd, msg, wParam, lParam, NowMs()});
  q->Touch();
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hwnd);
  if (!w) return 0;
  const auto& me = CurrentQueue();
  if (w->owner == me) return CallProc(w, msg, wParam, lParam);

  auto m = std::make_shared<SentMessage>(SentMessage{hwnd, msg, wParam, lParam, me});
  {
    ThreadQueue& target = *w->owner;
    std::lock_guard<std::mutex> g(target.lock);
    if (target.closed) return 0;
    target.sent.push_back(m);
    target.Touch();
  }
  w.reset();  // the window may go while we wait; its owner completes us then
  for (;;) {
    HandleSent(*me);
    std::unique_lock<std::mutex> lk(me->lock);
    me->changed.wait(lk, [&] { return m->done || !me->sent.empty(); });
    if (m->done) return m->result;
  }
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse) {
  auto q = OwnerOf(hwnd);
  if (!q) return 0;
  milliseconds interval(std::max<UINT>(elapse, 10));
  std::lock_guard<std::mutex> g(q->lock);
  if (q->closed) return 0;
  auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  Timer t{hwnd, id, interval, Clock::now() + interval};
  if (it != q->timers.end())
    *it = t;
  else
    q->timers.push_back(t);
  q->Touch();
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto q = OwnerOf(hwnd);
  if (!q) return FALSE;
  std::lock_guard<std::mutex> g(q->lock);
  auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q->timers.end()) return FALSE;
  q->timers.erase(it);
  q->Touch();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w || w->owner != CurrentQueue()) return FALSE;
  if (w->destroying) return TRUE;
  w->destroying = true;
  CallProc(w, WM_DESTROY, 0, 0);
  {
    Registry& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    r.windows.erase(w->id);
  }
  std::vector<std::shared_ptr<SentMessage>> waiting;
  {
    ThreadQueue& q = *w->owner;
    std::lock_guard<std::mutex> g(q.lock);
    std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    for (auto it = q.sent.begin(); it != q.sent.end();) {
      if ((*it)->hwnd == hwnd) {
        waiting.push_back(std::move(*it));
        it = q.sent.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& m : waiting) Complete(m, 0);
  return TRUE;
}

HWND FindWindow(const char* className, const char* title) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  for (auto it = r.windows.rbegin(); it != r.windows.rend(); ++it) {
    const Window& w = *it->second;
    if (className && strcasecmp(w.className.c_str(), className) != 0) continue;
    if (title && strcasecmp(w.title.c_str(), title) != 0) continue;
    return ToHandle(w.id);
  }
  return nullptr;
}

BOOL SetWindowText(HWND hwnd, const char* title) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.windows.find(ToId(hwnd));
  if (it == r.windows.end()) return FALSE;
  it->second->title = title ? title : "";
  return TRUE;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
  if (!msg) return -1;
  ThreadQueue& q = *CurrentQueue();
  for (;;) {
    HandleSent(q);
    std::unique_lock<std::mutex> lk(q.lock);
    if (NextMessage(q, msg, hwnd, min, max, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (!q.sent.empty()) continue;
    // Wake for anything that arrives, or when the next timer falls due.
    const uint64_t seen = q.changes;
    auto pred = [&] { return q.changes != seen; };
    if (auto due = EarliestDue(q))
      q.changed.wait_until(lk, *due, pred);
    else
      q.changed.wait(lk, pred);
  }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  if (!msg) return FALSE;
  ThreadQueue& q = *CurrentQueue();
  HandleSent(q);
  std::lock_guard<std::mutex> g(q.lock);
  return NextMessage(q, msg, hwnd, min, max, remove & PM_REMOVE) ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  auto w = Find(msg->hwnd);
  if (!w || w->owner != CurrentQueue()) return 0;
  return CallProc(w, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& q = *CurrentQueue();
  std::lock_guard<std::mutex> g(q.lock);
  q.quit = true;
  q.quitCode = exitCode;
  q.Touch();
}
