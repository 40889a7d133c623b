// HTTP requests for the message transports, on libcurl. A request never follows a
// redirect, speaks only http and https (certificates verified), takes its proxy from
// the environment (http_proxy, https_proxy, no_proxy), and never prints what it sends:
// URLs and bodies may carry passwords. A stop request ends a transfer at once.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxp::http {

// Shared by a transport and the thread that may stop it. Once stopped, the transfer in
// progress and every later one fail.
class StopSignal {
 public:
  void Stop();
  bool Stopped() const { return stopped_.load(); }

 private:
  friend class TransferScope;
  std::mutex m_;
  std::atomic<bool> stopped_{false};
  void* multi_ = nullptr;  // the transfer to wake, while one runs
};

struct Request {
  std::string url;
  bool post = false;
  std::string body;  // the POST body
  // Header lines sent as given; a line "Name:" removes a header libcurl would add.
  std::vector<std::string> headers;
  bool http10 = false;
  std::string userAgent;  // empty: no User-Agent header
  std::chrono::milliseconds connectTimeout{30000};
  std::chrono::milliseconds idleTimeout{30000};  // silence allowed once connected
  std::string caFile;  // PEM file of trusted certificates; empty: the system's store
  // Called once before the first piece of the body with the status code and the
  // announced length (-1 when none); false ends the transfer.
  std::function<bool(long status, long long contentLength)> onHeaders;
  // Called with the status code and each piece of the body; false ends the transfer.
  std::function<bool(long status, std::string_view piece)> onBody;
};

struct Result {
  bool completed = false;  // the whole response was read
  long status = 0;         // 0 when no status line was read
  bool stopped = false;
  int code = 0;       // the libcurl result code, 0 when it completed
  std::string error;  // why it did not complete; never holds the URL
  bool Success() const { return completed && status >= 200 && status <= 299; }
};

Result Perform(const Request& request, StopSignal* stop = nullptr);

// RFC 3986 percent-encoding: every byte but A-Z a-z 0-9 - . _ ~ becomes %XX. With
// `form`, a space becomes '+' (application/x-www-form-urlencoded).
std::string PercentEncode(std::string_view text, bool form = false);

struct Url {
  std::string scheme;  // lower case
  std::string host;
  int port = 0;        // the scheme's default when the URL names none
  std::string object;  // path and query
};
// Splits an http or https URL; nothing for anything else.
std::optional<Url> SplitUrl(const std::string& url);

// The URL as it may appear in a log: scheme, host, port and path, without the user
// part and the query, which may hold passwords. "<invalid URL>" when it cannot be split.
std::string LoggableUrl(const std::string& url);

}  // namespace vxp::http
