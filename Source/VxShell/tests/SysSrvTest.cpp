#include <gtest/gtest.h>

#include <fstream>

#include "VxShell.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;

class SysSrvTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    unitDir_ = folder_.Path() + "units";
    mkdir(unitDir_.c_str(), 0755);
    setenv("WATTLORE_RUN_DIR", (folder_.Path() + "run").c_str(), 1);
    Use(true);
  }
  void TearDown() override {
    CVxSysSrv::SetEnvironment(CVxSysSrv::DefaultEnvironment());
    unsetenv("WATTLORE_RUN_DIR");
  }
  // A recording system; `states` are the answers of successive "is-active" calls.
  void Use(bool systemd) {
    CVxSysSrv::Environment env;
    env.unitFolder = unitDir_;
    env.pollInterval = std::chrono::milliseconds(1);
    env.systemdRunning = [systemd] { return systemd; };
    env.run = [this](const std::vector<std::string>& argv) {
      calls_.push_back(argv);
      vxp::RunResult r;
      r.exitCode = runResult_;
      if (argv.size() > 1 && argv[1] == "is-active") {
        r.exitCode = 0;
        r.output = states_.empty() ? "inactive\n" : states_.front() + "\n";
        if (!states_.empty()) states_.erase(states_.begin());
      }
      return r;
    };
    env.spawnDetached = [this](const std::vector<std::string>& argv) {
      calls_.push_back(argv);
      return static_cast<pid_t>(4242);
    };
    CVxSysSrv::SetEnvironment(env);
  }
  std::string Run(CVxSysSrv& srv, const std::string& verb, int wantResult) {
    testing::internal::CaptureStdout();
    int rc = verb.empty() ? srv.InitInstance({"WattloreService"}) : srv.InitInstance({"WattloreService", verb});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, wantResult) << verb;
    return out;
  }
  std::string unitDir_;
  Calls calls_;
  int runResult_ = 0;
  std::vector<std::string> states_;
};

TEST_F(SysSrvTest, VerbsBySubstringInTheirOrder) {
  // The service program's own name and the unit the README tells operators about.
  const std::string unit = "WattloreSE.service";
  struct Case {
    const char* verb;
    int result;
    Calls calls;
    const char* out;
  } cases[] = {
      {"-install", 0, {{"systemctl", "daemon-reload"}, {"systemctl", "enable", unit}}, ""},
      {"reinstall", 0, {{"systemctl", "daemon-reload"}, {"systemctl", "enable", unit}}, ""},
      {"/start", 0, {{"systemctl", "start", "--no-block", unit}}, "Start Service Successed\n"},
      {"startstop", 0, {{"systemctl", "start", "--no-block", unit}}, "Start Service Successed\n"},
      {"help", 0, {}, "Parm Help:\ninstall: Install service\nremove:  remove service\nstart:   start service\n"
                      "stop:    stop service\n"},
      {"-?", 0, {}, "Parm Help:\ninstall: Install service\nremove:  remove service\nstart:   start service\n"
                    "stop:    stop service\n"},
      {"", 1, {}, ""},
      {"-other", 1, {}, ""},
  };
  for (const Case& c : cases) {
    calls_.clear();
    CVxSysSrv srv("WattloreSE");
    EXPECT_EQ(Run(srv, c.verb, c.result), c.out) << c.verb;
    EXPECT_EQ(calls_, c.calls) << c.verb;
  }
}

TEST_F(SysSrvTest, InstallWritesUnitWithQuotedPathAndTwoBlanks) {
  CVxSysSrv srv("WattloreService");
  Run(srv, "install", 0);
  std::string text = wtest::ReadWholeFile(unitDir_ + "/WattloreService.service");
  EXPECT_NE(text.find("ExecStart=\"" + folder_.Path() + "VxShell_tests\"  -service\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Type=simple\n"), std::string::npos);
  EXPECT_NE(text.find("Restart=on-failure\n"), std::string::npos);
  EXPECT_NE(text.find("WantedBy=multi-user.target\n"), std::string::npos);
}

TEST_F(SysSrvTest, LongServiceNameIsCutTo31) {
  CVxSysSrv srv("A234567890123456789012345678901234567890");
  EXPECT_EQ(srv.ServiceName(), "A234567890123456789012345678901");
  Run(srv, "install", 0);
  EXPECT_EQ(access((unitDir_ + "/A234567890123456789012345678901.service").c_str(), F_OK), 0);
}

