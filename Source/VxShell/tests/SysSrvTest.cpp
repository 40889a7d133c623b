#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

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
      if (argv.size() > 1 && argv[1] == "is-active" && runResult_ != -1) {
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
  std::string Run(CVxSysSrv& srv, const std::string& verb, int wantResult, int wantExit = 0) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = verb.empty() ? srv.InitInstance({"WattloreService"}) : srv.InitInstance({"WattloreService", verb});
    std::string out = testing::internal::GetCapturedStdout();
    reason_ = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, wantResult) << verb;
    EXPECT_EQ(srv.ExitCode(), wantExit) << verb << ": " << reason_;
    return out;
  }
  std::string reason_;  // what the last verb wrote to stderr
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

// An installation staged below a root folder: the unit lands below it, names the
// installed paths, and is enabled offline.
TEST_F(SysSrvTest, StagedInstallNamesTheInstalledPaths) {
  const std::string root = folder_.Path() + "stage";
  const std::string home = root + "/opt/wattlore/";
  ASSERT_EQ(system(("mkdir -p '" + home + "' '" + root + "/etc/systemd/system'").c_str()), 0);
  const char* oldHome = getenv("WATTLORE_HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("WATTLORE_HOME", home.c_str(), 1);
  setenv("WATTLORE_SYSTEMD_ROOT", (root + "/").c_str(), 1);
  CVxSysSrv::SetEnvironment(CVxSysSrv::DefaultEnvironment());
  unsetenv("WATTLORE_SYSTEMD_ROOT");
  {
    CVxSysSrv srv("WattloreSE", (home + "WattloreService").c_str());
    Run(srv, "install", 0);
    std::string text = wtest::ReadWholeFile(root + "/etc/systemd/system/WattloreSE.service");
    EXPECT_NE(text.find("ExecStart=\"/opt/wattlore/WattloreService\"  -service\n"), std::string::npos) << text;
    EXPECT_NE(text.find("WorkingDirectory=/opt/wattlore\n"), std::string::npos) << text;
    struct stat st {};
    EXPECT_EQ(lstat((root + "/etc/systemd/system/multi-user.target.wants/WattloreSE.service").c_str(), &st), 0)
        << reason_;
    Run(srv, "remove", 0);
    EXPECT_NE(stat((root + "/etc/systemd/system/WattloreSE.service").c_str(), &st), 0);
    EXPECT_NE(lstat((root + "/etc/systemd/system/multi-user.target.wants/WattloreSE.service").c_str(), &st), 0);
  }
  setenv("WATTLORE_HOME", savedHome.c_str(), 1);
}

TEST_F(SysSrvTest, LongServiceNameIsCutTo31) {
  CVxSysSrv srv("A234567890123456789012345678901234567890");
  EXPECT_EQ(srv.ServiceName(), "A234567890123456789012345678901");
  Run(srv, "install", 0);
  EXPECT_EQ(access((unitDir_ + "/A234567890123456789012345678901.service").c_str(), F_OK), 0);
}

TEST_F(SysSrvTest, NameThatCannotBeAUnitIsRefused) {
  CVxSysSrv srv("bad/../name");
  Run(srv, "install", 0, 1);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SysSrvTest, StopPrintsDotsWhileStopping) {
  CVxSysSrv srv("WattloreService");
  states_ = {"active", "deactivating", "deactivating", "inactive", "inactive"};
  EXPECT_EQ(Run(srv, "stop", 0), "Stopping JexService...\nJexService stopped.\n");
  EXPECT_EQ(calls_[1], (std::vector<std::string>{"systemctl", "stop", "--no-block", "WattloreService.service"}));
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
  EXPECT_EQ(Run(srv, "stop", 0, 1), "Stopping JexService....\nFailed to stop JexService.\n");
  EXPECT_NE(reason_.find("still active"), std::string::npos) << reason_;
}

// Nothing runs, or systemd refuses: the verb says why and fails, and asks no stop of a
// unit that is not active.
TEST_F(SysSrvTest, StopOfNothingOrRefusedFails) {
  struct Case {
    const char* state;
    int stopResult;
    const char* out;
    const char* reason;
    bool stopAsked;
  } cases[] = {
      {"inactive", 0, "OpenService failed.\n", "WattloreService is not running", false},
      {"failed", 0, "OpenService failed.\n", "WattloreService is not running", false},
      {"active", 1, "OpenService failed.\n", "systemctl stop WattloreService.service", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    calls_.clear();
    states_ = {c.state};
    runResult_ = c.stopResult;
    CVxSysSrv srv("WattloreService");
    EXPECT_EQ(Run(srv, "stop", 0, 1), c.out);
    EXPECT_NE(reason_.find(c.reason), std::string::npos) << reason_;
    bool asked = false;
    for (const auto& call : calls_) asked = asked || (call.size() > 1 && call[1] == "stop");
    EXPECT_EQ(asked, c.stopAsked);
  }
}

TEST_F(SysSrvTest, ManagerMissingOrServiceUnknown) {
  CVxSysSrv srv("WattloreService");
  runResult_ = -1;
  EXPECT_EQ(Run(srv, "start", 0, 1), "OpenSCManager failed.\n");
  EXPECT_EQ(Run(srv, "stop", 0, 1), "OpenSCManager failed.\n");
  EXPECT_EQ(Run(srv, "install", 0, 1), "");
  runResult_ = 5;
  EXPECT_EQ(Run(srv, "start", 0, 1), "");
  EXPECT_EQ(Run(srv, "stop", 0, 1), "OpenService failed.\n");
}

// Stop when active, disable, delete: one step, for the service and for any unit.
TEST_F(SysSrvTest, RemoveStopsAnActiveUnitDisablesAndDeletes) {
  const std::string unit = "WattloreService.service";
  const Calls disable{{"systemctl", "disable", unit}, {"systemctl", "daemon-reload"}};
  struct Case {
    std::vector<std::string> states;
    Calls calls;
  } cases[] = {
      {{"inactive"}, Calls{{"systemctl", "is-active", unit}}},
      {{"active", "deactivating", "inactive"},
       Calls{{"systemctl", "is-active", unit},
             {"systemctl", "stop", "--no-block", unit},
             {"systemctl", "is-active", unit},
             {"systemctl", "is-active", unit}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.states.front());
    CVxSysSrv srv("WattloreService");
    Run(srv, "install", 0);
    ASSERT_EQ(access((unitDir_ + "/" + unit).c_str(), F_OK), 0);
    calls_.clear();
    states_ = c.states;
    Run(srv, "remove", 0);
    EXPECT_EQ(access((unitDir_ + "/" + unit).c_str(), F_OK), -1);
    Calls want = c.calls;
    want.insert(want.end(), disable.begin(), disable.end());
    EXPECT_EQ(calls_, want);
  }
  // Nothing to delete: the verb fails.
  CVxSysSrv srv("WattloreService");
  Run(srv, "remove", 0, 1);
}

TEST_F(SysSrvTest, UnitWriterTakesNameCommandLineAndRestart) {
  struct Case {
    CVxSysSrv::Unit unit;
    bool restart;
  } cases[] = {
      {{"SvcA", "/opt/wattlore/SvcA --run \"a b\" %%h", false}, false},
      {{"SvcB", "\"/opt/wattlore/SvcB\"  -service", true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit.name);
    calls_.clear();
    ASSERT_EQ(CVxSysSrv::InstallUnit(c.unit), 1);
    std::string text = wtest::ReadWholeFile(unitDir_ + "/" + c.unit.name + ".service");
    EXPECT_NE(text.find("\nExecStart=" + c.unit.execStart + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Restart=") != std::string::npos, c.restart) << text;
    EXPECT_NE(text.find("Description=" + c.unit.name + "\n"), std::string::npos) << text;
    EXPECT_EQ(calls_, (Calls{{"systemctl", "daemon-reload"}, {"systemctl", "enable", c.unit.name + ".service"}}));
    EXPECT_EQ(CVxSysSrv::RemoveUnit(c.unit.name), 1);
    EXPECT_EQ(access((unitDir_ + "/" + c.unit.name + ".service").c_str(), F_OK), -1);
  }
  // What would add directives or leave the unit folder is refused before anything runs.
  const CVxSysSrv::Unit refused[] = {
      {"SvcC", "/bin/true\nExecStartPre=/bin/evil", true},
      {"SvcC", std::string("/bin/true\0x", 11), true},
      {"SvcC", "", true},
      {"../SvcC", "/bin/true", true},
  };
  for (const CVxSysSrv::Unit& u : refused) {
    calls_.clear();
    EXPECT_EQ(CVxSysSrv::InstallUnit(u), 0) << u.name << " " << u.execStart;
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(access((unitDir_ + "/SvcC.service").c_str(), F_OK), -1);
  }
  EXPECT_EQ(CVxSysSrv::RemoveUnit("../SvcC"), 0);
}

// The program the caller names is what the start spawns and what the unit runs.
TEST_F(SysSrvTest, WithoutSystemdStartSpawnsTheNamedProgram) {
  struct Case {
    const char* program;
    std::string spawned;
  } cases[] = {
      {nullptr, folder_.Path() + "VxShell_tests"},
      {"", folder_.Path() + "VxShell_tests"},
      {"/opt/wattlore/WattloreService", "/opt/wattlore/WattloreService"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spawned);
    Use(false);
    calls_.clear();
    CVxSysSrv srv("WattloreService", c.program);
    EXPECT_EQ(Run(srv, "start", 0), "Start Service Successed\n");
    EXPECT_EQ(calls_, (Calls{{c.spawned, "-service"}}));
    EXPECT_EQ(Run(srv, "stop", 0, 1), "OpenService failed.\n");  // nothing runs
    Use(true);
    Run(srv, "install", 0);
    EXPECT_NE(wtest::ReadWholeFile(srv.UnitPath()).find("\nExecStart=\"" + c.spawned + "\"  -service\n"),
              std::string::npos);
  }
  Use(false);
  {
    CVxSysSrv::Environment env;
    env.systemdRunning = [] { return false; };
    env.spawnDetached = [](const std::vector<std::string>&) { return static_cast<pid_t>(-1); };
    CVxSysSrv::SetEnvironment(env);
  }
  CVxSysSrv srv("WattloreService", "/nowhere/WattloreService");
  EXPECT_EQ(Run(srv, "start", 0, 1), "");
  EXPECT_NE(reason_.find("/nowhere/WattloreService"), std::string::npos) << reason_;
}

TEST_F(SysSrvTest, ServiceModeStatesAndStopCallback) {
  CVxSysSrv srv("WattloreService");
  std::atomic<int> stops{0};
  std::string pidPath;
  {
    CVxSysSrv srv("WattloreService");
    srv.SetStopCallback([&] { ++stops; });
    EXPECT_EQ(Run(srv, "-service", 1), "");
    ASSERT_TRUE(wtest::WaitFor([&] { return srv.Status().dwCurrentState == SERVICE_RUNNING; }));
    EXPECT_EQ(srv.Status().dwCheckPoint, 0u);
    EXPECT_EQ(srv.Status().dwControlsAccepted, static_cast<DWORD>(SERVICE_ACCEPT_STOP));
    // The pid file is held while the service runs.
    pidPath = srv.PidFilePath();
    std::string pid = wtest::ReadWholeFile(pidPath);
    EXPECT_EQ(pid, std::to_string(getpid()) + "\n");
    kill(getpid(), SIGTERM);
    ASSERT_TRUE(wtest::WaitFor([&] { return srv.Status().dwCurrentState == SERVICE_STOPPED; }));
    ASSERT_TRUE(wtest::WaitFor([&] { return stops.load() == 1; }));
    // A repeat while the host stops reaches the host, not the default action (which
    // would end this process).
    kill(getpid(), SIGTERM);
    ASSERT_TRUE(wtest::WaitFor([&] { return stops.load() == 2; }));
    EXPECT_EQ(srv.Status().dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    // The host has not ended yet: a stop request still sees it running.
    EXPECT_EQ(access(pidPath.c_str(), F_OK), 0);
  }
  EXPECT_EQ(access(pidPath.c_str(), F_OK), -1);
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
  // With systemd running too, a unit that is not active leaves the pid file to look at.
  Use(true);
  states_ = {"inactive"};
  CVxSysSrv ctl("WattloreService");
  std::string out = Run(ctl, "stop", 0);
  EXPECT_EQ(out.substr(0, 20), "Stopping JexService.");
  EXPECT_EQ(out.substr(out.size() - 21), "\nJexService stopped.\n");
  EXPECT_EQ(wtest::WaitChild(child), 0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
