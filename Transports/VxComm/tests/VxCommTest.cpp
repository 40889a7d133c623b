#include <fcntl.h>
#include <sys/eventfd.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VxComm.h"
#include "WattloreTesting/FakeModem.h"
#include "WattloreTesting/TestSupport.h"

namespace {

constexpr int kPort = 3;

const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

class VxCommTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { Map("COM3=" + modem_.PortPath()); }
  void Map(const std::string& lines) { folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\n" + lines + "\n"); }
  std::unique_ptr<CVxComm> Open(CVxComm::ComReadType type = CVxComm::ReadBuffered) {
    auto comm = std::make_unique<CVxComm>();
    EXPECT_EQ(comm->Initialize(kPort, 9600, type), 1);
    return comm;
  }
  // Waits until the reader thread has taken `n` bytes off the line.
  static void Received(CVxComm& comm, std::string& into, size_t n) {
    ASSERT_TRUE(wtest::WaitFor([&] {
      BYTE buf[256];
      DWORD got = comm.GetData(buf, sizeof buf, 0);
      into.append(reinterpret_cast<char*>(buf), got);
      return into.size() >= n;
    }));
  }
  wtest::FakeModem modem_{false};
};

TEST_F(VxCommTest, WritesTextOrCountedBytes) {
  CVxComm closed;
  EXPECT_EQ(closed.SendData(Bytes("AT\r"), 0), 0);

  auto comm = Open();
  EXPECT_EQ(comm->GetCurrentPort(), kPort);
  EXPECT_EQ(comm->GetCurrentBaud(), 9600);
  EXPECT_EQ(comm->SendData(Bytes("AT\r"), 0), 1);
  EXPECT_EQ(comm->SendData(Bytes(std::string("a\0b", 3)), 3), 1);
  EXPECT_TRUE(modem_.WaitReceived([](const std::string& r) { return r == std::string("AT\ra\0b", 6); }));
}

TEST_F(VxCommTest, GetDataTakesWhatCameUpToSize) {
  auto comm = Open();
  BYTE buf[16];
  EXPECT_EQ(comm->GetData(buf, sizeof buf, 0), 0u);  // nothing there: one short wait
  modem_.Send("hello");
  // Returns once `size` bytes are copied, though more are buffered.
  ASSERT_EQ(comm->GetData(buf, 2, 2000), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "he");
  DWORD n = comm->GetData(buf, sizeof buf, 100);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), "llo");
}

struct WaitCase {
  const char* name;
  std::string incoming, terminator;
  DWORD result;
  std::string stored, rest;  // bytes in the caller's buffer, and what a later read gets
};

TEST_F(VxCommTest, WaitForStrMatchesInOrderAndLeavesTheLastByte) {
  const WaitCase cases[] = {
      {"reply", "\r\nOK\r\n", "OK", 1, "\r\nOK", "K\r\n"},
      {"letters apart", "O\r\nK", "OK", 1, "O\r\nK", "K"},
      {"prompt", "\r\n> ", ">", 1, "\r\n>", "> "},
      {"network error never matches", "+CMS ERROR: 500", "CMGS:", 0, "+CMS ERROR: 500", ""},
      {"silence", "", "OK", 0, "", ""},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto comm = Open();
    if (!c.incoming.empty()) modem_.Send(c.incoming);
    BYTE buf[64];
    DWORD length = 99;
    DWORD rc = comm->WaitForStr(buf, sizeof buf, &length, Bytes(c.terminator), c.terminator.size(), 200);
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), length), c.stored);
    BYTE rest[64];
    DWORD n = comm->GetData(rest, sizeof rest, 50);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rest), n), c.rest);
  }
}

TEST_F(VxCommTest, WaitForStrStoresNoMoreThanTheBufferHolds) {
  auto comm = Open();
  modem_.Send(std::string(200, 'x') + "\r\nOK\r\n");
  std::vector<BYTE> buf(8);  // exactly the capacity given: an overrun shows under ASan
  DWORD length = 0;
  EXPECT_EQ(comm->WaitForStr(buf.data(), buf.size(), &length, Bytes("OK"), 2, 2000), 1u);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), std::string(8, 'x'));
}

