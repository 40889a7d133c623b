// A message window owned by a thread of its own that runs the message loop, so an
// engine's window messages are handled while the test thread waits.
#pragma once

#include <future>
#include <thread>

#include "VxPlatform/Window.h"

class WindowThread {
 public:
  // `proc` runs on the window's thread; WM_CLOSE ends the loop.
  explicit WindowThread(vxp::WindowProc proc) {
    std::promise<HWND> created;
    thread_ = std::thread([&created, proc = std::move(proc)] {
      HWND h = vxp::CreateMessageWindow(nullptr, nullptr, [proc](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_CLOSE) PostQuitMessage(0);
        return proc(w, msg, wp, lp);
      });
      created.set_value(h);
      vxp::RunMessageLoop();
    });
    hwnd_ = created.get_future().get();
  }
  ~WindowThread() {
    PostMessage(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;
  HWND hwnd() const { return hwnd_; }

 private:
  std::thread thread_;
  HWND hwnd_;
};
