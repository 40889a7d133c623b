#include "MailConnection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace maildispatch {
namespace {

// A reply line longer than the 1000-byte reply buffer, or a reply of more lines than
// any server sends, is refused instead of growing without bound.
constexpr size_t kMaxReplyLine = 1000;
constexpr size_t kMaxReplyLines = 100;
constexpr size_t kMaxReplyText = 999;

// OpenSSL's own socket BIO writes with write(), which raises SIGPIPE on a closed peer;
// a library must not change the process's signal handling, so TLS goes through send()
// with MSG_NOSIGNAL.
int BioWrite(BIO* bio, const char* data, int length) {
  BIO_clear_retry_flags(bio);
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
  ssize_t n = send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

int BioRead(BIO* bio, char* data, int length) {
  BIO_clear_retry_flags(bio);
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
  ssize_t n = recv(fd, data, static_cast<size_t>(length), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(bio);
  return static_cast<int>(n);
}

long BioCtrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int BioCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

BIO_METHOD* SocketMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "mail socket");
    if (m) {
      BIO_meth_set_write(m, BioWrite);
      BIO_meth_set_read(m, BioRead);
      BIO_meth_set_ctrl(m, BioCtrl);
      BIO_meth_set_create(m, BioCreate);
    }
    return m;
  }();
  return method;
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Peer text for the log: control characters could forge log lines.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

}  // namespace

MailConnection::MailConnection(int stopFd, std::chrono::milliseconds timeout) : stopFd_(stopFd), timeout_(timeout) {}

MailConnection::~MailConnection() { Close(); }

void MailConnection::Close() {
  if (ssl_) {
    if (SSL_is_init_finished(ssl_)) SSL_shutdown(ssl_);  // one non-blocking attempt: the socket closes anyway
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  if (ctx_) {
    SSL_CTX_free(ctx_);
    ctx_ = nullptr;
    ERR_clear_error();  // leave no TLS errors behind for other users of OpenSSL on this thread
  }
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  input_.clear();
}

bool MailConnection::Fail(Cause cause, std::string detail) {
  cause_ = cause;
  detail_ = std::move(detail);
  return false;
}

bool MailConnection::FailWait(Wait w) {
  switch (w) {
    case Wait::TimedOut:
      return Fail(Cause::TimedOut);
    case Wait::Stopped:
      return Fail(Cause::Stopped);
    default:
      return Fail(Cause::IoError, strerror(errno));
  }
}

MailConnection::Wait MailConnection::WaitFor(short events, Clock::time_point deadline) {
  for (;;) {
    pollfd fds[2] = {{fd_, events, 0}, {stopFd_, POLLIN, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Wait::TimedOut;
    int n = poll(fds, stopFd_ >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 60000)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Wait::Error;
    }
    if (n == 0) continue;
    // A stop request wins even when the socket is ready too.
    if (stopFd_ >= 0 && (fds[1].revents & POLLIN)) return Wait::Stopped;
    if (fds[0].revents) return Wait::Ready;  // errors and hang-ups show in the next call
  }
}

bool MailConnection::Connect(const std::string& host, uint16_t port) {
  Close();
  cause_ = Cause::None;
  pollfd stop{stopFd_, POLLIN, 0};
  if (stopFd_ >= 0 && poll(&stop, 1, 0) > 0) return Fail(Cause::Stopped);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
      return Fail(Cause::NameNotFound, Printable(host));
    addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
  }
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return Fail(Cause::ConnectFailed, strerror(errno));
  if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS) {
      int e = errno;
      Close();
      return Fail(Cause::ConnectFailed, strerror(e));
    }
    Wait w = WaitFor(POLLOUT, Clock::now() + timeout_);
    if (w != Wait::Ready) {
      FailWait(w);
      Close();
      return false;
    }
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
      Close();
      return Fail(Cause::ConnectFailed, strerror(error));
    }
  }
  return true;
}

