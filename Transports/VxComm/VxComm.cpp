#include "VxComm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "VxAPI.h"
#include "VxPlatform/SerialPort.h"
#include "VxThread.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kModule[] = "VxComm.dll";
constexpr DWORD kWriteLimitMs = 30000;
constexpr DWORD kPollStepMs = 10;
constexpr size_t kReadChunk = 4096;

// The line is gone (device removed, modem end closed): reads and writes fail quietly.
bool IsHangUp(int error) { return error == EIO || error == EBADF || error == ENXIO || error == ENODEV || error == EPIPE; }

bool SpeedOf(int baud, speed_t& speed) {
  static const struct {
    int baud;
    speed_t speed;
  } kSpeeds[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
                 {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
                 {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
                 {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
                 {576000, B576000}, {921600, B921600}, {1000000, B1000000}};
  for (const auto& s : kSpeeds)
    if (s.baud == baud) {
      speed = s.speed;
      return true;
    }
  return false;
}

// Milliseconds left until `deadline`, for poll().
int Remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : 0;
}

// The caller's limit, or a configured total (multiplier × bytes + constant) when that
// is set and shorter.
Clock::time_point Deadline(DWORD limitMs, DWORD multiplier, DWORD constant, DWORD bytes) {
  uint64_t total = uint64_t {multiplier} * bytes + constant;
  uint64_t ms = total != 0 ? std::min<uint64_t>(limitMs, total) : limitMs;
  return Clock::now() + std::chrono::milliseconds(ms);
}

}  // namespace

// Waits on the port and its own stop descriptor, so a stop never waits on a read.
class CVxComm::CReadThread : public CVxThread {
 public:
  CReadThread(CVxComm* owner, int port) : m_pOwner(owner), m_hPort(port), m_hStop(eventfd(0, EFD_CLOEXEC)) {}
  ~CReadThread() {
    Stop();
    ShutdownThread();  // before the members below go: the worker uses them
    if (m_hStop >= 0) close(m_hStop);
  }
  CReadThread(const CReadThread&) = delete;
  CReadThread& operator=(const CReadThread&) = delete;

  bool Valid() const { return m_hStop >= 0; }
  void Stop() {
    if (m_hStop < 0) return;
    uint64_t one = 1;
    ssize_t r = write(m_hStop, &one, sizeof one);
    (void)r;
  }

 protected:
  int Run() override {
    BYTE data[kReadChunk + 1];
    bool lineUp = true;
    for (;;) {
      pollfd fds[2] = {{m_hStop, POLLIN, 0}, {m_hPort, POLLIN, 0}};
      int n = poll(fds, lineUp ? 2 : 1, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents) break;
      if (!lineUp || !fds[1].revents) continue;
      if (fds[1].revents & POLLNVAL) {
        lineUp = false;
        continue;
      }
      ssize_t got = read(m_hPort, data, kReadChunk);
      if (got > 0) {
        data[got] = 0;  // handlers may take the chunk as a text
        m_pOwner->onDataReady(data, static_cast<DWORD>(got));
        continue;
      }
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got < 0 && !IsHangUp(errno)) m_pOwner->Fail("read error", errno);
      // Hung up or failing: stop reading and wait for the stop request.
      lineUp = false;
    }
    tcflush(m_hPort, TCIFLUSH);
    return 0;
  }

 private:
  CVxComm* m_pOwner;
  int m_hPort;
  int m_hStop;
};

CVxComm::CVxComm() = default;

CVxComm::~CVxComm() {
  m_pReadThread.reset();
  ClosePort();
}

void CVxComm::ClosePort() {
  if (m_hComm < 0) return;
  if (m_bLocked) ioctl(m_hComm, TIOCNXCL);  // the mode outlives us while others hold the line open
  close(m_hComm);
  m_hComm = -1;
  m_bLocked = false;
}

int CVxComm::Initialize(int port, int baud, ComReadType readType) {
  if (m_hComm >= 0) {  // the open port stays as it is, and so do its numbers
    Trace("the port already open,not close\n");
    return 0;
  }
  m_nCurrentPort = port;
  m_nCurrentBaud = baud;
  std::string path = vxp::SerialPortPath(port);
  Trace("Comm Name is: %s \n", path.empty() ? "(none)" : path.c_str());
  if (path.empty()) return 0;
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Trace("\tOPEN FAIL\n");
    return 0;
  }
  // No sharing: the lock keeps out our other processes, root included; the
  // terminal's exclusive mode keeps out other programs.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    close(fd);
    return 0;
  }
  m_bLocked = true;
  return Initialize(static_cast<PortHandle>(fd), baud, readType);
}

