// One TCP connection of the mail dispatcher (SMTP dialogue or DNS over TCP). Every wait
// is a poll() on the socket and on the owner's stop descriptor, bounded by the time-out
// since the last progress, so a silent peer or a stop request never blocks a worker.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;

namespace maildispatch {

// Why the last operation failed, for the watch log.
enum class Cause {
  None,
  NameNotFound,
  ConnectFailed,
  TimedOut,
  Stopped,
  Closed,
  IoError,
  BadReply,
  UnexpectedCode,
  PlaintextAfterStartTls,
  Tls,
};

class MailConnection {
 public:
  // stopFd: readable once a stop was requested (-1: none). timeout: silence allowed
  // while connecting, sending or waiting for a reply.
  MailConnection(int stopFd, std::chrono::milliseconds timeout);
  ~MailConnection();
  MailConnection(const MailConnection&) = delete;
  MailConnection& operator=(const MailConnection&) = delete;

  // A dotted IPv4 address is used as it stands, otherwise the first IPv4 address the
  // name resolves to.
  bool Connect(const std::string& host, uint16_t port);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  bool Send(std::string_view data);
  bool ReceiveExactly(size_t count, std::string& out);

  // Reads one whole reply: every line up to the one whose code is followed by a space
  // or by nothing. True when its code is `expected`. Input behind the reply is kept for
  // the next one.
  bool ReadReply(int expected);
  int ReplyCode() const { return code_; }
  // The reply's lines joined by "\n", at most 999 bytes.
  const std::string& ReplyText() const { return text_; }
  // Whether an EHLO reply lists `keyword` (case-insensitive) in a line after the first.
  bool ReplyOffers(std::string_view keyword) const;

  // TLS on the open connection, the server's certificate verified against the
  // system's trust store (and $SSL_CERT_FILE / $SSL_CERT_DIR) and `host`. Refused when
  // input is already waiting behind the server's go-ahead.
  bool StartTls(const std::string& host);

  Cause LastCause() const { return cause_; }
  // The cause as a short text, with the reply or TLS reason when there is one.
  std::string DescribeFailure() const;

 private:
  enum class Wait { Ready, TimedOut, Stopped, Error };
  using Clock = std::chrono::steady_clock;

  Wait WaitFor(short events, Clock::time_point deadline);
  bool Fail(Cause cause, std::string detail = {});
  bool FailWait(Wait w);
  // Some bytes (>0), or 0 after a failure (cause set).
  size_t ReceiveSome(char* buffer, size_t size);
  bool SendPlain(std::string_view data);
  bool SendTls(std::string_view data);
  std::string TlsReason();

  int stopFd_;
  std::chrono::milliseconds timeout_;
  int fd_ = -1;
  ssl_ctx_st* ctx_ = nullptr;
  ssl_st* ssl_ = nullptr;
  std::string input_;
  int code_ = 0;
  std::string text_;
  std::vector<std::string> lines_;
  Cause cause_ = Cause::None;
  std::string detail_;
};

}  // namespace maildispatch