TEST_F(VxCommTest, FullRingKeepsUnreadBytesAndCountsTheRest) {
  auto comm = Open();
  std::string sent;
  for (int i = 0; i < 5000; ++i) sent += static_cast<char>('a' + i % 26);
  modem_.Send(sent);
  // The ring holds 4095 bytes: one slot stays free to tell full from empty.
  ASSERT_TRUE(wtest::WaitFor([&] { return comm->GetOverrunCount() == 5000 - 4095; }));
  std::vector<BYTE> buf(5000);
  DWORD n = comm->GetData(buf.data(), buf.size(), 30);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + n), sent.substr(0, 4095));
  // Reading made room again.
  modem_.Send("more");
  std::string got;
  Received(*comm, got, 4);
  EXPECT_EQ(got, "more");
}

TEST_F(VxCommTest, DirectModeReadsOnTheCallersThread) {
  auto comm = Open(CVxComm::ReadDirect);
  BYTE buf[64];
  EXPECT_EQ(comm->GetData(buf, sizeof buf, 30), 0u);
  modem_.Send("\r\nOK\r\n");
  DWORD length = 0;
  EXPECT_EQ(comm->WaitForStr(buf, sizeof buf, &length, Bytes("OK"), 2, 1000), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), length), "\r\nOK");
  // Here the K was taken off the line with the match.
  DWORD n = comm->GetData(buf, sizeof buf, 1000);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), "\r\n");
  length = 99;
  EXPECT_EQ(comm->WaitForStr(buf, sizeof buf, &length, Bytes("OK"), 2, 30), 0u);
  EXPECT_EQ(length, 0u);
}

TEST_F(VxCommTest, OpenRefusals) {
  Map("COM3=" + modem_.PortPath() + "\nCOM4=" + folder_.File("missing") + "\nCOM5=/dev/null");
  const struct {
    const char* name;
    int port, baud;
  } cases[] = {
      {"no device", 4, 9600},
      {"not a terminal", 5, 9600},
      {"no such speed", 3, 12345},
      {"no COM number", 0, 9600},
  };
  for (const auto& c : cases) {
    CVxComm comm;
    EXPECT_EQ(comm.Initialize(c.port, c.baud, CVxComm::ReadBuffered), 0) << c.name;
    EXPECT_EQ(comm.SendData(Bytes("AT\r"), 0), 0) << c.name;
  }

  auto first = Open();
  CVxComm second;
  EXPECT_EQ(second.Initialize(kPort, 9600, CVxComm::ReadBuffered), 0);  // not shared
  // Initialising an open object again changes nothing.
  EXPECT_EQ(first->Initialize(4, 19200, CVxComm::ReadBuffered), 0);
  EXPECT_EQ(first->GetCurrentPort(), kPort);
  EXPECT_EQ(first->GetCurrentBaud(), 9600);
  EXPECT_EQ(first->SendData(Bytes("AT\r"), 0), 1);
  first.reset();
  CVxComm third;
  EXPECT_EQ(third.Initialize(kPort, 9600, CVxComm::ReadBuffered), 1);  // free again once closed
}

TEST_F(VxCommTest, HangUpFailsQuietlyAndStillStops) {
  auto comm = Open();
  modem_.HangUp();
  EXPECT_EQ(comm->SendData(Bytes("AT\r"), 0), 0);
  BYTE buf[8];
  EXPECT_EQ(comm->GetData(buf, sizeof buf, 30), 0u);
  comm.reset();  // the reader thread must not hang on the dead line
}

// Records the line settings it is offered and sets a short write limit.
class ShortWriteLimit : public CVxComm {
 public:
  termios offered {};
 protected:
  void onSetCommTimeouts(COMMTIMEOUTS& t) override { t.WriteTotalTimeoutConstant = 100; }
  void onSetCommState(termios& s) override { offered = s; }
};

