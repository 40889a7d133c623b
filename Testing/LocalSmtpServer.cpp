#include "WattloreTesting/LocalSmtpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "WattloreTesting/TestCertificate.h"
#include "WattloreTesting/TestSupport.h"

extern char** environ;

namespace wtest {
namespace {

// Debian's interpreter, where python3-aiosmtpd is installed (not one earlier on PATH).
constexpr const char* kPython = "/usr/bin/python3";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

}  // namespace

LocalSmtpServer::LocalSmtpServer(const std::string& folder, const Options& options) : folder_(folder + "smtp/") {
  std::filesystem::create_directories(folder_);
  std::vector<std::string> args = {kPython, WATTLORE_TESTING_DIR "/smtp_server.py", "--folder", folder_};
  if (options.tls) args.insert(args.end(), {"--cert", options.tls->certFile, "--key", options.tls->keyFile});
  if (!options.user.empty()) args.insert(args.end(), {"--user", options.user, "--password", options.password});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("smtp server: pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  int rc = posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("smtp server: cannot start " + std::string(kPython));
  }
  std::string line;
  char c;
  pollfd p{out[0], POLLIN, 0};
  while (poll(&p, 1, 30000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  port_ = static_cast<uint16_t>(atoi(line.c_str()));
  if (port_ == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("smtp server did not start (is python3-aiosmtpd installed?)");
  }
}

LocalSmtpServer::~LocalSmtpServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::vector<LocalSmtpServer::Message> LocalSmtpServer::Messages(size_t count, std::chrono::milliseconds timeout) {
  auto ready = [&] { return std::filesystem::exists(folder_ + std::to_string(count)); };
  WaitFor(ready, timeout);
  std::vector<Message> out;
  for (int n = 1;; ++n) {
    std::string dir = folder_ + std::to_string(n) + "/";
    if (!std::filesystem::exists(dir)) break;
    Message m;
    m.mailFrom = ReadWholeFile(dir + "from");
    m.rcptTo = Lines(ReadWholeFile(dir + "rcpt"));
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
