#include "WattloreTesting/PythonPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "WattloreTesting/TestSupport.h"

extern char** environ;

namespace wtest {
namespace {

// Debian's interpreter, where the python3-* packages are installed (not one earlier on
// PATH).
constexpr const char* kPython = "/usr/bin/python3";

}  // namespace

PythonPeer::PythonPeer(const std::string& script, const std::vector<std::string>& args, const std::string& hint) {
  std::vector<std::string> all = {kPython, WATTLORE_TESTING_DIR "/" + script};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2], life[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error(script + ": pipe");
  if (pipe2(life, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error(script + ": pipe");
  }
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec: the test runs threads. The peer dies
    // with the test's thread even when the test is killed, and reads the other end of
    // `life` as its standard input, whose end also makes it leave.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (dup2(out[1], STDOUT_FILENO) < 0 || dup2(life[0], STDIN_FILENO) < 0) _exit(127);
    execve(kPython, argv.data(), environ);
    _exit(127);
  }
  close(out[1]);
  close(life[0]);
  if (pid_ < 0) {
    close(out[0]);
    close(life[1]);
    throw std::runtime_error(script + ": cannot start " + std::string(kPython));
  }
  life_ = life[1];
  std::string line;
  char c;
  pollfd p{out[0], POLLIN, 0};
  while (poll(&p, 1, 30000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  port_ = static_cast<uint16_t>(atoi(line.c_str()));
  if (port_ == 0) {
    Stop();
    throw std::runtime_error(script + " did not start (" + hint + ")");
  }
}

PythonPeer::~PythonPeer() { Stop(); }

void PythonPeer::Stop() {
  if (life_ >= 0) close(life_);
  life_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    WaitChild(pid_, std::chrono::seconds(10));  // kills and reaps it when it lingers
  }
  pid_ = -1;
}

}  // namespace wtest
