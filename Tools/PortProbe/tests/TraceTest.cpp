#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "ProbeTrace.h"
#include "VxTrace/VxTrace.h"
#include "WattloreTesting/TestSupport.h"

namespace {

class ProbeTraceFile : public wtest::ProgramFolderTest {};

// Whether `line` begins with the head "<nnnn>[hh:mm:ss.mmm]".
bool HasMillisecondHead(const std::string& line) {
  const std::string shape = "<dddd>[dd:dd:dd.ddd]";  // 'd' stands for a digit
  if (line.size() < shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i]) return false;
  return true;
}

// The probe's lines reach its trace file with the millisecond head, in UTF-8. A test
// program of its own: a process makes its trace object once, under the first folder.
TEST_F(ProbeTraceFile, LinesGetMillisecondHeads) {
  const std::string logFolder = folder_.File("log/");
  probe::ProbeTrace(0, "registers the module\n");
  CVxTrace tool(getpid());
  ASSERT_EQ(tool.AbetVxTrace("PortProbeTrace_tests"), 1);
  tool.SetVxTraceOption(VXTRACE_OPTION_ON, VXTRACE_OPTION_ON | VXTRACE_OPTION_ONE_FILE);
  ASSERT_EQ(tool.SetVxTraceModule("PortProbeTrace_tests"), 1);
  ASSERT_EQ(tool.SetVxTraceConfig(11, 0, 1), 1);
  EXPECT_GT(probe::ProbeTrace(11, "应答顺序号:%08X\n", 0x1234u), 0);
  EXPECT_EQ(probe::ProbeTrace(12, "bit 12 is off\n"), 0);

  std::string text;
  if (DIR* dir = opendir(logFolder.c_str())) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') text += wtest::ReadWholeFile(logFolder + e->d_name);
    closedir(dir);
  }
  const size_t at = text.find("应答顺序号:00001234\n");
  ASSERT_NE(at, std::string::npos) << text;
  const size_t newline = text.rfind('\n', at);
  const size_t start = newline == std::string::npos ? 0 : newline + 1;
  EXPECT_TRUE(HasMillisecondHead(text.substr(start))) << text.substr(start, at - start);
  EXPECT_EQ(text.find("bit 12"), std::string::npos);
}

}  // namespace