TEST_F(SysSrvTest, NameThatCannotBeAUnitIsRefused) {
  CVxSysSrv srv("bad/../name");
  Run(srv, "install", 0);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SysSrvTest, StopPrintsDotsWhileStopping) {
  CVxSysSrv srv("WattloreService");
  states_ = {"deactivating", "deactivating", "inactive", "inactive"};
  EXPECT_EQ(Run(srv, "stop", 0), "Stopping JexService...\nJexService stopped.\n");
  // A service that never stops: give up after the poll limit.
  {
    CVxSysSrv::Environment e;
    e.unitFolder = unitDir_;
    e.pollInterval = std::chrono::milliseconds(1);
    e.maxStopPolls = 3;
    e.systemdRunning = [] { return true; };
    e.run = [](const std::vector<std::string>& argv) {
      vxp::RunResult r;
      r.exitCode = 0;
      if (argv[1] == "is-active") r.output = "active\n";
      return r;
    };
    CVxSysSrv::SetEnvironment(e);
  }
  EXPECT_EQ(Run(srv, "stop", 0), "Stopping JexService....\nFailed to stop JexService.\n");
}

TEST_F(SysSrvTest, ManagerMissingOrServiceUnknown) {
  CVxSysSrv srv("WattloreService");
  runResult_ = -1;
  EXPECT_EQ(Run(srv, "start", 0), "OpenSCManager failed.\n");
  EXPECT_EQ(Run(srv, "stop", 0), "OpenSCManager failed.\n");
  runResult_ = 5;
  EXPECT_EQ(Run(srv, "start", 0), "");
  EXPECT_EQ(Run(srv, "stop", 0), "OpenService failed.\n");
}

TEST_F(SysSrvTest, RemoveDeletesTheUnit) {
  CVxSysSrv srv("WattloreService");
  Run(srv, "install", 0);
  calls_.clear();
  Run(srv, "remove", 0);
  EXPECT_EQ(access((unitDir_ + "/WattloreService.service").c_str(), F_OK), -1);
  ASSERT_GE(calls_.size(), 3u);
  EXPECT_EQ(calls_.front(), (std::vector<std::string>{"systemctl", "stop", "--no-block", "WattloreService.service"}));
}

TEST_F(SysSrvTest, WithoutSystemdStartSpawnsServiceMode) {
  Use(false);
  CVxSysSrv srv("WattloreService");
  EXPECT_EQ(Run(srv, "start", 0), "Start Service Successed\n");
  EXPECT_EQ(calls_, (Calls{{folder_.Path() + "VxShell_tests", "-service"}}));
  EXPECT_EQ(Run(srv, "stop", 0), "OpenService failed.\n");  // nothing runs
}

TEST_F(SysSrvTest, ServiceModeStatesAndStopCallback) {
  CVxSysSrv srv("WattloreService");
  std::atomic<int> stops{0};
  srv.SetStopCallback([&] { ++stops; });
  EXPECT_EQ(Run(srv, "-service", 1), "");
  ASSERT_TRUE(wtest::WaitFor([&] { return srv.Status().dwCurrentState == SERVICE_RUNNING; }));
  EXPECT_EQ(srv.Status().dwCheckPoint, 0u);
  EXPECT_EQ(srv.Status().dwControlsAccepted, static_cast<DWORD>(SERVICE_ACCEPT_STOP));
  // The pid file is held while the service runs.
  std::string pid = wtest::ReadWholeFile(srv.PidFilePath());
  EXPECT_EQ(pid, std::to_string(getpid()) + "\n");
  kill(getpid(), SIGTERM);
  ASSERT_TRUE(wtest::WaitFor([&] { return srv.Status().dwCurrentState == SERVICE_STOPPED; }));
  EXPECT_EQ(stops.load(), 1);
  EXPECT_EQ(access(srv.PidFilePath().c_str(), F_OK), -1);
}

// The stop verb without systemd reaches a service-mode process through its pid file.
TEST_F(SysSrvTest, StopWithoutSystemdSignalsTheRunningService) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = wtest::ForkChild([&] {
    CVxSysSrv srv("WattloreService");
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    srv.SetStopCallback([&] {
      std::lock_guard<std::mutex> g(m);
      stop = true;
      cv.notify_all();
    });
    if (srv.InitInstance({"x", "-service"}) != 1) return 2;
    if (!wtest::WaitFor([&] { return srv.Status().dwCurrentState == SERVICE_RUNNING; })) return 3;
    char c = 1;
    (void)!write(ready[1], &c, 1);
    std::unique_lock<std::mutex> g(m);
    cv.wait(g, [&] { return stop; });
    return 0;
  });
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  Use(false);
  CVxSysSrv ctl("WattloreService");
  std::string out = Run(ctl, "stop", 0);
  EXPECT_EQ(out.substr(0, 20), "Stopping JexService.");
  EXPECT_EQ(out.substr(out.size() - 21), "\nJexService stopped.\n");
  EXPECT_EQ(wtest::WaitChild(child), 0);
}

}  // namespace
