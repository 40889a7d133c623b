#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "VxPlatform/Window.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT WM_PING = WM_USER + 1;
constexpr UINT WM_STOP = WM_USER + 2;

// A thread that owns one window and runs the message loop until WM_STOP.
class WindowThread {
 public:
  explicit WindowThread(vxp::WindowProc proc, const char* title = nullptr) {
    std::promise<HWND> created;
    auto ready = created.get_future();
    thread_ = std::thread([this, proc = std::move(proc), title, &created]() mutable {
      owner_ = std::this_thread::get_id();
      HWND h = vxp::CreateMessageWindow("TestWnd", title, [proc](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_STOP) {
          PostQuitMessage(static_cast<int>(w));
          return 0;
        }
        return proc ? proc(hwnd, msg, w, l) : 0;
      });
      created.set_value(h);
      exitCode_ = vxp::RunMessageLoop();
    });
    hwnd_ = ready.get();
  }
  ~WindowThread() { Stop(0); }
  int Stop(int code) {
    if (thread_.joinable()) {
      PostMessage(hwnd_, WM_STOP, static_cast<WPARAM>(code), 0);
      thread_.join();
    }
    return exitCode_;
  }
  HWND hwnd() const { return hwnd_; }
  std::thread::id owner() const { return owner_; }

 private:
  std::thread thread_;
  HWND hwnd_ = nullptr;
  std::thread::id owner_;
  int exitCode_ = -1;
};

TEST(Window, PostedAndSentMessagesRunOnTheOwnerThread) {
  std::vector<WPARAM> posted;
  std::atomic<bool> wrongThread{false};
  std::thread::id owner;
  WindowThread t([&](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (std::this_thread::get_id() != owner) wrongThread = true;
    if (msg == WM_PING) posted.push_back(w);
    return static_cast<LRESULT>(w) + l;
  });
  owner = t.owner();
  for (WPARAM i = 1; i <= 5; ++i) EXPECT_TRUE(PostMessage(t.hwnd(), WM_PING, i, 0));
  EXPECT_EQ(SendMessage(t.hwnd(), WM_USER + 9, 40, 2), 42);
  EXPECT_EQ(t.Stop(7), 7);
  EXPECT_EQ(posted, (std::vector<WPARAM>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(wrongThread);
  // The thread has ended: its window is gone with it.
  EXPECT_FALSE(IsWindow(t.hwnd()));
  EXPECT_FALSE(PostMessage(t.hwnd(), WM_PING, 0, 0));
  EXPECT_EQ(SendMessage(t.hwnd(), WM_PING, 1, 1), 0);
}

TEST(Window, SendToOwnWindowCallsTheProcedureDirectly) {
  int calls = 0;
  HWND h = vxp::CreateMessageWindow(nullptr, nullptr, [&](HWND, UINT, WPARAM w, LPARAM) -> LRESULT {
    ++calls;
    return static_cast<LRESULT>(w * 2);
  });
  EXPECT_EQ(SendMessage(h, WM_PING, 21, 0), 42);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(DestroyWindow(h));
}

TEST(Window, WaitingSenderHandlesMessagesSentToItsThread) {
  // Thread B's window, while handling A's message, sends back to A's window. A is
  // blocked in SendMessage and must still handle that.
  std::promise<HWND> aWindow;
  auto aReady = aWindow.get_future().share();
  WindowThread b([&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg != WM_PING) return 0;
    return SendMessage(aReady.get(), WM_PING, w + 1, 0) * 10;
  });
  std::atomic<LRESULT> result{-1};
  std::thread a([&] {
    HWND own = vxp::CreateMessageWindow(nullptr, nullptr, [](HWND, UINT, WPARAM w, LPARAM) -> LRESULT {
      return static_cast<LRESULT>(w) + 100;
    });
    aWindow.set_value(own);
    result = SendMessage(b.hwnd(), WM_PING, 1, 0);
    DestroyWindow(own);
  });
  a.join();
  EXPECT_EQ(result.load(), (1 + 1 + 100) * 10);
}

TEST(Window, DestroyReleasesBlockedSenders) {
  std::atomic<bool> sentArrived{false};
  std::promise<HWND> created;
  std::promise<void> destroyNow;
  std::atomic<int> handled{0};
  std::atomic<bool> gotDestroy{false};
  std::atomic<BOOL> destroyedByOther{TRUE};
  std::thread owner([&] {
    HWND h = vxp::CreateMessageWindow(nullptr, nullptr, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
      if (msg == WM_DESTROY) gotDestroy = true;
      else ++handled;
      return 1;
    });
    vxp::SetMessageNotifier([&] { sentArrived = true; });
    created.set_value(h);
    destroyNow.get_future().wait();
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
  });
  HWND h = created.get_future().get();
  destroyedByOther = DestroyWindow(h);  // not the owner
  auto sender = std::async(std::launch::async, [&] { return SendMessage(h, WM_PING, 0, 0); });
  ASSERT_TRUE(wtest::WaitFor([&] { return sentArrived.load(); }));
  destroyNow.set_value();
  EXPECT_EQ(sender.get(), 0);
  owner.join();
  EXPECT_FALSE(destroyedByOther.load());
  EXPECT_TRUE(gotDestroy);
  EXPECT_EQ(handled.load(), 0);
  EXPECT_FALSE(IsWindow(h));
}

