#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ProbeFrame.h"
#include "ProbeLinks.h"
#include "ProbeTestSupport.h"
#include "WattloreTesting/FakeModem.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using probetest::MakeReply;
using probetest::TraceLines;

constexpr int kPort = 4;

const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }
std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The engine's line settings, as its onSetCommState override applies them.
class ProbePort : public CJexCom {
 public:
  termios Current() const {
    termios tio {};
    tcgetattr(GetPortHandle(), &tio);
    return tio;
  }

 protected:
  void onSetCommState(termios& settings) override {
    settings.c_cflag |= PARENB | CSTOPB | CRTSCTS;  // whatever was there before
    settings.c_iflag |= INPCK | PARMRK;
    SetProbeLineState(settings);
  }
};

class ProbeSerialLink : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM4=" + modem_.PortPath() + "\n"); }
  wtest::FakeModem modem_ {false};
};

TEST_F(ProbeSerialLink, OpensOnceWithTheProbeLine) {
  TraceLines trace;
  ProbePort port;
  ASSERT_EQ(port.Initialize(kPort, 115200, 0), 1);
  EXPECT_TRUE(trace.Has(0, "Comm Name is: " + modem_.PortPath() + " \n"));
  const termios tio = port.Current();
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(tio.c_iflag & (INPCK | PARMRK), 0u);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));

  EXPECT_EQ(port.Initialize(kPort, 115200, 0), 0);
  EXPECT_TRUE(trace.Has(0, "the port already open,not close\n"));
  trace.Clear();
  CJexCom other;
  EXPECT_EQ(other.Initialize(CVxComm::PortHandle::Invalid, 9600, 0), 0);
  EXPECT_TRUE(trace.Has(0, "the port already open,not close\n"));
}

TEST_F(ProbeSerialLink, WaitForStrFindsTheAnswerInsideTheEcho) {
  for (int readMode : {0, 1}) {
    SCOPED_TRACE(readMode);
    CJexCom port;
    ASSERT_EQ(port.Initialize(kPort, 9600, readMode), 1);
    modem_.Send("U 23130\r\n0\r\n");
    BYTE buf[64];
    DWORD length = 0;
    ASSERT_EQ(port.WaitForStr(buf, sizeof buf, &length, Bytes("0\r\n"), 3, 2000), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), length), "U 23130\r\n") << "the echo alone matched";
    // The device's own answer is still there for the next wait.
    ASSERT_EQ(port.WaitForStr(buf, sizeof buf, &length, Bytes("0\r\n"), 3, 2000), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), length), "0\r\n");
    // A capacity smaller than what comes: only that much is stored, matching goes on.
    modem_.Send("abcdefOK");
    ASSERT_EQ(port.WaitForStr(buf, 3, &length, Bytes("OK"), 2, 2000), 1u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
  }
}

TEST_F(ProbeSerialLink, GetDataReturnsWhatCameAfterTheQuietTime) {
  CJexCom port;
  ASSERT_EQ(port.Initialize(kPort, 9600, 0), 1);
  modem_.Send("12345");
  BYTE buf[16];
  EXPECT_EQ(port.GetData(buf, 10, 5000), 5u);  // the line went quiet: no wait for the rest
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "12345");
}

