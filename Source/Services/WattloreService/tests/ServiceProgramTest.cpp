#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>

#include "ControlSocket.h"
#include "ServiceHost.h"
#include "VxLMsg.h"
#include "VxPlatform/NamedObject.h"
#include "VxPlatform/Process.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// The real program with its real modules in a private program folder, with a short wait
// between database attempts.
class ServiceProgramTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    setenv("WATTLORE_RUN_DIR", folder_.Path().c_str(), 1);
    setenv("WATTLORE_DB_RETRY_MS", "1", 1);
    program_ = std::string(getenv("WATTLORE_TEST_BIN")) + "/WattloreService";
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      vxp::WaitProcess(pid_);
    }
    unsetenv("WATTLORE_RUN_DIR");
    unsetenv("WATTLORE_DB_RETRY_MS");
  }
  void Configure(const wtest::TestDatabase& server, const std::string& dbName) {
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=" + dbName + "\r\nDB_HOST=" + server.Server() +
                                            "\r\nDB_USER=" + server.user + "\r\nDB_PASS=" + server.password +
                                            "\r\n[BASE]\r\nPort=" +
                                            std::to_string(wtest::FreeLoopbackPort(SOCK_DGRAM)) + "\r\n");
  }
  void Launch(const std::vector<std::string>& extra = {}) {
    std::string out = folder_.File("service.out");
    pid_ = fork();
    if (pid_ == 0) {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<char*> argv{const_cast<char*>(program_.c_str())};
      for (const std::string& a : extra) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program_.c_str(), argv.data());
      _exit(127);
    }
  }
  void Start(const std::vector<std::string>& extra = {}) {
    Launch(extra);
    ASSERT_TRUE(wtest::WaitFor([&] { return Output().find("Start auto Update online return") != std::string::npos; }, 60s))
        << Output();
    ASSERT_TRUE(wtest::WaitFor([] { return access(ControlSocketPath().c_str(), F_OK) == 0; }));
  }
  std::string Output() { return folder_.ReadFile("service.out"); }
  std::optional<int> Wait() {
    auto code = vxp::WaitProcess(pid_, 30s);
    if (code) pid_ = -1;
    return code;
  }

  // Named objects of this test's IPC prefix that are still there.
  std::vector<std::string> LeftInShm() {
    const std::string mark = std::string("wattlore.") + getenv("WATTLORE_IPC_PREFIX");
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec))
      if (e.path().filename().string().rfind(mark, 0) == 0) left.push_back(e.path().string());
    return left;
  }

  std::string program_;
  pid_t pid_ = -1;
};

TEST_F(ServiceProgramTest, DatabaseDownRetriesThenGivesUpAndTheAlarmModuleEndsTheStart) {
  folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=none\r\nDB_HOST=127.0.0.1:1\r\nDB_USER=none\r\n");
  Launch();
  EXPECT_EQ(Wait(), std::optional<int>(1));
  std::string out = Output();
  EXPECT_NE(out.find("Check DDB Connect sucess? Connect Fail Retry:30\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Connect DDB Fail! Retry Max Count:31"), std::string::npos) << out;
  EXPECT_NE(out.find("启动告警服务失败！"), std::string::npos) << out;
  EXPECT_EQ(out.find("启动通讯服务"), std::string::npos) << "a module started after a fatal failure";
  EXPECT_EQ(LeftInShm(), std::vector<std::string>{});
}

TEST_F(ServiceProgramTest, RunsOnceTakesCommandsAndStopsOnTheQuitCommand) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Configure(server, db.Name());
  Start();
  std::string out = Output();
  // The start order, each module up before the next.
  size_t at = 0;
  for (const char* line : {"启动告警服务成功！", "启动通讯服务成功！", "启动数据库服务成功！", "InitWarnAct() Sucessful!",
                           "Start auto Update online return"}) {
    size_t next = out.find(line, at);
    EXPECT_NE(next, std::string::npos) << line << " missing or out of order in\n" << out;
    if (next != std::string::npos) at = next;
  }
  EXPECT_TRUE(vxp::NamedObjectExists("Global\\WattloreServiceSE"));

  vxp::RunResult second = vxp::RunProgram({program_});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.output, "") << "a second instance said something";

  vxp::RunResult command = vxp::RunProgram({program_, "-control", "1002"});
  EXPECT_EQ(command.exitCode, 0) << command.output;
  EXPECT_TRUE(wtest::WaitFor([&] { return Output().find("删除通讯！") != std::string::npos; }));
  command = vxp::RunProgram({program_, "-control", "1003"});
  EXPECT_EQ(command.exitCode, 0) << command.output;
  EXPECT_TRUE(wtest::WaitFor([&] {
    std::string now = Output();
    size_t deleted = now.find("删除通讯！");
    return now.find("启动通讯服务成功！", deleted) != std::string::npos &&
           now.find("启动数据库服务成功！", deleted) != std::string::npos;
  })) << Output();

  auto peer = std::make_unique<CVxLMsg>();
  ASSERT_EQ(peer->InitEngine("Wattlore2004", {}, nullptr, 0, 1000, 128), 1);
  CVxkDataGroup notQuit;
  notQuit.Add(0, MSGID_QUIT);  // an int, not a long
  ASSERT_EQ(peer->SendMsg(notQuit, 0), 1);
  CVxkDataGroup quit;
  quit.Add(0L, MSGID_QUIT);
  ASSERT_EQ(peer->SendMsg(quit, 0), 1);
  EXPECT_EQ(Wait(), std::optional<int>(0)) << Output();
  peer.reset();
  EXPECT_EQ(LeftInShm(), std::vector<std::string>{});
  EXPECT_FALSE(vxp::NamedObjectExists("Global\\WattloreServiceSE"));
  EXPECT_NE(access(ControlSocketPath().c_str(), F_OK), 0) << "the control socket was left behind";
  EXPECT_FALSE(vxp::RunProgram({program_, "-control", "1002"}).exitCode == 0) << "a stopped service answered";
}

TEST_F(ServiceProgramTest, SigtermStops) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Configure(server, db.Name());
  struct Case {
    std::vector<std::string> args;
  } cases[] = {{{}}, {{"-service"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "console" : c.args[0]);
    Start(c.args);
    kill(pid_, SIGTERM);
    EXPECT_EQ(Wait(), std::optional<int>(0)) << Output();
  }
}

}  // namespace
