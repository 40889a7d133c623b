#include "HttpGetClient.h"

#include "VxPlatform/Base64.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr int kBlockSize = 2048;
constexpr int kSliceMs = 100;  // how soon a wait sees a stop request

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// What may stand in a request line: no control character, no blank that would end it early.
bool FitsRequestLine(const char* text, bool blanksAllowed) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 0x20 || *p == 0x7F || (*p == ' ' && !blanksAllowed)) return false;
  return true;
}

size_t FindNoCase(std::string_view text, std::string_view what) {
  auto it = std::search(text.begin(), text.end(), what.begin(), what.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

CHttpGetClient::CHttpGetClient() {
  std::memset(m_szRequest, 0, sizeof m_szRequest);
  std::memset(m_szHeader, 0, sizeof m_szHeader);
}

CHttpGetClient::~CHttpGetClient() { CloseSocket(); }

bool CHttpGetClient::SplitUrl(const char* url, std::string& host, std::string& path, int& port) {
  host.clear();
  path.clear();
  port = 0;
  if (!url) return false;
  std::string_view u = TrimBlanks(url);
  size_t scheme = u.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string prefix(u.substr(0, scheme + 3));
  for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (prefix != "http://") return false;
  std::string_view rest = u.substr(scheme + 3);
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  path = std::string(rest.substr(slash));
  std::string_view hostPart = rest.substr(0, slash);
  size_t colon = hostPart.find(':');
  if (colon == std::string_view::npos) {
    host = std::string(hostPart);
    port = 80;
  } else {
    host = std::string(hostPart.substr(0, colon));
    port = std::atoi(std::string(hostPart.substr(colon + 1)).c_str());
  }
  return true;
}

bool CHttpGetClient::OpenSocket() {
  CloseSocket();
  m_hSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return m_hSocket >= 0;
}

int CHttpGetClient::CloseSocket() {
  if (m_hSocket < 0) return -1;
  int rc = close(m_hSocket);
  m_hSocket = -1;
  return rc;
}

bool CHttpGetClient::WaitSocket(short events, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (m_cancel && m_cancel()) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) return false;
    pollfd p{m_hSocket, events, 0};
    int r = poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    if (r > 0) return true;  // ready, or an error the next call reports
    if (r < 0 && errno != EINTR) return false;
  }
}

