#include <gtest/gtest.h>
#include <stdlib.h>

#include <future>
#include <thread>

#include "ControlSocket.h"
#include "ServiceHost.h"
#include "VxLMsg.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

// Runs while a module or the actions start (on the host's thread).
using Hook = std::function<void(const std::string& module)>;

struct FakeModule : IHostedLink {
  FakeModule(Log& log, std::string name, bool ok, Hook hook = {})
      : log(log), name(std::move(name)), ok(ok), hook(std::move(hook)) {}
  ~FakeModule() override { log.push_back("~" + name); }
  int Run() override {
    log.push_back(name + " run");
    if (hook) hook(name);
    return ok ? 1 : 0;
  }
  void SetReceiveSockt() override { log.push_back(name + " receive"); }
  void SetDebugActive(int, int active) override { log.push_back(name + " debug " + std::to_string(active)); }
  Log& log;
  std::string name;
  bool ok;
  Hook hook;
};

struct FakeActions : IHostedActions {
  FakeActions(Log& log, bool ok, Hook hook = {}) : log(log), ok(ok), hook(std::move(hook)) {}
  ~FakeActions() override { log.push_back("~WarnAct"); }
  int InitWarnAct() override {
    log.push_back("WarnAct init");
    if (hook) hook("WarnAct");
    return ok ? 1 : 0;
  }
  void CloseWarnAct() override { log.push_back("WarnAct close"); }
  Log& log;
  bool ok;
  Hook hook;
};

class ServiceHostTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { setenv("WATTLORE_RUN_DIR", folder_.Path().c_str(), 1); }
  void TearDown() override { unsetenv("WATTLORE_RUN_DIR"); }

  HostModules Modules(const std::string& failing = "", Hook hook = {}) {
    HostModules m;
    auto make = [this, failing, hook](const char* name) {
      return [this, failing, name, hook] { return std::make_unique<FakeModule>(log_, name, failing != name, hook); };
    };
    m.warnSrv = make("WarnSrv");
    m.netComm = make("NetComm");
    m.dbSrv = make("DBSrv");
    m.warnAct = [this, failing, hook] { return std::make_unique<FakeActions>(log_, failing != "WarnAct", hook); };
    return m;
  }
  HostOptions Options() {
    HostOptions o;
    o.dbRetryInterval = 0ms;
    o.connectDatabase = [] { return true; };
    o.startScanner = false;
    o.console = [this](const std::string& line) { console_ += line; };
    return o;
  }
  bool QuitPosted() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return true;
      DispatchMessage(&msg);
    }
    return false;
  }

  Log log_;
  std::string console_;
};

TEST_F(ServiceHostTest, StartsInOrderAndShutsDownInOrderOnce) {
  CServiceMainDlg host(Modules(), Options());
  ASSERT_EQ(host.Start(), 1);
  EXPECT_EQ(log_, (Log{"WarnSrv run", "NetComm run", "DBSrv run", "WarnAct init", "NetComm receive"}));
  EXPECT_EQ(console_,
            "\r\n启动告警服务成功！\r\n启动通讯服务成功！\r\n启动数据库服务成功！\r\nInitWarnAct() Sucessful!\r\n");
  log_.clear();
  host.ShutDownModules();
  EXPECT_EQ(log_, (Log{"~NetComm", "~WarnSrv", "~DBSrv", "WarnAct close", "~WarnAct"}));
  log_.clear();
  host.ShutDownModules();
  EXPECT_TRUE(log_.empty()) << "a second shutdown touched a module";
}