int CVxComm::Initialize(PortHandle handle, int baud, ComReadType readType) {
  int fd = static_cast<int>(handle);
  if (fd < 0) return 0;
  if (m_hComm >= 0) {
    if (fd != m_hComm) close(fd);
    Trace("the port already open,not close\n");
    return 0;
  }
  m_hComm = fd;
  m_nCurrentBaud = baud;
  struct stat st {};
  termios tio {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || tcgetattr(fd, &tio) != 0) {
    Trace("File handle is not a comm handle.\n");
    ClosePort();
    return 0;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || !SetBaud(baud)) {
    ClosePort();
    return 0;
  }

  if (readType == ReadBuffered) {
    auto thread = std::make_unique<CReadThread>(this, fd);
    if (!thread->Valid() || !thread->CreateThread(0)) {
      Trace("Creaate Demon Thread Failed\n");
      ClosePort();
      return 0;
    }
    thread->SetThreadPriority(THREAD_PRIORITY_HIGHEST);  // may be refused without privilege
    m_pReadThread = std::move(thread);
  } else {
    m_bDirect = true;
  }
  m_bWriterReady = true;
  return 1;
}

int CVxComm::SetBaud(int baud) {
  termios tio {};
  speed_t speed = 0;
  if (m_hComm < 0 || tcgetattr(m_hComm, &tio) != 0) return 0;
  if (!SpeedOf(baud, speed)) {
    char what[48];
    std::snprintf(what, sizeof what, "unsupported baud rate %d", baud);
    Fail(what, EINVAL);
    return 0;
  }
  COMMTIMEOUTS timeouts {m_dwReadInterval, 0, 0, 0, 0};
  onSetCommTimeouts(timeouts);

  // Raw 8N1; hardware flow control stays as the driver has it; the modem lines are
  // not waited for.
  cfmakeraw(&tio);
  tio.c_cflag &= ~CSTOPB;
  tio.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  onSetCommState(tio);
  if (tcsetattr(m_hComm, TCSANOW, &tio) != 0) {
    Fail("cannot set the line", errno);
    return 0;
  }
  m_timeouts = timeouts;
  m_nCurrentBaud = baud;
  PurgeComm(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  return 1;
}

int CVxComm::PurgeComm(DWORD flags) {
  if (m_hComm < 0) return 0;
  const bool out = flags & (PURGE_TXABORT | PURGE_TXCLEAR), in = flags & (PURGE_RXABORT | PURGE_RXCLEAR);
  if (out || in) tcflush(m_hComm, out && in ? TCIOFLUSH : out ? TCOFLUSH : TCIFLUSH);
  // The ring's consumer side may drop what waits: the reader thread only appends.
  if (in) m_nReadIndex.store(m_nWriteIndex.load(std::memory_order_acquire), std::memory_order_release);
  return 1;
}

int CVxComm::SendData(const BYTE* data, DWORD length, DWORD purgeFlags) {
  if (purgeFlags != 0) PurgeComm(purgeFlags);
  return SendData(data, length);
}

int CVxComm::SendData(const BYTE* data, DWORD length) {
  if (!m_bWriterReady || m_hComm < 0) {
    Trace("m_hCommFilePac error_W.\n");
    return 0;
  }
  if (!data) return 0;
  if (length == 0) length = static_cast<DWORD>(std::strlen(reinterpret_cast<const char*>(data)));
  const auto deadline = Deadline(kWriteLimitMs, m_timeouts.WriteTotalTimeoutMultiplier,
                                 m_timeouts.WriteTotalTimeoutConstant, length);
  DWORD done = 0;
  while (done < length) {
    ssize_t n = write(m_hComm, data + done, length - done);
    if (n > 0) {
      done += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      if (!IsHangUp(errno)) Fail("write error", errno);
      return 0;
    }
    pollfd p[2] = {{m_hComm, POLLOUT, 0}, {m_hStop, POLLIN, 0}};
    int r = poll(p, m_hStop >= 0 ? 2 : 1, Remaining(deadline));
    if (r == 0) {
      Trace("write time out\n");
      return 0;
    }
    if (r < 0 && errno != EINTR) return 0;
    if (r > 0 && p[1].revents) return 0;  // stop requested
  }
  Trace("Write bytes %lu\n", static_cast<unsigned long>(done));
  return 1;
}

// The producer: only the reader thread moves the write index.
void CVxComm::onDataReady(const BYTE* data, DWORD length) {
  unsigned w = m_nWriteIndex.load(std::memory_order_relaxed);
  for (DWORD i = 0; i < length; ++i) {
    unsigned next = (w + 1) % kRingSize;
    if (next == m_nReadIndex.load(std::memory_order_acquire)) {
      // Full: unread bytes are kept, the newest ones dropped.
      m_dwOverrun.fetch_add(length - i, std::memory_order_relaxed);
      break;
    }
    m_ring[w] = data[i];
    w = next;
    m_nWriteIndex.store(w, std::memory_order_release);
  }
}

void CVxComm::onSetCommTimeouts(COMMTIMEOUTS&) {}
void CVxComm::onSetCommState(termios&) {}
void CVxComm::onTrace(const char*) {}

void CVxComm::Trace(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  onTrace(text);
}

// Libraries have no desktop: what would be a message box is an error line.
void CVxComm::Fail(const char* text, int error) {
  InitWatch(kModule, WATCH_ERROR);
  Watch("%s (%s)\n", text, std::strerror(error));
  std::fprintf(stderr, "%s: %s (%s)\n", kModule, text, std::strerror(error));
  Trace("%s (%s)\n", text, std::strerror(error));
}

bool CVxComm::IdleStep() const {
  if (m_hStop < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollStepMs));
    return true;
  }
  pollfd p {m_hStop, POLLIN, 0};
  return !(poll(&p, 1, static_cast<int>(kPollStepMs)) > 0 && p.revents);
}