bool CHttpGetClient::Connect(const char* host, int port, long microseconds) {
  if (m_hSocket < 0 || !host || port < 1 || port > 65535) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host, &addr.sin_addr) != 1) return false;
  int flags = fcntl(m_hSocket, F_GETFL);
  if (flags < 0 || fcntl(m_hSocket, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  if (connect(m_hSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS) return false;
    if (!WaitSocket(POLLOUT, 1000 + static_cast<int>(microseconds / 1000))) return false;
  }
  // Writable also means refused: the outcome is the socket's error.
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return false;
  return fcntl(m_hSocket, F_SETFL, flags) == 0;
}

bool CHttpGetClient::BuildRequest(const char* host, int port, const char* path, const char* credential) {
  std::memset(m_szRequest, 0, sizeof m_szRequest);
  if (!host || !path || !FitsRequestLine(host, false) || !FitsRequestLine(path, false)) return false;
  std::string auth;
  if (credential) {
    std::string encoded;
    Base64Encode(credential, encoded);
    auth = "Authorization: Basic " + encoded + "\r\n";
  }
  int n = std::snprintf(m_szRequest, sizeof m_szRequest,
                        "GET %s HTTP/1.0\r\nAccept: */*\r\nHost: %s:%d\r\nCatch-control: no-cache\r\n%s\r\n", path,
                        host, port, auth.c_str());
  if (n < 0 || static_cast<size_t>(n) >= sizeof m_szRequest) {
    std::memset(m_szRequest, 0, sizeof m_szRequest);
    return false;
  }
  return true;
}

int CHttpGetClient::SendData(const char* data, int length, int timeoutMs) {
  if (m_hSocket < 0 || length <= 0 || !WaitSocket(POLLOUT, timeoutMs)) return 0;
  ssize_t n = send(m_hSocket, data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
  return n > 0 ? static_cast<int>(n) : 0;
}

int CHttpGetClient::ReceiveData(char* buffer, int size, int timeoutMs) {
  if (m_hSocket < 0 || size <= 0 || !WaitSocket(POLLIN, timeoutMs)) return 0;
  ssize_t n = recv(m_hSocket, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
  return n > 0 ? static_cast<int>(n) : 0;
}

bool CHttpGetClient::SendRequest() {
  const int length = static_cast<int>(std::strlen(m_szRequest));
  if (length == 0) return false;
  for (int sent = 0; sent < length;) {
    int n = SendData(m_szRequest + sent, length - sent, m_nWaitMs);
    if (n < 1) return false;
    sent += n;
  }
  m_nHeaderLen = 0;
  std::memset(m_szHeader, 0, sizeof m_szHeader);
  while (m_nHeaderLen < static_cast<int>(sizeof m_szHeader)) {
    if (ReceiveData(m_szHeader + m_nHeaderLen, 1, m_nWaitMs) != 1) return false;
    ++m_nHeaderLen;
    if (m_nHeaderLen >= 4 && std::memcmp(m_szHeader + m_nHeaderLen - 4, "\r\n\r\n", 4) == 0) break;
  }
  return true;
}

int CHttpGetClient::ParseHeader(long& contentLength, int& status) {
  contentLength = 0;
  status = 0;
  if (m_nHeaderLen <= 0) return -1;
  std::string_view header(m_szHeader, static_cast<size_t>(m_nHeaderLen));
  if (header.size() >= 12) status = std::atoi(std::string(header.substr(9, 3)).c_str());
  // Servers write the field name in any case ("Content-Length" mostly).
  constexpr std::string_view kField = "content-length:";
  size_t at = FindNoCase(header, kField);
  if (at == std::string_view::npos) return -1;
  std::string_view rest = header.substr(at + kField.size());
  size_t end = rest.find("\r\n");
  if (end == std::string_view::npos) return -1;
  std::string value(TrimSpace(rest.substr(0, end)));
  errno = 0;
  long v = std::strtol(value.c_str(), nullptr, 10);
  if (v < 0 || errno == ERANGE) return -1;
  contentLength = v;
  return 0;
}

bool CHttpGetClient::Download(const char* url, const char* filePath) {
  std::string host, path;
  int port = 0;
  long contentLength = 0;
  int status = 0;
  if (!filePath || !SplitUrl(url, host, path, port) || !OpenSocket() || !Connect(host.c_str(), port, 10) ||
      !BuildRequest(host.c_str(), port, path.c_str(), nullptr) || !SendRequest() ||
      ParseHeader(contentLength, status) != 0 || contentLength > MAX_CONTENT_LENGTH) {
    CloseSocket();
    return false;
  }
  int fd = open(filePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (fd < 0) {
    CloseSocket();
    return false;
  }
  long total = 0;
  bool written = true;
  char block[kBlockSize];
  while (total < contentLength && written) {
    int n = ReceiveData(block, static_cast<int>(std::min<long>(kBlockSize, contentLength - total)), m_nWaitMs);
    if (n <= 0) break;
    written = write(fd, block, static_cast<size_t>(n)) == n;
    total += n;
  }
  CloseSocket();
  written = close(fd) == 0 && written;
  if (total < contentLength || !written) {
    unlink(filePath);
    return false;
  }
  return true;
}

int Base64Encode(const char* text, std::string& out) {
  out = text ? vxp::Base64Encode(text) : std::string();
  return static_cast<int>(out.size());
}

int Base64Decode(const char* text, std::string& out) {
  out.clear();
  if (!text) return 0;
  unsigned bits = 0;
  int count = 0;
  for (const char* c = text; *c; ++c) {
    const char* at = std::strchr(kAlphabet, *c);
    if (!at) continue;
    bits = (bits << 6) | static_cast<unsigned>(at - kAlphabet);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return static_cast<int>(out.size());
}
