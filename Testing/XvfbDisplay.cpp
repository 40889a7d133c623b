#include "WattloreTesting/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "WattloreTesting/TestSupport.h"

extern char** environ;

namespace wtest {

XvfbDisplay::XvfbDisplay() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("Xvfb: pipe");
  // -displayfd makes the server pick a free display and write its number there.
  std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                   "-screen", "0", "1024x768x24", "-noreset"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec: the test may run threads.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    // The server writes to this end; it must survive the exec.
    if (fcntl(fds[1], F_SETFD, 0) != 0) _exit(127);
    execvpe("Xvfb", argv.data(), environ);
    _exit(127);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    throw std::runtime_error("Xvfb: fork");
  }
  std::string number;
  char c;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    Stop();
    throw std::runtime_error("Xvfb did not start (package xvfb)");
  }
  name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() { Stop(); }

void XvfbDisplay::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    WaitChild(pid_, std::chrono::seconds(10));  // kills and reaps it when it lingers
  }
  pid_ = -1;
}

}  // namespace wtest
