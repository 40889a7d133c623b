// The agent's files and shared objects: TimeCfg.conf, the event log, the pid file, the
// shared state record and the scripts.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "TendrelFixture.h"
#include "WattloreTesting/HexBytes.h"
#include "WattloreTesting/RootFiles.h"

namespace {

using ttest::Lines;
using wtest::ProgramFolderTest;

std::string CaptureStdout(const std::function<void()>& body) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// ---------------------------------------------------------------------------------
// TimeCfg.conf

class ConfigFile : public ProgramFolderTest {
 protected:
  std::string path() { return folder_.File("TimeCfg.conf"); }
  void WriteBytes(const std::vector<BYTE>& b) { folder_.WriteFile("TimeCfg.conf", std::string(b.begin(), b.end())); }
};

const char* const kCfgBytes =
    "35 03 AA 55 78 00 00 00 FF FF FF FF FF FF FF FF 05 00 00 00 "  // mark, 120, -1, -1, 5
    "31 32 37 2E 30 2E 30 2E 39 00 00*6 "                           // 127.0.0.9
    "73 65 63 72 65 74 00 00*13 "                                   // secret
    "01 00 00 00 03 00 00 00 02 00 00 00";                          // turn off, 3 min, COM2

TEST_F(ConfigFile, ReadsTheRecordAndWritesItBackByteForByte) {
  WriteBytes(Hex(kCfgBytes));
  CfgData c{};
  std::string out = CaptureStdout([&] { EXPECT_EQ(ReadConfiguration(&c, path()), 1); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(c.nTimeAcFailDelay, 120);
  EXPECT_EQ(c.nBatteryLowDelay, -1);
  EXPECT_EQ(c.nUPSFailedDelay, -1);
  EXPECT_EQ(c.nWarningInterval, 5);
  EXPECT_STREQ(c.cUpsIPAddress, "127.0.0.9");
  EXPECT_STREQ(c.cAmbrelPWD, "secret");
  EXPECT_EQ(c.nTurnOffUPS, 1);
  EXPECT_EQ(c.nTurnOffUPSTime, 3);
  EXPECT_EQ(c.nComPort, 2);

  ASSERT_TRUE(WriteConfiguration(c, path()));
  std::string back = folder_.ReadFile("TimeCfg.conf");
  EXPECT_EQ(ToHex(std::vector<BYTE>(back.begin(), back.end())), ToHex(Hex(kCfgBytes)));
}

TEST_F(ConfigFile, DefaultsWhenMissingOrMarkedWrong) {
  struct Case {
    const char* name;
    std::optional<std::vector<BYTE>> file;
    int result;
    const char* message;
  } cases[] = {
      {"missing", std::nullopt, 0, "Read: Not open the file: TimeCfg.conf\n"},
      {"other mark", [] { auto b = Hex(kCfgBytes); b[0] = 0x36; return b; }(), 1,
       "Read: Data head not agree the file: TimeCfg.conf\n"},
      {"empty", std::vector<BYTE>{}, 1, "Read: Data head not agree the file: TimeCfg.conf\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    unlink(path().c_str());
    if (k.file) WriteBytes(*k.file);
    CfgData c;
    std::memset(&c, 0x7A, sizeof c);
    int rc = 0;
    std::string out = CaptureStdout([&] { rc = ReadConfiguration(&c, path()); });
    EXPECT_EQ(rc, k.result);
    EXPECT_EQ(out, k.message);
    EXPECT_EQ(c.nIdentifyHead, CFG_IDENTIFY_HEAD);
    EXPECT_EQ(c.nTimeAcFailDelay, 300);
    EXPECT_EQ(c.nBatteryLowDelay, 60);
    EXPECT_EQ(c.nUPSFailedDelay, 180);
    EXPECT_EQ(c.nWarningInterval, 10);
    EXPECT_STREQ(c.cUpsIPAddress, "192.168.0.1");
    EXPECT_STREQ(c.cAmbrelPWD, "MAPLEKIT");
    EXPECT_EQ(c.nTurnOffUPS, 0);
    EXPECT_EQ(c.nTurnOffUPSTime, 2);
    EXPECT_EQ(c.nComPort, 1);
    // The defaults write the texts with their NUL and leave the rest of the field.
    if (!k.file || k.file->empty()) {
      EXPECT_EQ(c.cAmbrelPWD[9], 0x7A);
    }
  }
}

TEST_F(ConfigFile, ShortFileReplacesOnlyTheBytesItHolds) {
  auto b = Hex(kCfgBytes);
  b.resize(12);  // mark, mains delay 120, battery delay -1
  WriteBytes(b);
  CfgData c{};
  SetDefaultValue(&c);
  c.nUPSFailedDelay = 77;
  EXPECT_EQ(ReadConfiguration(&c, path()), 1);
  EXPECT_EQ(c.nTimeAcFailDelay, 120);
  EXPECT_EQ(c.nBatteryLowDelay, -1);
  EXPECT_EQ(c.nUPSFailedDelay, 77);
  EXPECT_STREQ(c.cAmbrelPWD, "MAPLEKIT");
}

// ---------------------------------------------------------------------------------
// Event log

TEST_F(ProgramFolderTest, EventLogIsNamedByLocalMonth) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    time_t when;
    const char* file;
  } cases[] = {
      {1346326065, "TendrelEvent201208.log"},  // 30 Aug 2012 11:27:45
      {1354320000, "TendrelEvent201212.log"},  // 1 Dec 2012 00:00:00
      {1356998399, "TendrelEvent201212.log"},  // 31 Dec 2012 23:59:59
      {1356998400, "TendrelEvent201301.log"},  // 1 Jan 2013 00:00:00
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(EventLogName(c.when), c.file);
    ASSERT_TRUE(AppendEventLog(folder_.Path(), "Received By Tendrel  -->  AC Fail\n", c.when));
  }
  EXPECT_EQ(folder_.ReadFile("TendrelEvent201208.log"), "Thu Aug 30 11:27:45 2012: Received By Tendrel  -->  AC Fail\n");
  EXPECT_EQ(Lines(folder_.ReadFile("TendrelEvent201212.log")).size(), 2u);
  EXPECT_FALSE(AppendEventLog(folder_.File("no-such-folder/"), "x\n", 0));
}

// ---------------------------------------------------------------------------------
// Pid file

TEST_F(ProgramFolderTest, PidFileIsHeldByLockNotByTheIdInIt) {
  std::string path = folder_.File("Monitor.pid");
  // A stale id of a live process (init) after a power loss does not block a start.
  folder_.WriteFile("Monitor.pid", "1");
  CPidFile first;
  ASSERT_EQ(first.FindProIsRun(path, nullptr), 0);
  EXPECT_EQ(folder_.ReadFile("Monitor.pid"), std::to_string(getpid()));

  // While it is held, another copy (here in a child process) is turned away and learns the id.
  pid_t child = wtest::ForkChild([&] {
    CPidFile second;
    int other = 0;
    return second.FindProIsRun(path, &other) == 1 && other == getppid() ? 0 : 1;
  });
  EXPECT_EQ(wtest::WaitChild(child), 0);

  first.MarkEnded();
  EXPECT_EQ(folder_.ReadFile("Monitor.pid"), "0");
}

TEST_F(ProgramFolderTest, PidFileFreedWhenTheHolderDies) {
  std::string path = folder_.File("Monitor.pid");
  pid_t holder = wtest::ForkChild([&] {
    CPidFile p;
    p.FindProIsRun(path, nullptr);
    pause();
    return 0;
  });
  ASSERT_TRUE(wtest::WaitFor([&] { return folder_.ReadFile("Monitor.pid") == std::to_string(holder); }));
  CPidFile other;
  EXPECT_EQ(other.FindProIsRun(path, nullptr), 1);
  kill(holder, SIGKILL);
  wtest::WaitChild(holder);
  // The dead holder's id is still in the file, but its lock went with it.
  EXPECT_EQ(other.FindProIsRun(path, nullptr), 0);
}

TEST(GetCmdlineById, ProgramNameWithoutFolder) {
  char buf[256];
  ASSERT_NE(GetCmdlineById(getpid(), buf, sizeof buf), nullptr);
  EXPECT_EQ(std::string(buf), "ups_tendrel_tests");
  // At most bufflen - 1 bytes are read, and the text is ended inside the buffer.
  char tiny[8];
  std::memset(tiny, 'Z', sizeof tiny);
  ASSERT_NE(GetCmdlineById(getpid(), tiny, 4), nullptr);
  EXPECT_LT(std::strlen(tiny), 4u);
  EXPECT_EQ(std::string(tiny + 4, 4), "ZZZZ");
  EXPECT_EQ(GetCmdlineById(-5, buf, sizeof buf), nullptr);
}

// ---------------------------------------------------------------------------------
// Shared state record

UPS_DATA_Status Pattern() {
  UPS_DATA_Status r{};
  r.nMesgLen = 0x01020304;
  std::strcpy(r.cMesgTxt, "request");
  r.nSet = 1;
  r.fAcInValue = 230.5f;
  r.fLoad = 42.25f;
  r.fRate_Load = 3000;
  std::strcpy(r.cCompanyName, "Maker");
  std::strcpy(r.cVersion, "V1.2");
  r.sBuzzerState = 0x0B0A;
  r.sAcFailState = 1;
  r.sDisConnState = -2;
  return r;
}

TEST(UpsRecord, LayoutOfTheSharedRecord) {
  BYTE b[UPS_DATA_SIZE];
  PackUpsData(Pattern(), b);
  struct Field {
    size_t offset;
    const char* bytes;
  } fields[] = {
      {0, "04 03 02 01"},       {4, "72 65 71 75 65 73 74 00"}, {124, "01 00 00 00"},
      {128, "00 80 66 43"},     {148, "00 00 29 42"},           {168, "00 80 3B 45"},
      {172, "4D 61 6B 65 72 00"}, {206, "56 31 2E 32 00"},       {222, "0A 0B"},
      {236, "01 00"},           {238, "FE FF"},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.offset);
    auto want = Hex(f.bytes);
    EXPECT_EQ(ToHex(std::vector<BYTE>(b + f.offset, b + f.offset + want.size())), ToHex(want));
  }
  UPS_DATA_Status back{};
  UnpackUpsData(b, back);
  BYTE again[UPS_DATA_SIZE];
  PackUpsData(back, again);
  EXPECT_EQ(0, std::memcmp(b, again, sizeof b));
}

TEST_F(ProgramFolderTest, RecordTravelsBetweenProcesses) {
  CShmSem shm;
  shm.delete_shm();
  ASSERT_EQ(shm.create_shm(), 1);
  EXPECT_EQ(shm.create_shm(), 0) << "creation is exclusive";
  pid_t writer = wtest::ForkChild([] {
    CShmSem other;
    UPS_DATA_Status r = Pattern();
    return other.write_shm(&r) == 1 ? 0 : 1;
  });
  ASSERT_EQ(wtest::WaitChild(writer), 0);
  UPS_DATA_Status got{};
  ASSERT_EQ(shm.read_shm(&got), 1);
  BYTE a[UPS_DATA_SIZE], b[UPS_DATA_SIZE];
  PackUpsData(Pattern(), a);
  PackUpsData(got, b);
  EXPECT_EQ(0, std::memcmp(a, b, sizeof a));

  // The segment is made for the caller with the owner's rights only.
  int id = shmget(shm.Key(), 0, 0);
  ASSERT_GE(id, 0);
  shmid_ds ds{};
  ASSERT_EQ(shmctl(id, IPC_STAT, &ds), 0);
  EXPECT_EQ(ds.shm_perm.mode & 0777, 0600u);
  EXPECT_EQ(ds.shm_segsz, UPS_DATA_SIZE);
  shm.delete_shm();
  EXPECT_LT(shmget(shm.Key(), 0, 0), 0);
}

TEST_F(ProgramFolderTest, AgentWritesKeepRequestsOfOthers) {
  CShmSem shm;
  shm.delete_shm();
  shm.create_shm();
  UPS_DATA_Status agentCopy{};  // read before the requests came
  UPS_DATA_Status request{};
  request.nSet = 1;
  std::strcpy(request.cMesgTxt, "shutdown");
  shm.write_shm(&request);

  agentCopy.fAcInValue = 231;
  shm.write_shm_state(&agentCopy);
  UPS_DATA_Status got{};
  shm.read_shm(&got);
  EXPECT_EQ(got.fAcInValue, 231);
  EXPECT_EQ(got.nSet, 1);
  EXPECT_STREQ(got.cMesgTxt, "shutdown");

  shm.write_shm_state(&agentCopy, true);
  shm.read_shm(&got);
  EXPECT_EQ(got.nSet, 0) << "acknowledged";
  EXPECT_STREQ(got.cMesgTxt, "shutdown");
  shm.delete_shm();
}

// ---------------------------------------------------------------------------------
// Scripts

TEST_F(ProgramFolderTest, ScriptsRunWithoutShellFromTheirFolder) {
  ttest::WriteScript(folder_, "SendMSG.sh", "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$(pwd)\" > out\nexit 3\n");
  std::string err;
  // A text that a shell would expand reaches the script as it stands.
  EXPECT_EQ(RunAgentScript(folder_.Path(), "SendMSG.sh", {"AC FAIL:$(touch hacked) `id` *"}, false, &err), 3);
  std::string dir = folder_.Path();
  dir.pop_back();
  EXPECT_EQ(folder_.ReadFile("out"), "1|AC FAIL:$(touch hacked) `id` *|" + dir + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("hacked")));

