// Test support shared by every test executable.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WattloreTesting/LoopbackPort.h"

namespace wtest {

// A private program folder ($WATTLORE_HOME) and IPC prefix ($WATTLORE_IPC_PREFIX) for
// one test, removed again at the end.
class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;

  // The folder with its trailing '/'.
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }
  void WriteFile(const std::string& name, const std::string& content) const;
  std::string ReadFile(const std::string& name) const;

 private:
  std::string path_;
};

// Base fixture: every test gets its own program folder.
class ProgramFolderTest : public ::testing::Test {
 protected:
  TempProgramFolder folder_;
};

// Runs `body` in a forked child; its return value is the exit code. The child gets
// SIGKILL when the thread that forked it ends, so a killed test leaves none behind.
pid_t ForkChild(const std::function<int()>& body);
// Runs `body` in a child that may or may not read the file `path` and write in its
// folder: root's child drops to an unprivileged user, anyone else's child is held off
// by the modes. The modes are restored afterwards. Returns what WaitChild returns.
int ForkWithAccess(const std::string& path, bool canRead, bool canWriteFolder, const std::function<int()>& body);
// Waits for the child; its exit code, or 128 + signal, or -1 after `timeout`.
int WaitChild(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Polls `cond` until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(10));

std::string ReadWholeFile(const std::string& path);
// The shared-memory objects of this test's IPC prefix that are still in /dev/shm, but
// for the trace block this process keeps for its whole life.
std::vector<std::string> LeftInShm();
// The lines of `text` split at "\n", without it; a last line without one counts too.
std::vector<std::string> SplitLines(const std::string& text);

// The throwaway MariaDB server started by scripts/test-db.
struct TestDatabase {
  std::string host, user, password, name;
  int port = 0;
  // "host:port", the server text the database layer accepts.
  std::string Server() const { return host + ":" + std::to_string(port); }
};
std::optional<TestDatabase> FindTestDatabase();
bool RunningInCI();

}  // namespace wtest

// Gets the test database or ends the test: a failure in CI, a skip elsewhere.
#define WTEST_REQUIRE_DATABASE(var)                                                                \
  auto var##_opt = ::wtest::FindTestDatabase();                                                    \
  if (!var##_opt) {                                                                                \
    if (::wtest::RunningInCI()) FAIL() << "test database missing: run scripts/test-db start";     \
    GTEST_SKIP() << "no test database (WATTLORE_TEST_DB_* unset; run scripts/test-db start)";      \
  }                                                                                                \
  const ::wtest::TestDatabase& var = *var##_opt
