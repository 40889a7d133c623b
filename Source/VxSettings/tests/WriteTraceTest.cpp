#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "VxSettings/WriteTrace.h"
#include "VxTrace/VxTrace.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

extern "C" int VxSettingsProbeTrace(int bit, int value);

namespace {

constexpr const char* kProgram = "VxSettings_tests";
constexpr const char* kProbe = "libVxSettingsTraceProbe.so";

class WriteTraceTest : public wtest::ProgramFolderTest {};

TEST_F(WriteTraceTest, EachModuleTracesThroughItsOwnObject) {
  wtest::WatchCapture debugger;
  // Both modules register on their first trace; nothing is switched on yet.
  EXPECT_EQ(WriteTrace(5, "program %d", 1), 0);
  EXPECT_EQ(VxSettingsProbeTrace(5, 1), 0);
  CVxTrace tool(getpid());
  ASSERT_EQ(tool.AbetVxTrace(kProgram), 1);
  ASSERT_EQ(tool.AbetVxTrace(kProbe), 1);

  // Bit 5 switched on for the library only: only its lines are written.
  tool.SetVxTraceOption(VXTRACE_OPTION_ON, VXTRACE_OPTION_ON);
  ASSERT_EQ(tool.SetVxTraceModule(kProbe), 1);
  ASSERT_EQ(tool.SetVxTraceConfig(5, 1, 0), 1);
  EXPECT_EQ(WriteTrace(5, "program %d", 2), 0);
  std::string want = "<5>-[" + std::to_string(syscall(SYS_gettid)) + "]probe 2";
  EXPECT_EQ(VxSettingsProbeTrace(5, 2), static_cast<int>(want.size()));

  ASSERT_EQ(tool.SetVxTraceModule(kProgram), 1);
  ASSERT_EQ(tool.SetVxTraceConfig(5, 1, 0), 1);
  EXPECT_GT(WriteTrace(5, "program %d", 3), 0);
  EXPECT_EQ(debugger.Lines(),
            (std::vector<std::string>{want, "<5>-[" + std::to_string(syscall(SYS_gettid)) + "]program 3"}));
}

}  // namespace
