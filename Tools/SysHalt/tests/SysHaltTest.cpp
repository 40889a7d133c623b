// SysHalt is run as a program against a program folder whose [Power] commands only
// record that they ran.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "VxPlatform/CmdLineArgs.h"
#include "VxPlatform/Process.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/RecordingPower.h"
#include "WattloreTesting/TestSupport.h"

namespace {

std::string SysHaltPath() {
  const char* bin = std::getenv("WATTLORE_TEST_BIN");
  return std::string(bin ? bin : ".") + "/SysHalt";
}

// Runs SysHalt with the arguments of `commandLine`, split as a command line is.
vxp::RunResult RunSysHalt(const std::string& commandLine) {
  CCmdLineArgs args("SysHalt " + commandLine);
  std::vector<std::string> argv = {SysHaltPath()};
  for (int i = 1; i < args.GetSize(); ++i) argv.emplace_back(args[i]);
  return vxp::RunProgram(argv);
}

class SysHaltTest : public wtest::ProgramFolderTest {};

TEST_F(SysHaltTest, ArgumentTwoForcesAndEveryOtherPowersOff) {
  struct Case {
    const char* commandLine;
    const char* runs;
  } cases[] = {
      {"", "PowerOff"},        {"1", "PowerOff"},          {"2", "PowerOffForced"},
      {"x", "PowerOff"},       {"2 9", "PowerOffForced"},  {"9 2", "PowerOff"},
      {"-3", "PowerOff"},      {"2abc", "PowerOffForced"}, {"\"2\"", "PowerOffForced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("SysHalt ") + c.commandLine);
    std::remove(folder_.File("power.log").c_str());
    wtest::RecordingPower power(folder_);
    vxp::RunResult r = RunSysHalt(c.commandLine);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(power.Calls(), std::vector<std::string>{c.runs});
    EXPECT_EQ(r.output.find("ERROR"), std::string::npos) << r.output;
  }
}

TEST_F(SysHaltTest, ACommandThatFailsIsReported) {
  folder_.WriteFile("fails.sh", "#!/bin/sh\nexit 3\n");
  chmod(folder_.File("fails.sh").c_str(), 0755);
  struct Case {
    const char* what;
    std::string command;
  } cases[] = {
      {"exits non-zero", "\"" + folder_.File("fails.sh") + "\""},
      {"cannot be started", folder_.File("no-such-program")},
      {"switched off", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* key : {"PowerOff", "PowerOffForced"})
      ASSERT_TRUE(vxp::ini::WriteString(folder_.File("WattloreSE.ini"), "Power", key, c.command));
    for (const char* arg : {"", "2"}) {
      vxp::RunResult r = RunSysHalt(arg);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.output.find("ExitWindowsEx ERROR"), std::string::npos) << r.output;
    }
  }
}

}  // namespace
