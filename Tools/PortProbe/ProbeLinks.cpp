#include "ProbeLinks.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>

#include "ProbeTrace.h"

namespace probe {

CProbeStop::CProbeStop() : m_hEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CProbeStop::~CProbeStop() {
  if (m_hEvent >= 0) close(m_hEvent);
}

void CProbeStop::Request() {
  uint64_t one = 1;
  ssize_t r = write(m_hEvent, &one, sizeof one);
  (void)r;
}

void CProbeStop::Reset() {
  uint64_t value;
  ssize_t r = read(m_hEvent, &value, sizeof value);
  (void)r;
}

bool CProbeStop::IsRequested() const {
  pollfd p {m_hEvent, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

int WaitDescriptor(int fd, short events, int timeoutMs, int stopFd) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd p[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    int r = poll(p, stopFd >= 0 ? 2 : 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) return 0;
    if (stopFd >= 0 && p[1].revents) return -1;
    return 1;  // ready, or an error the next call on fd reports
  }
}

void EnumComPorts(std::vector<UINT>& ports) { EnumerateSerialPorts(ports); }

int CreateUdpSocket(int& sock, UINT port, int family, int type, UINT options) {
  sock = -1;
  int s = socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return 0;
  int on = 1;
  bool ok = true;
  if (options & UDP_OPTION_REUSEADDR) ok = setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
  if (ok && type == SOCK_DGRAM && (options & UDP_OPTION_BROADCAST))
    ok = setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
  if (ok) {
    if (family == AF_INET6) {
      sockaddr_in6 a {};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_any;
      a.sin6_port = htons(static_cast<uint16_t>(port));
      ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    } else {
      sockaddr_in a {};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_ANY);
      a.sin_port = htons(static_cast<uint16_t>(port));
      ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
  }
  if (!ok) {
    close(s);
    return 0;
  }
  sock = s;
  return 1;
}

int SendUdp(int sock, const BYTE* data, DWORD length, uint32_t address, UINT port, DWORD timeoutMs, int stopFd) {
  if (sock < 0 || address == 0 || !data) return 0;
  if (WaitDescriptor(sock, POLLOUT, static_cast<int>(std::min<DWORD>(timeoutMs, 1u << 30)), stopFd) != 1) return 0;
  sockaddr_in to {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(static_cast<uint16_t>(port));
  for (;;) {
    ssize_t n = sendto(sock, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(length) ? 1 : 0;
  }
}

}  // namespace probe

using probe::ProbeTrace;

CJexCom::~CJexCom() { ProbeTrace(0, "\nExit jexcom\n"); }

int CJexCom::Initialize(int port, int baud, int readMode) {
  m_bReadThread = readMode == ReadBuffered;
  return CVxComm::Initialize(port, baud, m_bReadThread ? ReadBuffered : ReadDirect);
}

int CJexCom::Initialize(PortHandle handle, int baud, int readMode) {
  if (handle == PortHandle::Invalid) {
    ProbeTrace(0, "the port already open,not close\n");
    return 0;
  }
  m_bReadThread = readMode == ReadBuffered;
  return CVxComm::Initialize(handle, baud, m_bReadThread ? ReadBuffered : ReadDirect);
}

DWORD CJexCom::WaitForStr(BYTE* buffer, DWORD capacity, DWORD* length, const BYTE* expected, DWORD expectedLength,
                          DWORD timeoutMs) {
  DWORD r = CVxComm::WaitForStr(buffer, capacity, length, expected, expectedLength, timeoutMs);
  if (r && m_bReadThread && expected && expectedLength) {
    BYTE last;
    CVxComm::GetData(&last, 1, 0);  // the suite's port leaves the last matched byte in the ring
  }
  return r;
}

void CJexCom::onTrace(const char* text) {
  // Write progress is the port's chatter; everything else is worth bit 0.
  ProbeTrace(std::strncmp(text, "Write bytes", 11) == 0 ? 200 : 0, "%s", text);
}

void CJexCom::SetProbeLineState(termios& settings) {
  settings.c_cflag &= ~(PARENB | PARODD | CSTOPB | CRTSCTS);
  settings.c_iflag &= ~(INPCK | PARMRK | IXON | IXOFF | IXANY);
  settings.c_iflag |= IGNPAR;
  int fd = GetPortHandle();
  int lines = TIOCM_DTR | TIOCM_RTS;
  if (fd >= 0) ioctl(fd, TIOCMBIC, &lines);  // pseudo-terminals have no modem lines: refused, harmless
}

// ---- USB HID on hidraw ----

bool HidReportLengths(const uint8_t* d, size_t size, DWORD& inputLength, DWORD& outputLength) {
  std::map<unsigned, uint64_t> inBits, outBits;
  uint64_t reportSize = 0, reportCount = 0;
  unsigned reportId = 0;
  size_t i = 0;
  while (d && i < size) {
    const uint8_t prefix = d[i];
    if (prefix == 0xFE) {  // long item: data size in the next byte
      if (i + 1 >= size) break;
      i += 3 + d[i + 1];
      continue;
    }
    const size_t n = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (i + 1 + n > size) break;
    uint32_t value = 0;
    for (size_t k = 0; k < n; ++k) value |= static_cast<uint32_t>(d[i + 1 + k]) << (8 * k);
    const unsigned type = (prefix >> 2) & 3, tag = prefix >> 4;
    if (type == 1) {  // global
      if (tag == 7) reportSize = value;
      else if (tag == 9) reportCount = value;
      else if (tag == 8) reportId = value;
    } else if (type == 0) {  // main
      if (tag == 8) inBits[reportId] += reportSize * reportCount;
      else if (tag == 9) outBits[reportId] += reportSize * reportCount;
    }
    i += 1 + n;
  }
  auto longest = [](const std::map<unsigned, uint64_t>& bits) {
    uint64_t most = 0;
    for (const auto& [id, b] : bits) most = std::max(most, b);
    return most;
  };
  const uint64_t in = longest(inBits), out = longest(outBits);
  if (in == 0 && out == 0) return false;
  // Bounded: a report longer than a reply frame is no report of ours.
  auto length = [](uint64_t bits) { return static_cast<DWORD>(std::min<uint64_t>((bits + 7) / 8, 4096) + 1); };
  inputLength = in ? length(in) : CUsbHidDevice::kDefaultReportLength;
  outputLength = out ? length(out) : CUsbHidDevice::kDefaultReportLength;
  return true;
}

CUsbHidDevice::CUsbHidDevice(HidEnvironment environment) : m_env(std::move(environment)) {}

CUsbHidDevice::~CUsbHidDevice() { Close(); }

void CUsbHidDevice::Close() {
  if (m_hDevice >= 0) close(m_hDevice);
  m_hDevice = -1;
  m_bConnected = false;
}

std::string CUsbHidDevice::FindDevice(WORD vendor, WORD product) const {
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0003:%08X:%08X", vendor, product);
  std::vector<std::string> names;
  if (DIR* dir = opendir(m_env.sysRoot.c_str())) {
    while (dirent* e = readdir(dir))
      if (std::strncmp(e->d_name, "hidraw", 6) == 0) names.push_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::ifstream uevent(m_env.sysRoot + "/" + name + "/device/uevent");
    std::string line;
    while (std::getline(uevent, line)) {
      if (line.rfind("HID_ID=", 0) != 0) continue;
      if (strcasecmp(line.c_str() + 7, wanted) == 0) return m_env.devRoot + "/" + name;
      break;
    }
  }
  return {};
}

void CUsbHidDevice::ReadReportLengths() {
  m_dwInputLength = m_dwOutputLength = kDefaultReportLength;
  int size = 0;
  if (ioctl(m_hDevice, HIDIOCGRDESCSIZE, &size) != 0 || size <= 0) return;
  hidraw_report_descriptor desc {};
  desc.size = static_cast<__u32>(std::min(size, HID_MAX_DESCRIPTOR_SIZE));
  if (ioctl(m_hDevice, HIDIOCGRDESC, &desc) != 0) return;
  DWORD in = 0, out = 0;
  if (HidReportLengths(desc.value, desc.size, in, out)) {
    m_dwInputLength = in;
    m_dwOutputLength = out;
  }
}

int CUsbHidDevice::Open(WORD vendor, WORD product) {
  m_wVendor = vendor;
  m_wProduct = product;
  Close();
  const std::string path = FindDevice(vendor, product);
  int fd = -1;
  if (!path.empty())
    fd = m_env.opener ? m_env.opener(path) : open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    m_hDevice = fd;
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    ReadReportLengths();
    ProbeTrace(0, "Device detected\n");
  } else {
    ProbeTrace(0, "Device not detected\n");
  }
  m_bConnected = m_hDevice >= 0;
  m_tLastOpen = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  return m_bConnected ? 1 : 0;
}

int CUsbHidDevice::Gone() {
  m_bConnected = false;
  return -2;
}

namespace {

bool DeviceGoneError(int error) {
  return error == ENODEV || error == EPIPE || error == ECONNRESET || error == EIO || error == ENOTCONN;
}

// A socket in place of the device (tests) must not raise SIGPIPE.
ssize_t WriteReport(int fd, const BYTE* report, size_t length) {
  ssize_t n = send(fd, report, length, MSG_NOSIGNAL);
  if (n < 0 && errno == ENOTSOCK) n = write(fd, report, length);
  return n;
}

}  // namespace

int CUsbHidDevice::Write(const BYTE* data, DWORD length) {
  if (m_hDevice < 0) {
    ProbeTrace(0, "USB设备写句柄为空！\n");
    return -1;
  }
  const DWORD piece = m_dwOutputLength > 1 ? m_dwOutputLength - 1 : 1;
  std::vector<BYTE> report(piece + 1);
  int total = 0;
  for (DWORD done = 0; done < length;) {
    const DWORD n = std::min(piece, length - done);
    std::fill(report.begin(), report.end(), 0);
    std::memcpy(&report[1], data + done, n);  // report id 0: unnumbered reports
    ssize_t w = WriteReport(m_hDevice, report.data(), report.size());
    if (w < 0 && errno == EAGAIN) {
      ProbeTrace(10, "%d Byte start write ....\n", static_cast<int>(report.size()));
      int r = probe::WaitDescriptor(m_hDevice, POLLOUT, m_env.writeWaitMs, m_hStop);
      if (r == 0) ProbeTrace(0, "write timeout.....\n");
      if (r != 1) return 0;
      w = WriteReport(m_hDevice, report.data(), report.size());
      if (w >= 0) ProbeTrace(10, "%d Byte write end....\n", static_cast<int>(w));
    } else if (w >= 0) {
      ProbeTrace(10, "%d Byte write finished.....\n", static_cast<int>(w));
    }
    if (w < 0) {
      if (DeviceGoneError(errno)) return Gone();
      return errno == EBADF ? -1 : 0;
    }
    const int counted = static_cast<int>(w) - 1;
    if (counted <= 0) return counted;
    total += counted;
    done += n;
  }
  return total;
}

int CUsbHidDevice::Read(BYTE* buffer, DWORD n, DWORD timeoutMs) {
  if (m_hDevice < 0) {
    ProbeTrace(0, "USB设备读句柄为空！\n");
    return -1;
  }
  std::vector<BYTE> report(std::max<DWORD>(m_dwInputLength, 2));
  DWORD got = 0;
  while (got < n) {
    int r = probe::WaitDescriptor(m_hDevice, POLLIN, static_cast<int>(std::min<DWORD>(timeoutMs, 1u << 30)), m_hStop);
    if (r == 0) ProbeTrace(0, "read timeout.....\n");
    if (r != 1) return 0;
    ssize_t k = read(m_hDevice, report.data(), report.size());
    if (k == 0) return Gone();  // the peer closed
    if (k < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      if (DeviceGoneError(errno)) return Gone();
      ProbeTrace(0, "GetLastErr:%d\r\n", errno);
      return errno == EBADF ? -1 : 0;
    }
    // hidraw hands unnumbered reports without their id byte.
    const DWORD take = std::min<DWORD>(static_cast<DWORD>(k), n - got);
    std::memcpy(buffer + got, report.data(), take);
    got += take;
  }
  return static_cast<int>(got);
}
