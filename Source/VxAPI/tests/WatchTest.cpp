#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

#include <cstring>

#include "VxAPI.h"
#include "VxPlatform/NamedObject.h"
#include "WattloreTesting/TestSupport.h"

namespace {

class WatchTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    vxapi::SetDebugOutputSink([this](std::string_view s) {
      std::lock_guard<std::mutex> g(m_);
      debug_.emplace_back(s);
    });
  }
  void TearDown() override { vxapi::SetDebugOutputSink({}); }
  std::string ini() { return "VxAPI_tests_VxDebug.ini"; }
  std::vector<std::string> Debug() {
    std::lock_guard<std::mutex> g(m_);
    return debug_;
  }
  // Log file lines without their time heads.
  std::vector<std::string> LogLines(const std::string& name) {
    std::string text = folder_.ReadFile(name);
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      // "[yyyy-mm-dd,hh:mm:ss]:" is 22 characters.
      if (line.size() >= 22 && line[0] == '[' && line[20] == ']' && line[21] == ':') line = line.substr(22);
      out.push_back(line);
      pos = end + 2;
    }
    return out;
  }
  std::mutex m_;
  std::vector<std::string> debug_;
};

TEST_F(WatchTest, WithoutConfigurationOnlyLevel400ReachesDebugOutput) {
  InitWatch("VxData.dll", 300);
  Watch("warning %d\n", 1);
  InitWatch("VxData.dll", 400);
  Watch("error %d\n", 2);
  EXPECT_EQ(Debug(), std::vector<std::string>{"error 2\n"});
  EXPECT_EQ(access(folder_.File("anything.log").c_str(), F_OK), -1);
}

TEST_F(WatchTest, MessagesOfEveryLengthComeOutWhole) {
  for (size_t length : {0, 1, 1022, 1023, 1024, 5000, 65535, 70000}) {
    debug_.clear();
    std::string text(length, 'x');
    if (length) text[length - 1] = 'y';
    InitWatch("VxData.dll", 400);
    Watch("%s", text.c_str());
    ASSERT_EQ(Debug().size(), 1u) << length;
    EXPECT_EQ(Debug()[0], text.substr(0, 65535)) << length;  // cut at 65,535 characters
  }
}