TEST_F(ProbeSerialLink, RepliesOverThePort) {
  const auto good = MakeReply(1, 5, 0, 0x77, {'R', 'e', 'v', 0});
  struct Case {
    const char* name;
    std::string incoming;
    int ok;
    const char* trace;
  };
  std::string longHead = "\x5A\x01";
  longHead += static_cast<char>(5001 & 0xFF);
  longHead += static_cast<char>(5001 >> 8);
  const Case cases[] = {
      {"noise before the sync byte", "\x01\x02garbage" + Text(good), 1, ""},
      {"no sync byte", "nothing here", 0, "接收包头错误\n"},
      {"head cut short", "\x5A\x01", 0, "接收数据包长度错误\n"},
      {"L past the buffer", longHead + std::string(64, 'x'), 0, "数据包长度错误\n"},
      {"frame cut short", Text(good).substr(0, 20), 0, "接收数据包数据错误\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CJexCom port;
    ASSERT_EQ(port.Initialize(kPort, 9600, 0), 1);
    probe::CProbeFrames frames;
    probetest::SetKeys(frames);
    frames.m_pCom = &port;
    TraceLines trace;
    modem_.Send(c.incoming);
    std::vector<uint8_t> reply(probe::kReplyBufferSize);
    EXPECT_EQ(frames.RecvComReply(5, reply.data(), 300), c.ok);
    if (*c.trace)
      EXPECT_TRUE(trace.Has(0, c.trace)) << trace.First(0);
    else
      EXPECT_EQ(trace.First(0), "");
    if (c.ok) {
      EXPECT_EQ(frames.m_dwSequence, 0x77u);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(&reply[probe::kReplyDataOffset])), "Rev");
    }
  }
}

TEST_F(ProbeSerialLink, EnumComPortsListsMappedPorts) {
  std::vector<UINT> ports = {99};
  probe::EnumComPorts(ports);
  EXPECT_NE(std::find(ports.begin(), ports.end(), UINT {kPort}), ports.end());
  EXPECT_EQ(std::find(ports.begin(), ports.end(), UINT {99}), ports.end());
}

// ---- USB HID: a fake sysfs tree and a SOCK_SEQPACKET pair in place of the node ----

class ProbeUsbLink : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    AddDevice("hidraw0", "HID_ID=0003:00001234:00001235");  // another vendor
    AddDevice("hidraw1", "HID_ID=0003:00000925:00001235");
    AddDevice("hidraw2", "HID_ID=0003:00000925:00001236");
    AddDevice("hidraw3", "HID_ID=0005:00000925:00001235");  // Bluetooth, not USB
  }
  void TearDown() override {
    for (int fd : fds_) close(fd);
  }
  void AddDevice(const std::string& name, const std::string& id) {
    const std::string dir = folder_.File("sys/" + name + "/device");
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::ofstream(dir + "/uevent") << "DRIVER=hid-generic\n" << id << "\nHID_NAME=adapter\n";
  }
  HidEnvironment Environment() {
    HidEnvironment env;
    env.sysRoot = folder_.File("sys");
    env.devRoot = "/dev";
    env.opener = [this](const std::string& path) {
      opened_.push_back(path);
      if (refuse_) return -1;
      int pair[2];
      if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -1;
      peer_ = pair[1];
      fds_.push_back(pair[1]);
      return pair[0];
    };
    return env;
  }
  std::vector<uint8_t> PeerRead() {
    std::vector<uint8_t> buf(512);
    ssize_t n = recv(peer_, buf.data(), buf.size(), MSG_DONTWAIT);
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
  }
  void PeerSend(const std::vector<uint8_t>& report) { send(peer_, report.data(), report.size(), 0); }

  std::vector<std::string> opened_;
  std::vector<int> fds_;
  int peer_ = -1;
  bool refuse_ = false;
};

