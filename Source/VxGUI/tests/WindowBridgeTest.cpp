#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/QtTestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT WM_PING = WM_USER + 1;

// Qt's event loop runs, never the platform layer's.
using wtest::SpinUntil;

struct Received {
  UINT msg;
  WPARAM wParam;
  bool onGuiThread;
};

class Bridged {
 public:
  Bridged() : widget(std::make_unique<QWidget>()) {
    widget->setWindowTitle("监控主窗口");
    bridge = new vxgui::WindowBridge(widget.get(), [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      got.push_back({msg, w, QThread::currentThread() == QCoreApplication::instance()->thread()});
      return static_cast<LRESULT>(w) + l;
    });
  }
  std::vector<Received> got;
  std::unique_ptr<QWidget> widget;
  vxgui::WindowBridge* bridge;
};

TEST(WindowBridge, WorkerMessagesAreHandledOnTheGuiThread) {
  Bridged b;
  HWND h = b.bridge->Handle();
  ASSERT_TRUE(IsWindow(h));
  auto sent = std::async(std::launch::async, [h] {
    PostMessage(h, WM_PING, 1, 0);
    return SendMessage(h, WM_PING, 40, 2);
  });
  ASSERT_TRUE(SpinUntil([&] { return sent.wait_for(0s) == std::future_status::ready; }));
  EXPECT_EQ(sent.get(), 42);
  ASSERT_TRUE(SpinUntil([&] { return b.got.size() == 2; }));
  for (const Received& r : b.got) {
    EXPECT_EQ(r.msg, WM_PING);
    EXPECT_TRUE(r.onGuiThread);
  }
}

TEST(WindowBridge, TimersFireFromQtsLoop) {
  Bridged b;
  HWND h = b.bridge->Handle();
  ASSERT_EQ(SetTimer(h, 9, 20), 9u);
  ASSERT_TRUE(SpinUntil([&] { return b.got.size() >= 3; }));
  KillTimer(h, 9);
  for (const Received& r : b.got) {
    EXPECT_EQ(r.msg, WM_TIMER);
    EXPECT_EQ(r.wParam, 9u);
  }
}

TEST(WindowBridge, TitleFollowsTheWidgetAndHandleGoesWithIt) {
  Bridged b;
  HWND h = b.bridge->Handle();
  EXPECT_EQ(FindWindow(nullptr, "监控主窗口"), h);
  b.widget->setWindowTitle("Renamed");
  EXPECT_EQ(FindWindow(nullptr, "监控主窗口"), nullptr);
  EXPECT_EQ(FindWindow(nullptr, "Renamed"), h);

  // A worker blocked on the widget's window is released when the widget goes, before
  // the GUI thread ever handled its message.
  std::atomic<bool> started{false};
  auto sent = std::async(std::launch::async, [&] {
    started = true;
    return SendMessage(h, WM_PING, 1, 1);
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(20ms);  // lets the send reach the queue; either order is correct
  b.widget.reset();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(sent.get(), 0);
  EXPECT_TRUE(b.got.empty());
}

TEST(WindowBridge, GuiThreadSendingToAWorkerStillHandlesItsOwnWindow) {
  Bridged b;
  HWND gui = b.bridge->Handle();
  std::promise<HWND> created;
  std::thread worker([&] {
    HWND w = vxp::CreateMessageWindow(nullptr, nullptr, [gui](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
      if (msg == WM_PING) return SendMessage(gui, WM_PING, w, 0) + 1;
      PostQuitMessage(0);
      return 0;
    });
    created.set_value(w);
    vxp::RunMessageLoop();
  });
  HWND w = created.get_future().get();
  EXPECT_EQ(SendMessage(w, WM_PING, 10, 0), 11);
  PostMessage(w, WM_USER + 5, 0, 0);
  worker.join();
  ASSERT_EQ(b.got.size(), 1u);
  EXPECT_TRUE(b.got[0].onGuiThread);
}

TEST(WindowBridge, FoundAmongTheWidgetsOtherChildren) {
  QWidget widget;
  new QWidget(&widget);
  new QObject(&widget);
  auto* bridge = new vxgui::WindowBridge(&widget, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  new QWidget(&widget);
  EXPECT_EQ(widget.findChild<vxgui::WindowBridge*>(QString(), Qt::FindDirectChildrenOnly), bridge);
  QWidget plain;
  new QWidget(&plain);
  EXPECT_EQ(plain.findChild<vxgui::WindowBridge*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
}

TEST(WindowBridge, PumpNeedsTheApplicationThread) {
  EXPECT_TRUE(vxgui::InstallMessagePump());
  bool other = true;
  std::thread([&] { other = vxgui::InstallMessagePump(); }).join();
  EXPECT_FALSE(other);
}

}  // namespace