TEST(VxCommLine, RawEightNoneOneAndWriteLimit) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  ShortWriteLimit comm;
  ASSERT_EQ(comm.Initialize(static_cast<CVxComm::PortHandle>(slave), 19200, CVxComm::ReadDirect), 1);
  EXPECT_EQ(cfgetospeed(&comm.offered), B19200);
  EXPECT_EQ(comm.offered.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
  EXPECT_EQ(comm.offered.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(comm.offered.c_oflag & OPOST, 0u);
  // Nobody reads the other end: the line fills up and the write gives up in time.
  std::vector<BYTE> big(1 << 20, 'x');
  EXPECT_EQ(comm.SendData(big.data(), big.size()), 0);
  close(master);
}

// Records what the port traces and the speeds it is set to.
class TracedComm : public CVxComm {
 public:
  std::vector<std::string> traces;
  std::vector<speed_t> speeds;
 protected:
  void onTrace(const char* text) override { traces.emplace_back(text); }
  void onSetCommState(termios& s) override { speeds.push_back(cfgetospeed(&s)); }
};

bool Traced(const TracedComm& comm, const std::string& text) {
  return std::find(comm.traces.begin(), comm.traces.end(), text) != comm.traces.end();
}

TEST_F(VxCommTest, SetBaudOnAnOpenPort) {
  TracedComm closed;
  EXPECT_EQ(closed.SetBaud(115200), 0);
  EXPECT_EQ(closed.PurgeComm(PURGE_RXCLEAR), 0);

  TracedComm comm;
  ASSERT_EQ(comm.Initialize(kPort, 9600, CVxComm::ReadBuffered), 1);
  ASSERT_EQ(comm.SetBaud(115200), 1);
  EXPECT_EQ(comm.speeds, (std::vector<speed_t>{B9600, B115200}));
  EXPECT_EQ(comm.GetCurrentBaud(), 115200);
  termios now {};
  int fd = open(modem_.PortPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(tcgetattr(fd, &now), 0);
  close(fd);
  EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B115200));
  // A speed the line cannot take leaves the port as it was.
  EXPECT_EQ(comm.SetBaud(12345), 0);
  EXPECT_EQ(comm.GetCurrentBaud(), 115200);
  EXPECT_EQ(comm.SendData(Bytes("AT\r"), 0), 1);
  EXPECT_TRUE(modem_.WaitReceived([](const std::string& r) { return r == "AT\r"; }));
}

TEST_F(VxCommTest, PurgeDropsWhatWaitsInTheRing) {
  auto comm = Open();
  // Waits for "xy" to arrive; the match leaves the y in the ring.
  auto arrived = [&] {
    BYTE b[2];
    return comm->WaitForStr(b, sizeof b, nullptr, Bytes("xy"), 2, 5000) == 1;
  };
  struct {
    DWORD flags;
    bool dropped;
  } cases[] = {{PURGE_TXCLEAR | PURGE_TXABORT, false}, {PURGE_RXCLEAR, true}, {PURGE_RXABORT, true}};
  for (const auto& c : cases) {
    modem_.Send("xy");
    ASSERT_TRUE(arrived());
    EXPECT_EQ(comm->PurgeComm(c.flags), 1);
    BYTE buf[1];
    EXPECT_EQ(comm->GetData(buf, 1, 0) == 0, c.dropped) << c.flags;
  }
  // Purging before a send drops the answer to an earlier command.
  modem_.Send("xy");
  ASSERT_TRUE(arrived());
  EXPECT_EQ(comm->SendData(Bytes("AT\r"), 0, PURGE_RXCLEAR), 1);
  modem_.Send("new");
  std::string got;
  Received(*comm, got, 3);
  EXPECT_EQ(got, "new");
}