TEST_F(ProbeUsbLink, FindsTheDeviceByVendorAndProduct) {
  struct Case {
    WORD vendor, product;
    const char* path;  // null: not found
  };
  const Case cases[] = {{0x0925, 0x1235, "/dev/hidraw1"}, {0x0925, 0x1236, "/dev/hidraw2"}, {0x0925, 0x1237, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    TraceLines trace;
    opened_.clear();
    CUsbHidDevice device(Environment());
    EXPECT_EQ(device.Open(c.vendor, c.product), c.path ? 1 : 0);
    EXPECT_EQ(device.IsConnected(), c.path != nullptr);
    if (c.path) {
      EXPECT_EQ(opened_, std::vector<std::string> {c.path});
      EXPECT_TRUE(trace.Has(0, "Device detected\n"));
      EXPECT_EQ(device.OutputReportLength(), 65u) << "no descriptor on a socket: 64 data bytes";
    } else {
      EXPECT_TRUE(opened_.empty());
      EXPECT_TRUE(trace.Has(0, "Device not detected\n"));
    }
  }
  TraceLines trace;
  refuse_ = true;
  CUsbHidDevice device(Environment());
  EXPECT_EQ(device.Open(0x0925, 0x1235), 0);
  EXPECT_TRUE(trace.Has(0, "Device not detected\n"));
  EXPECT_EQ(device.Write(Bytes("x"), 1), -1);
  EXPECT_TRUE(trace.Has(0, "USB设备写句柄为空！\n"));
  BYTE buf[8];
  EXPECT_EQ(device.Read(buf, 8, 10), -1);
  EXPECT_TRUE(trace.Has(0, "USB设备读句柄为空！\n"));
}

TEST_F(ProbeUsbLink, WritesReportsWithIdZeroAndZeroFill) {
  CUsbHid usb(Environment());
  ASSERT_EQ(usb.Open(0x0925, 0x1235), 1);
  std::vector<uint8_t> frame(70);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i + 1);
  EXPECT_EQ(usb.Write(frame.data(), 70), 128);  // two reports of 64 data bytes
  auto first = PeerRead(), second = PeerRead();
  ASSERT_EQ(first.size(), 65u);
  ASSERT_EQ(second.size(), 65u);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(std::vector<uint8_t>(first.begin() + 1, first.end()), std::vector<uint8_t>(frame.begin(), frame.begin() + 64));
  EXPECT_EQ(second[0], 0);
  EXPECT_EQ(std::vector<uint8_t>(second.begin() + 1, second.begin() + 7), std::vector<uint8_t>(frame.begin() + 64, frame.end()));
  EXPECT_EQ(std::vector<uint8_t>(second.begin() + 7, second.end()), std::vector<uint8_t>(58, 0));
  EXPECT_TRUE(PeerRead().empty());
}

TEST_F(ProbeUsbLink, ReadsAReplyAcrossReportsAndSkipsForeignOnes) {
  TraceLines trace;
  CUsbHid usb(Environment());
  ASSERT_EQ(usb.Open(0x0925, 0x1236), 1);
  std::vector<uint8_t> data(60);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x80 + i);
  auto reply = MakeReply(1, 3, 0, 0x31337, data);  // B = 72: 79 bytes, L = 75
  ASSERT_EQ(reply.size(), 79u);
  std::vector<uint8_t> foreign(64, 0x17);
  std::vector<uint8_t> first(reply.begin(), reply.begin() + 64);
  std::vector<uint8_t> second(reply.begin() + 64, reply.end());
  second.resize(64, 0);
  PeerSend(foreign);
  PeerSend(first);
  PeerSend(second);
  probe::CProbeFrames frames;
  probetest::SetKeys(frames);
  frames.m_nLinkKind = probe::kLinkUsb;
  frames.m_pUsb = &usb;
  std::vector<uint8_t> got(probe::kReplyBufferSize);
  EXPECT_EQ(frames.RecvUsbReply(3, got.data(), 0), 1);
  EXPECT_EQ(frames.m_dwSequence, 0x31337u);
  EXPECT_EQ(std::vector<uint8_t>(got.begin() + 12, got.begin() + 72), data);
  EXPECT_TRUE(trace.Has(0, "接收数据包同步头错误:23-17\n"));
}