  // Without an interpreter line it runs under sh, as through the shell.
  folder_.WriteFile("plain.sh", "echo plain > out2\n");
  chmod(folder_.File("plain.sh").c_str(), 0755);
  EXPECT_EQ(RunAgentScript(folder_.Path(), "plain.sh", {}, false, &err), 0);
  EXPECT_EQ(folder_.ReadFile("out2"), "plain\n");

  EXPECT_EQ(RunAgentScript(folder_.Path(), "missing.sh", {}, false, &err), -1);
  EXPECT_NE(err.find("missing.sh"), std::string::npos);
}

TEST_F(ProgramFolderTest, RootRunsOnlyScriptsOnlyRootCanChange) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own and hand over files";
  ttest::WriteScript(folder_, "shutdown.sh", "echo ran >> ran\n");
  std::string path = folder_.File("shutdown.sh");
  for (const auto& c : wtest::kRootFileCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chown(path.c_str(), c.owner, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    unlink(folder_.File("ran").c_str());
    std::string err;
    int rc = RunAgentScript(folder_.Path(), "shutdown.sh", {}, true, &err);
    EXPECT_EQ(rc == 0, c.runs) << err;
    EXPECT_EQ(std::filesystem::exists(folder_.File("ran")), c.runs);
  }
}

}  // namespace
