// A real SMTP server for tests: Debian's aiosmtpd (python3-aiosmtpd) on 127.0.0.1 and a
// free port, in a child process. It records every accepted message together with what
// Python's mail parser reads from it, so tests see the message as a mail reader would.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wtest {

struct TestCertificate;
class PythonPeer;

class LocalSmtpServer {
 public:
  struct Options {
    const TestCertificate* tls = nullptr;  // offers STARTTLS with this certificate
    std::string user, password;            // accepts AUTH (only after STARTTLS) with these
  };
  struct Message {
    std::string mailFrom;
    std::vector<std::string> rcptTo;
    std::string content;  // DATA as received, dot transparency undone
    std::string subject;  // decoded
    std::string text;     // the text part, decoded
    std::vector<std::pair<std::string, std::string>> attachments;  // file name, decoded bytes
    std::string login;    // the authenticated user, empty without AUTH
    bool tls = false;
  };

  // Records messages under `folder` (with its trailing '/'). Throws when the server
  // does not start.
  explicit LocalSmtpServer(const std::string& folder, const Options& options);
  explicit LocalSmtpServer(const std::string& folder) : LocalSmtpServer(folder, Options()) {}
  ~LocalSmtpServer();
  LocalSmtpServer(const LocalSmtpServer&) = delete;
  LocalSmtpServer& operator=(const LocalSmtpServer&) = delete;

  uint16_t Port() const;
  // The messages accepted so far, oldest first, waiting up to `timeout` for `count`.
  std::vector<Message> Messages(size_t count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::string folder_;
  std::unique_ptr<PythonPeer> peer_;
};

}  // namespace wtest
