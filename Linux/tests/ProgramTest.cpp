// The ups_tendrel program itself: start in its own folder, a second start, "stop".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "TendrelFixture.h"

extern char** environ;

namespace {

class Program : public ttest::AgentFixture {
 protected:
  std::string Binary() {
    const char* bin = std::getenv("WATTLORE_TEST_BIN");
    return std::string(bin ? bin : ".") + "/ups_tendrel";
  }
  // Starts the program from another folder with its output into `out`.
  pid_t Spawn(const std::vector<std::string>& args, const std::string& out) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, folder_.File(out).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&fa, "/");
    std::vector<std::string> list{Binary()};
    list.insert(list.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : list) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, Binary().c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    return pid;
  }
};

TEST_F(Program, RunsInItsFolderAndStopsOnRequest) {
  sim.SetSilent(true);
  cfg.nTimeAcFailDelay = 300;
  WriteCfg();
  folder_.WriteFile("ups_tendrel.ini", "[Trace]\nPipeFolder=" + folder_.File("run") + "\n");
  pid_t agentPid = Spawn({"-d", "e0-10;aS;AT", "-o", "extra"}, "agent.out");
  ASSERT_TRUE(wtest::WaitFor([&] { return folder_.ReadFile("Monitor.pid") == std::to_string(agentPid); }));
  ASSERT_TRUE(wtest::WaitFor([&] { return folder_.ReadFile("agent.out").find("Initialize is OK") != std::string::npos; }));

  pid_t second = Spawn({"-d", "e5;aS"}, "second.out");
  EXPECT_EQ(wtest::WaitChild(second), 0);
  EXPECT_NE(folder_.ReadFile("second.out").find("UPS Tendrel is Running in System Now!"), std::string::npos);

  pid_t stop = Spawn({"stop"}, "stop.out");
  EXPECT_EQ(wtest::WaitChild(stop), 0);
  EXPECT_EQ(wtest::WaitChild(agentPid), 1);
  EXPECT_EQ(folder_.ReadFile("Monitor.pid"), "0");

  std::string out = folder_.ReadFile("agent.out");
  EXPECT_NE(out.find("UPS Tendrel Start..."), std::string::npos);
  EXPECT_NE(out.find("argv[0]:extra"), std::string::npos);
  EXPECT_EQ(out.find("MAPLEKIT"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder_.File("run/") + TRACE_PIPE_NAME));
}

}  // namespace