bool MailConnection::SendPlain(std::string_view data) {
  auto deadline = Clock::now() + timeout_;
  while (!data.empty()) {
    ssize_t n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      deadline = Clock::now() + timeout_;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      Wait w = WaitFor(POLLOUT, deadline);
      if (w != Wait::Ready) return FailWait(w);
      continue;
    }
    return Fail(Cause::IoError, strerror(errno));
  }
  return true;
}

bool MailConnection::SendTls(std::string_view data) {
  auto deadline = Clock::now() + timeout_;
  while (!data.empty()) {
    ERR_clear_error();
    size_t written = 0;
    if (SSL_write_ex(ssl_, data.data(), data.size(), &written) == 1) {
      data.remove_prefix(written);
      deadline = Clock::now() + timeout_;
      continue;
    }
    int e = SSL_get_error(ssl_, 0);
    if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) {
      Wait w = WaitFor(e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, deadline);
      if (w != Wait::Ready) return FailWait(w);
      continue;
    }
    return Fail(Cause::Tls, TlsReason());
  }
  return true;
}

bool MailConnection::Send(std::string_view data) {
  if (fd_ < 0) return Fail(Cause::Closed);
  return ssl_ ? SendTls(data) : SendPlain(data);
}

size_t MailConnection::ReceiveSome(char* buffer, size_t size) {
  if (fd_ < 0) {
    Fail(Cause::Closed);
    return 0;
  }
  auto deadline = Clock::now() + timeout_;
  for (;;) {
    short want = POLLIN;
    if (ssl_) {
      ERR_clear_error();
      size_t got = 0;
      if (SSL_read_ex(ssl_, buffer, size, &got) == 1) return got;
      int e = SSL_get_error(ssl_, 0);
      if (e == SSL_ERROR_ZERO_RETURN) {
        Fail(Cause::Closed);
        return 0;
      }
      if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
        Fail(e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0 ? Cause::Closed : Cause::Tls, TlsReason());
        return 0;
      }
      if (e == SSL_ERROR_WANT_WRITE) want = POLLOUT;
    } else {
      ssize_t n = recv(fd_, buffer, size, 0);
      if (n > 0) return static_cast<size_t>(n);
      if (n == 0) {
        Fail(Cause::Closed);
        return 0;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        Fail(Cause::IoError, strerror(errno));
        return 0;
      }
    }
    Wait w = WaitFor(want, deadline);
    if (w != Wait::Ready) {
      FailWait(w);
      return 0;
    }
  }
}

bool MailConnection::ReceiveExactly(size_t count, std::string& out) {
  out.clear();
  size_t take = std::min(count, input_.size());
  out.append(input_, 0, take);
  input_.erase(0, take);
  char buffer[4096];
  while (out.size() < count) {
    size_t n = ReceiveSome(buffer, std::min(sizeof buffer, count - out.size()));
    if (n == 0) return false;
    out.append(buffer, n);
  }
  return true;
}

bool MailConnection::ReadReply(int expected) {
  code_ = 0;
  text_.clear();
  lines_.clear();
  char buffer[1024];
  for (;;) {
    size_t end;
    while ((end = input_.find('\n')) != std::string::npos) {
      std::string line = input_.substr(0, end);
      input_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() >= kMaxReplyLine) return Fail(Cause::BadReply, "reply line too long");
      if (!text_.empty()) text_ += '\n';
      text_ += Printable(line);
      if (text_.size() > kMaxReplyText) text_.resize(kMaxReplyText);
      lines_.push_back(line);
      bool last = line.size() == 3 || (line.size() > 3 && line[3] == ' ');
      if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2]) ||
          (!last && line[3] != '-'))
        return Fail(Cause::BadReply, text_);
      if (!last) {
        if (lines_.size() >= kMaxReplyLines) return Fail(Cause::BadReply, "reply of too many lines");
        continue;
      }
      code_ = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
      if (code_ != expected) return Fail(Cause::UnexpectedCode, text_);
      return true;
    }
    if (input_.size() >= kMaxReplyLine) return Fail(Cause::BadReply, "reply line too long");
    size_t n = ReceiveSome(buffer, sizeof buffer);
    if (n == 0) {
      if (!text_.empty() && (cause_ == Cause::TimedOut || cause_ == Cause::Closed)) detail_ = text_;
      return false;
    }
    input_.append(buffer, n);
  }
}

