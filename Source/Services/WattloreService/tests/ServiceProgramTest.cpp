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
    setenv("WATTLORE_NO_SYSTEMD", "1", 1);  // the stop verb must not reach a real unit
    program_ = std::string(getenv("WATTLORE_TEST_BIN")) + "/WattloreService";
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      vxp::WaitProcess(pid_);
    }
    unsetenv("WATTLORE_RUN_DIR");
    unsetenv("WATTLORE_DB_RETRY_MS");
    unsetenv("WATTLORE_NO_SYSTEMD");
  }
  void Configure(const wtest::TestDatabase& server, const std::string& dbName, const std::string& more = "") {
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=" + dbName + "\r\nDB_HOST=" + server.Server() +
                                            "\r\nDB_USER=" + server.user + "\r\nDB_PASS=" + server.password +
                                            "\r\n[BASE]\r\nPort=" +
                                            std::to_string(wtest::FreeLoopbackPort(SOCK_DGRAM)) + "\r\n" + more);
  }
  void Launch(const std::vector<std::string>& extra = {}) {
    std::string out = folder_.File("service.out");
    truncate(out.c_str(), 0);  // not what an earlier run printed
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
  bool Printed(const std::string& text, std::chrono::milliseconds timeout = 30s) {
    return wtest::WaitFor([&] { return Output().find(text) != std::string::npos; }, timeout);
  }
  // The stop was taken by the program (it prints a line for each one).
  bool StopTaken(int nth = 1) {
    return Printed(nth == 1 ? "Service stop requested." : "Service is already stopping.");
  }
  // Sessions of the test database that wait for a table lock held by `db`.
  static bool SomeoneWaitsForALock(wtest::SchemaDatabase& db) {
    return wtest::WaitFor([&] {
      return db.Scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB='" + db.Name() +
                       "' AND STATE LIKE 'Waiting for table%'")
                 .value_or("0") != "0";
    }, 30s);
  }
  // What a stopped service leaves: nothing in /dev/shm, no socket, no pid file.
  void ExpectCleanedUp() {
    EXPECT_EQ(LeftInShm(), std::vector<std::string>{});
    EXPECT_NE(access(ControlSocketPath().c_str(), F_OK), 0) << "the control socket was left behind";
    EXPECT_NE(access(folder_.File("WattloreSE.pid").c_str(), F_OK), 0) << "the pid file was left behind";
  }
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

// Holds tables of the test database locked until it goes, also when a check fails.
class TableLock {
 public:
  TableLock(wtest::SchemaDatabase& db, const std::string& tables) : db_(db) {
    error_ = db_.Execute("LOCK TABLES " + tables);
  }
  ~TableLock() { Release(); }
  const std::string& Error() const { return error_; }
  void Release() {
    if (error_.empty() && !released_) db_.Execute("UNLOCK TABLES");
    released_ = true;
  }

 private:
  wtest::SchemaDatabase& db_;
  std::string error_;
  bool released_ = false;
};

struct StopCase {
  const char* mode;  // "" console, else the program argument
  int signal;
};
std::vector<std::string> Args(const StopCase& c) {
  return *c.mode ? std::vector<std::string>{c.mode} : std::vector<std::string>{};
}
const StopCase kStopCases[] = {{"", SIGTERM}, {"", SIGINT}, {"-service", SIGTERM}, {"-service", SIGINT}};

// The wait between database attempts is an hour here: only a stop that ends it lets the
// program end within the test.
TEST_F(ServiceProgramTest, SignalDuringTheDatabaseAttemptsEndsThemAndExitsCleanly) {
  setenv("WATTLORE_DB_RETRY_MS", "3600000", 1);
  const std::string closed = "127.0.0.1:" + std::to_string(wtest::FreeLoopbackPort(SOCK_STREAM));
  folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=none\r\nDB_HOST=" + closed + "\r\nDB_USER=none\r\n");
  for (const StopCase& c : kStopCases) {
    SCOPED_TRACE(std::string(c.mode) + " " + strsignal(c.signal));
    Launch(Args(c));
    ASSERT_TRUE(Printed("Connect Fail Retry:1\r\n")) << Output();
    kill(pid_, c.signal);
    EXPECT_EQ(Wait(), std::optional<int>(0)) << Output();
    std::string out = Output();
    EXPECT_NE(out.find("Service stop requested."), std::string::npos) << out;
    EXPECT_EQ(out.find("Connect Fail Retry:2"), std::string::npos) << "another attempt after the stop";
    EXPECT_EQ(out.find("启动告警服务"), std::string::npos) << "a module started after the stop";
    ExpectCleanedUp();
  }
}

