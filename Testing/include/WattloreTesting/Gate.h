// A door that one thread waits at until another opens it; the opener can first wait
// until someone has reached it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wtest {

class Gate {
 public:
  // Waits until the gate is open.
  void Wait() {
    std::unique_lock<std::mutex> g(m_);
    reached_ = true;
    cv_.notify_all();
    cv_.wait(g, [&] { return open_; });
  }
  void Open() {
    std::lock_guard<std::mutex> g(m_);
    open_ = true;
    cv_.notify_all();
  }
  // True once a thread is waiting at the gate (or went through it).
  bool WaitReached(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> g(m_);
    return cv_.wait_for(g, timeout, [&] { return reached_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool reached_ = false, open_ = false;
};

}  // namespace wtest