TEST_F(ProbeUsbLink, AReportTheDeviceDoesNotTakeTimesOut) {
  TraceLines trace;
  HidEnvironment env = Environment();
  env.writeWaitMs = 50;
  CUsbHid usb(env);
  ASSERT_EQ(usb.Open(0x0925, 0x1235), 1);
  std::vector<uint8_t> frame(64, 0x33);
  int written = 0;
  for (int i = 0; i < 100000 && (written = usb.Write(frame.data(), 64)) == 64; ++i) {
  }  // until the peer's queue is full
  EXPECT_EQ(written, 0);
  EXPECT_TRUE(trace.Has(10, "65 Byte start write ....\n"));
  EXPECT_TRUE(trace.Has(0, "write timeout.....\n"));
  EXPECT_TRUE(usb.Device().IsConnected()) << "a slow device is not a gone one";
}

TEST_F(ProbeUsbLink, AClosedPeerIsADeviceGone) {
  CUsbHid usb(Environment());
  ASSERT_EQ(usb.Open(0x0925, 0x1235), 1);
  close(peer_);
  fds_.clear();
  EXPECT_EQ(usb.Write(Bytes("abc"), 3), -2);
  EXPECT_FALSE(usb.Device().IsConnected());
  ASSERT_EQ(usb.Open(0x0925, 0x1235), 1);
  close(peer_);
  fds_.clear();
  BYTE buf[64];
  EXPECT_EQ(usb.Read(buf, sizeof buf, 1000), -2);
  EXPECT_FALSE(usb.Device().IsConnected());
}

TEST(ProbeHidDescriptor, ReportLengths) {
  // Vendor page, 64-byte input and output reports, no report ids.
  const std::vector<uint8_t> plain = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                                      0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01,
                                      0x91, 0x02, 0xC0};
  // Report id 1: 8 input bytes; report id 2: 32 input bytes and 16 output bytes.
  const std::vector<uint8_t> numbered = {0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x85, 0x02,
                                         0x95, 0x20, 0x81, 0x02, 0x95, 0x10, 0x91, 0x02};
  struct Case {
    const char* name;
    std::vector<uint8_t> descriptor;
    bool ok;
    DWORD in, out;
  };
  const Case cases[] = {
      {"64-byte reports", plain, true, 65, 65},
      {"numbered reports: the longest", numbered, true, 33, 17},
      {"empty", {}, false, 0, 0},
      {"an item cut off", {0x75, 0x08, 0x96, 0x40}, false, 0, 0},
      {"a long item past the end", {0xFE, 0xF0, 0x00}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> exact(c.descriptor);  // exactly sized for the sanitizer
    DWORD in = 0, out = 0;
    EXPECT_EQ(HidReportLengths(exact.data(), exact.size(), in, out), c.ok);
    if (c.ok) {
      EXPECT_EQ(in, c.in);
      EXPECT_EQ(out, c.out);
    }
  }
}

// ---- UDP ----

TEST(ProbeUdp, SocketOptionsAndSending) {
  struct Case {
    UINT options;
    int type;
    int reuse, broadcast;
  };
  const Case cases[] = {{0x24, SOCK_DGRAM, 1, 1}, {0x04, SOCK_DGRAM, 1, 0}, {0x20, SOCK_DGRAM, 0, 1},
                        {0, SOCK_DGRAM, 0, 0},    {0x24, SOCK_STREAM, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    int sock = -1;
    ASSERT_EQ(probe::CreateUdpSocket(sock, 0, AF_INET, c.type, c.options), 1);
    int value = 0;
    socklen_t n = sizeof value;
    getsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &value, &n);
    EXPECT_EQ(value != 0, c.reuse != 0);
    getsockopt(sock, SOL_SOCKET, SO_BROADCAST, &value, &n);
    EXPECT_EQ(value != 0, c.broadcast != 0);
    close(sock);
  }

  // A port held without address reuse cannot be bound again.
  int held = -1, again = 7;
  ASSERT_EQ(probe::CreateUdpSocket(held, 0, AF_INET, SOCK_DGRAM, 0), 1);
  sockaddr_in a {};
  socklen_t n = sizeof a;
  getsockname(held, reinterpret_cast<sockaddr*>(&a), &n);
  EXPECT_EQ(probe::CreateUdpSocket(again, ntohs(a.sin_port), AF_INET, SOCK_DGRAM, 0), 0);
  EXPECT_EQ(again, -1);

  int sender = -1;
  ASSERT_EQ(probe::CreateUdpSocket(sender, 0, AF_INET, SOCK_DGRAM, 0x24), 1);
  const uint32_t loopback = inet_addr("127.0.0.1");
  EXPECT_EQ(probe::SendUdp(-1, Bytes("x"), 1, loopback, ntohs(a.sin_port), 100), 0);
  EXPECT_EQ(probe::SendUdp(sender, Bytes("x"), 1, 0, ntohs(a.sin_port), 100), 0);
  EXPECT_EQ(probe::SendUdp(sender, Bytes("hello"), 5, loopback, ntohs(a.sin_port), 1000), 1);
  char buf[16] = {};
  ASSERT_TRUE(wtest::WaitFor([&] { return recv(held, buf, sizeof buf, MSG_DONTWAIT) == 5; }));
  EXPECT_STREQ(buf, "hello");
  close(sender);
  close(held);
}

