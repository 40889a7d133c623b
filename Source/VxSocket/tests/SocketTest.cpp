#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VxSocket.h"
#include "WattloreTesting/Gate.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using namespace std::chrono_literals;

// A free UDP or TCP port on loopback.
UINT FreePort(int type) { return wtest::FreeLoopbackPort(type == VXSOCK_TCP ? SOCK_STREAM : SOCK_DGRAM); }

struct Received {
  std::string data;
  std::string address;
  UINT port;
};

class RecordingSocket : public CVxSocket {
 public:
  // Nothing reaches a handler of this object once its destruction began.
  ~RecordingSocket() override {
    StopDispatch();
    Close();
  }
  void OnDataReceived(BYTE* const data, DWORD length, const char* address, UINT port) override {
    {
      std::unique_lock<std::mutex> g(m_);
      entered_ = true;
      cv_.notify_all();
      cv_.wait(g, [&] { return !block_; });
    }
    std::lock_guard<std::mutex> g(m_);
    EXPECT_EQ(data[length], 0);  // always NUL-ended
    got_.push_back({std::string(reinterpret_cast<char*>(data), length), address, port});
    cv_.notify_all();
  }
  void onSocketError(int error, const char*, UINT) override {
    std::lock_guard<std::mutex> g(m_);
    errors_.push_back(error);
  }
  std::vector<int> Errors() {
    std::lock_guard<std::mutex> g(m_);
    return errors_;
  }
  void onClose(int reason) override {
    closedOn_ = std::this_thread::get_id();
    closed_ = reason + 1;
  }
  std::vector<Received> Got() {
    std::lock_guard<std::mutex> g(m_);
    return got_;
  }
  bool WaitCount(size_t n) {
    std::unique_lock<std::mutex> g(m_);
    return cv_.wait_for(g, 10s, [&] { return got_.size() >= n; });
  }
  void Unblock() {
    std::lock_guard<std::mutex> g(m_);
    block_ = false;
    cv_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Received> got_;
  std::vector<int> errors_;
  bool block_ = false;
  bool entered_ = false;
  std::atomic<int> closed_{0};
  std::thread::id closedOn_;
};

TEST(UdpSocket, SendAndReceiveWithPeerAddress) {
  RecordingSocket a, b;
  UINT pa = FreePort(VXSOCK_UDP), pb = FreePort(VXSOCK_UDP);
  ASSERT_EQ(a.CreateSocket(pa, VXSOCK_UDP, 0), 1);
  ASSERT_EQ(b.CreateSocket(pb, VXSOCK_UDP, 0), 1);
  BYTE msg[] = "hello";
  ASSERT_EQ(a.SendTo(msg, 5, "127.0.0.1", pb, VXSOCK_INFINITE), 1);
  ASSERT_TRUE(b.WaitCount(1));
  auto got = b.Got();
  EXPECT_EQ(got[0].data, "hello");
  EXPECT_EQ(got[0].address, "127.0.0.1");
  EXPECT_EQ(got[0].port, pa);
}

TEST(UdpSocket, CreateAndSendEdgeCases) {
  RecordingSocket a, b;
  EXPECT_EQ(a.CreateSocket(0, VXSOCK_UDP, 0), 0);
  UINT p = FreePort(VXSOCK_UDP);
  ASSERT_EQ(a.CreateSocket(p, VXSOCK_UDP, 0), 1);
  EXPECT_EQ(b.CreateSocket(p, VXSOCK_UDP, 0), 0);  // in use, no reuse option
  BYTE msg[] = "x";
  EXPECT_EQ(a.SendTo(msg, 1, "", p, 0), 1);  // empty address: nothing sent
  EXPECT_EQ(a.SendTo(msg, 1, nullptr, p, 0), 1);
  EXPECT_EQ(a.SendTo(msg, 1, "not an address", p, 0), 0);
  EXPECT_EQ(b.SendTo(msg, 1, "127.0.0.1", p, 0), 0);  // b has no socket
  UINT port;
  char addr[15];
  EXPECT_EQ(a.GetPeerName(port, addr, sizeof addr), 0);
}

TEST(UdpSocket, OversizedDatagramIsDroppedAndSocketStaysOpen) {
  RecordingSocket a, b;
  UINT pa = FreePort(VXSOCK_UDP), pb = FreePort(VXSOCK_UDP);
  ASSERT_EQ(a.CreateSocket(pa, VXSOCK_UDP, 0), 1);
  ASSERT_EQ(b.CreateSocket(pb, VXSOCK_UDP, 0), 1);
  std::vector<BYTE> big(9000, 'b');
  ASSERT_EQ(a.SendTo(big.data(), 9000, "127.0.0.1", pb, 1000), 1);
  std::vector<BYTE> full(8192, 'f');
  ASSERT_EQ(a.SendTo(full.data(), 8192, "127.0.0.1", pb, 1000), 1);
  ASSERT_TRUE(b.WaitCount(1));
  auto got = b.Got();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data.size(), 8192u);
  EXPECT_EQ(got[0].data[0], 'f');
}

