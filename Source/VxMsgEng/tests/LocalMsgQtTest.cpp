#include <QApplication>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <thread>

#include "LMsgTestSupport.h"
#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/QtTestSupport.h"

namespace {

using namespace lmsgtest;

constexpr const char* kChannel = "Wattlore2004_Client";
constexpr UINT kMsg = 8024;
constexpr UINT X = VxMakeDataID(4, DATA_KIND_MEASURE, 0x20);

class QtApp {
 public:
  QtApp() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }

 private:
  int argc_ = 1;
  char name_[16] = "lmsg-test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

// Qt's event loop runs, never the platform layer's.
using wtest::SpinUntil;

// What the widget saw, read while the group pointer was valid.
struct Seen {
  bool onGuiThread;
  int size;
  int value;
  LPARAM param;
};

class RecordingWidget {
 public:
  RecordingWidget() : widget(std::make_unique<QWidget>()) {
    bridge = new vxgui::WindowBridge(widget.get(), [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (msg != kMsg) return 0;
      auto* group = reinterpret_cast<CVxkDataGroup*>(w);
      std::lock_guard<std::mutex> g(m);
      seen.push_back({QThread::currentThread() == QCoreApplication::instance()->thread(), group->GetSize(),
                      (*group)[X].Get_int(), l});
      return 0;
    });
  }
  size_t Count() {
    std::lock_guard<std::mutex> g(m);
    return seen.size();
  }
  std::mutex m;
  std::vector<Seen> seen;
  std::unique_ptr<QWidget> widget;
  vxgui::WindowBridge* bridge;
};

TEST_F(LMsgTest, WidgetGetsTheWindowMessageOnTheGuiThread) {
  QtApp app;
  RecordingWidget w;
  Inbox in;
  Engine receiver(in), sender(in);
  ASSERT_EQ(receiver.InitEngine(kChannel, {}, w.bridge->Handle(), kMsg, 1000, 128), 1);
  ASSERT_EQ(Attach(sender, kChannel), 1);
  ASSERT_EQ(sender.SendMsg(Ints({{X, 42}}), 77), 1);
  ASSERT_TRUE(SpinUntil([&] { return w.Count() == 1 && in.Count() == 1; }));
  const Seen s = w.seen[0];
  EXPECT_TRUE(s.onGuiThread);
  EXPECT_EQ(s.size, 1);
  EXPECT_EQ(s.value, 42);
  EXPECT_EQ(s.param, 77);
  EXPECT_EQ(in.Got()[0].param, 77u);  // OnReceive follows the window message
}

TEST_F(LMsgTest, DestroyingTheEngineWithMessagesInFlightToItsThread) {
  QtApp app;
  RecordingWidget w;
  Inbox in;
  Engine sender(in);
  auto receiver = std::make_unique<Engine>(in);
  ASSERT_EQ(receiver->InitEngine(kChannel, {}, w.bridge->Handle(), kMsg, 1000, 128), 1);
  ASSERT_EQ(Attach(sender, kChannel), 1);
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread flood([&] {
    while (!stop) {
      sender.SendMsg(Ints({{X, sent.load()}}), 1);
      ++sent;
    }
  });
  // The GUI thread does not pump now, so the receiver's thread is stuck sending to it.
  ASSERT_TRUE(wtest::WaitFor([&] { return sent.load() > 50; }));
  receiver.reset();  // pumps this thread's messages while it waits for the engine thread
  const size_t handled = w.Count();
  stop = true;
  flood.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.Count(), handled);  // nothing arrives after the engine is gone
  for (const Seen& s : w.seen) EXPECT_TRUE(s.onGuiThread);
}

}  // namespace
