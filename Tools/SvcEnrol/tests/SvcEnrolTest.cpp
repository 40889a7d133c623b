// The registration functions against a unit folder in a temporary directory and a
// command runner that records what systemctl would have been asked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SvcEnrol.h"
#include "VxShell.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;

class SvcEnrolTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    unitDir_ = folder_.Path() + "units";
    mkdir(unitDir_.c_str(), 0755);
    CVxSysSrv::Environment env;
    env.unitFolder = unitDir_;
    env.pollInterval = std::chrono::milliseconds(1);
    env.systemdRunning = [] { return true; };
    env.run = [this](const std::vector<std::string>& argv) {
      std::vector<std::string> call = argv;
      // Whether the unit file was there when systemctl was asked: shows the order.
      if (argv.size() > 1 && argv[1] != "daemon-reload") call.push_back(Exists(argv.back()) ? "(file)" : "(no file)");
      calls_.push_back(call);
      vxp::RunResult r;
      r.exitCode = 0;
      if (argv.size() > 1 && argv[1] == "is-active") {
        r.exitCode = 0;
        r.output = states_.empty() ? "inactive\n" : states_.front() + "\n";
        if (!states_.empty()) states_.erase(states_.begin());
      } else if (argv.size() > 1 && argv[1] == "enable") {
        r.exitCode = enableResult_;
      }
      return r;
    };
    CVxSysSrv::SetEnvironment(env);
  }
  void TearDown() override { CVxSysSrv::SetEnvironment(CVxSysSrv::DefaultEnvironment()); }

  bool Exists(const std::string& unitFile) const { return std::filesystem::exists(unitDir_ + "/" + unitFile); }
  std::string UnitFile(const std::string& name) const { return unitDir_ + "/" + name + ".service"; }
  std::string Unit(const std::string& name) const { return wtest::ReadWholeFile(UnitFile(name)); }
  std::vector<std::string> UnitFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(unitDir_)) names.push_back(e.path().filename().string());
    return names;
  }
  // Runs `call` and returns what it wrote to standard error.
  static std::string Stderr(const std::function<void()>& call) {
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
  }
  static std::string ErrorLine(int err) { return std::string("Error: ") + std::strerror(err) + "\n"; }

  std::string unitDir_;
  Calls calls_;
  std::vector<std::string> states_;
  int enableResult_ = 0;
};