// An ICMP port-unreachable surfaces as ECONNREFUSED on a connected datagram socket;
// the socket must go on receiving.
TEST(UdpSocket, ReceiveErrorDoesNotCloseTheSocket) {
  RecordingSocket a;
  UINT dead = FreePort(VXSOCK_UDP);
  ASSERT_EQ(a.ConnectTo("127.0.0.1", dead, VXSOCK_UDP), 1);
  BYTE msg[] = "ping";
  ASSERT_TRUE(wtest::WaitFor([&] {
    a.Send(msg, 4, 100);
    std::this_thread::sleep_for(5ms);
    return !a.Errors().empty();
  }));
  EXPECT_EQ(a.Errors()[0], ECONNREFUSED);
  // Now a peer on that port answers whatever it gets.
  int peer = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at {};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(static_cast<uint16_t>(dead));
  ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(a.Send(msg, 4, 1000), 1);
  char buf[16];
  sockaddr_in from {};
  socklen_t len = sizeof from;
  ASSERT_EQ(recvfrom(peer, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len), 4);
  ASSERT_EQ(sendto(peer, "pong", 4, 0, reinterpret_cast<sockaddr*>(&from), len), 4);
  ASSERT_TRUE(a.WaitCount(1));
  EXPECT_EQ(a.Got()[0].data, "pong");
  close(peer);
}

TEST(UdpSocket, CloseWakesAWaitingReceiveThread) {
  RecordingSocket a;
  ASSERT_EQ(a.CreateSocket(FreePort(VXSOCK_UDP), VXSOCK_UDP, 0), 1);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(a.Close(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
  // Closed, it may be opened again.
  EXPECT_EQ(a.CreateSocket(FreePort(VXSOCK_UDP), VXSOCK_UDP, 0), 1);
}

TEST(UdpSocket, FullQueueDropsTheOldestAndCounts) {
  RecordingSocket a, b;
  UINT pb = FreePort(VXSOCK_UDP);
  ASSERT_EQ(a.CreateSocket(FreePort(VXSOCK_UDP), VXSOCK_UDP, 0), 1);
  b.block_ = true;
  b.SetQueueLimit(3);
  ASSERT_EQ(b.CreateSocket(pb, VXSOCK_UDP, 0), 1);
  BYTE first[] = "0";
  a.SendTo(first, 1, "127.0.0.1", pb, 1000);
  {
    std::unique_lock<std::mutex> g(b.m_);
    ASSERT_TRUE(b.cv_.wait_for(g, 10s, [&] { return b.entered_; }));
  }
  for (int i = 1; i < 10; ++i) {
    std::string s = std::to_string(i);
    a.SendTo(reinterpret_cast<BYTE*>(s.data()), static_cast<DWORD>(s.size()), "127.0.0.1", pb, 1000);
  }
  // The handler holds packet 0; the queue keeps the three newest.
  ASSERT_TRUE(wtest::WaitFor([&] { return b.GetDroppedCount() == 6; }));
  EXPECT_EQ(b.GetBuffDataSize(), 3);
  b.Unblock();
  ASSERT_TRUE(b.WaitCount(4));
  std::vector<std::string> seen;
  for (auto& r : b.Got()) seen.push_back(r.data);
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "7", "8", "9"}));
}

// A TCP client that deletes itself in onClose, as handlers of ended connections do.
class SelfDeleting : public RecordingSocket {
 public:
  explicit SelfDeleting(std::atomic<bool>* deleted) : deleted_(deleted) {}
  ~SelfDeleting() override { *deleted_ = true; }
  void onClose(int) override {
    onCloseThread_ = std::this_thread::get_id();
    delete this;
  }
  std::atomic<bool>* deleted_;
  static std::thread::id onCloseThread_;
};
std::thread::id SelfDeleting::onCloseThread_;

class Listener : public RecordingSocket {
 public:
  int OnAccept(int s) override {
    accepted_ = s;
    return take_;
  }
  std::atomic<int> accepted_{-1};
  int take_ = 1;
};

