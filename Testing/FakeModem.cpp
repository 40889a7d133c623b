#include "WattloreTesting/FakeModem.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace wtest {

FakeModem::FakeModem(bool answer) : answer_(answer) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pseudo-terminal");
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname failed");
  slavePath_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("cannot open " + slavePath_);
  // Raw from the start, so nothing the modem sends is echoed or translated before
  // the code under test configures the line.
  termios tio {};
  tcgetattr(slave_, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave_, TCSANOW, &tio);
  if (pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  thread_ = std::thread([this] { Loop(); });
}

FakeModem::~FakeModem() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
  }
  Wake();
  thread_.join();
  for (int fd : {master_, slave_, stop_[0], stop_[1]})
    if (fd >= 0) close(fd);
}

void FakeModem::Answer(std::string prefix, std::string reply) {
  std::lock_guard<std::mutex> g(lock_);
  rules_.emplace_back(std::move(prefix), std::move(reply));
}

void FakeModem::Send(std::string_view bytes) {
  std::lock_guard<std::mutex> g(lock_);
  WriteAll(bytes);
}

void FakeModem::Wake() {
  char c = 0;
  ssize_t r = write(stop_[1], &c, 1);
  (void)r;
}

void FakeModem::HangUp() {
  std::unique_lock<std::mutex> g(lock_);
  hangUp_ = true;
  g.unlock();
  Wake();
  g.lock();
  // The loop closes the master itself: it may be polling it right now.
  changed_.wait(g, [&] { return master_ < 0; });
}

std::string FakeModem::Received() const {
  std::lock_guard<std::mutex> g(lock_);
  return received_;
}

std::vector<std::string> FakeModem::Commands() const {
  std::lock_guard<std::mutex> g(lock_);
  return commands_;
}

bool FakeModem::WaitReceived(const std::function<bool(const std::string&)>& cond,
                             std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, timeout, [&] { return cond(received_); });
}

// Called under the lock.
void FakeModem::WriteAll(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Called under the lock.
std::string FakeModem::ReplyTo(const std::string& command) const {
  for (const auto& [prefix, reply] : rules_)
    if (command.compare(0, prefix.size(), prefix) == 0) return reply;
  if (!answer_) return {};
  if (command.find('\x1a') != std::string::npos) return "\r\n+CMGS: 7\r\n\r\nOK\r\n";
  if (command.rfind("AT+CMGS=", 0) == 0) return "\r\n> ";
  if (command.rfind("AT", 0) == 0) return "\r\nOK\r\n";
  return {};
}

void FakeModem::Loop() {
  for (;;) {
    int master;
    {
      std::lock_guard<std::mutex> g(lock_);
      master = master_;
    }
    pollfd fds[2] = {{stop_[0], POLLIN, 0}, {master, POLLIN, 0}};
    int n = poll(fds, master >= 0 ? 2 : 1, -1);
    if (n < 0 && errno == EINTR) continue;
    if (fds[0].revents) {
      char c;
      ssize_t r = read(stop_[0], &c, 1);
      (void)r;
      std::lock_guard<std::mutex> g(lock_);
      if (stopping_) return;
      if (hangUp_ && master_ >= 0) {
        close(master_);
        close(slave_);  // a slave held open here would not let the port see the hang-up
        master_ = slave_ = -1;
        changed_.notify_all();
      }
      continue;
    }
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buf[4096];
    ssize_t got = read(master, buf, sizeof buf);
    if (got <= 0) {
      // No slave open for a moment (EIO): try again shortly.
      if (got < 0 && errno != EIO && errno != EINTR && errno != EAGAIN) return;
      poll(nullptr, 0, 5);
      continue;
    }
    std::lock_guard<std::mutex> g(lock_);
    received_.append(buf, static_cast<size_t>(got));
    for (ssize_t i = 0; i < got; ++i) {
      line_ += buf[i];
      if (buf[i] != '\r') continue;
      commands_.push_back(line_);
      std::string reply = ReplyTo(line_);
      line_.clear();
      WriteAll(reply);
    }
    changed_.notify_all();
  }
}

}  // namespace wtest
