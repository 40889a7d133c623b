// The agent's trace: parameter grammar, output, files and the control pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>


#include "TendrelFixture.h"

namespace {

using wtest::ProgramFolderTest;

// '#' in the pattern stands for any digit.
bool Matches(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (pattern[i] == '#' ? !std::isdigit(static_cast<unsigned char>(text[i])) : pattern[i] != text[i]) return false;
  return true;
}

std::vector<unsigned> LevelsOn(const CDezTrace& t) {
  std::vector<unsigned> on;
  for (unsigned lv = 0; lv <= TRACE_MAX_LEVEL; ++lv)
    if (t.LevelOn(lv)) on.push_back(lv);
  return on;
}

TEST(TraceParams, Grammar) {
  struct Case {
    const char* param;
    std::vector<unsigned> levels;
    uint8_t flags;
    uint32_t maxSize;
  } cases[] = {
      {"", {}, 1, 1048576},
      {"e0-7;aS", {0, 1, 2, 3, 4, 5, 6, 7}, 1 | 4, 1048576},
      {"e1,5,7-9", {1, 5, 7, 8, 9}, 1, 1048576},
      {"e:1x3", {1, 3}, 1, 1048576},
      {"e0-9;d2-8", {0, 1, 9}, 1, 1048576},
      {"e3000;e9-5", {}, 1, 1048576},
      {"e2046-3000", {2046, 2047}, 1, 1048576},
      {"e4-", {4}, 1, 1048576},
      {"e4-;e6", {4, 6}, 1, 1048576},
      {"e1,abc,5", {1}, 1, 1048576},
      {"e1\n,2\r", {1, 2}, 1, 1048576},
      {"aD", {}, 1 | 2, 1048576},
      {"AT", {}, 0, 1048576},
      {"aSDT;AS;aX", {}, 1 | 2, 1048576},
      {"s2M", {}, 1, 2097152},
      {"s3k", {}, 1, 3072},
      {"s1G", {}, 1, 1073741824},
      {"s100", {}, 1, 100},
      {"s0", {}, 1, 1048576},
      {"s99G", {}, 1, 0xFFFFFFFF},
      {"x;q:1;e5", {5}, 1, 1048576},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    CDezTrace t;
    t.VxTParamInit(c.param);
    EXPECT_EQ(LevelsOn(t), c.levels);
    EXPECT_EQ(t.gs_hVxTP.nFlags, c.flags);
    EXPECT_EQ(t.gs_hVxTP.nMaxFileSize, c.maxSize);
  }
  CDezTrace t;
  t.VxTParamInit(nullptr);
  EXPECT_TRUE(LevelsOn(t).empty());
}

TEST(TraceParams, RangeParserStopsAfterWhatItRead) {
  CDezTrace t;
  const char* text = "1-3,x";
  EXPECT_STREQ(t.ParseLvlString(text, 1), "x");
  EXPECT_STREQ(t.ParseLvlString("7", 1), "");
  EXPECT_EQ(LevelsOn(t), (std::vector<unsigned>{1, 2, 3, 7}));
}

TEST(TraceOutput, LineFormat) {
  struct Case {
    const char* param;
    const char* pattern;
  } cases[] = {
      {"e5;aS;AT", "5-hello 7\r\n"},
      {"e5;aS", "[##:##:##.###]-5-hello 7\r\n"},
      {"e5;aSD;AT", "[##-##-## ##:##:##.###]-5-hello 7\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    ttest::CapturedTrace cap;
    cap.trace.gs_hVxTP = TRACE_PIPE_CTRL{};
    cap.trace.VxTParamInit(c.param);
    EXPECT_EQ(cap.trace.VxTrace(4, "off\r\n"), 0);
    EXPECT_EQ(cap.trace.VxTrace(5, "hello %d\r\n", 7), 1);
    EXPECT_EQ(cap.trace.VxTrace(4000, "beyond\r\n"), 0);
    EXPECT_TRUE(Matches(cap.Text(), c.pattern)) << cap.Text();
  }
}

TEST_F(ProgramFolderTest, TraceFilesAlternate) {
  CDezTrace t;
  std::string base = folder_.File("ups.log");
  t.VxTParamInit(("f" + base + ";e5;AT;s40").c_str());
  EXPECT_STREQ(t.gs_hVxTP.szFilePath, (base + "0").c_str());
  t.VxTrace(5, "%s\n", std::string(30, 'a').c_str());  // 33 bytes
  t.VxTrace(5, "%s\n", std::string(10, 'b').c_str());  // past 40: the next line starts file 1
  t.VxTrace(5, "c\n");
  t.VxTrace(5, "%s\n", std::string(40, 'd').c_str());  // past 40 again: back to file 0
  t.VxTrace(5, "e\n");
  EXPECT_EQ(folder_.ReadFile("ups.log1"), "5-c\n5-" + std::string(40, 'd') + "\n");
  EXPECT_EQ(folder_.ReadFile("ups.log0"), "5-e\n") << "the file started anew is truncated";

  // A file that cannot be opened stops file output.
  t.VxTParamInit(("f" + folder_.File("none/x.log")).c_str());
  EXPECT_EQ(t.VxTrace(5, "x\n"), 1);
  EXPECT_STREQ(t.gs_hVxTP.szFilePath, "");
}

class TracePipe : public ProgramFolderTest {
 protected:
  void SetUp() override {
    dir = folder_.File("run");
    pipe = dir + "/" + TRACE_PIPE_NAME;
  }
  void Send(const std::string& text) {
    int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
  }
  std::string dir, pipe;
};

TEST_F(TracePipe, MadePrivateAndRead) {
  ttest::CapturedTrace cap;
  cap.trace.gs_hVxTP = TRACE_PIPE_CTRL{};
  cap.trace.SetLogFolder(folder_.Path());
  folder_.WriteFile("run-placeholder", "");
  ASSERT_EQ(cap.trace.VxTraceInit("e1;aS;AT", pipe.c_str()), 1);
  ASSERT_EQ(cap.trace.PipeError(), "");
  struct stat st {};
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  cap.trace.VxTrace(2, "before\n");
  Send("e2\n");
  cap.trace.VxTrace(9, "any call reads the pipe\n");
  cap.trace.VxTrace(2, "after\n");
  EXPECT_EQ(cap.Text(), "2-after\n");

  // Through the pipe only files of the log folder can be named.
  struct Case {
    std::string name;
    std::string file;
  } cases[] = {
      {"/tmp/elsewhere.log", ""},
      {folder_.File("../x.log"), ""},
      {"sub/x.log", ""},
      {"agent.log", folder_.File("agent.log0")},
      {folder_.File("full.log"), folder_.File("full.log0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cap.trace.VxTParamInit("f");
    Send("f" + c.name);
    cap.trace.VxTrace(9, "x");
    EXPECT_EQ(std::string(cap.trace.gs_hVxTP.szFilePath), c.file);
  }
  // The command line is the operator's and may name any file.
  cap.trace.VxTParamInit(("f" + folder_.File("run-placeholder")).c_str());
  EXPECT_STREQ(cap.trace.gs_hVxTP.szFilePath, folder_.File("run-placeholder0").c_str());
}

TEST_F(TracePipe, RefusedInAFolderOthersCanReach) {
  struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"open to others", [&] { mkdir(dir.c_str(), 0755), chmod(dir.c_str(), 0755); }},
      {"not a folder", [&] { folder_.WriteFile("run", "x"); }},
      {"a link to a folder", [&] {
         mkdir(folder_.File("real").c_str(), 0700);
         symlink(folder_.File("real").c_str(), dir.c_str());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(folder_.File("real"));
    c.make();
    CDezTrace t;
    t.VxTraceInit("e1", pipe.c_str());
    EXPECT_NE(t.PipeError(), "");
    EXPECT_EQ(t.gs_hVxTP.nPipeFd, -1);
    EXPECT_TRUE(t.LevelOn(1)) << "the start parameters still apply";
  }
}

TEST_F(TracePipe, ExitEndsTheProcess) {
  pid_t child = wtest::ForkChild([&] {
    CDezTrace t;
    t.VxTraceInit("", pipe.c_str());
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
      t.VxTrace(0, "poll");
      usleep(1000);
    }
    return 0;
  });
  ASSERT_TRUE(wtest::WaitFor([&] {
    struct stat st {};
    return lstat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  }));
  // The child has the pipe open once a writer can open it without blocking.
  ASSERT_TRUE(wtest::WaitFor([&] {
    int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    close(fd);
    return true;
  }));
  Send("Exit");
  EXPECT_EQ(wtest::WaitChild(child), 1);
}

}  // namespace