TEST_F(WatchTest, LevelAndFilePerModule) {
  folder_.WriteFile(ini(),
                    "[VxThread.dll]\r\nLEVEL=100\r\nFILE_NAME=thread.log\r\n"
                    "[VxData.dll]\r\nFILE_NAME=data.log\r\n"
                    "[Bad]\r\nLEVEL=abc\r\nFILE_NAME=bad.log\r\n");
  InitWatch("VxThread.dll", 200);
  Watch("Thread 0x%X Entry....\n", 0x1F);
  InitWatch("VxData.dll", 200);
  Watch("hidden\n");
  InitWatch("VxData.dll", 400);
  Watch("shown\n");
  InitWatch("Bad", 0);  // a non-numeric LEVEL counts as 0
  Watch("zero\n");
  EXPECT_EQ(LogLines("thread.log"), std::vector<std::string>{"Thread 0x1F Entry...."});
  EXPECT_EQ(LogLines("data.log"), std::vector<std::string>{"shown"});
  EXPECT_EQ(LogLines("bad.log"), std::vector<std::string>{"zero"});
  std::string raw = folder_.ReadFile("thread.log");
  ASSERT_GE(raw.size(), 22u);
  int y, mo, d, h, mi, s;
  EXPECT_EQ(sscanf(raw.c_str(), "[%4d-%2d-%2d,%2d:%2d:%2d]:", &y, &mo, &d, &h, &mi, &s), 6);
  EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
  struct stat st {};
  ASSERT_EQ(stat(folder_.File("thread.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(WatchTest, NullModuleTakesAndReleasesTheLock) {
  EXPECT_EQ(InitWatch(nullptr, 400), 0);
  Watch("x\n");
  // Another thread can log afterwards: the lock was released by Watch.
  std::thread t([] {
    InitWatch("M", 400);
    Watch("from thread\n");
  });
  t.join();
  EXPECT_EQ(Debug().back(), "from thread\n");
  // A Watch without InitWatch does not unlock a lock it does not hold.
  Watch("stray\n");
  std::thread t2([] {
    InitWatch("M", 400);
    Watch("again\n");
  });
  t2.join();
  EXPECT_EQ(Debug().back(), "again\n");
}

TEST_F(WatchTest, ErrorReportIsThreeLines) {
  folder_.WriteFile(ini(), "[VxSocket.dll]\nFILE_NAME=sock.log\n");
  int line = __LINE__ + 1;
  VX_WATCH_ERROR("VxSocket.dll", "m_pThread");
  bool ok = VX_WATCH_CHECK("VxSocket.dll", 1 + 1 == 3);
  EXPECT_FALSE(ok);
  std::vector<std::string> want = {"-----WATCH_ERROR_BEGIN-----",
                                   std::string(__FILE__) + "(" + std::to_string(line) + "):m_pThread",
                                   "-----WATCH_ERROR_END-----",
                                   "-----WATCH_ERROR_BEGIN-----",
                                   std::string(__FILE__) + "(" + std::to_string(line + 1) + "):1 + 1 == 3",
                                   "-----WATCH_ERROR_END-----"};
  EXPECT_EQ(LogLines("sock.log"), want);
}

TEST(HexDump, GoldenRows) {
  const BYTE twenty[20] = {'A', 'B', 0x00, 0x7F, '%', 'd', '%', 's', 0xFF, 0x10, 'z', ' ', '~', 0x1F, 0x80, '0',
                           1, 2, 3, 'x'};
  std::string dump = vxapi::FormatHexDump(twenty, 20);
  size_t first = dump.find('\n');
  ASSERT_NE(first, std::string::npos);
  char head[128];
  snprintf(head, sizeof head, "[buf_begin:[%p:      20]------------------------------",
           static_cast<const void*>(twenty));
  EXPECT_EQ(dump.substr(0, first), head);
  EXPECT_EQ(dump.substr(first + 1),
            std::string("00000000h: 41 42 00 7F 25 64 25 73 FF 10 7A 20 7E 1F 80 30; AB..%d%s..z ~..0\n") +
            "00000010h: 01 02 03 78" + std::string(36, ' ') + "; ...x\n" +
                "[buf_end]--------------------------------\n");

  std::string sixteen = vxapi::FormatHexDump(twenty, 16);
  EXPECT_NE(sixteen.find("\n00000010h:" + std::string(48, ' ') + "; \n[buf_end]"), std::string::npos) << sixteen;
  std::string empty = vxapi::FormatHexDump(twenty, 0);
  EXPECT_NE(empty.find("\n00000000h:" + std::string(48, ' ') + "; \n[buf_end]"), std::string::npos);
}

TEST_F(WatchTest, DumpWithPercentIsWrittenAsItStands) {
  folder_.WriteFile(ini(), "[Dump]\nLEVEL=100\nFILE_NAME=dump.log\n");
  const BYTE data[] = {'%', 's', '%', 'n', '%', 'p'};
  InitWatch("Dump", 100);
  Watch(data, 6, nullptr);
  std::vector<std::string> lines = LogLines("dump.log");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "00000000h: 25 73 25 6E 25 70" + std::string(30, ' ') + "; %s%n%p");
}

TEST_F(WatchTest, MessagesOfThreadsNeverMix) {
  folder_.WriteFile(ini(), "[T]\nLEVEL=100\nFILE_NAME=t.log\n[U]\nLEVEL=100\nFILE_NAME=u.log\n");
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([i] {
      for (int k = 0; k < 50; ++k) {
        InitWatch(i % 2 ? "T" : "U", 100);
        Watch("%s %d\n", i % 2 ? "T" : "U", k);
      }
    });
  for (auto& t : threads) t.join();
  for (const char* m : {"T", "U"}) {
    auto lines = LogLines(std::string(m) == "T" ? "t.log" : "u.log");
    EXPECT_EQ(lines.size(), 100u);
    for (const auto& l : lines) EXPECT_EQ(l.substr(0, 2), std::string(m) + " ");
  }
}

// The cache keeps a module's settings until no process of the program holds it.
TEST_F(WatchTest, IniChangeSeenOnlyAfterEveryHolderIsGone) {
  folder_.WriteFile(ini(), "[Cfg]\nLEVEL=100\nFILE_NAME=one.log\n");
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = wtest::ForkChild([&] {
    InitWatch("Cfg", 100);
    Watch("child first\n");
    char c = 1;
    (void)!write(done[1], &c, 1);
    (void)!read(go[0], &c, 1);
    InitWatch("Cfg", 100);
    Watch("child second\n");  // still the cached file name
    return 0;
  });
  char c;
  ASSERT_EQ(read(done[0], &c, 1), 1);
  folder_.WriteFile(ini(), "[Cfg]\nLEVEL=100\nFILE_NAME=two.log\n");
  (void)!write(go[1], &c, 1);
  ASSERT_EQ(wtest::WaitChild(child), 0);
  EXPECT_EQ(LogLines("one.log"), (std::vector<std::string>{"child first", "child second"}));
  // The child is gone and this process never opened the cache: the INI is read anew.
  pid_t second = wtest::ForkChild([] {
    InitWatch("Cfg", 100);
    Watch("later\n");
    return 0;
  });
  ASSERT_EQ(wtest::WaitChild(second), 0);
  EXPECT_EQ(LogLines("two.log"), std::vector<std::string>{"later"});
}

TEST_F(WatchTest, FiftyFirstModuleIsReadEveryTime) {
  folder_.WriteFile(ini(), "[M50]\nLEVEL=100\nFILE_NAME=m50.log\n");
  pid_t child = wtest::ForkChild([&] {
    for (int i = 0; i < 50; ++i) {
      InitWatch(("M" + std::to_string(i)).c_str(), 100);
      Watch("fill\n");
    }
    InitWatch("M50", 100);
    Watch("first\n");
    folder_.WriteFile(ini(), "[M50]\nLEVEL=100\nFILE_NAME=m50b.log\n");
    InitWatch("M50", 100);
    Watch("second\n");
    return 0;
  });
  ASSERT_EQ(wtest::WaitChild(child), 0);
  EXPECT_EQ(LogLines("m50.log"), std::vector<std::string>{"first"});
  EXPECT_EQ(LogLines("m50b.log"), std::vector<std::string>{"second"});
}

}  // namespace

namespace {

// A cache planted by another user must not steer this program's logging.
TEST_F(WatchTest, CacheOwnedBySomeoneElseIsIgnored) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant an object owned by another user";
  folder_.WriteFile(ini(), "[Cfg]\nLEVEL=100\nFILE_NAME=real.log\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t planter = wtest::ForkChild([&] {
    auto obj = vxp::NamedObject::Create("VxDebug_VxAPI_tests", 12800, 0600);
    if (!obj) return 2;
    char* e = static_cast<char*>(obj->Data());
    int32_t level = 100;
    memcpy(e, &level, 4);
    strcpy(e + 4, "planted.log");
    strcpy(e + 204, "Cfg");
    if (chown(obj->Path().c_str(), 65534, 65534) != 0) return 3;
    char c = 1;
    (void)!write(ready[1], &c, 1);
    pause();
    return 0;
  });
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  InitWatch("Cfg", 100);
  Watch("message\n");
  kill(planter, SIGKILL);
  wtest::WaitChild(planter);
  EXPECT_EQ(LogLines("real.log"), std::vector<std::string>{"message"});
  EXPECT_EQ(access(folder_.File("planted.log").c_str(), F_OK), -1);
}

}  // namespace