TEST_F(SvcEnrolTest, StartWithTheSystemKeepsOneUnitPerName) {
  const std::string enable = "enable", reload = "daemon-reload";
  struct Step {
    const char* what;
    const char* command;
    int remove;
    const char* execStart;  // afterwards; null: no unit
    Calls calls;
  } steps[] = {
      {"register", "/opt/agent -q", 0, "/opt/agent -q",
       {{"systemctl", reload}, {"systemctl", enable, "Agent.service", "(file)"}}},
      {"register again", "/opt/agent -q", 0, "/opt/agent -q", {}},
      {"register another command", "/opt/agent2", 0, "/opt/agent2",
       {{"systemctl", reload}, {"systemctl", enable, "Agent.service", "(file)"}}},
      {"remove with the old command", "/opt/agent -q", 1, "/opt/agent2", {}},
      {"remove with a longer command", "/opt/agent2 ", 1, "/opt/agent2", {}},
      {"remove", "/opt/agent2", 1, nullptr,
       {{"systemctl", "is-active", "Agent.service", "(file)"},
        {"systemctl", "disable", "Agent.service", "(file)"},
        {"systemctl", reload}}},
      {"remove what is not there", "/opt/agent2", 1, nullptr, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    calls_.clear();
    std::string err = Stderr([&] { W95SvcEnrol("Agent", s.command, s.remove); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(calls_, s.calls);
    if (s.execStart) {
      EXPECT_EQ(UnitFiles(), std::vector<std::string>{"Agent.service"});
      EXPECT_NE(Unit("Agent").find("\nExecStart=" + std::string(s.execStart) + "\n"), std::string::npos) << Unit("Agent");
    } else {
      EXPECT_TRUE(UnitFiles().empty());
    }
  }
}

TEST_F(SvcEnrolTest, AServiceRunsItsPathAsGivenAtBootWithoutRestarts) {
  std::string err = Stderr([] { WNTSvcEnrol("UpsAgent", "\"/opt/ups agent/run\" -x"); });
  EXPECT_EQ(err, "");
  std::string folder = folder_.Path().substr(0, folder_.Path().size() - 1);
  EXPECT_EQ(Unit("UpsAgent"),
            "[Unit]\n"
            "Description=UpsAgent\n"
            "After=network-online.target mariadb.service\n"
            "\n"
            "[Service]\n"
            "Type=simple\n"
            "ExecStart=\"/opt/ups agent/run\" -x\n"
            "WorkingDirectory=" + folder + "\n"
            "\n"
            "[Install]\n"
            "WantedBy=multi-user.target\n");
  EXPECT_EQ(calls_, (Calls{{"systemctl", "daemon-reload"}, {"systemctl", "enable", "UpsAgent.service", "(file)"}}));

  // A second registration of the name is refused and leaves the first unit.
  std::string before = Unit("UpsAgent");
  calls_.clear();
  err = Stderr([] { WNTSvcEnrol("UpsAgent", "/bin/other"); });
  EXPECT_EQ(err, ErrorLine(EEXIST));
  EXPECT_EQ(Unit("UpsAgent"), before);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SvcEnrolTest, AServiceThatCannotBeEnabledIsReportedWithoutAnErrorNumber) {
  enableResult_ = 1;
  EXPECT_EQ(Stderr([] { WNTSvcEnrol("UpsAgent", "/opt/agent"); }), "Error: Error number not foud\n");
}

TEST_F(SvcEnrolTest, AServiceIsStoppedThenDisabledThenDeleted) {
  struct Case {
    const char* what;
    std::vector<std::string> states;  // answers of is-active
    Calls calls;
  } cases[] = {
      {"active",
       {"active", "inactive"},
       {{"systemctl", "is-active", "UpsAgent.service", "(file)"},
        {"systemctl", "stop", "--no-block", "UpsAgent.service", "(file)"},
        {"systemctl", "is-active", "UpsAgent.service", "(file)"},
        {"systemctl", "disable", "UpsAgent.service", "(file)"},
        {"systemctl", "daemon-reload"}}},
      {"stopped",
       {"inactive"},
       {{"systemctl", "is-active", "UpsAgent.service", "(file)"},
        {"systemctl", "disable", "UpsAgent.service", "(file)"},
        {"systemctl", "daemon-reload"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WNTSvcEnrol("UpsAgent", "/opt/agent");
    ASSERT_TRUE(std::filesystem::exists(UnitFile("UpsAgent")));
    calls_.clear();
    states_ = c.states;
    EXPECT_EQ(Stderr([] { WNTUnSvcEnrol("UpsAgent"); }), "");
    EXPECT_EQ(calls_, c.calls);
    EXPECT_TRUE(UnitFiles().empty());
  }
}

TEST_F(SvcEnrolTest, RemovingAMissingServiceReportsIt) {
  EXPECT_EQ(Stderr([] { WNTUnSvcEnrol("UpsAgent"); }), ErrorLine(ENOENT));
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SvcEnrolTest, BadNamesAndLineBreaksAreRefusedBeforeAnythingIsWritten) {
  // Another unit that a bad name might reach.
  folder_.WriteFile("units/Keep.service", "[Service]\nExecStart=/bin/keep\n");
  struct Case {
    const char* name;
    const char* command;
  } cases[] = {
      {"", "/opt/agent"},
      {nullptr, "/opt/agent"},
      {"../Keep", "/opt/agent"},
      {"a/b", "/opt/agent"},
      {"Agent..x", "/opt/agent"},
      {"Agent service", "/opt/agent"},
      {"Agent\n", "/opt/agent"},
      {"Agent;rm", "/opt/agent"},
      {"Agent:1", "/opt/agent"},
      {"Agent", "/opt/agent\nExecStartPre=/bin/evil"},
      {"Agent", "/opt/agent\rUser=nobody"},
      {"Agent", ""},
      {"Agent", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " / " + (c.command ? c.command : "(null)"));
    EXPECT_EQ(Stderr([&] { WNTSvcEnrol(c.name, c.command); }), ErrorLine(EINVAL));
    EXPECT_EQ(Stderr([&] { W95SvcEnrol(c.name, c.command, 0); }), "");
    EXPECT_EQ(Stderr([&] { W95SvcEnrol(c.name, c.command, 1); }), "");
    EXPECT_EQ(UnitFiles(), std::vector<std::string>{"Keep.service"});
    EXPECT_TRUE(calls_.empty());
  }
  for (const char* name : {"../Keep", "a/b", "Agent..x", "", "Agent:1"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Stderr([&] { WNTUnSvcEnrol(name); }), ErrorLine(EINVAL));
  }
  EXPECT_EQ(UnitFiles(), std::vector<std::string>{"Keep.service"});
  EXPECT_TRUE(calls_.empty());
  // Names as systemd writes them are taken.
  for (const char* name : {"ups-agent_2.main", "getty@tty3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Stderr([&] { WNTSvcEnrol(name, "/opt/agent"); }), "");
    EXPECT_TRUE(std::filesystem::exists(UnitFile(name)));
  }
}

TEST_F(SvcEnrolTest, AUnitFolderThatCannotBeWrittenIsReported) {
  // The placeholder gives the helper a file whose folder it can close to the child.
  folder_.WriteFile("units/Other.service", "");
  int rc = wtest::ForkWithAccess(UnitFile("Other"), true, false, [&] {
    std::string err = Stderr([] { WNTSvcEnrol("UpsAgent", "/opt/agent"); });
    return err == ErrorLine(EACCES) ? 0 : 1;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(std::filesystem::exists(UnitFile("UpsAgent")));
}

}  // namespace
