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

// The cheap check before per-item lines must answer as the trace itself would.
TEST_F(WriteTraceTest, OnCheckAgreesWithWhatTheTraceWrites) {
  wtest::WatchCapture debugger;
  EXPECT_FALSE(WriteTraceOn(7));  // registers the program's module
  EXPECT_EQ(VxSettingsProbeTrace(7, 0), 0);  // and the library's
  CVxTrace tool(getpid());
  ASSERT_EQ(tool.AbetVxTrace(kProgram), 1);
  ASSERT_EQ(tool.AbetVxTrace(kProbe), 1);
  struct Case {
    const char* what;
    bool optionOn;
    const char* module;  // whose bit 7 is switched
    int toDebugger, toFile;
    int bit;  // asked for
    bool on;
  };
  const Case cases[] = {
      {"tracing off, bit set", false, kProgram, 1, 1, 7, false},
      {"debugger switch", true, kProgram, 1, 0, 7, true},
      {"file switch", true, kProgram, 0, 1, 7, true},
      {"neither switch", true, kProgram, 0, 0, 7, false},
      {"another bit", true, kProgram, 1, 1, 8, false},
      {"another module's bit", true, kProbe, 1, 1, 7, false},
      {"bit out of range", true, kProgram, 1, 1, 4096, false},
      {"negative bit", true, kProgram, 1, 1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* m : {kProgram, kProbe}) {
      ASSERT_EQ(tool.SetVxTraceModule(m), 1);
      ASSERT_EQ(tool.SetVxTraceConfig(7, 0, 0), 1);
    }
    ASSERT_EQ(tool.SetVxTraceModule(c.module), 1);
    ASSERT_EQ(tool.SetVxTraceConfig(7, c.toDebugger, c.toFile), 1);
    tool.SetVxTraceOption(c.optionOn ? DWORD(VXTRACE_OPTION_ON) : DWORD(0), VXTRACE_OPTION_ON);
    EXPECT_EQ(WriteTraceOn(c.bit), c.on);
    EXPECT_EQ(WriteTrace(c.bit, "line") > 0, c.on);
  }
}

}  // namespace