bool CVxComm::RingEmpty() const {
  return m_nReadIndex.load(std::memory_order_relaxed) == m_nWriteIndex.load(std::memory_order_acquire);
}

BYTE CVxComm::RingPeek() const { return m_ring[m_nReadIndex.load(std::memory_order_relaxed)]; }

void CVxComm::RingAdvance() {
  unsigned r = m_nReadIndex.load(std::memory_order_relaxed);
  m_nReadIndex.store((r + 1) % kRingSize, std::memory_order_release);
}

long CVxComm::DirectRead(BYTE* data, DWORD n, DWORD timeoutMs) {
  if (m_hComm < 0 || n == 0) return -1;
  const auto deadline =
      Deadline(timeoutMs, m_timeouts.ReadTotalTimeoutMultiplier, m_timeouts.ReadTotalTimeoutConstant, n);
  DWORD got = 0;
  while (got < n) {
    int wait = Remaining(deadline);
    if (got > 0 && m_timeouts.ReadIntervalTimeout != 0)
      wait = std::min(wait, static_cast<int>(std::min<DWORD>(m_timeouts.ReadIntervalTimeout, 1u << 30)));
    pollfd p[2] = {{m_hComm, POLLIN, 0}, {m_hStop, POLLIN, 0}};
    int r = poll(p, m_hStop >= 0 ? 2 : 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (r > 0 && p[1].revents)) return got > 0 ? static_cast<long>(got) : -1;
    if (r == 0) {
      if (got == 0) Trace("read time out\n");
      return got > 0 ? static_cast<long>(got) : -1;  // what came is kept
    }
    ssize_t k = read(m_hComm, data + got, n - got);
    if (k > 0) {
      got += static_cast<DWORD>(k);
      continue;
    }
    if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (k < 0 && !IsHangUp(errno)) Fail("read error", errno);
    return got > 0 ? static_cast<long>(got) : -1;
  }
  return static_cast<long>(got);
}

DWORD CVxComm::GetData(BYTE* buffer, DWORD size, DWORD timeoutMs) {
  if (!buffer || size == 0) return 0;
  if (m_bDirect) {
    long got = DirectRead(buffer, size, timeoutMs);
    return got > 0 ? static_cast<DWORD>(got) : 0;
  }
  if (!m_pReadThread) return 0;
  DWORD count = 0;
  unsigned long long waited = 0;
  while (count < size) {
    if (RingEmpty()) {
      if (!IdleStep()) break;
      waited += kPollStepMs;
      if (waited > timeoutMs) break;
      continue;
    }
    buffer[count++] = RingPeek();
    RingAdvance();
  }
  return count;
}

DWORD CVxComm::WaitForStr(BYTE* buffer, DWORD capacity, DWORD* length, const BYTE* terminator,
                          DWORD terminatorLength, DWORD timeoutMs) {
  DWORD stored = 0;
  if (length) *length = 0;
  if (!terminator || terminatorLength == 0) return 1;
  if (!buffer) capacity = 0;
  auto finish = [&](DWORD result) {
    if (length) *length = stored;
    return result;
  };
  DWORD matched = 0;
  if (m_bDirect) {
    for (;;) {
      BYTE b;
      if (DirectRead(&b, 1, timeoutMs) != 1) return finish(0);
      if (stored < capacity) buffer[stored++] = b;
      if (b == terminator[matched] && ++matched == terminatorLength) return finish(1);
    }
  }
  if (!m_pReadThread) return finish(0);
  unsigned long long waited = 0;
  for (;;) {
    if (RingEmpty()) {
      if (!IdleStep()) return finish(0);
      waited += kPollStepMs;
      if (waited > timeoutMs) return finish(0);
      continue;
    }
    BYTE b = RingPeek();
    if (stored < capacity) buffer[stored++] = b;
    // The last byte of the terminator is left in the ring for the next read.
    if (b == terminator[matched] && ++matched == terminatorLength) return finish(1);
    RingAdvance();
  }
}

void EnumerateSerialPorts(std::vector<UINT>& ports) {
  ports.clear();
  for (int com : vxp::ListSerialPorts()) ports.push_back(static_cast<UINT>(com));
}
