#include "WattloreTesting/LocalSmtpServer.h"

#include <algorithm>
#include <filesystem>

#include "WattloreTesting/PythonPeer.h"
#include "WattloreTesting/TestCertificate.h"
#include "WattloreTesting/TestSupport.h"

namespace wtest {

LocalSmtpServer::LocalSmtpServer(const std::string& folder, const Options& options) : folder_(folder + "smtp/") {
  std::filesystem::create_directories(folder_);
  std::vector<std::string> args = {"--folder", folder_};
  if (options.tls) args.insert(args.end(), {"--cert", options.tls->certFile, "--key", options.tls->keyFile});
  if (!options.user.empty()) args.insert(args.end(), {"--user", options.user, "--password", options.password});
  peer_ = std::make_unique<PythonPeer>("smtp_server.py", args, "is python3-aiosmtpd installed?");
}

LocalSmtpServer::~LocalSmtpServer() = default;

uint16_t LocalSmtpServer::Port() const { return peer_->Port(); }

std::vector<LocalSmtpServer::Message> LocalSmtpServer::Messages(size_t count, std::chrono::milliseconds timeout) {
  auto ready = [&] { return std::filesystem::exists(folder_ + std::to_string(count)); };
  WaitFor(ready, timeout);
  std::vector<Message> out;
  for (int n = 1;; ++n) {
    std::string dir = folder_ + std::to_string(n) + "/";
    if (!std::filesystem::exists(dir)) break;
    Message m;
    m.mailFrom = ReadWholeFile(dir + "from");
    m.rcptTo = SplitLines(ReadWholeFile(dir + "rcpt"));
    m.content = ReadWholeFile(dir + "content");
    m.subject = ReadWholeFile(dir + "subject");
    m.text = ReadWholeFile(dir + "text");
    m.login = ReadWholeFile(dir + "login");
    m.tls = ReadWholeFile(dir + "tls") == "1";
    for (int a = 0; std::filesystem::exists(dir + "attachment" + std::to_string(a) + ".name"); ++a)
      m.attachments.emplace_back(ReadWholeFile(dir + "attachment" + std::to_string(a) + ".name"),
                                 ReadWholeFile(dir + "attachment" + std::to_string(a) + ".data"));
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace wtest
