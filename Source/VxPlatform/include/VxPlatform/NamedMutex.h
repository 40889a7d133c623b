// A named mutex shared between processes: a robust, recursive, process-shared pthread
// mutex in its own named object. A holder that died leaves it recoverable, as an
// abandoned Windows mutex is: the next locker gets it with LockResult::Abandoned.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "VxPlatform/NamedObject.h"

namespace vxp {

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