TEST_F(ServiceHostTest, AFailedModuleEndsTheStartExceptTheAlarmActions) {
  struct Case {
    std::string failing;
    int started;
    Log log;
  } cases[] = {
      {"WarnSrv", 0, {"WarnSrv run"}},
      {"NetComm", 0, {"WarnSrv run", "NetComm run"}},
      {"DBSrv", 0, {"WarnSrv run", "NetComm run", "DBSrv run"}},
      {"WarnAct", 1, {"WarnSrv run", "NetComm run", "DBSrv run", "WarnAct init", "NetComm receive"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    log_.clear();
    CServiceMainDlg host(Modules(c.failing), Options());
    EXPECT_EQ(host.Start(), c.started);
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(QuitPosted(), c.started == 0);
  }
}

TEST_F(ServiceHostTest, DatabaseAttemptsRetryThenGiveUp) {
  struct Case {
    int succeedsAt;  // 0: never
    int retryLines;
    bool gaveUp;
  } cases[] = {{1, 0, false}, {4, 3, false}, {0, 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.succeedsAt);
    console_.clear();
    int attempts = 0;
    HostOptions o = Options();
    o.connectDatabase = [&] { return ++attempts == c.succeedsAt; };
    CServiceMainDlg host(HostModules{}, o);
    EXPECT_EQ(host.Start(), 1) << "the start does not depend on the database";
    EXPECT_EQ(attempts, c.succeedsAt ? c.succeedsAt : 31);
    int lines = 0;
    for (size_t p = 0; (p = console_.find("Connect Fail Retry:", p)) != std::string::npos; ++p) ++lines;
    EXPECT_EQ(lines, c.retryLines);
    EXPECT_EQ(console_.find("Connect DDB Fail! Retry Max Count:31\r\n") != std::string::npos, c.gaveUp);
  }
}

// A stop asked for from another thread while the host waits for the database ends the
// wait at once (it is an hour here) and starts nothing.
TEST_F(ServiceHostTest, StopEndsTheDatabaseWait) {
  HostOptions o = Options();
  o.dbRetryInterval = std::chrono::hours(1);
  int attempts = 0;
  std::thread stopper;
  CServiceMainDlg* self = nullptr;
  o.connectDatabase = [&] {
    if (++attempts == 1) stopper = std::thread([&] { self->RequestStop(); });
    return false;
  };
  CServiceMainDlg host(Modules(), o);
  self = &host;
  EXPECT_EQ(host.Start(), 0);
  stopper.join();
  EXPECT_TRUE(host.Stopped());
  EXPECT_EQ(attempts, 1);
  EXPECT_TRUE(log_.empty()) << "a module started after the stop";
  EXPECT_TRUE(QuitPosted());
  EXPECT_NE(console_.find("Service stop requested.\r\n"), std::string::npos) << console_;
}

// A stop, by a signal or by the quit command on the channel, while a module starts: the
// modules after it do not start, the started ones are shut down in order. The quit is
// taken while the host's thread is busy, so the channel does not wait for it.
TEST_F(ServiceHostTest, StopDuringTheStartOrderStartsNothingMore) {
  struct Case {
    std::string during;
    bool byQuit;
    Log started;
    Log shutdown;
  } cases[] = {
      {"WarnSrv", false, {"WarnSrv run"}, {"~WarnSrv"}},
      {"NetComm", true, {"WarnSrv run", "NetComm run"}, {"~NetComm", "~WarnSrv"}},
      {"DBSrv", false, {"WarnSrv run", "NetComm run", "DBSrv run"}, {"~NetComm", "~WarnSrv", "~DBSrv"}},
      {"WarnAct",
       true,
       {"WarnSrv run", "NetComm run", "DBSrv run", "WarnAct init"},
       {"~NetComm", "~WarnSrv", "~DBSrv", "WarnAct close", "~WarnAct"}},
  };
  CVxLMsg peer;
  ASSERT_EQ(peer.InitEngine("Wattlore2004", {}, nullptr, 0, 1000, 128), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.during);
    log_.clear();
    CServiceMainDlg* self = nullptr;
    Hook hook = [&](const std::string& module) {
      if (module != c.during) return;
      if (!c.byQuit) {
        std::thread([&] { self->RequestStop(); }).join();
        return;
      }
      // More than the ring holds, then the quit.
      CVxkDataGroup value;
      value.Add(1L, VxMakeDataID(1, 5, 1));
      for (int i = 0; i < 40; ++i) ASSERT_EQ(peer.SendMsg(value, 0), 1);
      CVxkDataGroup quit;
      quit.Add(0L, MSGID_QUIT);
      ASSERT_EQ(peer.SendMsg(quit, 0), 1);
      EXPECT_TRUE(wtest::WaitFor([&] { return self->StopRequested(); })) << "the quit waited for the host's thread";
    };
    CServiceMainDlg host(Modules("", hook), Options());
    self = &host;
    EXPECT_EQ(host.Start(), 0);
    EXPECT_TRUE(host.Stopped());
    EXPECT_EQ(log_, c.started);
    log_.clear();
    host.Run();  // the quit was posted
    EXPECT_EQ(log_, c.shutdown);
  }
}

TEST_F(ServiceHostTest, RepeatedStopOnlySaysSo) {
  CServiceMainDlg host(Modules(), Options());
  ASSERT_EQ(host.Start(), 1);
  host.RequestStop();
  host.RequestStop();
  EXPECT_EQ(console_.substr(console_.find("Service stop")),
            "Service stop requested.\r\nService is already stopping.\r\n");
  log_.clear();
  host.Run();
  EXPECT_EQ(log_, (Log{"~NetComm", "~WarnSrv", "~DBSrv", "WarnAct close", "~WarnAct"}));
  EXPECT_FALSE(host.Stopped()) << "the start itself was complete";
}

TEST(QuitCommand, OnlyALongZeroStops) {
  struct Case {
    CVxkDataGroup group;
    bool quits;
  };
  auto group = [](auto value, UINT id) {
    CVxkDataGroup g;
    g.Add(value, id);
    return g;
  };
  Case cases[] = {{group(0L, MSGID_QUIT), true},
                  {group(1L, MSGID_QUIT), false},
                  {group(0, MSGID_QUIT), false},
                  {group(0L, MSGID_SERVICE_STOP), false}};
  for (const Case& c : cases) EXPECT_EQ(IsQuitCommand(c.group), c.quits);
}

TEST_F(ServiceHostTest, QuitOnTheChannelEndsTheLoop) {
  CServiceMainDlg host(Modules(), Options());
  ASSERT_EQ(host.Start(), 1);
  CVxLMsg peer;
  ASSERT_EQ(peer.InitEngine("Wattlore2004", {}, nullptr, 0, 1000, 128), 1);
  CVxkDataGroup quit;
  quit.Add(0L, MSGID_QUIT);
  ASSERT_EQ(peer.SendMsg(quit, 0), 1);
  log_.clear();
  host.Run();  // returns only on WM_QUIT
  EXPECT_EQ(log_, (Log{"~NetComm", "~WarnSrv", "~DBSrv", "WarnAct close", "~WarnAct"}));
}

TEST_F(ServiceHostTest, MaintenanceCommandsOverTheControlSocket) {
  CServiceMainDlg host(Modules(), Options());
  ASSERT_EQ(host.Start(), 1);
  CControlServer control(host.GetSafeHwnd());
  ASSERT_TRUE(control.Listen());
  auto send = [](unsigned code, std::string text) {
    auto answer = std::async(std::launch::async, [=] { return SendControlCommand(code, text); });
    while (answer.wait_for(0ms) != std::future_status::ready) vxp::WaitForMessages(10ms);
    return answer.get();
  };
  log_.clear();
  EXPECT_EQ(send(DEBUGCTL_NETCOMM_DELETE, kControlMagic), 1);
  EXPECT_EQ(send(DEBUGCTL_RESTART, kControlMagic), 1);
  EXPECT_EQ(log_, (Log{"~NetComm", "NetComm run", "~DBSrv", "DBSrv run", "NetComm receive"}));
  EXPECT_NE(console_.find("删除通讯！\r\n"), std::string::npos);

  log_.clear();
  EXPECT_EQ(send(DEBUGCTL_WARNSRV_DELETE, "LeCaowu_Ihnduwx"), 0);
  EXPECT_EQ(send(9999, kControlMagic), 0);
  EXPECT_TRUE(log_.empty()) << "a command with the wrong text or code ran";
  EXPECT_EQ(send(DEBUGCTL_TRACE_ON, kControlMagic), 1);
  EXPECT_EQ(log_, Log{"NetComm debug 1"});
}

TEST_F(ServiceHostTest, ControlSocketRefusesOtherUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  CServiceMainDlg host(Modules(), Options());
  ASSERT_EQ(host.Start(), 1);
  CControlServer control(host.GetSafeHwnd());
  ASSERT_TRUE(control.Listen());
  chmod(ControlSocketPath().c_str(), 0666);  // only the credential check is left
  chmod(folder_.Path().c_str(), 0777);
  pid_t child = wtest::ForkChild([] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
    return SendControlCommand(DEBUGCTL_NETCOMM_DELETE, kControlMagic) ? 1 : 0;
  });
  int code = -1;
  auto waited = std::async(std::launch::async, [&] { code = wtest::WaitChild(child); });
  while (waited.wait_for(0ms) != std::future_status::ready) vxp::WaitForMessages(10ms);
  EXPECT_EQ(code, 0) << "another user's command was answered";
  log_.clear();
  host.ShutDownModules();
  EXPECT_EQ(log_.front(), "~NetComm") << "the refused command deleted the link";
}

}  // namespace
