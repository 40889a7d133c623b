// The sender of a channel worker.
#pragma once

#include <memory>
#include <mutex>

// A sender that the worker thread makes and drops while other threads may stop it.
template <class T>
class CWorkerSender {
 public:
  T* Get() {
    std::lock_guard<std::mutex> l(m_cs);
    return m_p.get();
  }
  // A new sender; none once stopped.
  T* Make() {
    std::lock_guard<std::mutex> l(m_cs);
    if (m_bStopped) return nullptr;
    m_p = std::make_unique<T>();
    return m_p.get();
  }
  // Only the worker thread (or the destructor after it) drops the sender.
  void Reset() {
    std::unique_ptr<T> old;
    std::lock_guard<std::mutex> l(m_cs);
    old.swap(m_p);
  }
  // Any thread: a send in progress ends and no sender is made any more.
  void Stop() {
    std::lock_guard<std::mutex> l(m_cs);
    m_bStopped = true;
    if constexpr (requires(T & t) { t.Stop(); })
      if (m_p) m_p->Stop();
  }

 private:
  std::mutex m_cs;
  std::unique_ptr<T> m_p;
  bool m_bStopped = false;
};
