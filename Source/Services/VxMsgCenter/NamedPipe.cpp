#include "NamedPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "VxSettings/WriteTrace.h"
#include "VxPlatform/RunFolder.h"

namespace {

// Room for the largest message in the socket buffers (the kernel doubles the value).
constexpr int kSocketBuffer = 2 * 65536;

void SetBuffers(int fd) {
  int size = kSocketBuffer;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

}  // namespace

CNamedPipe::~CNamedPipe() {
  if (m_hPipe >= 0) Close();
}

std::string CNamedPipe::PipePath(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return {};
  std::string run = vxp::RunFolder();
  if (run.empty()) return {};
  std::string path = run + "pipe/" + std::string(name);
  if (path.size() >= sizeof(sockaddr_un::sun_path)) return {};
  return path;
}

bool CNamedPipe::Create(std::string_view name, int backlog) {
  if (m_hPipe >= 0) Close();
  std::string path = PipePath(name);
  int fd = -1;
  int err = EINVAL;
  if (!path.empty()) {
    std::string dir = path.substr(0, path.rfind('/'));
    if (mkdir(dir.c_str(), 0770) == 0) chmod(dir.c_str(), 0770);  // the umask must not narrow it
    fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    err = errno;
  }
  if (fd >= 0) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, path.size());
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0770) != 0 ||
        listen(fd, backlog) != 0) {
      err = errno;
      unlink(path.c_str());
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    WriteTrace(MSGCENTER_TRACE, "CNamedPipe::Create() failed, GetLastError returned %d\n", err);
    errno = err;
    return false;
  }
  SetBuffers(fd);
  m_hPipe = fd;
  m_strPath = path;
  return true;
}

bool CNamedPipe::Close() {
  if (m_hPipe < 0) return false;
  if (!m_strPath.empty()) unlink(m_strPath.c_str());
  m_strPath.clear();
  int rc = close(m_hPipe);
  m_hPipe = -1;
  if (rc != 0) {
    WriteTrace(MSGCENTER_TRACE, "CNamedPipe::Close() failed, GetLastError returned %d\n", errno);
    return false;
  }
  return true;
}

int CNamedPipe::ConnectClient() {
  int fd = accept4(m_hPipe, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err != EAGAIN && err != EWOULDBLOCK)
      WriteTrace(MSGCENTER_TRACE, "CNamedPipe::ConnectClient() failed, GetLastError returned %d\n", err);
    errno = err;
    return -1;
  }
  SetBuffers(fd);
  return fd;
}

bool CNamedPipe::DisconnectClient() {
  if (shutdown(m_hPipe, SHUT_RDWR) != 0 && errno != ENOTCONN) {
    WriteTrace(MSGCENTER_TRACE, "CNamedPipe::DisconnectClient() failed, GetLastError returned %d\n", errno);
    return false;
  }
  return true;
}

bool CNamedPipe::Write(const void* data, size_t length, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int err = 0;
  for (;;) {
    ssize_t n = send(m_hPipe, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0 && static_cast<size_t>(n) == length) return true;
    err = n >= 0 ? EIO : errno;  // a seqpacket send is whole or nothing
    if (err == EINTR) continue;
    if (err != EAGAIN && err != EWOULDBLOCK) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      err = ETIMEDOUT;
      break;
    }
    pollfd p{m_hPipe, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
      err = errno;
      break;
    }
  }
  WriteTrace(MSGCENTER_TRACE, "CNamedPipe::Write() failed, GetLastError returned %d\n", err);
  errno = err;
  return false;
}

ssize_t CNamedPipe::Read(void* buffer, size_t size) {
  iovec iov{buffer, size};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  ssize_t n;
  do {
    n = recvmsg(m_hPipe, &msg, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n > 0 && (msg.msg_flags & MSG_TRUNC)) {
    errno = EMSGSIZE;
    n = -1;
  }
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
    int err = errno;
    WriteTrace(MSGCENTER_TRACE, "CNamedPipe::Read() failed, GetLastError returned %d\n", err);
    errno = err;
  }
  return n;
}