TEST_F(VxCommTest, FailuresAndProgressReachTheTraceHook) {
  Map("COM3=" + modem_.PortPath() + "\nCOM4=" + folder_.File("missing"));
  TracedComm missing;
  EXPECT_EQ(missing.Initialize(4, 9600, CVxComm::ReadDirect), 0);
  EXPECT_TRUE(Traced(missing, "Comm Name is: " + folder_.File("missing") + " \n"));
  EXPECT_TRUE(Traced(missing, "\tOPEN FAIL\n"));
  EXPECT_EQ(missing.SendData(Bytes("AT\r"), 0), 0);
  EXPECT_TRUE(Traced(missing, "m_hCommFilePac error_W.\n"));

  TracedComm notTerminal;
  int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  EXPECT_EQ(notTerminal.Initialize(static_cast<CVxComm::PortHandle>(fd), 9600, CVxComm::ReadDirect), 0);
  EXPECT_TRUE(Traced(notTerminal, "File handle is not a comm handle.\n"));

  TracedComm comm;
  ASSERT_EQ(comm.Initialize(kPort, 9600, CVxComm::ReadDirect), 1);
  EXPECT_EQ(comm.Initialize(kPort, 9600, CVxComm::ReadDirect), 0);
  EXPECT_TRUE(Traced(comm, "the port already open,not close\n"));
  EXPECT_EQ(comm.SendData(Bytes("ATZ\r"), 0), 1);
  EXPECT_TRUE(Traced(comm, "Write bytes 4\n"));
  BYTE buf[4];
  EXPECT_EQ(comm.GetData(buf, sizeof buf, 10), 0u);
  EXPECT_TRUE(Traced(comm, "read time out\n"));
}

TEST_F(VxCommTest, EnumeratesMappedPorts) {
  wtest::FakeModem other(false);
  Map("COM12=" + other.PortPath() + "\nCOM3=" + modem_.PortPath() + "\nCOM9=" + folder_.File("missing"));
  std::vector<UINT> ports = {99};
  EnumerateSerialPorts(ports);
  EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end()));
  EXPECT_EQ(std::count(ports.begin(), ports.end(), 3u), 1);
  EXPECT_EQ(std::count(ports.begin(), ports.end(), 12u), 1);
  EXPECT_EQ(std::count(ports.begin(), ports.end(), 9u), 0);
  EXPECT_EQ(std::count(ports.begin(), ports.end(), 99u), 0);
}

}  // namespace

// A stop request ends a long read at once, in both read modes and for both waits.
TEST_F(VxCommTest, StopHandleEndsWaitsEarly) {
  using namespace std::chrono;
  struct Case {
    const char* name;
    CVxComm::ComReadType type;
    bool waitForStr;
  };
  const Case cases[] = {{"direct GetData", CVxComm::ReadDirect, false},
                        {"direct WaitForStr", CVxComm::ReadDirect, true},
                        {"buffered GetData", CVxComm::ReadBuffered, false},
                        {"buffered WaitForStr", CVxComm::ReadBuffered, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int stop = eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(stop, 0);
    auto comm = std::make_unique<CVxComm>();
    comm->SetStopHandle(stop);
    ASSERT_EQ(comm->Initialize(kPort, 9600, c.type), 1);
    std::atomic<bool> entered {false};
    steady_clock::time_point returned;
    DWORD result = 99;
    std::thread waiter([&] {
      BYTE buf[16];
      DWORD len = 0;
      entered = true;
      result = c.waitForStr ? comm->WaitForStr(buf, sizeof buf, &len, Bytes("OK"), 2, 5000)
                            : comm->GetData(buf, sizeof buf, 5000);
      returned = steady_clock::now();
    });
    while (!entered) std::this_thread::yield();
    std::this_thread::sleep_for(milliseconds(20));  // let it reach its wait; not measured
    uint64_t one = 1;
    ASSERT_EQ(write(stop, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    const auto requested = steady_clock::now();
    waiter.join();
    EXPECT_EQ(result, 0u);
    // Far short of the 5 s the read would take without the stop; a loaded machine may be
    // slow to wake the thread, so no tighter bound.
    EXPECT_LT(duration_cast<milliseconds>(returned - requested).count(), 2500);
    comm.reset();
    close(stop);
  }
}
