#include "VxPlatform/NamedMutex.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace vxp {
namespace {

struct Shared {
  pthread_mutex_t mutex;
};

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
  int rc;
  if (timeout.count() < 0) {
    rc = pthread_mutex_lock(&s->mutex);
  } else {
    timespec until {};
    clock_gettime(CLOCK_MONOTONIC, &until);
    long long ns = static_cast<long long>(until.tv_nsec) + (timeout.count() % 1000) * 1000000LL;
    until.tv_sec += static_cast<time_t>(timeout.count() / 1000 + ns / 1000000000LL);
    until.tv_nsec = static_cast<long>(ns % 1000000000LL);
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

void NamedMutex::Unlock() { pthread_mutex_unlock(&static_cast<Shared*>(object_->Data())->mutex); }

}  // namespace vxp
