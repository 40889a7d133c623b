#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "TraceProbe.h"
#include "VxAPI.h"
#include "VxPlatform/NamedObject.h"
#include "VxTrace/VxTrace.h"
#include "WattloreTesting/TestSupport.h"

namespace {

// The block layout, written out here so the tests hold the code to it.
constexpr size_t kBlockSize = 36384;
constexpr uint32_t kMagic = 0x55AA5AA5;
constexpr size_t kModulesAt = 544, kEntrySize = 560;

struct BlockImage {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kBlockSize, 0);

  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  uint32_t Get32(size_t at) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return v;
  }
  void Text(size_t at, const std::string& s) { memcpy(&bytes[at], s.c_str(), s.size() + 1); }
  std::string TextAt(size_t at) const { return std::string(reinterpret_cast<const char*>(&bytes[at])); }
  void Module(int i, const std::string& name) { Text(kModulesAt + i * kEntrySize, name); }
  void FileBit(int i, int bit) {
    size_t at = kModulesAt + i * kEntrySize + 304 + 4 * (bit / 32);
    Put32(at, Get32(at) | (1u << (bit % 32)));
  }
  void Options(bool on, bool loadSaved) {
    Put32(16, on);
    Put32(12, loadSaved);
  }
  uint32_t Sum() const {
    uint32_t s = 0;
    for (size_t i = kModulesAt; i < kBlockSize; ++i) s += bytes[i];
    return s;
  }
  void Stamp() {
    Put32(0, kMagic);
    Put32(4, Sum());
  }
  std::string Str() const { return std::string(bytes.begin(), bytes.end()); }
};

int Trace(CVxTrace& t, int bit, const char* format, ...) __attribute__((format(printf, 3, 4)));
int Trace(CVxTrace& t, int bit, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = t.DbgTrace(bit, format, ap);
  va_end(ap);
  return n;
}

std::string Head(int bit) { return "<" + std::to_string(bit) + ">-[" + std::to_string(gettid()) + "]"; }

// The text with every digit shown as 9.
std::string Shape(std::string s) {
  for (char& c : s)
    if (c >= '0' && c <= '9') c = '9';
  return s;
}

std::string OwnBlockName() { return "Global\\" + std::to_string(getpid()); }

// Two pipes between the test and a forked child: the child says it is ready, the test
// says go. Each side closes the ends it does not use, so a side that fails or ends
// never leaves the other waiting.
class Handshake {
 public:
  Handshake() {
    EXPECT_EQ(pipe(up_), 0);
    EXPECT_EQ(pipe(down_), 0);
  }
  ~Handshake() {
    for (int* fd : {up_, up_ + 1, down_, down_ + 1})
      if (*fd >= 0) close(*fd);
  }
  void ChildSide() { Drop(up_[0], down_[1]); }
  void TestSide() { Drop(up_[1], down_[0]); }
  void Ready() { EXPECT_EQ(write(up_[1], "r", 1), 1); }
  bool WaitReady() { return ReadOne(up_[0]); }
  void Go() { EXPECT_EQ(write(down_[1], "g", 1), 1); }
  bool WaitGo() { return ReadOne(down_[0]); }

 private:
  static void Drop(int& a, int& b) {
    close(a);
    close(b);
    a = b = -1;
  }
  static bool ReadOne(int fd) {
    char c;
    return read(fd, &c, 1) == 1;
  }
  int up_[2] = {-1, -1}, down_[2] = {-1, -1};
};

class TraceTest : public wtest::ProgramFolderTest {
 protected:
  void TearDown() override {
    for (int slot : {0, 1}) {
      VxTraceProbeClose(slot);
      VxTraceLongProbeClose(slot);
    }
    vxapi::SetDebugOutputSink({});
  }

  std::string LogFolder() const { return folder_.Path() + "log/"; }
  std::string SavedFile() const { return folder_.File("VxTrace_tests.dbg"); }

