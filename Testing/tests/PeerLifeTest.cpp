// Processes that tests start end with the test: with the object that holds them, and
// when the process that started them dies without cleaning up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "WattloreTesting/PythonPeer.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Gone, or a zombie that its new parent has yet to reap.
bool Gone(pid_t pid) {
  if (kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'Z');
}

class PeerLifeTest : public wtest::ProgramFolderTest {};

TEST_F(PeerLifeTest, APeerIsReapedWithItsObject) {
  pid_t pid = -1;
  {
    wtest::PythonPeer peer("http_server.py", {"--folder", folder_.Path()}, "python3");
    pid = peer.Pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, 0), 0);
  }
  // Reaped, not only signalled: a zombie would still answer.
  EXPECT_NE(kill(pid, 0), 0);
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(PeerLifeTest, WhatATestStartedEndsWhenTheTestDies) {
  struct Case {
    const char* what;
    bool pythonPeer;  // else a forked child
    bool killed;      // else the test process ends without cleaning up
  } cases[] = {
      {"python peer, test killed", true, true},
      {"python peer, test exits", true, false},
      {"forked child, test killed", false, true},
      {"forked child, test exits", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // The stand-in for a test: starts the process, reports its pid, then dies.
    pid_t test = wtest::ForkChild([&]() -> int {
      close(report[0]);
      pid_t started = -1;
      std::unique_ptr<wtest::PythonPeer> peer;
      if (c.pythonPeer) {
        peer = std::make_unique<wtest::PythonPeer>("http_server.py", std::vector<std::string>{"--folder", folder_.Path()},
                                                   "python3");
        started = peer->Pid();
      } else {
        started = wtest::ForkChild([]() -> int {
          for (;;) pause();
          return 0;
        });
      }
      if (write(report[1], &started, sizeof started) != sizeof started) _exit(2);
      if (c.killed)
        for (;;) pause();
      _exit(0);  // no destructor runs, as after a crash
    });
    close(report[1]);
    pid_t started = -1;
    ASSERT_EQ(read(report[0], &started, sizeof started), ssize_t(sizeof started));
    close(report[0]);
    ASSERT_GT(started, 0);
    if (c.killed) kill(test, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(test, &status, 0), test);
    EXPECT_TRUE(wtest::WaitFor([&] { return Gone(started); }, 20s)) << "process " << started << " outlived its test";
    if (!Gone(started)) kill(started, SIGKILL);
  }
}

}  // namespace
