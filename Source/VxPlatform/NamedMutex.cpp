#include "VxPlatform/NamedMutex.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

namespace vxp {
namespace {

struct Shared {
  pthread_mutex_t mutex;
  std::atomic<uint32_t> changes;  // a shared futex word: no FUTEX_PRIVATE_FLAG
  // Threads inside WaitChange, of every process: Notify makes the wake call, which costs
  // far more than the change itself, only when one may sleep. A waiter killed inside
  // leaves the count high, and every Notify wakes as it did without the count.
  std::atomic<uint32_t> waiters;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

long Futex(std::atomic<uint32_t>* word, int op, uint32_t value, const timespec* timeout, uint32_t bits) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, timeout, nullptr, bits);
}

Shared* Get(const std::unique_ptr<NamedObject>& object) { return static_cast<Shared*>(object->Data()); }

// Tries of the lock before it sleeps, each followed by a short pause (about 5 µs in all).
constexpr int kLockSpins = 50;

// The monotonic clock's time `timeout` from now, as the absolute waits take it.
timespec MonotonicAfter(std::chrono::milliseconds timeout) {
  timespec until {};
  clock_gettime(CLOCK_MONOTONIC, &until);
  const long long ns = static_cast<long long>(until.tv_nsec) + (timeout.count() % 1000) * 1000000LL;
  until.tv_sec += static_cast<time_t>(timeout.count() / 1000 + ns / 1000000000LL);
  until.tv_nsec = static_cast<long>(ns % 1000000000LL);
  return until;
}

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::Create(std::string_view name, mode_t mode) {
  auto object = NamedObject::Create(name, sizeof(Shared), mode);
  if (!object) return nullptr;
  if (object->IsNew()) {
    // Only the first holder initialises; others wait on the object lock meanwhile.
    auto* s = static_cast<Shared*>(object->Data());
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int rc = pthread_mutex_init(&s->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
      errno = rc;
      return nullptr;
    }
  }
  return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(object)));
}

NamedMutex::LockResult NamedMutex::Lock(std::chrono::milliseconds timeout) {
  auto* s = static_cast<Shared*>(object_->Data());
  // Holds are short: a few tries usually get the mutex without the futex sleep and
  // wake-up, which cost far more than a hold (on a virtual machine, tens of µs).
  int rc = EBUSY;
  for (int i = 0; i < kLockSpins && rc == EBUSY; ++i) {
    rc = pthread_mutex_trylock(&s->mutex);
    if (rc == EBUSY)
      for (int j = 0; j < 8; ++j) CpuRelax();
  }
  if (rc == EBUSY && timeout.count() < 0) {
    rc = pthread_mutex_lock(&s->mutex);
  } else if (rc == EBUSY) {
    const timespec until = MonotonicAfter(timeout);
    do {
      rc = pthread_mutex_clocklock(&s->mutex, CLOCK_MONOTONIC, &until);
    } while (rc == EINTR);
  }
  switch (rc) {
    case 0:
      return LockResult::Acquired;
    case EOWNERDEAD:
      pthread_mutex_consistent(&s->mutex);
      return LockResult::Abandoned;
    case ETIMEDOUT:
      return LockResult::Timeout;
    default:
      return LockResult::Error;
  }
}

void NamedMutex::Unlock() { pthread_mutex_unlock(&Get(object_)->mutex); }

uint32_t NamedMutex::ChangeCount() const { return Get(object_)->changes.load(std::memory_order_acquire); }

// The bump and the look at the waiters, like the waiter's count and its look at the
// counter, are sequentially consistent: either Notify sees the waiter, or the waiter
// sees the new count (and FUTEX_WAIT_BITSET compares the word again in the kernel).
void NamedMutex::Notify(uint32_t groups) {
  Bump();
  Wake(groups);
}

void NamedMutex::Bump() { Get(object_)->changes.fetch_add(1, std::memory_order_seq_cst); }

void NamedMutex::Wake(uint32_t groups) {
  Shared* s = Get(object_);
  if (groups != 0 && s->waiters.load(std::memory_order_seq_cst) != 0)
    Futex(&s->changes, FUTEX_WAKE_BITSET, INT_MAX, nullptr, groups);
}

bool NamedMutex::WaitChange(uint32_t seen, std::chrono::milliseconds timeout, uint32_t groups) {
  Shared* s = Get(object_);
  auto* word = &s->changes;
  if (groups == 0) groups = kAllWaiters;  // the kernel refuses an empty set
  // FUTEX_WAIT_BITSET takes an absolute time on the monotonic clock.
  const timespec until = timeout.count() >= 0 ? MonotonicAfter(timeout) : timespec{};
  s->waiters.fetch_add(1, std::memory_order_seq_cst);
  bool changed = false;
  for (;;) {
    if (word->load(std::memory_order_seq_cst) != seen) {
      changed = true;
      break;
    }
    if (beforeSleepForTests) beforeSleepForTests();
    // EAGAIN: the word moved before we slept; EINTR: a signal; ETIMEDOUT: the end.
    const long rc = Futex(word, FUTEX_WAIT_BITSET, seen, timeout.count() < 0 ? nullptr : &until, groups);
    if (rc != 0 && errno == ETIMEDOUT) {
      changed = word->load(std::memory_order_seq_cst) != seen;
      break;
    }
  }
  s->waiters.fetch_sub(1, std::memory_order_seq_cst);
  return changed;
}

}  // namespace vxp