  std::vector<std::string> LogFiles() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(LogFolder().c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') out.push_back(e->d_name);
      closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Content of the one daily file "<prefix>_MM_DD.log".
  std::string Log(const std::string& prefix) const {
    std::string found;
    for (const std::string& f : LogFiles())
      if (f.rfind(prefix, 0) == 0 && Shape(f.substr(prefix.size())) == "_99_99.log") {
        EXPECT_TRUE(found.empty()) << "two files for " << prefix;
        found = f;
      }
    if (found.empty()) {
      ADD_FAILURE() << "no log file " << prefix << "_MM_DD.log";
      return {};
    }
    return wtest::ReadWholeFile(LogFolder() + found);
  }

  // The log with its clock stamps replaced by "[T]", or "[T.ms]" where they show milliseconds.
  std::string LogWithoutTime(const std::string& prefix) const {
    std::string log = Log(prefix), out;
    for (size_t i = 0; i < log.size(); ++i) {
      if (Shape(log.substr(i, 14)) == "[99:99:99.999]") {
        out += "[T.ms]";
        i += 13;
      } else if (Shape(log.substr(i, 10)) == "[99:99:99]") {
        out += "[T]";
        i += 9;
      } else {
        out += log[i];
      }
    }
    return out;
  }

  std::string Prefix(const std::string& module = {}) const {
    return std::to_string(getpid()) + "-VxTrace_tests" + (module.empty() ? "" : "_" + module);
  }

  void WriteSaved(const BlockImage& image) { folder_.WriteFile("VxTrace_tests.dbg", image.Str()); }

  // This process's block as another process sees it.
  BlockImage ReadOwnBlock() {
    BlockImage image;
    auto obj = vxp::NamedObject::OpenExisting(OwnBlockName());
    EXPECT_TRUE(obj);
    if (obj) memcpy(image.bytes.data(), obj->Data(), kBlockSize);
    return image;
  }
};

std::string Stamp(time_t t, const char* format) {
  struct tm tm {};
  localtime_r(&t, &tm);
  char buf[64];
  strftime(buf, sizeof buf, format, &tm);
  return buf;
}

TEST_F(TraceTest, ControlToolSwitchesAChildProcess) {
  Handshake hs;
  pid_t child = wtest::ForkChild([&] {
    hs.ChildSide();
    // A fresh process without a saved block traces nothing.
    if (VxTraceProbeTrace(0, 5, "before") != 0) return 2;
    hs.Ready();
    if (!hs.WaitGo()) return 3;
    int n = VxTraceProbeTrace(0, 5, "text %d", 42);
    return n == static_cast<int>(Head(5).size() + 7) ? 0 : 4;
  });
  hs.TestSide();
  ASSERT_TRUE(hs.WaitReady());
  time_t t0 = time(nullptr);

  struct stat st {};
  ASSERT_EQ(stat(vxp::ObjectPath("Global\\" + std::to_string(child)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  CVxTrace tool(child);
  EXPECT_EQ(tool.AbetVxTrace(nullptr), 1);
  EXPECT_EQ(tool.AbetVxTrace(kProbeModule), 1);
  EXPECT_EQ(tool.AbetVxTrace("libOther.so"), 0);
  EXPECT_EQ(tool.SetVxTraceModule("libOther.so"), 0);
  EXPECT_EQ(tool.GetVxTraceOption(), 0u);
  ASSERT_EQ(tool.SetVxTraceModule(kProbeModule), 1);
  EXPECT_EQ(tool.SetVxTraceConfig(5, 0, 1), 1);
  EXPECT_EQ(tool.SetVxTraceOption(VXTRACE_OPTION_ON | VXTRACE_OPTION_ONE_FILE, VXTRACE_OPTION_ON), 1);
  EXPECT_EQ(tool.GetVxTraceOption(), VXTRACE_OPTION_ON);
  int toDebugger = -1, toFile = -1;
  EXPECT_EQ(tool.GetVxTraceConfig(5, toDebugger, toFile), 1);
  EXPECT_EQ(toDebugger, 0);
  EXPECT_EQ(toFile, 1);
  hs.Go();
  EXPECT_EQ(wtest::WaitChild(child), 0);
  time_t t1 = time(nullptr);

  std::vector<std::string> files = LogFiles();
  ASSERT_EQ(files.size(), 1u);
  std::vector<std::string> names, lines;
  for (time_t t = t0; t <= t1; ++t) {
    names.push_back(std::to_string(child) + "-VxTrace_tests_libVxTraceProbe.so_" + Stamp(t, "%m_%d") + ".log");
    lines.push_back("<0000>[" + Stamp(t, "%H:%M:%S") + "]<5>-[" + std::to_string(child) + "]text 42\n");
  }
  EXPECT_THAT(names, ::testing::Contains(files[0]));
  EXPECT_THAT(lines, ::testing::Contains(wtest::ReadWholeFile(LogFolder() + files[0])));
  ASSERT_EQ(stat((LogFolder() + files[0]).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(TraceTest, ToolWithoutABlockDoesNothing) {
  CVxTrace tool(getpid());  // this process has no trace object yet
  int d = 0, f = 0;
  EXPECT_EQ(tool.AbetVxTrace(nullptr), 0);
  EXPECT_EQ(tool.SetVxTraceModule(kProbeModule), 0);
  EXPECT_EQ(tool.SetVxTraceConfig(1, 1, 1), 0);
  EXPECT_EQ(tool.GetVxTraceConfig(1, d, f), 0);
  EXPECT_EQ(tool.SetVxTraceOption(7, 7), 0);
  EXPECT_EQ(tool.GetVxTraceOption(), 0u);
  EXPECT_EQ(tool.SaveVxTraceConfig(), 0);
  EXPECT_EQ(Trace(tool, 1, "x"), 0);
}

struct FileModeCase {
  const char* name;
  bool oneFile, millis;
};
void PrintTo(const FileModeCase& c, std::ostream* os) { *os << c.name; }

class TraceFileModeTest : public TraceTest, public ::testing::WithParamInterface<FileModeCase> {
 protected:
  void TearDown() override {
    CVxTrace::SetMillisecondStamps(false);
    TraceTest::TearDown();
  }
};

TEST_P(TraceFileModeTest, ModulesWriteTheirFiles) {
  CVxTrace::SetMillisecondStamps(GetParam().millis);
  CVxTrace* probe = VxTraceProbeOpen(0);
  CVxTrace own;
  DWORD options = VXTRACE_OPTION_ON | (GetParam().oneFile ? DWORD{VXTRACE_OPTION_ONE_FILE} : DWORD{0});
  ASSERT_EQ(own.SetVxTraceOption(options, VXTRACE_OPTION_ON | VXTRACE_OPTION_ONE_FILE), 1);
  ASSERT_EQ(own.SetVxTraceConfig(1, 0, 1), 1);
  ASSERT_EQ(probe->SetVxTraceConfig(1, 0, 1), 1);
  EXPECT_GT(Trace(own, 1, "first"), 0);
  EXPECT_GT(VxTraceProbeTrace(0, 1, "second"), 0);
  EXPECT_GT(Trace(own, 1, "third"), 0);

  std::string h = (GetParam().millis ? "[T.ms]" : "[T]") + Head(1);
  if (GetParam().oneFile) {
    EXPECT_EQ(LogFiles().size(), 1u);
    EXPECT_EQ(LogWithoutTime(Prefix()), h + "first\n" + h + "second\n" + h + "third\n");
  } else {
    // The line number runs through the process, across modules.
    EXPECT_EQ(LogFiles().size(), 2u);
    EXPECT_EQ(LogWithoutTime(Prefix("VxTrace_tests")), "<0000>" + h + "first\n<0002>" + h + "third\n");
    EXPECT_EQ(LogWithoutTime(Prefix(kProbeModule)), "<0001>" + h + "second\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TraceFileModeTest,
                         ::testing::Values(FileModeCase{"PerModule", false, false},
                                           FileModeCase{"PerProcess", true, false},
                                           FileModeCase{"PerModuleMilliseconds", false, true},
                                           FileModeCase{"PerProcessMilliseconds", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceTest, LineEndIsAddedOnlyWhenMissing) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {{"plain", "plain\n"}, {"ends\n", "ends\n"}, {"blank\n ", "blank\n "}, {"cr\r\n", "cr\r\n"}};
  CVxTrace own;
  own.SetVxTraceOption(VXTRACE_OPTION_ON | VXTRACE_OPTION_ONE_FILE, 7);
  own.SetVxTraceConfig(2, 0, 1);
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_EQ(Trace(own, 2, "%s", c.text), static_cast<int>(Head(2).size() + strlen(c.text))) << c.text;
    expected += "[T]" + Head(2) + c.written;
  }
  EXPECT_EQ(LogWithoutTime(Prefix()), expected);
}

TEST_F(TraceTest, LongTextIsCut) {
  CVxTrace own;
  own.SetVxTraceOption(VXTRACE_OPTION_ON | VXTRACE_OPTION_ONE_FILE, 7);
  own.SetVxTraceConfig(0, 0, 1);
  std::string big(70000, 'x');
  EXPECT_EQ(Trace(own, 0, "%s", big.c_str()), 65535);
  EXPECT_EQ(LogWithoutTime(Prefix()), "[T]" + Head(0) + big.substr(0, 65535 - Head(0).size()) + "\n");
}

TEST_F(TraceTest, NothingIsWrittenWithoutItsSwitches) {
  CVxTrace own;
  int d = 0, f = 0;
  own.SetVxTraceConfig(3, 1, 1);
  own.SetVxTraceConfig(2047, 0, 1);
  EXPECT_EQ(Trace(own, 3, "tracing off"), 0);
  own.SetVxTraceOption(VXTRACE_OPTION_ON, VXTRACE_OPTION_ON);
  EXPECT_EQ(Trace(own, 4, "bit not set"), 0);
  EXPECT_EQ(Trace(own, 2048, "bit out of range"), 0);
  EXPECT_EQ(Trace(own, -1, "bit out of range"), 0);
  EXPECT_EQ(Trace(own, 3, "%s", ""), 0);
  EXPECT_EQ(own.SetVxTraceConfig(2048, 1, 1), 0);
  EXPECT_EQ(own.GetVxTraceConfig(-1, d, f), 0);
  EXPECT_EQ(LogFiles(), std::vector<std::string>{});
  EXPECT_GT(Trace(own, 2047, "last bit"), 0);
  EXPECT_EQ(LogFiles().size(), 1u);
}

TEST_F(TraceTest, DebuggerOutputGetsTheWholeText) {
  std::vector<std::string> seen;
  vxapi::SetDebugOutputSink([&](std::string_view s) { seen.emplace_back(s); });
  CVxTrace own;
  own.SetVxTraceOption(VXTRACE_OPTION_ON, VXTRACE_OPTION_ON);
  own.SetVxTraceConfig(33, 1, 0);
  EXPECT_GT(Trace(own, 33, "hello %s", "there"), 0);
  EXPECT_EQ(seen, std::vector<std::string>{Head(33) + "hello there"});
  EXPECT_EQ(LogFiles(), std::vector<std::string>{});
}

TEST_F(TraceTest, ModuleIsTheOneWhoseMemoryHoldsTheObject) {
  struct Case {
    const char* name;
    std::function<CVxTrace*()> make;
    std::function<void(CVxTrace*)> drop;
    const char* module;
  };
  const Case cases[] = {
      {"library static", [] { return VxTraceProbeOpen(0); }, [](CVxTrace*) { VxTraceProbeClose(0); }, kProbeModule},
      {"library static built by the program", [] { return new (VxTraceProbeStorage()) CVxTrace; },
       [](CVxTrace* t) { t->~CVxTrace(); }, kProbeModule},
      {"heap object built by the library", [] { return VxTraceProbeNew(); }, [](CVxTrace* t) { delete t; },
       kProbeModule},
      {"heap object built by the program", [] { return new CVxTrace; }, [](CVxTrace* t) { delete t; },
       "VxTrace_tests"},
  };
  for (const Case& c : cases) {
    // Dropped on every path: a trace object left alive keeps this test's block.
    std::unique_ptr<CVxTrace, std::function<void(CVxTrace*)>> t(c.make(), c.drop);
    CVxTrace tool(getpid());
    EXPECT_EQ(t->SetVxTraceConfig(4, 1, 0), 1) << c.name;
    int d = 0, f = 1;
    EXPECT_EQ(tool.SetVxTraceModule(c.module), 1) << c.name;
    EXPECT_EQ(tool.GetVxTraceConfig(4, d, f), 1) << c.name;
    EXPECT_EQ(d, 1) << c.name;
    EXPECT_EQ(f, 0) << c.name;
    t->SetVxTraceConfig(4, 0, 0);
  }
}

TEST_F(TraceTest, LongModuleNameIsCutAndRegisteredOnce) {
  const std::string cut = std::string(kLongProbeModule).substr(0, 47);
  VxTraceLongProbeOpen(0);
  VxTraceLongProbeOpen(1);
  CVxTrace tool(getpid());
  ASSERT_EQ(tool.SetVxTraceModule(cut.c_str()), 1);
  EXPECT_EQ(tool.AbetVxTrace(kLongProbeModule), 0);
  tool.SetVxTraceConfig(2, 0, 1);
  tool.SetVxTraceOption(VXTRACE_OPTION_ON, VXTRACE_OPTION_ON);
  EXPECT_GT(VxTraceLongProbeTrace(0, 2, "a"), 0);
  EXPECT_GT(VxTraceLongProbeTrace(1, 2, "b"), 0);

  BlockImage block = ReadOwnBlock();
  int entries = 0;
  for (int i = 0; i < 64; ++i) entries += block.TextAt(kModulesAt + i * kEntrySize) == cut;
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(LogWithoutTime(Prefix(cut)), "<0000>[T]" + Head(2) + "a\n<0001>[T]" + Head(2) + "b\n");
}

struct SavedCase {
  const char* name;
  std::function<void(BlockImage&)> spoil;
  bool loaded;
};
void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.name; }

class SavedBlockTest : public TraceTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedBlockTest, LoadedOnlyWhenSoundAndAsked) {
  BlockImage image;
  image.Options(true, true);
  image.Text(24, "/elsewhere/");
  image.Text(284, "other.exe");
  image.Module(0, "VxTrace_tests");
  image.FileBit(0, 9);
  image.Stamp();
  GetParam().spoil(image);
  WriteSaved(image);

  CVxTrace own;
  int d = -1, f = -1;
  ASSERT_EQ(own.GetVxTraceConfig(9, d, f), 1);
  EXPECT_EQ(f, GetParam().loaded);
  EXPECT_EQ(own.GetVxTraceOption(), GetParam().loaded ? VXTRACE_OPTION_ON | VXTRACE_OPTION_LOAD_SAVED : 0u);
  // The running program's folder and name replace the saved ones.
  BlockImage block = ReadOwnBlock();
  EXPECT_EQ(block.TextAt(24), folder_.Path());
  EXPECT_EQ(block.TextAt(284), "VxTrace_tests");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedBlockTest,
    ::testing::Values(SavedCase{"Sound", [](BlockImage&) {}, true},
                      SavedCase{"WrongChecksum", [](BlockImage& b) { b.Put32(4, b.Get32(4) + 1); }, false},
                      SavedCase{"LoadBitOff",
                                [](BlockImage& b) {
                                  b.Options(true, false);
                                  b.Stamp();
                                },
                                false},
                      SavedCase{"NeverStamped", [](BlockImage& b) { b.Put32(0, 0); }, false},
                      SavedCase{"Truncated", [](BlockImage& b) { b.bytes.resize(kBlockSize - 1); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceTest, SavedBlockIsStampedAndLoadedAtTheNextStart) {
  {
    CVxTrace own;
    own.SetVxTraceConfig(9, 1, 1);
    own.SetVxTraceOption(VXTRACE_OPTION_ON | VXTRACE_OPTION_LOAD_SAVED, 7);
    ASSERT_EQ(own.SaveVxTraceConfig(), 1);
  }
  BlockImage saved;
  std::string file = wtest::ReadWholeFile(SavedFile());
  ASSERT_EQ(file.size(), kBlockSize);
  memcpy(saved.bytes.data(), file.data(), kBlockSize);
  EXPECT_EQ(saved.Get32(0), kMagic);
  EXPECT_EQ(saved.Get32(4), saved.Sum());
  EXPECT_EQ(saved.Get32(12), 1u);
  EXPECT_EQ(saved.Get32(16), 1u);
  EXPECT_EQ(saved.Get32(20), 0u);
  EXPECT_EQ(saved.TextAt(24), folder_.Path());
  EXPECT_EQ(saved.TextAt(284), "VxTrace_tests");
  EXPECT_EQ(saved.TextAt(kModulesAt), "VxTrace_tests");
  EXPECT_EQ(saved.Get32(kModulesAt + 48), 1u << 9);
  EXPECT_EQ(saved.Get32(kModulesAt + 304), 1u << 9);

  CVxTrace again;  // the block was released: this is a new start
  int d = 0, f = 0;
  EXPECT_EQ(again.GetVxTraceConfig(9, d, f), 1);
  EXPECT_EQ(d + f, 2);
  EXPECT_GT(Trace(again, 9, "traced at once"), 0);
}

TEST_F(TraceTest, ToolSavesTheTargetsBlock) {
  Handshake hs;
  pid_t child = wtest::ForkChild([&] {
    hs.ChildSide();
    VxTraceProbeOpen(0);
    hs.Ready();
    hs.WaitGo();
    return 0;
  });
  hs.TestSide();
  ASSERT_TRUE(hs.WaitReady());
  CVxTrace tool(child);
  tool.SetVxTraceOption(VXTRACE_OPTION_LOAD_SAVED, VXTRACE_OPTION_LOAD_SAVED);
  EXPECT_EQ(tool.SaveVxTraceConfig(), 1);
  hs.Go();
  EXPECT_EQ(wtest::WaitChild(child), 0);
  std::string file = wtest::ReadWholeFile(SavedFile());
  ASSERT_EQ(file.size(), kBlockSize);
  EXPECT_EQ(std::string(file.c_str() + kModulesAt), kProbeModule);
}

struct TableCase {
  const char* name;
  const char* lastEntry;  // name of entry 63, the others are taken by other modules
  bool registered;
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class FullTableTest : public TraceTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(FullTableTest, SixtyFifthModuleIsNotRegistered) {
  BlockImage image;
  image.Options(true, true);
  for (int i = 0; i < 63; ++i) image.Module(i, "libm" + std::to_string(i) + ".so");
  image.Module(63, GetParam().lastEntry);
  image.FileBit(63, 1);
  image.Stamp();
  WriteSaved(image);

  CVxTrace* probe = VxTraceProbeOpen(0);
  EXPECT_EQ(probe->AbetVxTrace(kProbeModule), GetParam().registered);
  EXPECT_EQ(VxTraceProbeTrace(0, 1, "traced") > 0, GetParam().registered);
  EXPECT_EQ(probe->SetVxTraceConfig(1, 1, 1), GetParam().registered);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullTableTest,
                         ::testing::Values(TableCase{"NoFreeEntry", "libm63.so", false},
                                           TableCase{"NameAlreadyThere", kProbeModule, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceTest, ToolReachesTheEntryAModuleUsesWhenItsNameRepeats) {
  BlockImage image;
  image.Options(true, true);
  image.Module(0, kProbeModule);
  image.Module(1, kProbeModule);
  image.FileBit(1, 7);
  image.Stamp();
  WriteSaved(image);

  VxTraceProbeOpen(0);
  CVxTrace tool(getpid());
  ASSERT_EQ(tool.SetVxTraceModule(kProbeModule), 1);
  ASSERT_EQ(tool.SetVxTraceConfig(3, 0, 1), 1);
  EXPECT_GT(VxTraceProbeTrace(0, 3, "switched by the tool"), 0);
  EXPECT_EQ(VxTraceProbeTrace(0, 7, "stale second entry"), 0);
}

struct FoundCase {
  const char* name;
  std::function<void(BlockImage&)> shape;
  bool kept;
};
void PrintTo(const FoundCase& c, std::ostream* os) { *os << c.name; }

class FoundBlockTest : public TraceTest, public ::testing::WithParamInterface<FoundCase> {};

// A block that already exists under this pid (another holder keeps it) is used only
// when it looks like a trace block.
TEST_P(FoundBlockTest, KeptOnlyWhenConsistent) {
  auto planted = vxp::NamedObject::Create(OwnBlockName(), kBlockSize, 0600);
  ASSERT_TRUE(planted);
  BlockImage image;
  image.Options(true, false);
  image.Module(0, "VxTrace_tests");
  image.FileBit(0, 6);
  GetParam().shape(image);
  memcpy(planted->Data(), image.bytes.data(), kBlockSize);

  CVxTrace own;
  EXPECT_EQ(own.GetVxTraceOption(), GetParam().kept ? VXTRACE_OPTION_ON : 0u);
  EXPECT_EQ(Trace(own, 6, "traced") > 0, GetParam().kept);
  if (!GetParam().kept) {
    EXPECT_EQ(ReadOwnBlock().TextAt(284), "VxTrace_tests");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FoundBlockTest,
                         ::testing::Values(FoundCase{"NeverSaved", [](BlockImage&) {}, true},
                                           FoundCase{"Stamped", [](BlockImage& b) { b.Stamp(); }, true},
                                           FoundCase{"WrongChecksum",
                                                     [](BlockImage& b) {
                                                       b.Stamp();
                                                       b.FileBit(0, 8);
                                                     },
                                                     false},
                                           FoundCase{"WrongMagic", [](BlockImage& b) { b.Put32(0, 0x12345678); },
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceTest, BlockOfAnotherUserIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant an object owned by another user";
  Handshake hs;
  pid_t planter = wtest::ForkChild([&] {
    hs.ChildSide();
    auto obj = vxp::NamedObject::Create("Global\\" + std::to_string(getppid()), kBlockSize, 0600);
    if (!obj) return 2;
    BlockImage image;
    image.Options(true, false);
    image.Module(0, "VxTrace_tests");
    image.FileBit(0, 6);
    memcpy(obj->Data(), image.bytes.data(), kBlockSize);
    if (chown(obj->Path().c_str(), 65534, 65534) != 0) return 3;
    hs.Ready();
    hs.WaitGo();
    return 0;
  });
  hs.TestSide();
  ASSERT_TRUE(hs.WaitReady());
  {
    CVxTrace own;
    EXPECT_EQ(own.GetVxTraceOption(), 0u);
    EXPECT_EQ(Trace(own, 6, "planted switch"), 0);
    CVxTrace tool(getpid());
    EXPECT_EQ(tool.AbetVxTrace(nullptr), 0);
    // The process still traces by its own switches.
    own.SetVxTraceOption(VXTRACE_OPTION_ON | VXTRACE_OPTION_ONE_FILE, 7);
    own.SetVxTraceConfig(6, 0, 1);
    EXPECT_GT(Trace(own, 6, "own switch"), 0);
  }
  hs.Go();
  EXPECT_EQ(wtest::WaitChild(planter), 0);
  EXPECT_EQ(LogWithoutTime(Prefix()), "[T]" + Head(6) + "own switch\n");
}

}  // namespace
