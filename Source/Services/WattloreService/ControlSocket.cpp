#include "ControlSocket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "VxAPI.h"
#include "VxPlatform/RunFolder.h"

namespace {

constexpr uint32_t kMaxText = 4096;

bool FullIo(int fd, void* data, size_t size, bool write) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = write ? send(fd, p, size, MSG_NOSIGNAL) : recv(fd, p, size, 0);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

uint32_t Le32(const unsigned char* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24); }
void PutLe32(unsigned char* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

}  // namespace

std::string ControlSocketPath() {
  std::string folder = vxp::RunFolder();
  return folder.empty() ? std::string() : folder + "WattloreService.ctl";
}

CControlServer::CControlServer(HWND target) : m_target(target), m_path(ControlSocketPath()) {}

CControlServer::~CControlServer() {
  if (m_thread.joinable()) {
    uint64_t one = 1;
    (void)!write(m_wake, &one, sizeof one);
    m_thread.join();
  }
  if (m_listen >= 0) {
    close(m_listen);
    unlink(m_path.c_str());
  }
  if (m_wake >= 0) close(m_wake);
}

bool CControlServer::Listen() {
  sockaddr_un addr;
  if (!MakeAddress(m_path, addr)) return false;
  m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  m_wake = eventfd(0, EFD_CLOEXEC);
  if (m_listen < 0 || m_wake < 0) return false;
  // Only one service runs (its instance mark is taken first): what is there is stale.
  struct stat st;
  if (lstat(m_path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(m_path.c_str());
  mode_t old = umask(0177);
  bool bound = bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  umask(old);
  if (!bound || listen(m_listen, 8) != 0) {
    close(m_listen);
    m_listen = -1;
    return false;
  }
  m_thread = std::thread([this] { Serve(); });
  return true;
}

void CControlServer::Serve() {
  pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Handle(fd);
    close(fd);
  }
}

void CControlServer::Handle(int fd) {
  ucred peer{};
  socklen_t len = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || (peer.uid != 0 && peer.uid != geteuid())) {
    InitWatch("WattloreService.exe", WATCH_WARNING);
    Watch("control command from user %u refused", static_cast<unsigned>(peer.uid));
    return;
  }
  timeval timeout{2, 0};  // a silent peer must not hold the socket
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  unsigned char head[8];
  if (!FullIo(fd, head, sizeof head, false)) return;
  uint32_t size = Le32(head + 4);
  if (size > kMaxText) return;
  std::vector<char> text(size + 1, '\0');
  if (!FullIo(fd, text.data(), size, false)) return;
  COPYDATASTRUCT data;
  data.dwData = Le32(head);
  data.cbData = size;
  data.lpData = text.data();
  LRESULT answer = SendMessage(m_target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  unsigned char reply[4];
  PutLe32(reply, static_cast<uint32_t>(answer));
  FullIo(fd, reply, sizeof reply, true);
}

std::optional<int> SendControlCommand(unsigned code, const std::string& text) {
  sockaddr_un addr;
  if (!MakeAddress(ControlSocketPath(), addr) || text.size() > kMaxText) return std::nullopt;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<int> result;
  std::vector<unsigned char> request(8 + text.size());
  PutLe32(request.data(), code);
  PutLe32(request.data() + 4, static_cast<uint32_t>(text.size()));
  memcpy(request.data() + 8, text.data(), text.size());
  unsigned char reply[4];
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      FullIo(fd, request.data(), request.size(), true) && FullIo(fd, reply, sizeof reply, false))
    result = static_cast<int>(Le32(reply));
  close(fd);
  return result;
}
