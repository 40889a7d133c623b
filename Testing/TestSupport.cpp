#include "WattloreTesting/TestSupport.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace wtest {

TempProgramFolder::TempProgramFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/wattlore-test-XXXXXX";
  char* dir = mkdtemp(tmpl.data());
  if (!dir) throw std::runtime_error("mkdtemp failed");
  path_ = std::string(dir) + "/";
  setenv("WATTLORE_HOME", path_.c_str(), 1);
  std::string prefix = "t" + std::to_string(getpid()) + "_" + std::filesystem::path(dir).filename().string() + ".";
  setenv("WATTLORE_IPC_PREFIX", prefix.c_str(), 1);
}

TempProgramFolder::~TempProgramFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  // Objects that killed or _exit-ed children left behind.
  if (const char* prefix = std::getenv("WATTLORE_IPC_PREFIX")) {
    std::string mark = std::string("wattlore.") + prefix;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec))
      if (e.path().filename().string().rfind(mark, 0) == 0) std::filesystem::remove(e.path(), ec);
  }
  unsetenv("WATTLORE_HOME");
  unsetenv("WATTLORE_IPC_PREFIX");
}

void TempProgramFolder::WriteFile(const std::string& name, const std::string& content) const {
  std::ofstream f(File(name), std::ios::binary | std::ios::trunc);
  f << content;
}

std::string TempProgramFolder::ReadFile(const std::string& name) const { return ReadWholeFile(File(name)); }

std::vector<std::string> SplitLines(const std::string& text) {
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

std::vector<std::string> LeftInShm() {
  const char* prefix = std::getenv("WATTLORE_IPC_PREFIX");
  const std::string mark = std::string("wattlore.") + (prefix ? prefix : "");
  const std::string traceBlock = mark + std::to_string(getpid());
  std::vector<std::string> left;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(mark, 0) == 0 && name != traceBlock && name != traceBlock + ".lock") left.push_back(name);
  }
  return left;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

pid_t ForkChild(const std::function<int()>& body) {
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // A child of a test that dies (killed, or crashed before it waited) dies too.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int rc = 1;
    try {
      rc = body();
    } catch (...) {
      rc = 99;
    }
    _exit(rc);
  }
  return pid;
}

int WaitChild(pid_t pid, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

int ForkWithAccess(const std::string& path, bool canRead, bool canWriteFolder, const std::function<int()>& body) {
  bool root = geteuid() == 0;
  std::string folder = std::filesystem::path(path).parent_path().string();
  mode_t file = root ? (canRead ? 0644 : 0600) : (canRead ? 0444 : 0);
  mode_t dir = root ? (canWriteFolder ? 0777 : 0755) : (canWriteFolder ? 0700 : 0500);
  if (chmod(path.c_str(), file) != 0 || chmod(folder.c_str(), dir) != 0) return -1;
  pid_t pid = ForkChild([&] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) return 98;
    return body();
  });
  int rc = WaitChild(pid);
  chmod(path.c_str(), 0660);
  chmod(folder.c_str(), 0700);
  return rc;
}

bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool RunningInCI() {
  const char* ci = std::getenv("CI");
  return ci && *ci && std::string(ci) != "0" && std::string(ci) != "false";
}

std::optional<TestDatabase> FindTestDatabase() {
  auto env = [](const char* n) -> std::string {
    const char* v = std::getenv(n);
    return v ? v : "";
  };
  TestDatabase db;
  db.host = env("WATTLORE_TEST_DB_HOST");
  db.user = env("WATTLORE_TEST_DB_USER");
  db.password = env("WATTLORE_TEST_DB_PASS");
  db.name = env("WATTLORE_TEST_DB_NAME");
  std::string port = env("WATTLORE_TEST_DB_PORT");
  if (db.host.empty() || db.user.empty() || port.empty()) return std::nullopt;
  db.port = std::atoi(port.c_str());
  if (db.name.empty()) db.name = "wattlore_test";
  return db;
}

}  // namespace wtest
