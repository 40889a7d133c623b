// A named mutex shared between processes: a robust, recursive, process-shared pthread
// mutex in its own named object. A holder that died leaves it recoverable, as an
// abandoned Windows mutex is: the next locker gets it with LockResult::Abandoned.
// Beside the mutex lives a wake-up counter, so the users of what the mutex guards can
// sleep until one of them announces a change, in any process.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "VxPlatform/NamedObject.h"

namespace vxp {

// A pause for a thread that spins on memory another core writes.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

class NamedMutex {
 public:
  enum class LockResult { Acquired, Abandoned, Timeout, Error };

  // Creates the mutex or opens the existing one. Returns null with errno on failure.
  static std::unique_ptr<NamedMutex> Create(std::string_view name, mode_t mode = 0660);

  ~NamedMutex() = default;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Waits at most `timeout` (monotonic clock); a negative timeout waits without limit.
  LockResult Lock(std::chrono::milliseconds timeout);
  void Unlock();
  bool IsNew() const { return object_->IsNew(); }

  // Wake-up counter: read it before looking at the guarded data, then WaitChange
  // sleeps only while no Notify came since, so a change is never missed.
  uint32_t ChangeCount() const;
  // Every waiter belongs to one or more of 32 wake groups (a bit each).
  static constexpr uint32_t kAllWaiters = 0xFFFFFFFFu;
  // Bumps the counter and wakes the waiters of every process that belong to a group in
  // `groups`; without a waiter, or with no group, it makes no system call. A waiter
  // left asleep still sees the new count once something else wakes it.
  void Notify(uint32_t groups = kAllWaiters);
  // Notify in two steps, for a caller that knows of some waiters whether they sleep:
  // Bump moves the counter, Wake then wakes `groups` as Notify does. A waiter that had
  // not begun to wait when the counter moved sees the new count and does not sleep.
  void Bump();
  void Wake(uint32_t groups);
  // Sleeps while the counter still equals `seen`, at most `timeout` (negative: without
  // limit), as a member of `groups` (not 0). True when it moved.
  bool WaitChange(uint32_t seen, std::chrono::milliseconds timeout, uint32_t groups = kAllWaiters);

  // Test hook: called in WaitChange once the caller counts as a waiter and found no
  // change, just before it sleeps. Set it only while no WaitChange runs.
  static inline void (*beforeSleepForTests)() = nullptr;

 private:
  explicit NamedMutex(std::unique_ptr<NamedObject> object) : object_(std::move(object)) {}
  std::unique_ptr<NamedObject> object_;
};

// Holds a NamedMutex for a scope; Locked() tells whether it was taken.
class NamedMutexLock {
 public:
  NamedMutexLock(NamedMutex& m, std::chrono::milliseconds timeout) : m_(m), result_(m.Lock(timeout)) {}
  ~NamedMutexLock() {
    if (Locked()) m_.Unlock();
  }
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;
  bool Locked() const {
    return result_ == NamedMutex::LockResult::Acquired || result_ == NamedMutex::LockResult::Abandoned;
  }
  NamedMutex::LockResult Result() const { return result_; }

 private:
  NamedMutex& m_;
  NamedMutex::LockResult result_;
};

}  // namespace vxp