// ---- Stop: every link wait ends on the stop request ----

TEST_F(ProbeUsbLink, EveryLinkWaitEndsOnTheStopRequest) {
  using namespace std::chrono;
  wtest::FakeModem modem {false};
  folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM4=" + modem.PortPath() + "\n");
  struct Case {
    const char* name;
    std::function<int(probe::CProbeFrames&, probe::CProbeStop&, uint8_t*)> wait;
  };
  const Case cases[] = {
      {"serial",
       [&](probe::CProbeFrames& f, probe::CProbeStop& stop, uint8_t* reply) {
         CJexCom port;
         port.SetStopHandle(stop.Handle());
         if (port.Initialize(kPort, 9600, 0) != 1) return -1;
         f.m_pCom = &port;
         return f.RecvComReply(5, reply, 5000);
       }},
      {"USB",
       [&](probe::CProbeFrames& f, probe::CProbeStop& stop, uint8_t* reply) {
         CUsbHid usb(Environment());
         usb.Device().SetStopHandle(stop.Handle());
         if (usb.Open(0x0925, 0x1235) != 1) return -1;
         f.m_pUsb = &usb;
         BYTE buf[64];
         (void)reply;
         return usb.Read(buf, sizeof buf, 5000);
       }},
      {"network",
       [&](probe::CProbeFrames& f, probe::CProbeStop& stop, uint8_t* reply) {
         int sock = -1;
         if (probe::CreateUdpSocket(sock, 0, AF_INET, SOCK_DGRAM, 0x24) != 1) return -1;
         f.m_hUdp = sock;
         f.m_hStop = stop.Handle();
         f.m_link.address = inet_addr("127.0.0.2");
         int r = f.RecvNetReply(5, reply, 5000);
         close(sock);
         return r;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe::CProbeStop stop;
    probe::CProbeFrames frames;
    probetest::SetKeys(frames);
    std::vector<uint8_t> reply(probe::kReplyBufferSize);
    std::atomic<bool> entered {false};
    int result = 99;
    steady_clock::time_point returned;
    std::thread worker([&] {
      entered = true;
      result = c.wait(frames, stop, reply.data());
      returned = steady_clock::now();
    });
    while (!entered) std::this_thread::yield();
    std::this_thread::sleep_for(milliseconds(50));  // let it reach its wait; not measured
    stop.Request();
    const auto requested = steady_clock::now();
    worker.join();
    EXPECT_EQ(result, 0);
    // Far short of the 5 s the wait would take without the stop; a loaded machine may be
    // slow to wake the thread, so no tighter bound.
    EXPECT_LT(duration_cast<milliseconds>(returned - requested).count(), 2500);
    EXPECT_TRUE(stop.IsRequested());
    stop.Reset();
    EXPECT_FALSE(stop.IsRequested());
  }
}

}  // namespace
