#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NMsgTesting.h"
#include "VxNMsg.h"
#include "VxPlatform/Window.h"
#include "VxSocket.h"
#include "WattloreTesting/Gate.h"
#include "WattloreTesting/HexBytes.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"
#include "WindowThread.h"

namespace {

using namespace std::chrono_literals;

// The warnings (level 300) are part of what these tests check.
[[maybe_unused]] auto* const kWatchEnv =
    ::testing::AddGlobalTestEnvironment(new wtest::WatchLevelEnvironment({"VxMsgEng.dll"}, WATCH_WARNING));

constexpr UINT X = VxMakeDataID(7, DATA_KIND_SYSTEM, 0x1005);
constexpr UINT Y = VxMakeDataID(7, DATA_KIND_SYSTEM, 0x100F);
constexpr UINT kMsg = 8024;

// The empty group's PDU as every peer writes it.
const std::vector<BYTE> kEmptyPdu = Hex("D7 09 D7 09 0F 00 06 00 00 00 01 00 00 00 00  00 00 00 00  FF FF 00 00");

// A PDU holding one int item, written out field by field.
std::vector<BYTE> IntPdu(UINT id, int value) {
  std::vector<BYTE> p = Hex("D7 09 D7 09 0F 00 11 00 00 00 01 00 00 00 00  01 00 00 00");
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) p.push_back(BYTE(v >> (8 * i)));
  };
  put32(id);
  p.insert(p.end(), {RD_int, 4, 0});
  put32(uint32_t(value));
  p.insert(p.end(), {0xFF, 0xFF, 0x00, 0x00});
  return p;
}

// A port kept out of the system's hands while it lives: tests running side by side
// never get the same one. Sockets that set SO_REUSEADDR, as the engine does, may still
// bind and listen on it.
class ReservedPort {
 public:
  ReservedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~ReservedPort() { close(fd_); }
  UINT port() const { return port_; }

 private:
  int fd_;
  UINT port_;
};

sockaddr_in Address(const char* address, UINT port) {
  sockaddr_in a {};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, address, &a.sin_addr);
  a.sin_port = htons(uint16_t(port));
  return a;
}