bool MailConnection::ReplyOffers(std::string_view keyword) const {
  for (size_t i = 1; i < lines_.size(); ++i) {
    std::string_view rest = std::string_view(lines_[i]).substr(std::min<size_t>(4, lines_[i].size()));
    std::string_view word = rest.substr(0, rest.find(' '));
    if (IEquals(word, keyword)) return true;
  }
  return false;
}

std::string MailConnection::TlsReason() {
  if (ssl_) {
    long verify = SSL_get_verify_result(ssl_);
    if (verify != X509_V_OK) return X509_verify_cert_error_string(verify);
  }
  unsigned long e = ERR_peek_last_error();
  if (e != 0) {
    const char* reason = ERR_reason_error_string(e);
    return reason ? reason : "TLS error";
  }
  return "connection lost during TLS";
}

bool MailConnection::StartTls(const std::string& host) {
  if (fd_ < 0) return Fail(Cause::Closed);
  // Anything the server sent behind its go-ahead was sent in clear and would be read
  // as if it came through TLS.
  if (!input_.empty()) return Fail(Cause::PlaintextAfterStartTls);
  ctx_ = SSL_CTX_new(TLS_client_method());
  BIO* bio = SocketMethod() ? BIO_new(SocketMethod()) : nullptr;
  if (!ctx_ || !bio) {
    BIO_free(bio);
    return Fail(Cause::Tls, "cannot set up TLS");
  }
  SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
  SSL_CTX_set_default_verify_paths(ctx_);
  SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
  ssl_ = SSL_new(ctx_);
  if (!ssl_) {
    BIO_free(bio);
    return Fail(Cause::Tls, "cannot set up TLS");
  }
  SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  in_addr ip{};
  bool named = inet_pton(AF_INET, host.c_str(), &ip) != 1;
  int checked = named ? SSL_set1_host(ssl_, host.c_str()) : X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str());
  if (named) SSL_set_tlsext_host_name(ssl_, host.c_str());
  if (checked != 1) {
    BIO_free(bio);
    return Fail(Cause::Tls, "cannot check the server name");
  }
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd_)));
  SSL_set_bio(ssl_, bio, bio);
  auto deadline = Clock::now() + timeout_;
  for (;;) {
    ERR_clear_error();
    int r = SSL_connect(ssl_);
    if (r == 1) return true;
    int e = SSL_get_error(ssl_, r);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return Fail(Cause::Tls, TlsReason());
    Wait w = WaitFor(e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, deadline);
    if (w != Wait::Ready) return FailWait(w);
  }
}

std::string MailConnection::DescribeFailure() const {
  std::string what;
  switch (cause_) {
    case Cause::None: what = "no failure"; break;
    case Cause::NameNotFound: what = "server name not found"; break;
    case Cause::ConnectFailed: what = "connect failed"; break;
    case Cause::TimedOut: what = "no reply within the time-out"; break;
    case Cause::Stopped: what = "stopped"; break;
    case Cause::Closed: what = "connection closed by the server"; break;
    case Cause::IoError: what = "socket error"; break;
    case Cause::BadReply: what = "malformed reply"; break;
    case Cause::UnexpectedCode: what = "unexpected reply"; break;
    case Cause::PlaintextAfterStartTls: what = "data sent ahead of TLS"; break;
    case Cause::Tls: what = "TLS failed"; break;
  }
  return detail_.empty() ? what : what + ": " + detail_;
}

}  // namespace maildispatch
