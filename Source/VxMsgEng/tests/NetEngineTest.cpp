#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NMsgTesting.h"
#include "VxNMsg.h"
#include "VxPlatform/Window.h"
#include "WattloreTesting/HexBytes.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"
#include "WindowThread.h"

namespace {

using namespace std::chrono_literals;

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
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in at = Address("127.0.0.2", port_);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(listener, 4), 0);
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

TEST_F(NetEngineTest, ConnectionsBeyondTheLimitAreClosed) {
  Inbox inbox;
  Engine engine(inbox);
  engine.SetMaxConnections(2);
  ASSERT_EQ(engine.InitEngine(int(port_), nullptr, 0), 1);
  auto first = std::make_unique<RawPeer>(port_);
  RawPeer second(port_);
  ASSERT_TRUE(wtest::WaitFor([&] { return NMsgTestAccess::Connections(engine) == 2; }));
  RawPeer third(port_);
  EXPECT_TRUE(third.ClosedByEngine());

  first.reset();
  ASSERT_TRUE(wtest::WaitFor([&] { return NMsgTestAccess::Connections(engine) == 1; }));
  RawPeer fourth(port_);
  ASSERT_TRUE(fourth.Write(IntPdu(X, 4)));
  ASSERT_TRUE(inbox.WaitCount(1));
  EXPECT_EQ(inbox.Values(), std::vector<int>{4});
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