// A port of that type that someone else can bind at once, without SO_REUSEADDR.
bool Bindable(UINT port, int type) {
  int fd = socket(AF_INET, type == VXSOCK_TCP ? SOCK_STREAM : SOCK_DGRAM, 0);
  sockaddr_in a {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Creating again on an open object replaces its socket: the first port is free at once
// and the new one serves.
TEST(Socket, CreatingAgainClosesTheOpenSocket) {
  for (int type : {VXSOCK_TCP, VXSOCK_UDP}) {
    SCOPED_TRACE(type == VXSOCK_TCP ? "tcp" : "udp");
    RecordingSocket s;
    UINT first = FreePort(type), second = FreePort(type);
    ASSERT_EQ(s.CreateSocket(first, type, 0), 1);
    EXPECT_FALSE(Bindable(first, type));
    ASSERT_EQ(s.CreateSocket(second, type, 0), 1);
    EXPECT_TRUE(wtest::WaitFor([&] { return Bindable(first, type); }, 100ms));
    EXPECT_FALSE(Bindable(second, type));
    // Again on the same port.
    ASSERT_EQ(s.CreateSocket(second, type, 0), 1);
    RecordingSocket peer;
    BYTE msg[] = "again";
    if (type == VXSOCK_TCP) {
      ASSERT_EQ(peer.ConnectTo("127.0.0.1", second, VXSOCK_TCP), 1);
      ASSERT_EQ(peer.Send(msg, 5, 1000), 1);
    } else {
      ASSERT_EQ(peer.CreateSocket(FreePort(VXSOCK_UDP), VXSOCK_UDP, 0), 1);
      ASSERT_EQ(peer.SendTo(msg, 5, "127.0.0.1", second, 1000), 1);
    }
    ASSERT_TRUE(s.WaitCount(1));  // a listener serves what it accepts (OnAccept 0)
    EXPECT_EQ(s.Got()[0].data, "again");
  }
}

TEST(TcpSocket, PeerCloseRunsOnCloseOnTheCleanupThreadWhichMayDelete) {
  Listener server;
  UINT port = FreePort(VXSOCK_TCP);
  ASSERT_EQ(server.CreateSocket(port, VXSOCK_TCP, VXSOCK_REUSEADDR), 1);
  std::atomic<bool> deleted{false};
  auto* client = new SelfDeleting(&deleted);
  ASSERT_EQ(client->ConnectTo("127.0.0.1", port, VXSOCK_TCP), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return server.accepted_ >= 0; }));
  close(server.accepted_);  // the peer closes
  ASSERT_TRUE(wtest::WaitFor([&] { return deleted.load(); }));
  EXPECT_NE(SelfDeleting::onCloseThread_, std::this_thread::get_id());
}

TEST(TcpSocket, AcceptReturningZeroServesTheConnection) {
  Listener server;
  server.take_ = 0;
  UINT port = FreePort(VXSOCK_TCP);
  ASSERT_EQ(server.CreateSocket(port, VXSOCK_TCP, VXSOCK_REUSEADDR), 1);
  RecordingSocket client;
  ASSERT_EQ(client.ConnectTo("127.0.0.1", port, VXSOCK_TCP), 1);
  BYTE msg[] = "over tcp";
  ASSERT_EQ(client.Send(msg, 8, 1000), 1);
  ASSERT_TRUE(server.WaitCount(1));
  EXPECT_EQ(server.Got()[0].data, "over tcp");
  UINT peerPort = 0;
  char addr[16];
  ASSERT_EQ(server.GetPeerName(peerPort, addr, sizeof addr), 1);
  EXPECT_STREQ(addr, "127.0.0.1");
  EXPECT_EQ(client.Send(nullptr, 1, 0), 0);
}

// A plain listening socket on a loopback address, standing for a foreign peer.
struct RawListener {
  explicit RawListener(const char* address = "127.0.0.1") {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 8);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~RawListener() { close(fd); }
  int Accept() { return accept(fd, nullptr, nullptr); }
  int fd;
  UINT port;
};

TEST(TcpSocket, CreateSocketBindsTheGivenAddress) {
  RecordingSocket server;
  UINT port = FreePort(VXSOCK_TCP);
  EXPECT_EQ(server.CreateSocket(port, VXSOCK_TCP, 0, "not an address"), 0);
  ASSERT_EQ(server.CreateSocket(port, VXSOCK_TCP, VXSOCK_REUSEADDR, "127.0.0.2"), 1);
  RecordingSocket elsewhere, there;
  EXPECT_EQ(elsewhere.ConnectTo("127.0.0.1", port, VXSOCK_TCP), 0);
  EXPECT_EQ(there.ConnectTo("127.0.0.2", port, VXSOCK_TCP), 1);
}

