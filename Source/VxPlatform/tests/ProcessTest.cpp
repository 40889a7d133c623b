#include <gtest/gtest.h>
#include <signal.h>

#include "VxPlatform/Process.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using wtest::ProgramFolderTest;

TEST(Process, RunsWithoutAShell) {
  // Shell syntax in an argument stays a plain argument.
  vxp::RunResult r = vxp::RunProgram({"/bin/echo", "a;", "$(id)", "|x"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "a; $(id) |x\n");
  EXPECT_EQ(vxp::RunProgram({"false"}).exitCode, 1);  // found on PATH
  EXPECT_EQ(vxp::RunProgram({"/nonexistent/program"}).exitCode, -1);  // could not be started
  EXPECT_EQ(vxp::RunProgram({}).exitCode, -1);
}

TEST(Process, WaitTimesOutAndReportsSignals) {
  pid_t pid = vxp::SpawnProcess({"/bin/sleep", "5"});
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(vxp::WaitProcess(pid, std::chrono::milliseconds(20)));
  kill(pid, SIGKILL);
  EXPECT_EQ(vxp::WaitProcess(pid), 128 + SIGKILL);
}

TEST_F(ProgramFolderTest, DetachedProgramGetsItsOwnSession) {
  std::string marker = folder_.File("sid");
  vxp::SpawnOptions detached;
  detached.detach = true;
  pid_t pid = vxp::SpawnProcess({"/bin/sh", "-c", "ps -o sid= -p $$ > \"$0\"", marker}, detached);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wtest::WaitFor([&] { return !folder_.ReadFile("sid").empty(); }));
  EXPECT_EQ(std::stoi(folder_.ReadFile("sid")), pid);  // session leader
}

TEST_F(ProgramFolderTest, ExecutableFileCheck) {
  folder_.WriteFile("script", "#!/bin/sh\n");
  EXPECT_FALSE(vxp::IsExecutableFile(folder_.File("script")));
  chmod(folder_.File("script").c_str(), 0755);
  EXPECT_TRUE(vxp::IsExecutableFile(folder_.File("script")));
  EXPECT_FALSE(vxp::IsExecutableFile(folder_.Path()));  // a folder
  EXPECT_FALSE(vxp::IsExecutableFile(""));
}

}  // namespace
