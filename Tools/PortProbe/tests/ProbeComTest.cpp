#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ContainerMaker.h"
#include "FakeDevices.h"
#include "ProbeCom.h"
#include "ProbeTestSupport.h"
#include "VxPlatform/Archive.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace probe;
using probetest::BootRequest;
using probetest::FakeBootLoader;
using probetest::FlashWrite;
using probetest::FakeIspRom;
using probetest::ReportSink;
using probetest::TraceLines;

constexpr int kPort = 4;
constexpr uint32_t kToolRevision = 575;

std::tm FixedTime() {
  std::tm t {};
  t.tm_sec = 5;
  t.tm_min = 4;
  t.tm_hour = 3;
  t.tm_mday = 27;
  t.tm_wday = 0;
  t.tm_yday = 360;
  t.tm_mon = 11;
  t.tm_year = 126;
  return t;
}

ProbeKeys TestKeys() {
  ProbeKeys k;
  std::memcpy(k.frameKey, probetest::kFrameKey, 16);
  std::memcpy(k.containerKey, probetest::kContainerKey, 16);
  return k;
}

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class ProbeEngine : public wtest::ProgramFolderTest {
 protected:
  ProbeComEnvironment Environment() {
    ProbeComEnvironment env;
    env.timings.serialUnlockWaitMs = 10;
    env.timings.networkBootWaitMs = 0;
    env.loaderFolder = folder_.Path();
    env.localTime = FixedTime;
    return env;
  }
  std::string WriteContainer(const std::vector<uint8_t>& image) {
    folder_.WriteFile("fw.bin", Text(probetest::MakeContainer(image)));
    return folder_.File("fw.bin");
  }
  std::unique_ptr<CProbeCom> Serial(const std::string& path, ProbeComEnvironment env) {
    folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM4=" + path + "\n");
    auto e = std::make_unique<CProbeCom>(ProbeLinkSettings {0, 0, 0, kToolRevision}, std::move(env));
    e->SetKeys(TestKeys());
    EXPECT_EQ(e->OpenDev(kPort, 9600, 0), 1);
    e->SetNotifyWnd(sink_.Handle());
    return e;
  }
  std::unique_ptr<CProbeCom> Network(uint16_t port, ProbeComEnvironment env) {
    auto e = std::make_unique<CProbeCom>(ProbeLinkSettings {0, probetest::UdpBootLoader::Address(), port, kToolRevision},
                                         std::move(env));
    e->SetKeys(TestKeys());
    EXPECT_EQ(e->OpenDev(kLinkNetwork, 0, 0), 1);
    e->SetNotifyWnd(sink_.Handle());
    return e;
  }
  static void Post(CProbeCom& e, uint32_t command, const std::string& path, uint32_t options = 0) {
    // MAC 00:1A:2B:3C:4D:FF in display order.
    const uint32_t params[3] = {options, 0x3C2B1A00, 0x0000FF4D};
    e.PostCommand(path.c_str(), static_cast<int>(path.size() + 1), command, params, 3);
  }
  ReportSink sink_;
};

// ---- update ----

struct UpdateCase {
  const char* name;
  bool network;
  size_t startDataLength;
  uint32_t ver;
  bool tripleDes;
  uint32_t load;
};

class ProbeUpdate : public ProbeEngine, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(ProbeUpdate, UpdatesA4396ByteImage) {
  const UpdateCase& c = GetParam();
  FakeBootLoader::Options o;
  o.startDataLength = c.startDataLength;
  o.ver = c.ver;
  const auto image = probetest::MakeImage(4396, c.load, 700);
  const std::string path = WriteContainer(image);
  std::unique_ptr<probetest::SerialBootLoader> serial;
  std::unique_ptr<probetest::UdpBootLoader> udp;
  std::unique_ptr<CProbeCom> engine;
  FakeBootLoader* device;
  if (c.network) {
    udp = std::make_unique<probetest::UdpBootLoader>(o);
    device = &udp->device;
    engine = Network(udp->Port(), Environment());
  } else {
    serial = std::make_unique<probetest::SerialBootLoader>(o);
    device = &serial->device;
    engine = Serial(serial->Path(), Environment());
  }
  Post(*engine, PROBE_CMD_UPDATE, path, PROBE_OPTION_MAC | PROBE_OPTION_CLOCK);
  ASSERT_TRUE(sink_.WaitDone());
  EXPECT_EQ(sink_.Result(), PROBE_OK);