// The peer sends its last bytes and closes while the handler is still busy with the
// first: onClose must wait until those bytes were handed over.
TEST(TcpSocket, OnCloseFollowsTheLastPacketsOfTheConnection) {
  wtest::WatchCapture watch;
  RawListener peer;
  class Client : public RecordingSocket {
   public:
    void onClose(int) override {
      std::lock_guard<std::mutex> g(m_);
      gotAtClose_ = static_cast<int>(got_.size());
      closed_ = 1;
    }
    int gotAtClose_ = -1;
  } client;
  client.block_ = true;
  ASSERT_EQ(client.ConnectTo("127.0.0.1", peer.port, VXSOCK_TCP), 1);
  int s = peer.Accept();
  ASSERT_EQ(write(s, "a", 1), 1);
  {
    std::unique_lock<std::mutex> g(client.m_);
    ASSERT_TRUE(client.cv_.wait_for(g, 10s, [&] { return client.entered_; }));
  }
  ASSERT_EQ(write(s, "b", 1), 1);
  close(s);
  ASSERT_TRUE(wtest::WaitFor([&] { return watch.Contains("Client Disconnected"); }));
  // The clean-up thread serves connections in the order they ended: once a connection
  // that ended later was closed, the client's onClose would have run already.
  RecordingSocket later;
  ASSERT_EQ(later.ConnectTo("127.0.0.1", peer.port, VXSOCK_TCP), 1);
  close(peer.Accept());
  ASSERT_TRUE(wtest::WaitFor([&] { return later.closed_ == 1; }));
  client.Unblock();
  ASSERT_TRUE(wtest::WaitFor([&] { return client.closed_ == 1; }));
  std::lock_guard<std::mutex> g(client.m_);
  EXPECT_EQ(client.gotAtClose_, 2);
}

TEST(TcpSocket, DisconnectFromTheHandlerEndsTheConnection) {
  RawListener peer;
  class Client : public RecordingSocket {
   public:
    void OnDataReceived(BYTE* const, DWORD, const char*, UINT) override { disconnected_ = Disconnect(); }
    std::atomic<int> disconnected_{-1};
  } client;
  EXPECT_EQ(client.Disconnect(), 0);  // nothing to end
  ASSERT_EQ(client.ConnectTo("127.0.0.1", peer.port, VXSOCK_TCP), 1);
  int s = peer.Accept();
  ASSERT_EQ(write(s, "bye", 3), 3);
  char c;
  EXPECT_EQ(read(s, &c, 1), 0);  // the peer sees the end
  close(s);
  ASSERT_TRUE(wtest::WaitFor([&] { return client.closed_ == 1; }));
  EXPECT_EQ(client.disconnected_, 1);
  EXPECT_NE(client.closedOn_, std::this_thread::get_id());

  RecordingSocket udp;
  ASSERT_EQ(udp.CreateSocket(FreePort(VXSOCK_UDP), VXSOCK_UDP, 0), 1);
  EXPECT_EQ(udp.Disconnect(), 0);
}

TEST(TcpSocket, SendToAPeerThatStopsReadingTimesOut) {
  RawListener peer;
  RecordingSocket client;
  ASSERT_EQ(client.ConnectTo("127.0.0.1", peer.port, VXSOCK_TCP), 1);
  int s = peer.Accept();  // never read
  std::vector<BYTE> big(32 << 20, 'x');
  EXPECT_EQ(client.Send(big.data(), static_cast<DWORD>(big.size()), 100), 0);
  close(s);
}

using wtest::Gate;

// A TCP subclass that frees its members in its destructor right after StopDispatch,
// as a real subclass's members go: a handler call from then on reads freed memory,
// which the sanitizers report, and is counted besides.
class Poisoned : public CVxSocket {
 public:
  explicit Poisoned(std::atomic<int>& late) : late_(late) {}
  ~Poisoned() override {
    if (onDestroy_) onDestroy_();
    StopDispatch();
    dead_ = true;
    delete member_;
    if (afterPoison_) afterPoison_();
    Close();
  }
  void onClose(int) override {
    if (inClose_) inClose_();
    // Long enough in the handler for a destructor that does not wait to free the members.
    for (int i = 0; i < closeUses_; ++i) {
      Use();
      std::this_thread::yield();
    }
  }
  void OnDataReceived(BYTE* const, DWORD, const char*, UINT) override { Use(); }

  std::function<void()> onDestroy_, afterPoison_, inClose_;
  int closeUses_ = 1;

 private:
  void Use() {
    if (dead_) ++late_;
    EXPECT_EQ(*member_, 42);
  }
  std::atomic<int>& late_;
  std::atomic<bool> dead_{false};
  int* member_ = new int(42);
};