TEST(Window, ThreadEndReleasesBlockedSenders) {
  std::atomic<bool> sentArrived{false};
  std::promise<HWND> created;
  std::promise<void> endNow;
  std::thread owner([&] {
    HWND h = vxp::CreateMessageWindow(nullptr, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    vxp::SetMessageNotifier([&] { sentArrived = true; });
    created.set_value(h);
    endNow.get_future().wait();
  });
  HWND h = created.get_future().get();
  auto sender = std::async(std::launch::async, [&] { return SendMessage(h, WM_PING, 0, 0); });
  ASSERT_TRUE(wtest::WaitFor([&] { return sentArrived.load(); }));
  endNow.set_value();
  owner.join();
  EXPECT_EQ(sender.get(), 0);
  EXPECT_FALSE(IsWindow(h));
}

TEST(Window, TimersAreQueuedOnceAndStopWhenKilled) {
  std::vector<WPARAM> ticks;
  HWND h = vxp::CreateMessageWindow(nullptr, nullptr, [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == WM_TIMER) ticks.push_back(w);
    return 0;
  });
  EXPECT_EQ(SetTimer(h, 5, 300), 5u);
  ASSERT_TRUE(vxp::NextTimerDue());
  // Several intervals pass without a pump: one WM_TIMER is waiting, not several.
  std::this_thread::sleep_for(700ms);
  MSG m;
  int got = 0;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    EXPECT_EQ(m.message, WM_TIMER);
    DispatchMessage(&m);
    ++got;
  }
  EXPECT_EQ(got, 1);
  // The loop waits for the next one.
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  DispatchMessage(&m);
  EXPECT_EQ(ticks, (std::vector<WPARAM>{5, 5}));
  EXPECT_TRUE(KillTimer(h, 5));
  EXPECT_FALSE(KillTimer(h, 5));
  EXPECT_FALSE(vxp::NextTimerDue());
  EXPECT_FALSE(vxp::WaitForMessages(50ms));
  EXPECT_EQ(SetTimer(nullptr, 1, 10), 0u);
  DestroyWindow(h);
  EXPECT_EQ(SetTimer(h, 1, 10), 0u);
}

TEST(Window, TimerOfADestroyedWindowStops) {
  HWND h = vxp::CreateMessageWindow(nullptr, nullptr, nullptr);
  SetTimer(h, 1, 10);
  PostMessage(h, WM_PING, 0, 0);
  DestroyWindow(h);
  EXPECT_FALSE(vxp::NextTimerDue());
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(Window, PeekFiltersByWindowAndRange) {
  HWND a = vxp::CreateMessageWindow(nullptr, nullptr, nullptr);
  HWND b = vxp::CreateMessageWindow(nullptr, nullptr, nullptr);
  PostMessage(a, WM_USER + 1, 1, 0);
  PostMessage(b, WM_USER + 2, 2, 0);
  PostMessage(a, WM_USER + 3, 3, 0);
  struct Case {
    HWND hwnd;
    UINT min, max, remove;
    bool found;
    WPARAM want;
  };
  const Case cases[] = {
      {b, 0, 0, PM_NOREMOVE, true, 2},
      {nullptr, WM_USER + 3, WM_USER + 3, PM_NOREMOVE, true, 3},
      {a, WM_USER + 2, WM_USER + 2, PM_NOREMOVE, false, 0},
      {nullptr, 0, 0, PM_REMOVE, true, 1},
      {nullptr, 0, 0, PM_REMOVE, true, 2},
      {nullptr, 0, 0, PM_REMOVE, true, 3},
      {nullptr, 0, 0, PM_REMOVE, false, 0},
  };
  for (const Case& c : cases) {
    MSG m;
    BOOL found = PeekMessage(&m, c.hwnd, c.min, c.max, c.remove);
    EXPECT_EQ(found, c.found ? TRUE : FALSE) << c.want;
    if (found) {
      EXPECT_EQ(m.wParam, c.want);
    }
  }
  PostQuitMessage(3);
  MSG m;
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(Window, FindWindowByClassAndTitle) {
  HWND older = vxp::CreateMessageWindow("Alarm", "报警窗口", nullptr);
  HWND newer = vxp::CreateMessageWindow("Alarm", "报警窗口", nullptr);
  HWND other = vxp::CreateMessageWindow("Other", "Monitor", nullptr);
  EXPECT_EQ(FindWindow(nullptr, "报警窗口"), newer);
  EXPECT_EQ(FindWindow("alarm", nullptr), newer);
  EXPECT_EQ(FindWindow(nullptr, "MONITOR"), other);
  EXPECT_EQ(FindWindow("Alarm", "Monitor"), nullptr);
  EXPECT_TRUE(SetWindowText(other, "Renamed"));
  EXPECT_EQ(FindWindow(nullptr, "Monitor"), nullptr);
  EXPECT_EQ(FindWindow(nullptr, "Renamed"), other);
  DestroyWindow(newer);
  EXPECT_EQ(FindWindow(nullptr, "报警窗口"), older);
  DestroyWindow(older);
  DestroyWindow(other);
  EXPECT_EQ(FindWindow("Alarm", nullptr), nullptr);
  EXPECT_FALSE(SetWindowText(other, "x"));
}

TEST(Window, CloseByDefaultDestroys) {
  bool destroyed = false;
  HWND h = vxp::CreateMessageWindow(nullptr, nullptr, [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_DESTROY) destroyed = true;
    return DefWindowProc(hwnd, msg, w, l);
  });
  PostMessage(h, WM_CLOSE, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  DispatchMessage(&m);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