// The alarm module's load of the power switches waits on a table that the test holds locked, so the stop
// arrives while the start order is in that step; nothing after it starts.
TEST_F(ServiceProgramTest, SignalDuringTheStartOrderStartsNothingMore) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  // Only the alarm module reads the power switches, and only with this option.
  Configure(server, db.Name(), "[SGINALENVI]\r\nPower_Switch=1\r\n");
  for (const StopCase& c : {kStopCases[0], kStopCases[2]}) {
    SCOPED_TRACE(c.mode);
    TableLock lock(db, "t_devPowerSwitch WRITE");
    ASSERT_EQ(lock.Error(), "");
    Launch(Args(c));
    ASSERT_TRUE(SomeoneWaitsForALock(db)) << Output();
    kill(pid_, c.signal);
    ASSERT_TRUE(StopTaken()) << Output();
    lock.Release();
    EXPECT_EQ(Wait(), std::optional<int>(0)) << Output();
    std::string out = Output();
    EXPECT_NE(out.find("启动告警服务成功！"), std::string::npos) << out;
    EXPECT_EQ(out.find("启动通讯服务"), std::string::npos) << "a module started after the stop\n" << out;
    ExpectCleanedUp();
  }
}

// The history writer's event write waits on a table that the test holds locked, so the
// shutdown order waits for it; a second signal then must not cut the clean-up short,
// and the held event is written.
TEST_F(ServiceProgramTest, SecondSignalDuringTheShutdownKeepsTheCleanUp) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, dt_id, wd_name, wd_cancelname, wd_level,"
                       " wd_cancellevel, wd_enable, wd_warncontent, wd_warncontent2, wd_warntime, wd_spacetime) VALUES"
                       " (2, 7, 1, 1, 'Door open', 'Door closed', 2, 1, 1, 'Door open', 'Door closed', 1, 5)"),
            "");
  Configure(server, db.Name(), "IsSound=0\r\nIsNetSend=0\r\n[SMS]\r\nIsSms=0\r\n[Email]\r\nIsEmail=0\r\n");
  int run = 0;
  for (const StopCase& c : {kStopCases[0], kStopCases[3]}) {
    SCOPED_TRACE(c.mode);
    Start(Args(c));
    TableLock lock(db, "t_eventlist WRITE");
    ASSERT_EQ(lock.Error(), "");
    {
      CVxLMsg peer;
      ASSERT_EQ(peer.InitEngine("Wattlore2004", {}, nullptr, 0, 1000, 128), 1);
      CVxkDataGroup alarm;
      alarm.Add(1, VxMakeDataID(1, DATA_KIND_SYSTEM, 7));
      ASSERT_EQ(peer.SendMsg(alarm, 0), 1);
      ASSERT_TRUE(SomeoneWaitsForALock(db)) << Output();
    }
    kill(pid_, c.signal);
    ASSERT_TRUE(StopTaken(1)) << Output();
    kill(pid_, c.signal);
    ASSERT_TRUE(StopTaken(2)) << Output();
    lock.Release();
    EXPECT_EQ(Wait(), std::optional<int>(0)) << Output();
    ExpectCleanedUp();
    ++run;
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM t_eventlist WHERE ab_id=1 AND wd_id=7 AND el_value=1"),
              std::optional<std::string>(std::to_string(run)))
        << "the held event was lost";
  }
}

// Without systemd the stop verb finds the service by its pid file and waits for its end;
// with nothing to stop it says why and fails.
TEST_F(ServiceProgramTest, StopVerbStopsTheRunningService) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Configure(server, db.Name());
  Start({"-service"});
  vxp::RunResult stop = vxp::RunProgram({program_, "stop"});
  EXPECT_EQ(stop.exitCode, 0) << stop.output;
  EXPECT_NE(stop.output.find("JexService stopped."), std::string::npos) << stop.output;
  EXPECT_EQ(Wait(), std::optional<int>(0)) << Output();
  ExpectCleanedUp();

  stop = vxp::RunProgram({program_, "stop"});
  EXPECT_EQ(stop.exitCode, 1) << stop.output;
  EXPECT_NE(stop.output.find("WattloreSE is not running"), std::string::npos) << stop.output;

  // A service run in the console holds no pid file: the verb cannot reach it and says so.
  Start();
  stop = vxp::RunProgram({program_, "stop"});
  EXPECT_EQ(stop.exitCode, 1) << stop.output;
  EXPECT_NE(stop.output.find("WattloreSE is not running"), std::string::npos) << stop.output;
  ASSERT_EQ(vxp::RunProgram({program_, "-control", "1001"}).exitCode, 0) << "the console service ended";
  kill(pid_, SIGTERM);
  EXPECT_EQ(Wait(), std::optional<int>(0)) << Output();
}

}  // namespace