TEST(TcpSocket, StopDispatchWithdrawsAnEndOfConnectionAlreadyQueued) {
  wtest::WatchCapture watch;
  RawListener peer;
  // Holds the clean-up thread in its onClose, so later ends of connections wait.
  class Holder : public RecordingSocket {
   public:
    void onClose(int) override { gate_.Wait(); }
    Gate gate_;
  } holder;
  std::atomic<int> late{0};
  auto* poisoned = new Poisoned(late);
  RecordingSocket marker;
  ASSERT_EQ(holder.ConnectTo("127.0.0.1", peer.port, VXSOCK_TCP), 1);
  int h = peer.Accept();
  ASSERT_EQ(poisoned->ConnectTo("127.0.0.1", peer.port, VXSOCK_TCP), 1);
  int p = peer.Accept();
  ASSERT_EQ(marker.ConnectTo("127.0.0.1", peer.port, VXSOCK_TCP), 1);
  int m = peer.Accept();
  close(h);
  ASSERT_TRUE(holder.gate_.WaitReached());
  close(p);
  ASSERT_TRUE(wtest::WaitFor([&] { return watch.Count("Client Disconnected") == 2; }));
  close(m);
  ASSERT_TRUE(wtest::WaitFor([&] { return watch.Count("Client Disconnected") == 3; }));
  // The poisoned object's end is queued before the marker's; once the marker's onClose
  // has run, the poisoned one's would have.
  poisoned->afterPoison_ = [&] {
    holder.gate_.Open();
    EXPECT_TRUE(wtest::WaitFor([&] { return marker.closed_ == 1; }));
  };
  delete poisoned;
  EXPECT_EQ(late, 0);
}

TEST(TcpSocket, StopDispatchWaitsForAnOnCloseInProgress) {
  RawListener peer;
  std::atomic<int> late{0};
  auto* poisoned = new Poisoned(late);
  Gate gate;
  poisoned->inClose_ = [&] { gate.Wait(); };
  poisoned->closeUses_ = 1000;
  ASSERT_EQ(poisoned->ConnectTo("127.0.0.1", peer.port, VXSOCK_TCP), 1);
  close(peer.Accept());
  ASSERT_TRUE(gate.WaitReached());
  // The handler goes on as the destruction begins.
  poisoned->onDestroy_ = [&] { gate.Open(); };
  delete poisoned;
  EXPECT_EQ(late, 0);
}

// The peer resets the connection while a send waits for room: the send fails, and the
// handle stays the connection's until the send let go, so no file opened meanwhile
// gets data meant for the peer.
TEST(TcpSocket, APeerThatClosesDuringALargeSendFailsIt) {
  RawListener peer;
  RecordingSocket client;
  ASSERT_EQ(client.ConnectTo("127.0.0.1", peer.port, VXSOCK_TCP), 1);
  int s = peer.Accept();
  std::vector<BYTE> big(32 << 20, 'x');
  std::atomic<int> sent{-1};
  std::thread sender([&] { sent = client.Send(big.data(), static_cast<DWORD>(big.size()), 20000); });
  char c;
  ASSERT_EQ(read(s, &c, 1), 1);  // the send is under way; the rest stays unread
  std::atomic<bool> stop{false};
  std::vector<int> opened;
  std::mutex openedLock;
  std::thread opener([&] {
    while (!stop) {
      int pair[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) break;
      std::lock_guard<std::mutex> g(openedLock);
      opened.push_back(pair[0]);
      opened.push_back(pair[1]);
      if (opened.size() > 200) break;
    }
  });
  close(s);  // unread data: a reset
  sender.join();
  stop = true;
  opener.join();
  EXPECT_EQ(sent, 0);
  ASSERT_TRUE(wtest::WaitFor([&] { return client.closed_ == 1; }));
  for (size_t i = 0; i < opened.size(); i += 2) {
    char b;
    EXPECT_EQ(recv(opened[i + 1], &b, 1, 0), -1) << "data reached a file opened meanwhile";
    close(opened[i]);
    close(opened[i + 1]);
  }
}

TEST(TcpSocket, ConnectFailures) {
  RecordingSocket c;
  EXPECT_EQ(c.ConnectTo("127.0.0.1", 0, VXSOCK_TCP), 0);
  EXPECT_EQ(c.ConnectTo("127.0.0.1", FreePort(VXSOCK_TCP), VXSOCK_TCP), 0);  // nobody listens
  EXPECT_EQ(c.ConnectTo("no-such-host.invalid", 80, VXSOCK_TCP), 0);
}

}  // namespace