  // The unlock comes first.
  if (c.network)
    EXPECT_GE(device->UnlockDatagrams(), 1);
  else
    EXPECT_EQ(device->UnlockOffset(), 0);

  const auto requests = device->Requests();
  ASSERT_FALSE(requests.empty());
  // The start command hands over the update key, the load address + 64 and the revision.
  const BootRequest& start = requests[0];
  const auto key = device->UpdateKey();
  EXPECT_NE(key, std::vector<uint8_t>(16, 0));
  EXPECT_EQ(std::vector<uint8_t>(start.params, start.params + 3), std::vector<uint8_t>(key.begin() + 8, key.begin() + 11));
  EXPECT_EQ(ReadLE32(&start.data[8]), (c.load ? c.load : 0x8000u) + 64);
  EXPECT_EQ(ReadLE32(&start.data[20]), kToolRevision);
  for (size_t i = 1; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].tripleDes, c.tripleDes) << i;
    EXPECT_TRUE(requests[i].sequenceEchoed) << i;
  }

  // The version text is parsed and reported.
  EXPECT_EQ(engine->BootRevision(), 600u);
  EXPECT_EQ(engine->AppRevision(), 1234u);
  EXPECT_EQ(engine->ExtensionValue(), 0x1Fu);

  std::vector<uint8_t> ids = {0, 5, 2};
  std::vector<FlashWrite> writes;
  if (c.network) {
    writes.push_back({c.load + 4096, 512});
    for (int k = 7; k >= 0; --k) writes.push_back({c.load + 512u * k, 512});
  } else {
    writes = {{c.load + 4096, 512}, {c.load, 4096}};
  }
  ids.insert(ids.end(), writes.size(), 3);
  ids.push_back(7);  // the clock
  if (!c.network) ids.insert(ids.end(), {7, 8});  // the MAC, never on the network
  ids.push_back(4);
  EXPECT_EQ(device->Ids(), ids);
  const auto seen = device->Writes();
  ASSERT_EQ(seen.size(), writes.size());
  for (size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(seen[i].address, writes[i].address) << i;
    EXPECT_EQ(seen[i].length, writes[i].length) << i;
  }
  EXPECT_EQ(device->Flash(c.load, image.size()), image);
  EXPECT_EQ(device->Flash(c.load + 4396, 512 - 300), std::vector<uint8_t>(212, 0xFF));

  const BootRequest& erase = requests[2];
  EXPECT_EQ(erase.params[0], FlashSector(c.load));
  EXPECT_EQ(erase.params[1], FlashSector(c.load + 4395));

  const BootRequest& clock = requests[3 + writes.size()];
  const uint32_t clockWords[] = {0xE0024020, 32, 5, 4, 3, 27, 0, 360, 12, 2026};
  ASSERT_GE(clock.data.size(), sizeof clockWords);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(ReadLE32(&clock.data[4 * i]), clockWords[i]) << i;
  if (!c.network) {
    const BootRequest& mac = requests[4 + writes.size()];
    EXPECT_EQ(ReadLE32(&mac.data[0]), 0xE008422Cu);
    EXPECT_EQ(ReadLE32(&mac.data[4]), 8u);
    EXPECT_EQ(std::vector<uint8_t>(mac.data.begin() + 8, mac.data.begin() + 16),
              (std::vector<uint8_t> {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFF, 0, 0}));
  }

  // Reports: the version, the progress from 0 to all blocks, the MAC, the end.
  std::vector<uint32_t> kinds = {PROBE_REPORT_VERSION};
  kinds.insert(kinds.end(), writes.size() + 1, PROBE_REPORT_PROGRESS);
  if (!c.network) kinds.push_back(PROBE_REPORT_MAC);
  kinds.push_back(PROBE_REPORT_DONE);
  EXPECT_EQ(sink_.Kinds(), kinds);
  EXPECT_EQ(sink_.reports[0].text, o.version);
  EXPECT_EQ(sink_.reports[1].value, 0u);
  EXPECT_EQ(sink_.reports[1].value2, writes.size());
  EXPECT_EQ(sink_.reports[1 + writes.size()].value, writes.size());
  if (!c.network) {
    EXPECT_EQ(sink_.reports[kinds.size() - 2].value, 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Links, ProbeUpdate,
                         ::testing::Values(UpdateCase {"SerialTripleDes", false, 140, 600, true, 0},
                                           UpdateCase {"SerialShortStartReplyStaysDes", false, 136, 600, false, 0x10000},
                                           UpdateCase {"SerialOldVersionStaysDes", false, 140, 563, false, 0},
                                           UpdateCase {"Network", true, 140, 600, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProbeEngine, ErasedBlocksAreNotSent) {
  probetest::UdpBootLoader udp;
  auto image = probetest::MakeImage(4396, 0x10000, 700);
  std::fill(image.begin() + 1024, image.begin() + 1536, 0xFF);
  auto engine = Network(udp.Port(), Environment());
  Post(*engine, PROBE_CMD_UPDATE, WriteContainer(image));
  ASSERT_TRUE(sink_.WaitDone());
  EXPECT_EQ(sink_.Result(), PROBE_OK);
  std::vector<uint32_t> addresses;
  for (const auto& w : udp.device.Writes()) addresses.push_back(w.address);
  EXPECT_EQ(addresses, (std::vector<uint32_t> {0x11000, 0x10E00, 0x10C00, 0x10A00, 0x10800, 0x10600, 0x10200, 0x10000}));
  // Progress still counts the skipped block.
  EXPECT_EQ(sink_.reports[sink_.reports.size() - 2].value, 9u);
}

TEST_F(ProbeEngine, TheDevicesOwnBootRevisionIsNotWritten) {
  probetest::SerialBootLoader serial;  // runs boot revision 600
  auto engine = Serial(serial.Path(), Environment());
  Post(*engine, PROBE_CMD_UPDATE, WriteContainer(probetest::MakeImage(4396, 0, 600)), PROBE_OPTION_MAC);
  ASSERT_TRUE(sink_.WaitDone());
  EXPECT_EQ(sink_.Result(), PROBE_OK);
  EXPECT_EQ(serial.device.Ids(), (std::vector<uint8_t> {0, 5, 7, 8, 4}));
  EXPECT_EQ(sink_.Kinds(), (std::vector<uint32_t> {PROBE_REPORT_VERSION, PROBE_REPORT_SAME_VERSION, PROBE_REPORT_MAC,
                                                   PROBE_REPORT_DONE}));
  EXPECT_EQ(sink_.reports[1].value, 600u);
  EXPECT_EQ(sink_.reports[1].value2, 600u);  // what data 1 points at
}

TEST_F(ProbeEngine, UpdatesOverUsb) {
  for (bool bootLoader : {true, false}) {
    SCOPED_TRACE(bootLoader);
    sink_.reports.clear();
    probetest::UsbBootLoader usb(folder_.Path(), bootLoader);
    TraceLines trace;
    auto env = Environment();
    env.hid = usb.Environment();
    env.timings.usbBootWaitMs = 300;
    CProbeCom engine(ProbeLinkSettings {0, 0, 0, kToolRevision}, env);
    engine.SetKeys(TestKeys());
    ASSERT_EQ(engine.OpenDev(kLinkUsb, 0, 0), 1);
    engine.SetNotifyWnd(sink_.Handle());
    const auto image = probetest::MakeImage(4396, 0, 700);
    Post(engine, PROBE_CMD_UPDATE, WriteContainer(image), PROBE_OPTION_MAC);
    ASSERT_TRUE(sink_.WaitDone());
    // The running firmware is asked to start its boot loader.
    const auto reports = usb.ApplicationReports();
    ASSERT_EQ(reports.size(), 1u);
    std::vector<uint8_t> want(65, 0);
    want[1] = 0x04, want[2] = 0x01, want[3] = 0xFF;
    EXPECT_EQ(reports[0], want);
    if (!bootLoader) {
      EXPECT_EQ(sink_.Result(), PROBE_NO_START);
      EXPECT_EQ(trace.First(100).rfind("InitUSB((0x925, 0x1236) reutrn 0 Used Tick:", 0), 0u) << trace.First(100);
      continue;
    }
    EXPECT_EQ(sink_.Result(), PROBE_OK);
    EXPECT_EQ(usb.device.Ids(), (std::vector<uint8_t> {0, 5, 2, 3, 3, 7, 8, 4}));
    EXPECT_EQ(usb.device.Flash(0, image.size()), image);
  }
}

TEST_F(ProbeEngine, VersionTextsOfAnyShape) {
  const struct {
    std::string text;
    uint32_t boot, app, extension;
    std::string shown;
  } cases[] = {
      {"$", 0, 0, 0, "$"},
      {"Boot $Rev: 610 $", 610, 0, 0, "Boot $Rev: 610 $"},
      {"$Rev: 610 $APPROM:", 610, 0, 0, "$Rev: 610 $APPROM:"},
      {"APPROM:$Rev: 9 $-VxEXV:A", 9, 0, 0, "APPROM:$Rev: 9 $-VxEXV:A"},  // the first "$" counts
      {"\xFF\xFE$Rev: 601 $ APPROM:$Rev: 9 $-VxEXV:A", 601, 9, 0xA, "\uFFFD\uFFFD$Rev: 601 $ APPROM:$Rev: 9 $-VxEXV:A"},
      {"$Rev: 602 $ APPROM:$Rev: 77 $", 602, 77, 0, "$Rev: 602 $ APPROM:$Rev: 77 $"},
      {std::string(3000, 'x'), 0, 0, 0, std::string(2048, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    sink_.reports.clear();
    FakeBootLoader::Options o;
    o.version = c.text;
    probetest::SerialBootLoader serial(o);
    auto engine = Serial(serial.Path(), Environment());
    Post(*engine, PROBE_CMD_UPDATE, WriteContainer(probetest::MakeImage(4396, 0, 700)));
    ASSERT_TRUE(sink_.WaitDone());
    EXPECT_EQ(sink_.Result(), PROBE_OK);
    EXPECT_EQ(engine->BootRevision(), c.boot);
    EXPECT_EQ(engine->AppRevision(), c.app);
    EXPECT_EQ(engine->ExtensionValue(), c.extension);
    ASSERT_EQ(sink_.reports[0].kind, PROBE_REPORT_VERSION);
    EXPECT_EQ(sink_.reports[0].text, c.shown);
  }
}

struct SilentCase {
  int silentAt;
  uint32_t result;
};

class ProbeSilentDevice : public ProbeEngine, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(ProbeSilentDevice, EndsTheStepWithItsCode) {
  FakeBootLoader::Options o;
  o.silentAt = GetParam().silentAt;
  probetest::SerialBootLoader serial(o);
  auto env = Environment();
  env.timings.replyWaitMs = 100;
  auto engine = Serial(serial.Path(), env);
  Post(*engine, PROBE_CMD_UPDATE, WriteContainer(probetest::MakeImage(4396, 0, 700)));
  ASSERT_TRUE(sink_.WaitDone());
  EXPECT_EQ(sink_.Result(), GetParam().result);
  EXPECT_EQ(sink_.Kinds().back(), PROBE_REPORT_DONE);
}

INSTANTIATE_TEST_SUITE_P(Steps, ProbeSilentDevice,
                         ::testing::Values(SilentCase {PROBE_CMD_START, PROBE_NO_START},
                                           SilentCase {PROBE_CMD_VERSION, PROBE_NO_START},
                                           SilentCase {PROBE_CMD_WRITE_FLASH, PROBE_WRITE_FAILED},
                                           SilentCase {PROBE_CMD_FINISH, PROBE_FINISH_FAILED}));

TEST_F(ProbeEngine, ContainerFailuresEndWithTheirCodes) {
  probetest::UdpBootLoader udp;
  auto engine = Network(udp.Port(), Environment());
  auto bad = probetest::MakeContainer(probetest::MakeImage(4396, 0, 700));
  bad.back() ^= 0x55;
  folder_.WriteFile("corrupt.bin", Text(bad));
  auto wrongKind = probetest::MakeImage(4396, 0, 700);
  wrongKind[0] = 0;  // not an image
  const std::string wrong = WriteContainer(wrongKind);
  Post(*engine, PROBE_CMD_UPDATE, folder_.File("missing.bin"));
  Post(*engine, PROBE_CMD_UPDATE, folder_.File("corrupt.bin"));
  Post(*engine, PROBE_CMD_UPDATE, wrong);
  ASSERT_TRUE(sink_.WaitDone(3));
  std::vector<uint32_t> results;
  for (const auto& r : sink_.reports) results.push_back(r.value);
  EXPECT_EQ(results, (std::vector<uint32_t> {PROBE_FILE_MISSING, PROBE_FILE_CORRUPT, PROBE_FILE_MALFORMED}));
  EXPECT_TRUE(udp.device.Requests().empty());
}

// ---- the engine itself ----

TEST_F(ProbeEngine, RunsRecordsInOrderAndDropsUnknownCommands) {
  probetest::UdpBootLoader udp;
  auto engine = Network(udp.Port(), Environment());
  Post(*engine, 0x999, "");
  Post(*engine, PROBE_CMD_UPDATE, "");  // no path
  Post(*engine, PROBE_CMD_ISP, folder_.File("fw.bin"));
  ASSERT_TRUE(sink_.WaitDone(2));
  ASSERT_EQ(sink_.reports.size(), 2u);
  EXPECT_EQ(sink_.reports[0].command, PROBE_CMD_UPDATE);
  EXPECT_EQ(sink_.reports[0].value, PROBE_FILE_MISSING);
  EXPECT_EQ(sink_.reports[1].command, PROBE_CMD_ISP);
  EXPECT_EQ(sink_.reports[1].value, PROBE_FINISH_FAILED);  // no programming over the network
}

TEST_F(ProbeEngine, ProgrammingOverUsbFailsAtOnce) {
  CProbeCom engine(ProbeLinkSettings {}, Environment());
  ASSERT_EQ(engine.OpenDev(kLinkUsb, 0, 0), 1);
  engine.SetNotifyWnd(sink_.Handle());
  Post(engine, PROBE_CMD_ISP, "x");
  ASSERT_TRUE(sink_.WaitDone());
  EXPECT_EQ(sink_.Result(), PROBE_FINISH_FAILED);
}

TEST_F(ProbeEngine, DeletingAnIdleEngineIsPrompt) {
  const auto start = std::chrono::steady_clock::now();
  { CProbeCom engine(ProbeLinkSettings {}, Environment()); }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // the stop bound is 10 s
}

TEST_F(ProbeEngine, DeletingStopsARunningWait) {
  for (bool network : {false, true}) {
    SCOPED_TRACE(network);
    FakeBootLoader::Options o;
    o.silentAt = PROBE_CMD_START;  // 8 tries of 500 ms if nothing stopped them
    probetest::SerialBootLoader serial(o);
    probetest::UdpBootLoader udp;
    auto env = Environment();
    env.timings.networkBootWaitMs = 600000;  // the device's restart, waited on the stop request
    auto engine = network ? Network(udp.Port(), env) : Serial(serial.Path(), env);
    Post(*engine, PROBE_CMD_UPDATE, WriteContainer(probetest::MakeImage(4396, 0, 700)));
    ASSERT_TRUE(wtest::WaitFor(
        [&] { return network ? udp.device.UnlockDatagrams() > 0 : !serial.device.Requests().empty(); }));
    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
}

TEST(ProbeFlashSector, MapsAddressesToSectors) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0},        {0x0FFF, 0},   {0x1000, 1},       {0x7FFF, 7},
                                                 {0x8000, 8},   {0xFFFF, 8},   {0x77FFF, 21},     {0x78000, 22},
                                                 {0x7DFFF, 27}, {0x7E000, 0xFFFFFF}, {0xFFFFFFFF, 0xFFFFFF}};
  for (const auto& [address, sector] : cases) EXPECT_EQ(FlashSector(address), sector) << std::hex << address;
}

TEST(ProbeRandom, FillsEveryByteAndDiffers) {
  std::vector<uint8_t> a(37, 0), b(37, 0);
  CProbeCom::FillRandom(a.data(), a.size());
  CProbeCom::FillRandom(b.data(), b.size());
  EXPECT_NE(a, b);
  EXPECT_NE(std::vector<uint8_t>(a.end() - 8, a.end()), std::vector<uint8_t>(8, 0));
}

TEST_F(ProbeEngine, RawSendWaitsForTheAcknowledgement) {
  for (bool answer : {true, false}) {
    probetest::PtyDevice pty;
    std::string got;
    pty.Start([&](const std::string& bytes) {
      got += bytes;
      return answer ? std::string("xx#OK!\x06", 7) : std::string("#OK!", 4);
    });
    auto env = Environment();
    env.timings.rawReplyWaitMs = 300;
    auto engine = Serial(pty.Path(), env);
    EXPECT_EQ(engine->PostCommand("PING", 4, PROBE_CMD_RAW, nullptr, 0), answer ? 1 : 0);
    engine.reset();
    pty.Stop();
    EXPECT_EQ(got, "PING");
  }
}

// ---- in-system programming ----

TEST(ProbeUuEncode, EncodesGroupsOfThree) {
  const std::pair<std::string, std::string> cases[] = {
      {"Cat", "0V%T"}, {std::string(3, '\0'), "````"}, {"A", "00``"}, {"AB", "04(\x60"}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(CProbeCom::UuEncodeLine(reinterpret_cast<const uint8_t*>(in.data()), in.size()), out) << in;
  std::vector<uint8_t> full(45, 0x5A);
  EXPECT_EQ(CProbeCom::UuEncodeLine(full.data(), full.size()).size(), 60u);
}

class ProbeIsp : public ProbeEngine {
 protected:
  void WriteLoader() { folder_.WriteFile(kLoaderFile, loader_.Text()); }
  probetest::SyntheticLoader loader_;
};

TEST_F(ProbeIsp, ProgramsABootImageThroughTheLoader) {
  const struct {
    bool late, echo;
  } cases[] = {{false, false}, {true, false}, {false, true}};
  for (const auto& [late, echo] : cases) {
    SCOPED_TRACE(std::to_string(late) + std::to_string(echo));
    sink_.reports.clear();
    WriteLoader();
    FakeIspRom::Options o;
    o.ignoreFirstQuestion = late;
    o.keepEcho = echo;
    probetest::SerialIspRom rom(o);
    auto engine = Serial(rom.Path(), Environment());
    const auto image = probetest::MakeImage(1028, 0, 700);
    Post(*engine, PROBE_CMD_ISP, WriteContainer(image));
    ASSERT_TRUE(sink_.WaitDone());
    EXPECT_EQ(sink_.Result(), PROBE_OK);
    EXPECT_EQ(rom.device.Questions(), late ? 2 : 1);
    EXPECT_TRUE(rom.device.SumsOk());
    // The loader went to its load address whole.
    EXPECT_EQ(rom.device.Ram(probetest::SyntheticLoader::kLoad, loader_.bytes.size()), loader_.bytes);
    const auto blocks = rom.device.Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].offset, 1024u);
    EXPECT_EQ(blocks[0].length, 256u);
    EXPECT_EQ(blocks[1].offset, 0u);
    EXPECT_EQ(blocks[1].length, 1024u);
    for (const auto& b : blocks) {
      EXPECT_TRUE(b.stubAddressOk);
      EXPECT_TRUE(b.stubMarkerOk);
    }
    EXPECT_EQ(rom.device.Flash(1028), image);
    EXPECT_EQ(sink_.Kinds(), (std::vector<uint32_t> {1, 1, 1, 0}));
    EXPECT_EQ(sink_.reports[0].value2, 2u);
    // Erase sectors 0 to 27 first.
    const auto lines = rom.device.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "P 0 27\r\n"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "E 0 27\r\n"), lines.end());
  }
}

