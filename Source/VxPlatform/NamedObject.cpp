#include "VxPlatform/NamedObject.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "VxPlatform/ProgramFolder.h"

namespace vxp {
namespace {

constexpr const char* kShmDir = "/dev/shm/";

bool SetLock(int fd, short type, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The lock file we hold must still be the one the name points to: a last holder
// removes it under its exclusive lock, and a waiter on the old file must start over.
bool StillNamed(int fd, const std::string& lockPath) {
  struct stat a {}, b {};
  return fstat(fd, &a) == 0 && stat(lockPath.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

}  // namespace

std::string ObjectName(std::string_view name) {
  for (std::string_view prefix : {"Global\\", "Local\\"})
    if (name.substr(0, prefix.size()) == prefix) {
      name.remove_prefix(prefix.size());
      break;
    }
  std::string out(name);
  for (char& c : out)
    if (c == '/' || c == '\\') c = '_';
  return out;
}

std::string ObjectPath(std::string_view name) {
  const char* prefix = std::getenv("WATTLORE_IPC_PREFIX");
  std::string p = prefix ? ObjectName(prefix) : std::string();
  return std::string(kShmDir) + "wattlore." + p + ObjectName(name);
}

std::unique_ptr<NamedObject> NamedObject::Create(std::string_view name, size_t size, mode_t mode) {
  return Open(name, size, mode, true);
}

std::unique_ptr<NamedObject> NamedObject::OpenExisting(std::string_view name) { return Open(name, 0, 0, false); }

std::unique_ptr<NamedObject> NamedObject::Open(std::string_view name, size_t size, mode_t mode, bool create) {
  if (create && size == 0) {
    errno = EINVAL;
    return nullptr;
  }
  std::unique_ptr<NamedObject> obj(new NamedObject);
  obj->path_ = ObjectPath(name);
  const std::string lockPath = obj->path_ + ".lock";

  bool alone = false;
  for (int attempt = 0;; ++attempt) {
    if (attempt > 100) {
      errno = EAGAIN;
      return nullptr;
    }
    int fd = -1;
    if (create) {
      fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
      if (fd >= 0) {
        TakeSuiteGroup(fd);
        fchmod(fd, mode);  // the umask must not widen or narrow what the caller asked
      }
      else if (errno == EEXIST)
        fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    } else {
      fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
      if (errno == ENOENT && create) continue;  // removed between the two opens
      return nullptr;
    }
    alone = SetLock(fd, F_WRLCK, false);
    if (!alone) {
      // Wait until an initialising opener has downgraded, then check whether the
      // holders we saw are still there.
      if (!SetLock(fd, F_RDLCK, true)) {
        int e = errno;
        close(fd);
        errno = e;
        return nullptr;
      }
      alone = SetLock(fd, F_WRLCK, false);
    }
    if (!StillNamed(fd, lockPath)) {
      close(fd);
      continue;
    }
    obj->lockFd_ = fd;
    break;
  }

  if (!create && alone) {
    // Nobody holds it: the object does not exist. Clean up what a crash left.
    unlink(obj->path_.c_str());
    unlink(lockPath.c_str());
    close(obj->lockFd_);
    obj->lockFd_ = -1;
    errno = ENOENT;
    return nullptr;
  }

  int dfd;
  if (alone) {
    unlink(obj->path_.c_str());
    dfd = open(obj->path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (dfd >= 0) TakeSuiteGroup(dfd);
    if (dfd >= 0 && (fchmod(dfd, mode) != 0 || ftruncate(dfd, static_cast<off_t>(size)) != 0)) {
      close(dfd);
      dfd = -1;
    }
  } else {
    dfd = open(obj->path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  }
  if (dfd < 0) {
    int e = errno;
    if (alone) unlink(obj->path_.c_str());
    errno = e;
    return nullptr;  // the destructor releases the lock
  }
  struct stat st {};
  if (fstat(dfd, &st) != 0 || (create && static_cast<size_t>(st.st_size) < size) || st.st_size == 0) {
    close(dfd);
    errno = EINVAL;
    return nullptr;
  }
  obj->size_ = static_cast<size_t>(st.st_size);
  obj->owner_ = st.st_uid;
  void* p = mmap(nullptr, obj->size_, PROT_READ | PROT_WRITE, MAP_SHARED, dfd, 0);
  close(dfd);
  if (p == MAP_FAILED) return nullptr;
  obj->data_ = p;
  obj->new_ = alone;
  if (alone) SetLock(obj->lockFd_, F_RDLCK, false);  // atomic downgrade: others may join now
  return obj;
}

NamedObject::~NamedObject() {
  if (data_) munmap(data_, size_);
  if (lockFd_ < 0) return;
  // The last holder removes the object, so nothing of it stays in /dev/shm.
  if (SetLock(lockFd_, F_WRLCK, false)) {
    unlink(path_.c_str());
    unlink((path_ + ".lock").c_str());
  }
  close(lockFd_);
}

bool TakeSuiteGroup(int fd) {
  struct stat folder {}, own {};
  const std::string path = ProgramFolder();
  if (path.empty() || stat(path.c_str(), &folder) != 0 || fstat(fd, &own) != 0) return false;
  const gid_t group = folder.st_gid;
  if (own.st_gid == group) return true;
  bool allowed = geteuid() == 0 || getegid() == group;
  if (!allowed) {
    const int n = getgroups(0, nullptr);
    std::vector<gid_t> groups(n > 0 ? size_t(n) : 0);
    if (n > 0 && getgroups(n, groups.data()) == n)
      for (gid_t g : groups) allowed = allowed || g == group;
  }
  return allowed && fchown(fd, static_cast<uid_t>(-1), group) == 0;
}

bool NamedObjectExists(std::string_view name) {
  std::string lockPath = ObjectPath(name) + ".lock";
  int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  bool held = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  close(fd);
  return held;
}

}  // namespace vxp