// A listening socket on `address` and `port` (0: any), standing for a foreign peer;
// -1 when it cannot listen there.
int Listen(const char* address, UINT port, int receiveBuffer = 0) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (receiveBuffer) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in at = Address(address, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Waits until the peer closed `fd`: true when it did.
bool ClosedByPeer(int fd) {
  pollfd p{fd, POLLIN, 0};
  char c;
  for (;;) {
    if (poll(&p, 1, 10000) <= 0) return false;
    ssize_t n = recv(fd, &c, 1, 0);
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    if (n < 0) return false;
  }
}

// Waits for the engine's close after this side finished: true when it was orderly (no
// reset), as a sender whose message was taken sees it.
bool OrderlyClose(int fd) {
  if (shutdown(fd, SHUT_WR) != 0) return false;
  pollfd p{fd, POLLIN, 0};
  char c;
  return poll(&p, 1, 10000) == 1 && recv(fd, &c, 1, 0) == 0;
}

// An ordinary sender: connects, sends one PDU, shuts its side down and waits for the
// engine's close. True when every step succeeded.
bool SendOnePdu(UINT port, const std::vector<BYTE>& pdu) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = Address("127.0.0.1", port);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            send(fd, pdu.data(), pdu.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(pdu.size()) && OrderlyClose(fd);
  close(fd);
  return ok;
}

// Not closed by the engine so far.
bool StillOpen(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

// A plain TCP connection to an engine.
class RawPeer {
 public:
  RawPeer(UINT port, const char* address = "127.0.0.1") : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a = Address(address, port);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawPeer() { Close(); }
  bool Connected() const { return connected_; }
  bool Write(const std::vector<BYTE>& bytes) {
    return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  bool ClosedByEngine() { return ClosedByPeer(fd_); }
  bool StillOpen() { return ::StillOpen(fd_); }
  bool Finish() { return OrderlyClose(fd_); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool connected_ = false;
};

struct Received {
  CVxkDataGroup group;
  std::string address;
  int port;
};

// What an engine received; it outlives the engine.
class Inbox {
 public:
  void Add(const CVxkDataGroup& g, const tagVxk_SOCK& peer) {
    std::lock_guard<std::mutex> l(m_);
    got_.push_back({g, peer.szAddr, peer.nPort});
  }
  std::vector<Received> Got() {
    std::lock_guard<std::mutex> l(m_);
    return got_;
  }
  size_t Count() {
    std::lock_guard<std::mutex> l(m_);
    return got_.size();
  }
  bool WaitCount(size_t n) {
    return wtest::WaitFor([&] { return Count() >= n; });
  }
  // The int values of item X, in arrival order.
  std::vector<int> Values() {
    std::vector<int> v;
    for (const Received& r : Got()) v.push_back(r.group[X].Get_int());
    return v;
  }

 private:
  std::mutex m_;
  std::vector<Received> got_;
};

class Engine : public CVxNMsg {
 public:
  explicit Engine(Inbox& inbox) : inbox_(inbox) {}
  void OnReceive(CVxkDataGroup* group, tagVxk_SOCK* peer) override { inbox_.Add(*group, *peer); }

 private:
  Inbox& inbox_;
};

CVxkDataGroup Int(int value) {
  CVxkDataGroup g;
  g.Add(value, X);
  return g;
}

class NetEngineTest : public wtest::ProgramFolderTest {
 protected:
  wtest::WatchCapture watch_;
  ReservedPort reserved_;
  UINT port_ = reserved_.port();
};


TEST_F(NetEngineTest, SendsToItselfAndReceivesItsOwnMessages) {
  std::mutex m;
  std::vector<std::string> order;
  WindowThread window([&](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kMsg) {
      std::lock_guard<std::mutex> g(m);
      order.push_back("window:" + std::to_string(reinterpret_cast<CVxkDataGroup*>(w)->GetSize()) + ":" +
                      reinterpret_cast<tagVxk_SOCK*>(l)->szAddr);
    }
    return 0;
  });
  Inbox inbox;
  class Ordered : public Engine {
   public:
    Ordered(Inbox& in, std::vector<std::string>& order, std::mutex& m) : Engine(in), order_(order), m_(m) {}
    void OnReceive(CVxkDataGroup* group, tagVxk_SOCK* peer) override {
      {
        std::lock_guard<std::mutex> g(m_);
        order_.push_back("receive:" + std::to_string(group->GetSize()));
      }
      Engine::OnReceive(group, peer);
    }
    std::vector<std::string>& order_;
    std::mutex& m_;
  } engine(inbox, order, m);
  ASSERT_EQ(engine.InitEngine(int(port_), window.hwnd(), kMsg), 1);

  CVxkDataGroup two;
  two.Add(5, X);
  two.Add("名称", Y);
  // One at a time: each message has its own connection, served side by side.
  ASSERT_EQ(engine.SendMsg(CVxkDataGroup(), "127.0.0.1"), 1);
  ASSERT_TRUE(inbox.WaitCount(1));
  ASSERT_EQ(engine.SendMsg(two, "127.0.0.1"), 1);
  ASSERT_TRUE(inbox.WaitCount(2));
  auto got = inbox.Got();
  EXPECT_EQ(got[0].group.GetSize(), 0);
  ASSERT_EQ(got[1].group.GetSize(), 2);
  EXPECT_EQ(got[1].group[X].Get_int(), 5);
  EXPECT_STREQ(got[1].group[Y].Get_string(), "名称");
  for (const Received& r : got) {
    EXPECT_EQ(r.address, "127.0.0.1");
    EXPECT_GT(r.port, 0);
    EXPECT_NE(r.port, int(port_));  // the sender's own port, not the engine's
  }
  std::lock_guard<std::mutex> g(m);
  EXPECT_EQ(order, (std::vector<std::string>{"window:0:127.0.0.1", "receive:0", "window:2:127.0.0.1", "receive:2"}));
  EXPECT_FALSE(watch_.Reported());
}

// What reaches a foreign listener, for each kind of head the sender may give.
TEST_F(NetEngineTest, WritesThePduOnTheWire) {
  tagVxk_PDU_HEAD own{{char(0xD7), 0x09, char(0xD7), 0x09}, 99, 1234, 0x0102, 2, 0x55, 0x0A0B0C0D};
  tagVxk_PDU_HEAD foreign = own;
  foreign.szMagic[3] = 0x08;
  struct Case {
    const char* name;
    tagVxk_PDU_HEAD* head;
    std::vector<BYTE> wire;
  } cases[] = {
      {"default head", nullptr, kEmptyPdu},
      // Order, version and command are the caller's; the lengths describe the PDU.
      {"own head", &own, Hex("D7 09 D7 09 0F 00 06 00 02 01 02 0D 0C 0B 0A  00 00 00 00  FF FF 00 00")},
      {"head without the magic", &foreign, kEmptyPdu},
  };
  int listener = Listen("127.0.0.2", port_);
  ASSERT_GE(listener, 0);
  Inbox inbox;
  Engine engine(inbox);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(engine.SendMsg(CVxkDataGroup(), "127.0.0.2", c.head), 1);
    int s = accept(listener, nullptr, nullptr);
    std::vector<BYTE> wire;
    BYTE buf[256];
    for (ssize_t n; (n = read(s, buf, sizeof buf)) > 0;) wire.insert(wire.end(), buf, buf + n);
    close(s);
    EXPECT_EQ(ToHex(wire), ToHex(c.wire));
  }
  close(listener);
  ASSERT_EQ(kEmptyPdu.size(), 23u);
}

TEST_F(NetEngineTest, APduSplitOverReadsIsDeliveredOnceWhole) {
  Inbox inbox;
  Engine engine(inbox);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  RawPeer peer(port_);
  ASSERT_TRUE(peer.Connected());
  // Inside the magic, one byte short of the head, the whole head, inside the items,
  // inside the end mark, inside the checksum.
  const size_t splits[] = {1, 3, 14, 15, 22, 31, 33};
  unsigned long long sent = 0;
  int value = 0;
  for (size_t split : splits) {
    SCOPED_TRACE(split);
    std::vector<BYTE> pdu = IntPdu(X, ++value);
    ASSERT_EQ(pdu.size(), 34u);
    ASSERT_TRUE(peer.Write({pdu.begin(), pdu.begin() + long(split)}));
    sent += split;
    ASSERT_TRUE(wtest::WaitFor([&] { return NMsgTestAccess::ReceivedBytes(engine) == sent; }));
    EXPECT_EQ(inbox.Count(), size_t(value - 1));
    ASSERT_TRUE(peer.Write({pdu.begin() + long(split), pdu.end()}));
    sent += pdu.size() - split;
    ASSERT_TRUE(inbox.WaitCount(size_t(value)));
  }
  ASSERT_TRUE(wtest::WaitFor([&] { return NMsgTestAccess::ReceivedBytes(engine) == sent; }));
  EXPECT_EQ(inbox.Values(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(NetEngineTest, TwoPdusInOneWriteAreDeliveredInOrder) {
  Inbox inbox;
  Engine engine(inbox);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  RawPeer peer(port_);
  std::vector<BYTE> both = IntPdu(X, 1);
  std::vector<BYTE> second = IntPdu(X, 2);
  both.insert(both.end(), second.begin(), second.end());
  ASSERT_TRUE(peer.Write(both));
  ASSERT_TRUE(inbox.WaitCount(2));
  EXPECT_EQ(inbox.Values(), (std::vector<int>{1, 2}));
}

TEST_F(NetEngineTest, GarbageClosesTheConnection) {
  std::vector<BYTE> valid = IntPdu(X, 1);
  std::vector<BYTE> thenGarbage = valid;
  thenGarbage.insert(thenGarbage.end(), {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '0', '\r'});
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    size_t delivered;
  } cases[] = {
      {"no magic", Hex("D7 09 D7 08 0F 00 06 00 00 00 01 00 00 00 00  00 00 00 00  FF FF 00 00"), 0},
      {"header length 16", Hex("D7 09 D7 09 10 00 06 00 00 00 01 00 00 00 00  00 00 00 00  FF FF 00 00"), 0},
      {"data length 5", Hex("D7 09 D7 09 0F 00 05 00 00 00 01 00 00 00 00  00 00 00  FF FF 00 00"), 0},
      {"longer than 65536 bytes", Hex("D7 09 D7 09 0F 00 F0 FF 00 00 01 00 00 00 00"), 0},
      {"wrong end mark", Hex("D7 09 D7 09 0F 00 06 00 00 00 01 00 00 00 00  00 00 00 00  FF FE 00 00"), 0},
      {"more items than bytes", Hex("D7 09 D7 09 0F 00 06 00 00 00 01 00 00 00 00  01 00 00 00  FF FF 00 00"), 0},
      {"bytes left after the items",
       Hex("D7 09 D7 09 0F 00 08 00 00 00 01 00 00 00 00  00 00 00 00 00 00  FF FF 00 00"), 0},
      {"a packet, then garbage", thenGarbage, 1},
  };
  Inbox inbox;
  Engine engine(inbox);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  size_t delivered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawPeer peer(port_);
    ASSERT_TRUE(peer.Write(c.bytes));
    EXPECT_TRUE(peer.ClosedByEngine());
    delivered += c.delivered;
    EXPECT_EQ(inbox.Count(), delivered);
    ASSERT_TRUE(wtest::WaitFor([&] { return NMsgTestAccess::Connections(engine) == 0; }));
  }
  // Nothing of it harmed the engine.
  RawPeer peer(port_);
  ASSERT_TRUE(peer.Write(IntPdu(X, 9)));
  ASSERT_TRUE(inbox.WaitCount(delivered + 1));
  EXPECT_EQ(inbox.Values().back(), 9);
}

// The largest group fills a PDU of 65536 bytes; one byte more is not sent.
TEST_F(NetEngineTest, AGroupThatDoesNotFitAPduIsNotSent) {
  Inbox inbox;
  Engine engine(inbox);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  const UINT B = VxMakeDataID(7, DATA_KIND_SYSTEM, 0x2000);
  // count (4) + item head (7) + bytes = the archive form
  const WORD fits = WORD(NMSG_MAX_GROUP - 4 - 7);
  std::vector<BYTE> bytes(fits + 1, 0xAB);
  for (WORD size : {fits, WORD(fits + 1)}) {
    CVxkDataGroup g;
    g.Add(bytes.data(), size, B);
    ASSERT_EQ(engine.SendMsg(g, "127.0.0.1"), 1);
  }
  ASSERT_EQ(engine.SendMsg(Int(1), "127.0.0.1"), 1);
  ASSERT_TRUE(inbox.WaitCount(2));
  // The worker dealt with the group that does not fit before it sent the last one.
  EXPECT_TRUE(watch_.Contains("nArchiveSize"));
  auto got = inbox.Got();
  ASSERT_EQ(got.size(), 2u);
  if (got[0].group.GetIndex(B) < 0) std::swap(got[0], got[1]);
  EXPECT_EQ(got[0].group[B].GetLength(), fits);
  EXPECT_EQ(got[1].group[X].Get_int(), 1);
}

TEST_F(NetEngineTest, TheTwentyFirstWaitingMessageIsRefused) {
  Inbox inbox;
  Engine engine(inbox);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  NMsgTestAccess::SetPaused(engine, true);
  for (int i = 0; i < NMSG_MAX_QUEUE; ++i) ASSERT_EQ(engine.SendMsg(Int(i), "127.0.0.1"), 1);
  EXPECT_FALSE(watch_.Reported());
  EXPECT_EQ(engine.SendMsg(Int(20), "127.0.0.1"), 0);
  EXPECT_TRUE(watch_.Contains("(m_NetDataArray.GetSize() < MAX_SIZE)"));
  NMsgTestAccess::SetPaused(engine, false);
  ASSERT_TRUE(inbox.WaitCount(NMSG_MAX_QUEUE));
  // Each message has its own connection, and connections are served side by side.
  std::vector<int> values = inbox.Values(), expected;
  std::sort(values.begin(), values.end());
  for (int i = 0; i < NMSG_MAX_QUEUE; ++i) expected.push_back(i);
  EXPECT_EQ(values, expected);
}

// A peer that resets the connection as the engine sends it the largest PDU (before
// reading any of it, after the head, halfway) costs that message only.
TEST_F(NetEngineTest, APeerThatClosesDuringASendCostsOnlyThatMessage) {
  int listener = Listen("127.0.0.2", port_, 4096);  // a small window: the PDU goes out slowly
  ASSERT_GE(listener, 0);
  Inbox inbox;
  Engine engine(inbox);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  const UINT B = VxMakeDataID(7, DATA_KIND_SYSTEM, 0x2000);
  std::vector<BYTE> bytes(NMSG_MAX_GROUP - 4 - 7, 0xAB);
  CVxkDataGroup largest;
  largest.Add(bytes.data(), WORD(bytes.size()), B);
  for (size_t readFirst : {size_t(0), size_t(NMSG_HEAD_SIZE), size_t(NMSG_MAX_PDU / 2)}) {
    SCOPED_TRACE(readFirst);
    ASSERT_EQ(engine.SendMsg(largest, "127.0.0.2"), 1);
    int s = accept(listener, nullptr, nullptr);
    ASSERT_GE(s, 0);
    std::vector<BYTE> buf(readFirst);
    size_t got = 0;
    while (got < readFirst) {
      ssize_t n = read(s, buf.data() + got, readFirst - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    ASSERT_EQ(got, readFirst);
    linger reset{1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(s);
  }
  close(listener);
  ASSERT_EQ(engine.SendMsg(Int(5), "127.0.0.1"), 1);
  ASSERT_TRUE(inbox.WaitCount(1));
  EXPECT_EQ(inbox.Values(), std::vector<int>{5});
}

// The plain form listens on 127.0.0.1 only, so another address of this computer finds
// nobody: the message is dropped and the next one goes out.
TEST_F(NetEngineTest, AMessageForAPeerThatDoesNotListenIsDropped) {
  Inbox inbox;
  Engine engine(inbox);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  ASSERT_EQ(engine.SendMsg(Int(1), "127.0.0.3"), 1);
  ASSERT_EQ(engine.SendMsg(Int(2), "127.0.0.1"), 1);
  ASSERT_TRUE(inbox.WaitCount(1));
  EXPECT_TRUE(watch_.Contains("连接[127.0.0.3:" + std::to_string(port_) + "]失败"));
  EXPECT_EQ(inbox.Values(), std::vector<int>{2});
}

TEST_F(NetEngineTest, ListensOnTheAddressItIsGiven) {
  Inbox aIn, bIn;
  Engine a(aIn), b(bIn);
  ASSERT_EQ(a.InitEngine(int(port_), nullptr, 0), 1);
  ASSERT_EQ(b.InitEngine("127.0.0.2", int(port_), nullptr, 0), 1);
  ASSERT_EQ(a.SendMsg(Int(1), "127.0.0.2"), 1);
  ASSERT_EQ(b.SendMsg(Int(2), "127.0.0.1"), 1);
  ASSERT_TRUE(aIn.WaitCount(1));
  ASSERT_TRUE(bIn.WaitCount(1));
  EXPECT_EQ(aIn.Values(), std::vector<int>{2});
  EXPECT_EQ(bIn.Values(), std::vector<int>{1});
  EXPECT_FALSE(RawPeer(port_, "127.0.0.3").Connected());
}

TEST_F(NetEngineTest, InitEngineAndSendMsgRefuseBadCalls) {
  Inbox inbox;
  Engine engine(inbox);
  EXPECT_EQ(engine.SendMsg(Int(1), "127.0.0.1"), 0);
  EXPECT_TRUE(watch_.Contains("m_bInit"));
  EXPECT_EQ(engine.InitEngine(0, nullptr, 0), 0);
  EXPECT_TRUE(watch_.Contains("(nPort > 0) && (pEngine != NULL)"));
  EXPECT_EQ(engine.InitEngine("not an address", int(port_), nullptr, 0), 0);
  EXPECT_TRUE(watch_.Contains("初始化网络引擎失败,port=[" + std::to_string(port_) + "]"));

  // A failed start may be retried; a successful one is final.
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  ReservedPort another;
  EXPECT_EQ(engine.InitEngine(int(another.port()), nullptr, 0), 0);
  Inbox otherIn;
  Engine other(otherIn);
  EXPECT_EQ(other.InitEngine(int(port_), nullptr, 0), 0);  // the port is taken

  watch_.Clear();
  EXPECT_EQ(engine.SendMsg(Int(1), nullptr), 0);
  EXPECT_TRUE(watch_.Contains("pDataGroup && lpszAddr"));
  EXPECT_EQ(engine.SendMsg(Int(1), std::string(30, 'h').c_str()), 0);  // would be cut
  EXPECT_EQ(GetCheckSum(nullptr, 4), 0);
  EXPECT_TRUE(watch_.Contains("pCheckSum"));
}

// Only connections still open count: one whose peer has gone no more, although its
// last PDU is still being handled. A peer beyond the limit sees its send fail.
TEST_F(NetEngineTest, ConnectionsBeyondTheLimitAreRefused) {
  Inbox inbox;
  wtest::Gate gate;
  class Held : public Engine {
   public:
    Held(Inbox& in, wtest::Gate& gate) : Engine(in), gate_(gate) {}
    void OnReceive(CVxkDataGroup* group, tagVxk_SOCK* peer) override {
      if ((*group)[X].Get_int() == 1) gate_.Wait();
      Engine::OnReceive(group, peer);
    }
    wtest::Gate& gate_;
  } engine(inbox, gate);
  engine.SetMaxConnections(2);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  RawPeer first(port_);
  ASSERT_TRUE(SendOnePdu(port_, IntPdu(X, 1)));
  ASSERT_TRUE(gate.WaitReached());
  RawPeer second(port_);
  ASSERT_TRUE(wtest::WaitFor([&] { return NMsgTestAccess::Connections(engine) == 3; }));
  // Both slots are taken.
  EXPECT_FALSE(SendOnePdu(port_, IntPdu(X, 3)));

  ASSERT_TRUE(first.Finish());
  ASSERT_TRUE(SendOnePdu(port_, IntPdu(X, 4)));
  ASSERT_TRUE(inbox.WaitCount(1));
  EXPECT_EQ(inbox.Values(), std::vector<int>{4});
  gate.Open();
  ASSERT_TRUE(inbox.WaitCount(2));
  EXPECT_EQ(inbox.Values(), (std::vector<int>{4, 1}));
}

// Holds the clean-up thread that every socket of the process shares (it releases the
// ended connections) in an onClose of its own until the holder goes.
class CleanupHold {
 public:
  CleanupHold() {
    listener_ = Listen("127.0.0.1", 0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    if (socket_.ConnectTo("127.0.0.1", ntohs(a.sin_port), VXSOCK_TCP)) close(accept(listener_, nullptr, nullptr));
  }
  ~CleanupHold() {
    socket_.gate_.Open();
    close(listener_);
  }
  bool Holding() { return socket_.gate_.WaitReached(); }

 private:
  struct Held : CVxSocket {
    ~Held() override {
      StopDispatch();
      Close();
    }
    void onClose(int) override { gate_.Wait(); }
    wtest::Gate gate_;
  } socket_;
  int listener_;
};

// Sequential senders, each waiting for the engine's close before the next connects,
// never meet the limit, however many there are, also while the ended connections
// wait to be released.
TEST_F(NetEngineTest, EverySequentialSenderIsDelivered) {
  constexpr int kSenders = 20000;
  constexpr int kWhileHeld = 4 * NMSG_DEFAULT_CONNECTIONS;
  Inbox inbox;
  Engine engine(inbox);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  std::vector<int> failed;
  {
    CleanupHold hold;
    ASSERT_TRUE(hold.Holding());
    for (int i = 0; i < kWhileHeld; ++i)
      if (!SendOnePdu(port_, IntPdu(X, i))) failed.push_back(i);
    ASSERT_EQ(failed, std::vector<int>{});
  }
  for (int i = kWhileHeld; i < kSenders; ++i)
    if (!SendOnePdu(port_, IntPdu(X, i))) failed.push_back(i);
  EXPECT_EQ(failed, std::vector<int>{});
  ASSERT_TRUE(wtest::WaitFor([&] { return inbox.Count() >= size_t(kSenders); }, std::chrono::seconds(60)));
  std::vector<int> values = inbox.Values(), expected(kSenders);
  std::sort(values.begin(), values.end());
  for (int i = 0; i < kSenders; ++i) expected[size_t(i)] = i;
  EXPECT_EQ(values, expected);
}

// When ended connections pile up behind a clean-up that is held up, a new sender waits
// for it to catch up instead of being refused.
TEST_F(NetEngineTest, ANewSenderWaitsWhileEndedConnectionsPileUp) {
  constexpr int kPile = 1024;  // the engine's bound on ended connections awaiting release
  Inbox inbox;
  Engine engine(inbox);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  std::atomic<int> last{-1};
  std::thread sender;
  {
    CleanupHold hold;
    ASSERT_TRUE(hold.Holding());
    for (int i = 0; i < kPile; ++i) ASSERT_TRUE(SendOnePdu(port_, IntPdu(X, i))) << i;
    sender = std::thread([&] { last = SendOnePdu(port_, IntPdu(X, kPile)) ? 1 : 0; });
    EXPECT_TRUE(wtest::WaitFor([&] { return NMsgTestAccess::PileWaits(engine) == 1; }));
    EXPECT_EQ(last.load(), -1);
  }
  sender.join();
  EXPECT_EQ(last.load(), 1);
  EXPECT_TRUE(inbox.WaitCount(size_t(kPile) + 1));
}

// A clock the test moves by hand.
class ManualClock {
 public:
  std::chrono::steady_clock::time_point Now() const { return start_ + std::chrono::milliseconds(ms_.load()); }
  void Advance(std::chrono::milliseconds d) { ms_ += d.count(); }
  std::function<std::chrono::steady_clock::time_point()> Fn() {
    return [this] { return Now(); };
  }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::atomic<long long> ms_{0};
};

// Peers that stall in the middle of a PDU, or never send one, hold every slot until
// the idle time-out closes them; then others get through again.
TEST_F(NetEngineTest, StalledConnectionsAreClosedAfterTheIdleTimeout) {
  using std::chrono::milliseconds;
  const milliseconds timeout(NMSG_IDLE_TIMEOUT);
  ManualClock clock;
  Inbox inbox;
  Engine engine(inbox);
  NMsgTestAccess::SetClock(engine, clock.Fn());
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  NMsgTestAccess::SetPaused(engine, true);  // the test runs every idle check itself

  const std::vector<BYTE> pdu = IntPdu(X, 1);
  std::vector<BYTE> wholeThenPart = IntPdu(X, 2);
  wholeThenPart.insert(wholeThenPart.end(), pdu.begin(), pdu.begin() + 10);
  const std::vector<std::vector<BYTE>> stalls = {
      {},                                      // nothing at all
      {pdu.begin(), pdu.begin() + 1},          // inside the magic
      {pdu.begin(), pdu.begin() + 15},         // the head
      {pdu.begin(), pdu.end() - 1},            // all but the last byte
      wholeThenPart,                           // a whole PDU, then part of the next
  };
  const size_t kRefreshed = 2;  // completes its PDU later
  std::vector<std::unique_ptr<RawPeer>> peers;
  unsigned long long bytes = 0;
  size_t delivered = 0;
  for (int i = 0; i < NMSG_DEFAULT_CONNECTIONS; ++i) {
    const std::vector<BYTE>& stall = stalls[size_t(i) % stalls.size()];
    peers.push_back(std::make_unique<RawPeer>(port_));
    ASSERT_TRUE(peers.back()->Write(stall));
    bytes += stall.size();
    if (&stall == &stalls.back()) ++delivered;
  }
  ASSERT_TRUE(wtest::WaitFor([&] {
    return NMsgTestAccess::Connections(engine) == NMSG_DEFAULT_CONNECTIONS &&
           NMsgTestAccess::ReceivedBytes(engine) == bytes;
  }));
  ASSERT_TRUE(inbox.WaitCount(delivered));
  EXPECT_FALSE(SendOnePdu(port_, IntPdu(X, 3)));  // locked out

  // A PDU completed restarts the wait for that connection.
  clock.Advance(timeout / 2);
  ASSERT_TRUE(peers[kRefreshed]->Write({pdu.begin() + 15, pdu.end()}));
  bytes += pdu.size() - 15;
  ASSERT_TRUE(inbox.WaitCount(++delivered));

  clock.Advance(timeout / 2 - milliseconds(1));
  NMsgTestAccess::DropStalled(engine);
  EXPECT_FALSE(watch_.Contains("stalled"));
  for (auto& p : peers) EXPECT_TRUE(p->StillOpen());

  clock.Advance(milliseconds(1));
  NMsgTestAccess::DropStalled(engine);
  EXPECT_TRUE(watch_.Contains("VxMsgEng: " + std::to_string(NMSG_DEFAULT_CONNECTIONS - 1) +
                              " connection(s) stalled in the middle of a packet"));
  for (size_t i = 0; i < peers.size(); ++i) {
    if (i == kRefreshed) continue;
    EXPECT_TRUE(peers[i]->ClosedByEngine()) << i;
  }
  EXPECT_TRUE(peers[kRefreshed]->StillOpen());
  ASSERT_TRUE(SendOnePdu(port_, IntPdu(X, 4)));
  bytes += pdu.size();
  ASSERT_TRUE(inbox.WaitCount(++delivered));
  EXPECT_EQ(inbox.Values().back(), 4);

  // Closed again after the time-out, but written to the watch log only once the
  // minute since the last line has passed.
  clock.Advance(timeout);
  NMsgTestAccess::DropStalled(engine);
  EXPECT_TRUE(peers[kRefreshed]->ClosedByEngine());
  EXPECT_EQ(watch_.Count("stalled in the middle of a packet"), 1u);
  clock.Advance(std::chrono::minutes(1) - timeout);
  NMsgTestAccess::DropStalled(engine);
  EXPECT_TRUE(watch_.Contains("VxMsgEng: 1 connection(s) stalled in the middle of a packet"));

  // The worker checks by itself, with the time-out its owner set.
  engine.SetIdleTimeout(1000);
  NMsgTestAccess::SetPaused(engine, false);
  RawPeer late(port_);
  ASSERT_TRUE(late.Write({pdu.begin(), pdu.begin() + 5}));
  ASSERT_TRUE(wtest::WaitFor([&] { return NMsgTestAccess::ReceivedBytes(engine) == bytes + 5; }));
  clock.Advance(milliseconds(1000));
  EXPECT_TRUE(late.ClosedByEngine());
}

// The engine goes while a connection is open and its handler is sending a window
// message to the very thread that destroys the engine.
TEST_F(NetEngineTest, DestroyingTheEngineEndsItsConnections) {
  int windowMessages = 0;
  HWND window = vxp::CreateMessageWindow(nullptr, nullptr, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == kMsg) ++windowMessages;
    return 0;
  });
  Inbox inbox;
  auto engine = std::make_unique<Engine>(inbox);
  ASSERT_EQ(engine->InitEngine(int(port_), window, kMsg), 1);
  RawPeer idle(port_);
  RawPeer busy(port_);
  std::vector<BYTE> pdu = IntPdu(X, 3);
  std::vector<BYTE> partial = {kEmptyPdu.begin(), kEmptyPdu.begin() + 5};
  ASSERT_TRUE(idle.Write(partial));
  ASSERT_TRUE(busy.Write(pdu));
  ASSERT_TRUE(wtest::WaitFor(
      [&] { return NMsgTestAccess::ReceivedBytes(*engine) == partial.size() + pdu.size(); }));
  engine.reset();
  EXPECT_EQ(windowMessages, 1);
  EXPECT_TRUE(idle.ClosedByEngine());
  EXPECT_TRUE(busy.ClosedByEngine());
  DestroyWindow(window);
}

}  // namespace