struct IspFailureCase {
  const char* name;
  std::string failPrefix;
  bool loader;
  uint32_t result;
};

class ProbeIspFailure : public ProbeIsp, public ::testing::WithParamInterface<IspFailureCase> {};

TEST_P(ProbeIspFailure, EndsWithItsCode) {
  const auto& c = GetParam();
  if (c.loader) WriteLoader();
  FakeIspRom::Options o;
  o.failPrefix = c.failPrefix;
  probetest::SerialIspRom rom(o);
  auto engine = Serial(rom.Path(), Environment());
  Post(*engine, PROBE_CMD_ISP, WriteContainer(probetest::MakeImage(1028, 0, 700)));
  ASSERT_TRUE(sink_.WaitDone());
  EXPECT_EQ(sink_.Result(), c.result);
  EXPECT_TRUE(rom.device.Blocks().empty());
}

// "10" holds "0\r\n" in order: a return code must be the whole line.
INSTANTIATE_TEST_SUITE_P(Codes, ProbeIspFailure,
                         ::testing::Values(IspFailureCase {"EraseRefused", "E ", true, PROBE_WRITE_FAILED},
                                           IspFailureCase {"UnlockRefused", "U ", true, PROBE_WRITE_FAILED},
                                           IspFailureCase {"WriteRefused", "W ", true, PROBE_WRITE_FAILED},
                                           IspFailureCase {"NoLoader", "", false, PROBE_WRITE_FAILED}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProbeIsp, ARomThatNeverSynchronisesGivesFour) {
  probetest::PtyDevice pty;
  pty.Start([](const std::string&) { return std::string(); });
  auto env = Environment();
  env.timings.ispReplyWaitMs = 100;
  auto engine = Serial(pty.Path(), env);
  Post(*engine, PROBE_CMD_ISP, "x");
  ASSERT_TRUE(sink_.WaitDone());
  EXPECT_EQ(sink_.Result(), PROBE_NO_START);
}

struct WriteRamCase {
  uint32_t n;
  size_t dataLines;
  size_t sumLines;
};

TEST_F(ProbeIsp, WritesLinesAndSums) {
  const WriteRamCase cases[] = {{4, 1, 1}, {45, 1, 1}, {900, 20, 1}, {901, 21, 2}, {1800, 40, 2}};
  probetest::SerialIspRom rom;
  auto engine = Serial(rom.Path(), Environment());
  ASSERT_EQ(engine->IspSync(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    rom.device.ClearLines();
    std::vector<uint8_t> data(c.n);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    ASSERT_EQ(engine->IspWriteRam(data.data(), 0x40000200, c.n), 1);
    const auto lines = rom.device.Lines();
    ASSERT_EQ(lines.size(), 1 + c.dataLines + c.sumLines);
    EXPECT_EQ(lines[0], "W 1073742336 " + std::to_string(c.n) + "\r\n");
    EXPECT_EQ(lines[1][0], static_cast<char>(std::min<uint32_t>(c.n, 45) + 32));
    if (c.n >= 45) {
      EXPECT_EQ(lines[1].size(), 63u);
    }
    if (c.n == 4) {
      EXPECT_EQ(lines[1].size(), 11u);  // "$", 8 characters, CR LF
    }
    uint32_t lastSum = 0;
    for (uint32_t i = (c.dataLines - 1) / 20 * 900; i < c.n; ++i) lastSum += data[i];
    EXPECT_EQ(lines.back(), std::to_string(lastSum) + "\r\n");
    EXPECT_EQ(rom.device.Ram(0x40000200, c.n), data);
  }
  EXPECT_TRUE(rom.device.SumsOk());
}

TEST_F(ProbeIsp, LoaderFileFailuresAreTraced) {
  const std::pair<const char*, std::string> cases[] = {
      {"Couldn't locate driver binary in the resources!\r\n", ""},
      {"Size of image is 0!", "empty"},
      {"Couldn't load binary image from resources!\r\n", "huge"},
  };
  CProbeCom engine(ProbeLinkSettings {}, Environment());
  for (const auto& [trace, content] : cases) {
    TraceLines lines;
    unlink(folder_.File(kLoaderFile).c_str());
    if (content == "empty") folder_.WriteFile(kLoaderFile, "");
    if (content == "huge") folder_.WriteFile(kLoaderFile, std::string(65 * 1024, 'x'));
    std::vector<uint8_t> image;
    EXPECT_EQ(engine.FindLoaderImage(image), 0) << trace;
    EXPECT_TRUE(lines.Has(0, trace)) << trace;
  }
  folder_.WriteFile(kLoaderFile, loader_.Text());
  std::vector<uint8_t> image;
  EXPECT_EQ(engine.FindLoaderImage(image), 1);
  EXPECT_EQ(image, loader_.bytes);
}

}  // namespace
