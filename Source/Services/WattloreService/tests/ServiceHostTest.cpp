#include <gtest/gtest.h>
#include <stdlib.h>

#include <future>

#include "ControlSocket.h"
#include "ServiceHost.h"
#include "VxLMsg.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

struct FakeModule : IHostedLink {
  FakeModule(Log& log, std::string name, bool ok) : log(log), name(std::move(name)), ok(ok) {}
  ~FakeModule() override { log.push_back("~" + name); }
  int Run() override {
    log.push_back(name + " run");
    return ok ? 1 : 0;
  }
  void SetReceiveSockt() override { log.push_back(name + " receive"); }
  void SetDebugActive(int, int active) override { log.push_back(name + " debug " + std::to_string(active)); }
  Log& log;
  std::string name;
  bool ok;
};

struct FakeActions : IHostedActions {
  FakeActions(Log& log, bool ok) : log(log), ok(ok) {}
  ~FakeActions() override { log.push_back("~WarnAct"); }
  int InitWarnAct() override {
    log.push_back("WarnAct init");
    return ok ? 1 : 0;
  }
  void CloseWarnAct() override { log.push_back("WarnAct close"); }
  Log& log;
  bool ok;
};

class ServiceHostTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { setenv("WATTLORE_RUN_DIR", folder_.Path().c_str(), 1); }
  void TearDown() override { unsetenv("WATTLORE_RUN_DIR"); }

  HostModules Modules(const std::string& failing = "") {
    HostModules m;
    auto make = [this, failing](const char* name) {
      return [this, failing, name] { return std::make_unique<FakeModule>(log_, name, failing != name); };
    };
    m.warnSrv = make("WarnSrv");
    m.netComm = make("NetComm");
    m.dbSrv = make("DBSrv");
    m.warnAct = [this, failing] { return std::make_unique<FakeActions>(log_, failing != "WarnAct"); };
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
