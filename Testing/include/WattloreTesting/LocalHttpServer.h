// A real HTTP server for tests: Python's http.server on 127.0.0.1 and a free port, in a
// child process, with a handler that records every request and answers as the test
// says. Query and form values are decoded by Python's own parser, so a test sees what
// a web application would.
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

class LocalHttpServer {
 public:
  struct Options {
    const TestCertificate* tls = nullptr;  // serves https with this certificate
  };
  struct Request {
    std::string line;                  // "GET /x?y HTTP/1.1"
    std::vector<std::string> headers;  // "Name: value", in the order received
    std::string body;
    std::vector<std::pair<std::string, std::string>> params;  // the query, decoded
    std::vector<std::pair<std::string, std::string>> form;    // the body as a form, decoded
    // The value of header `name` (case-insensitive), empty when missing.
    std::string Header(const std::string& name) const;
  };

  // Records under `folder` (with its trailing '/'). Throws when the server does not start.
  LocalHttpServer(const std::string& folder, const Options& options);
  explicit LocalHttpServer(const std::string& folder) : LocalHttpServer(folder, Options()) {}
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  uint16_t Port() const;
  // "127.0.0.1:<port>"
  std::string Authority() const;
  // Every later request gets this answer (default: 200 with an empty body).
  void Respond(int status, const std::string& body = "", const std::vector<std::string>& headers = {});
  // Later requests for `path` (without the query) get this answer instead.
  void RespondAt(const std::string& path, int status, const std::string& body = "",
                 const std::vector<std::string>& headers = {});
  // Every later request is recorded and never answered.
  void Hang();
  // The requests so far, oldest first, waiting up to `timeout` for `count` of them.
  std::vector<Request> Requests(size_t count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::string folder_;
  std::unique_ptr<PythonPeer> peer_;
};

}  // namespace wtest
