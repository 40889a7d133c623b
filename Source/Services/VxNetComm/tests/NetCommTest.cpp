// The adapter link with real UDP on loopback against simulated adapters, and a real
// service channel with a peer engine that plays the other modules.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "NetCommTesting.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Registry.h"
#include "VxSecret/VxSecret.h"
#include "WattloreTesting/HexBytes.h"
#include "WattloreTesting/SimAdapter.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using namespace netcomm;

using wtest::Bytes;
using wtest::SimAdapter;
using wtest::SimDatagram;
using wtest::SimItem;
using wtest::SimMac;

constexpr const char* kChannel = "Wattlore2004";
const SimMac kMac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const SimMac kOtherMac = {0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
const std::string kMacText = "00-1A-2B-3C-4D-5E", kOtherMacText = "00-00-00-00-00-01";

UINT Sys(UINT dev, UINT code) { return VxMakeDataID(dev, DATA_KIND_SYSTEM, code); }
UINT Val(UINT dev, UINT kind, UINT code) { return VxMakeDataID(dev, kind, code); }

// What the peer engine received; it outlives the engine, whose thread runs until the
// engine's base destructor.
class Inbox {
 public:
  void Add(const CVxkDataGroup& g) {
    std::lock_guard<std::mutex> l(m_);
    groups_.push_back(g);
  }
  // The groups that hold `id`, in arrival order.
  std::vector<CVxkDataGroup> With(UINT id) {
    std::lock_guard<std::mutex> l(m_);
    std::vector<CVxkDataGroup> out;
    for (const CVxkDataGroup& g : groups_)
      if (g.GetIndex(id) >= 0) out.push_back(g);
    return out;
  }
  size_t Count(UINT id, int value) {
    size_t n = 0;
    for (const CVxkDataGroup& g : With(id)) n += g[id].Get_int() == value;
    return n;
  }
  bool WaitCount(UINT id, int value, size_t n) { return wtest::WaitFor([&] { return Count(id, value) >= n; }); }
  bool Wait(UINT id, size_t n = 1) { return wtest::WaitFor([&] { return With(id).size() >= n; }); }

 private:
  std::mutex m_;
  std::vector<CVxkDataGroup> groups_;
};

class PeerEngine : public CVxLMsg {
 public:
  explicit PeerEngine(Inbox& inbox) : inbox_(inbox) {}
  ~PeerEngine() override { StopEngine(); }
  void OnReceive(CVxkDataGroup* group, UINT) override { inbox_.Add(*group); }

 private:
  Inbox& inbox_;
};

// A reply to a query as an adapter would send it, with another command and items.
Bytes ReplyTo(const SimDatagram& query, WORD cmd, const std::vector<SimItem>& items, int orderShift = 0) {
  CVxPduReader q = query.Pdu();
  Bytes b(1500);
  CVxPduWriter w(b.data(), b.size());
  w.BuildHead(PduAdapterReply(NET_HEAD_SHORT), q.Head().Control, cmd, q.Head().PduHeadEx.SrcAddr, "",
              WORD(q.Head().Order + orderShift));
  for (const SimItem& i : items) w.AppendItem(i.id, i.type, i.value.data(), i.value.size());
  b.resize(w.Finish());
  return b;
}

// The last query of `cmd` the adapter received for device `dev`.
SimDatagram LastQuery(const SimAdapter& sim, WORD cmd, int dev) {
  auto got = sim.Received();
  for (auto it = got.rbegin(); it != got.rend(); ++it) {
    CVxPduReader p = it->Pdu();
    if (p.Head().CommandId == cmd && p.Head().PduHeadEx.SrcAddr == dev) return *it;
  }
  ADD_FAILURE() << "no query " << cmd << " for device " << dev;
  return {};
}

size_t QueriesFor(const SimAdapter& sim, WORD cmd, int dev) {
  size_t n = 0;
  for (const SimDatagram& d : sim.Received())
    n += d.Pdu().Head().CommandId == cmd && d.Pdu().Head().PduHeadEx.SrcAddr == dev;
  return n;
}

NetCommTiming Manual() {
  NetCommTiming t;
  t.startWaitMs = t.rebindWaitMs = t.pacingMs = 0;
  t.pollThread = false;
  return t;
}

class NetCommTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    port_ = wtest::FreeLoopbackPort(SOCK_DGRAM);
    folder_.WriteFile("WattloreSE.ini", "[BASE]\r\nPort=" + std::to_string(port_) + "\r\n");
    // The link's address changes are level-300 watch lines.
    folder_.WriteFile(vxp::ExecutableName() + "_VxDebug.ini", "[VxNetComm.dll]\r\nLEVEL=300\r\n");
  }
  void TearDown() override { link_.reset(); }

  // (Re)starts the link with this CutTime; the peer is on the channel first, so it sees
  // everything the link sends.
  void Start(int cutTime = 2, bool receive = true, const NetCommTiming& timing = Manual()) {
    link_.reset();
    ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "CutTime", std::to_string(cutTime)));
    if (!peerUp_) {
      ASSERT_EQ(peer_.InitEngine(kChannel, {}, nullptr, 0, 1000, 128), 1);
      peerUp_ = true;
    }
    link_ = std::make_unique<CVxNetComm>();
    NetCommTestAccess::SetTiming(*link_, timing);
    ASSERT_EQ(link_->Run(), 1);
    if (receive) {
      ASSERT_EQ(link_->SetReceiveSockt(), 1);
    }
  }
  CDataProcess& Proc() { return *NetCommTestAccess::Process(*link_); }
  void Cycle() { ASSERT_TRUE(NetCommTestAccess::RunCycle(*link_)); }

  // A device record as the history writer and the device dialog send it.
  void Record(UINT dev, const std::string& ip, int port, UINT code = MSGID_DEV_ADD, const std::string& mac = "",
              const std::string& pwd = "abc") {
    CVxkDataGroup g;
    g.Add(3001, Sys(dev, MSGID_DEV_AREA));
    g.Add(ip.c_str(), Sys(dev, MSGID_DEV_IP));
    g.Add(10, Sys(dev, MSGID_DEV_TYPE));
    g.Add(port, Sys(dev, MSGID_DEV_PORT));
    g.Add(20, Sys(dev, MSGID_DEV_INTERVAL));
    g.Add(pwd.c_str(), Sys(dev, MSGID_DEV_PWD));
    g.Add(mac.c_str(), Sys(dev, MSGID_DEV_MAC));
    g.Add(0, Sys(dev, code));
    ASSERT_EQ(peer_.SendMsg(g, 0), 1);
  }
  // Adds a device at the simulated adapter and waits for its data and rating queries.
  void Add(UINT dev, const SimAdapter& sim, UINT code = MSGID_DEV_ADD, const std::string& mac = "") {
    const size_t before = sim.ReceivedCount();
    Record(dev, sim.Address(), sim.Port(), code, mac);
    ASSERT_TRUE(sim.WaitReceived(before + 2));
  }
  bool InTable(int dev) {
    for (const tagAmbrelInfo& e : Proc().Table())
      if (e.ab_id == dev) return true;
    return false;
  }
  void Send(const CVxkDataGroup& g) { ASSERT_EQ(peer_.SendMsg(g, 0), 1); }
  // Sends a datagram to the link and waits until the link has dealt with it.
  void Deliver(const SimAdapter& from, const Bytes& d) {
    const long handled = Proc().DatagramsHandled();
    ASSERT_TRUE(const_cast<SimAdapter&>(from).SendTo(d, "127.0.0.1", port_));
    ASSERT_TRUE(wtest::WaitFor([&] { return Proc().DatagramsHandled() > handled; }));
  }
  // Delivers and tells whether the link published anything for it.
  bool Taken(const SimAdapter& from, const Bytes& d) {
    const long sent = Proc().ValuesSent();
    Deliver(from, d);
    return Proc().ValuesSent() != sent;
  }

  uint16_t port_ = 0;
  Inbox inbox_;
  PeerEngine peer_{inbox_};
  bool peerUp_ = false;
  std::unique_ptr<CVxNetComm> link_;
};

TEST_F(NetCommTest, RepliesBecomeTypedValuesWithTheLinkState) {
  Start();
  SimAdapter sim;
  sim.SetItems(NET_CMD_QUERY_DATA, {SimItem::Long(1, 23000), SimItem::Short(0x8007, 1), SimItem::Long(0x7301, 0xFF),
                                    SimItem::Long(0x7304, 0), SimItem::Long(0x7704, 0)});
  sim.SetItems(NET_CMD_QUERY_RATING,
               {SimItem::Text(1, "Maker"), SimItem::Text(2, "Model"), SimItem::Mac(kMac), SimItem::Text(3, "1.0")});
  Add(7, sim);
  ASSERT_TRUE(inbox_.Wait(Val(7, 6, 1)));
  ASSERT_TRUE(inbox_.Wait(Val(7, 5, 1)));

  CVxkDataGroup data = inbox_.With(Val(7, 6, 1)).front();
  EXPECT_EQ(data.GetSize(), 7);
  EXPECT_EQ(data[Sys(7, MSGID_LINK_STATE)].GetType(), RD_int);
  EXPECT_EQ(data[Sys(7, MSGID_LINK_STATE)].Get_int(), 0);
  EXPECT_EQ(data[Val(7, 6, 1)].GetType(), RD_long);
  EXPECT_EQ(data[Val(7, 6, 1)].Get_long(), 23000);
  EXPECT_EQ(data[Val(7, 6, 0x8007)].GetType(), RD_short);
  EXPECT_EQ(data[Val(7, 6, 0x8007)].Get_int(), 1);
  EXPECT_EQ(data[Val(7, 6, 0x7301)].Get_long(), 0x7F);
  EXPECT_EQ(data[Val(7, 6, 0x806F)].Get_int(), 1);
  EXPECT_EQ(data[Val(7, 6, 0x7304)].Get_long(), 0);
  EXPECT_EQ(data[Val(7, 6, 0x7704)].Get_long(), 0xC000);

  // The MAC item ends a rating reply: the link state and the two texts before it.
  CVxkDataGroup rating = inbox_.With(Val(7, 5, 1)).front();
  EXPECT_EQ(rating.GetSize(), 3);
  EXPECT_EQ(rating[Sys(7, MSGID_LINK_STATE)].Get_int(), 0);
  EXPECT_STREQ(rating[Val(7, 5, 1)].Get_string(), "Maker");
  EXPECT_STREQ(rating[Val(7, 5, 2)].Get_string(), "Model");

  // Only the data query takes a new order number; the rating query repeats it.
  Cycle();
  ASSERT_TRUE(sim.WaitReceived(4));
  auto q = sim.Received();
  ASSERT_EQ(q[0].Pdu().Head().CommandId, NET_CMD_QUERY_DATA);
  ASSERT_EQ(q[1].Pdu().Head().CommandId, NET_CMD_QUERY_RATING);
  EXPECT_EQ(q[1].Pdu().Head().Order, q[0].Pdu().Head().Order);
  EXPECT_EQ(q[2].Pdu().Head().Order, WORD(q[0].Pdu().Head().Order + 1));
  EXPECT_EQ(q[3].Pdu().Head().Order, q[2].Pdu().Head().Order);
  EXPECT_EQ(q[0].Pdu().Head().Control, 10);
  EXPECT_EQ(q[0].data.size(), 106u);
  EXPECT_EQ(q[1].data.size(), 82u);
}

TEST_F(NetCommTest, SilentAdapterIsReportedOfflineByCutTime) {
  SimAdapter sim;
  sim.SetSilent(true);
  struct Case {
    int cutTime;
    std::vector<int> reported;  // per cycle: 1 when the cycle reported the adapter offline
  } cases[] = {
      {1, {1, 1, 1}},
      {2, {0, 1, 1, 1}},
      // The counter rests at 10 after a report, so from then on every CutTime - 10 cycles.
      {12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cutTime);
    Start(c.cutTime);
    const size_t before = inbox_.Count(Sys(7, MSGID_LINK_STATE), 1);
    Add(7, sim);
    std::vector<int> got;
    for (size_t i = 0; i < c.reported.size(); ++i) {
      const long sent = Proc().ValuesSent();
      Cycle();
      got.push_back(int(Proc().ValuesSent() - sent));
    }
    EXPECT_EQ(got, c.reported);
    const size_t total = size_t(std::count(c.reported.begin(), c.reported.end(), 1));
    EXPECT_TRUE(inbox_.WaitCount(Sys(7, MSGID_LINK_STATE), 1, before + total));
  }

  // An answer brings it back at once.
  sim.SetSilent(false);
  Cycle();
  EXPECT_TRUE(inbox_.WaitCount(Sys(7, MSGID_LINK_STATE), 0, 1));
}

TEST_F(NetCommTest, OrderWindowHoldsAcrossTheWrap) {
  SimAdapter sim;
  sim.SetSilent(true);
  struct Case {
    int stored;  // order number of the last data query
    int shift;   // the reply's order number minus the stored one
    bool taken;
  } cases[] = {
      {100, 10, true},   {100, -10, true},  {100, 11, false},  {100, -11, false},
      {0x10002, -4, true},  // the reply says 65534
      {65534, 4, true},     // the reply says 2
      {65530, 11, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.shift));
    Start();
    Proc().SetOrderCounter(c.stored - 1);
    Add(7, sim);
    const size_t before = sim.ReceivedCount();
    Cycle();  // the cycle's data query takes `stored`; the adapter has missed one cycle
    ASSERT_TRUE(sim.WaitReceived(before + 2));
    SimDatagram q = LastQuery(sim, NET_CMD_QUERY_DATA, 7);
    ASSERT_EQ(q.Pdu().Head().Order, WORD(c.stored));
    ASSERT_EQ(Proc().MissedCycles(7), 1);
    EXPECT_EQ(Taken(sim, ReplyTo(q, NET_CMD_DATA_REPLY, {SimItem::Long(1, 1)}, c.shift)), c.taken);
    EXPECT_EQ(Proc().MissedCycles(7), c.taken ? 0 : 1);
  }
}

TEST_F(NetCommTest, DatagramsBeforeTheReceiveSwitchAreDropped) {
  Start(2, false);
  SimAdapter sim;
  sim.SetItems(NET_CMD_QUERY_DATA, {SimItem::Long(1, 1)});
  Add(7, sim);
  ASSERT_TRUE(wtest::WaitFor([&] { return Proc().DatagramsHandled() >= 2; }));
  EXPECT_EQ(Proc().ValuesSent(), 0);

  ASSERT_EQ(link_->SetReceiveSockt(), 1);
  EXPECT_TRUE(Taken(sim, sim.BuildReply(LastQuery(sim, NET_CMD_QUERY_DATA, 7))));
  EXPECT_TRUE(inbox_.WaitCount(Sys(7, MSGID_LINK_STATE), 0, 1));
}

TEST_F(NetCommTest, FailedBindSaysWhyBeforeTheStartFails) {
  // The link's port held by another socket.
  const int holder = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port_);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  struct Case {
    std::string port, line;
  } cases[] = {
      {std::to_string(port_),
       "Adapter link: cannot bind UDP 0.0.0.0:" + std::to_string(port_) + ": " + std::strerror(EADDRINUSE)},
      {"70000", "Adapter link: cannot bind UDP 0.0.0.0:70000: " + std::string(std::strerror(EINVAL))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    folder_.WriteFile("WattloreSE.ini", "[BASE]\r\nPort=" + c.port + "\r\n");
    wtest::WatchCapture watch;
    CVxNetComm link;
    NetCommTestAccess::SetTiming(link, Manual());
    testing::internal::CaptureStderr();
    const int started = link.Run();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(watch.Contains(c.line));
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
  }
  close(holder);
}

TEST_F(NetCommTest, ReceiveSwitchNeedsRun) {
  CVxNetComm link;
  EXPECT_EQ(link.SetReceiveSockt(), 0);
  EXPECT_EQ(link.SetDebugActive(0, 1), 1);
}

TEST_F(NetCommTest, OnlyTheAdapterSpeaksForItsDevice) {
  Start();
  SimAdapter sim;
  sim.SetSilent(true);
  Add(7, sim);
  const SimDatagram q = LastQuery(sim, NET_CMD_QUERY_DATA, 7);
  SimAdapter forger(sim.Address() == "127.0.0.3" ? "127.0.0.4" : "127.0.0.3");
  SimAdapter otherPort(sim.Address());

  struct Case {
    const char* name;
    const SimAdapter* from;
    Bytes data;
    bool taken;
  } cases[] = {
      {"from another address", &forger, sim.BuildReply(q), false},
      {"from the adapter's address, another port", &otherPort, sim.BuildReply(q), false},
      {"a query, not a reply", &sim, ReplyTo(q, NET_CMD_QUERY_DATA, {SimItem::Long(1, 1)}), false},
      {"a control command", &sim, ReplyTo(q, NET_CMD_CONTROL, {SimItem::Long(1, 1)}), false},
      {"wrong mark", &sim, [&] { Bytes b = sim.BuildReply(q); b[3] = 0xA5; return b; }(), false},
      {"head cut short", &sim, [&] { Bytes b = sim.BuildReply(q); b.resize(30); return b; }(), false},
      {"device number above 2999", &sim,
       [&] { Bytes b = sim.BuildReply(q); WriteLE16(&b[NET_OFS_SRCADDR], 3000); return b; }(), false},
      {"the adapter itself", &sim, sim.BuildReply(q), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(*c.from, c.data), c.taken);
  }

  // A state report carries only the adapter's own codes: it cannot speak for the
  // suite's states, records or settings.
  Deliver(sim, ReplyTo(q, NET_CMD_STATE_REPLY,
                       {SimItem::Raw(MSGID_LINK_STATE, NET_TYPE_INT, {1, 0, 0, 0}),
                        SimItem::Raw(MSGID_DEV_ADD, NET_TYPE_INT, {0, 0, 0, 0}),
                        SimItem::Raw(0xF002, NET_TYPE_INT, {1, 0, 0, 0})}));
  ASSERT_TRUE(inbox_.Wait(Sys(7, 0xF002)));
  CVxkDataGroup g = inbox_.With(Sys(7, 0xF002)).front();
  EXPECT_EQ(g.GetSize(), 2);
  EXPECT_EQ(g[Sys(7, MSGID_LINK_STATE)].Get_int(), 0);
  EXPECT_EQ(g[Sys(7, 0xF002)].Get_int(), 1);
  EXPECT_EQ(g.GetIndex(Sys(7, MSGID_DEV_ADD)), -1);
}

TEST_F(NetCommTest, FloodOfForgedRepliesIsRefusedAndWatched) {
  wtest::WatchCapture watch;
  std::atomic<int> seconds{0};
  const auto t0 = std::chrono::steady_clock::now();
  NetCommTiming t = Manual();
  t.clock = [&] { return t0 + std::chrono::seconds(seconds.load()); };
  Start(2, true, t);
  SimAdapter sim;
  sim.SetSilent(true);
  Add(7, sim);
  const SimDatagram q = LastQuery(sim, NET_CMD_QUERY_DATA, 7);
  SimAdapter forger(sim.Address());  // the adapter's address, another port

  // A sweep around the order number: 21 replies in the window, 20 outside.
  const long sent = Proc().ValuesSent();
  for (int shift = -20; shift <= 20; ++shift)
    Deliver(forger, ReplyTo(q, NET_CMD_DATA_REPLY, {SimItem::Long(1, 666)}, shift));
  EXPECT_EQ(Proc().ValuesSent(), sent) << "nothing of the flood is published";
  EXPECT_EQ(Proc().StrayReplies(), 20);
  const std::string line = "replies outside the order window from " + sim.Address();
  EXPECT_EQ(watch.Count(line), 1u);
  EXPECT_TRUE(watch.Contains("Adapter link: 1 " + line + " (the latest for device 7)"));

  // The adapter's own reply still arrives.
  EXPECT_TRUE(Taken(sim, ReplyTo(q, NET_CMD_DATA_REPLY, {SimItem::Long(1, 230)})));
  ASSERT_TRUE(inbox_.Wait(Val(7, 6, 1)));
  for (const CVxkDataGroup& g : inbox_.With(Val(7, 6, 1))) EXPECT_EQ(g[Val(7, 6, 1)].Get_long(), 230);

  // The next line waits for the minute, then counts everything since the first.
  seconds = 59;
  Deliver(forger, ReplyTo(q, NET_CMD_DATA_REPLY, {}, 100));
  EXPECT_EQ(watch.Count(line), 1u);
  seconds = 60;
  Deliver(sim, ReplyTo(q, NET_CMD_DATA_REPLY, {}, 100));
  EXPECT_TRUE(watch.Contains("Adapter link: 21 " + line));
}

TEST_F(NetCommTest, AnnouncedMacMovesItsDeviceToTheNewAddress) {
  wtest::WatchCapture watch;
  Start();
  SimAdapter oldPlace, newPlace(oldPlace.Address() == "127.0.0.5" ? "127.0.0.6" : "127.0.0.5", oldPlace.Port());
  oldPlace.SetSilent(true);
  newPlace.SetSilent(true);
  Add(7, oldPlace, MSGID_DEV_ADD, kMacText);

  Deliver(newPlace, SimAdapter::BuildAnnouncement(kMac));
  ASSERT_TRUE(inbox_.Wait(Sys(7, MSGID_FOUND_IP)));
  CVxkDataGroup g = inbox_.With(Sys(7, MSGID_FOUND_IP)).front();
  EXPECT_STREQ(g[Sys(7, MSGID_FOUND_MAC)].Get_string(), kMacText.c_str());
  EXPECT_EQ(g[Sys(7, MSGID_FOUND_IP)].Get_string(), newPlace.Address());
  EXPECT_EQ(g[Sys(7, MSGID_DEV_FOUND)].Get_int(), 0);
  EXPECT_TRUE(watch.Contains("Device 7 (MAC 00-1A-2B-3C-4D-5E) moves from address '" + oldPlace.Address() + "' to " +
                             newPlace.Address()));

  // Both queries go to the new place at once; only it speaks for the device now.
  ASSERT_TRUE(newPlace.WaitReceived(2));
  const SimDatagram q = LastQuery(newPlace, NET_CMD_QUERY_DATA, 7);
  EXPECT_EQ(QueriesFor(newPlace, NET_CMD_QUERY_RATING, 7), 1u);
  EXPECT_FALSE(Taken(oldPlace, oldPlace.BuildReply(q)));
  EXPECT_TRUE(Taken(newPlace, newPlace.BuildReply(q)));
}

TEST_F(NetCommTest, AnnouncementTakesTheAddressFromAnotherDevice) {
  wtest::WatchCapture watch;
  Start();
  SimAdapter sim;
  sim.SetSilent(true);
  Add(7, sim, MSGID_DEV_ADD, kMacText);
  Add(8, sim, MSGID_DEV_ADD, kOtherMacText);
  const int order8 = Proc().OrderNumber(8);
  const size_t queries7 = QueriesFor(sim, NET_CMD_QUERY_DATA, 7), ratings7 = QueriesFor(sim, NET_CMD_QUERY_RATING, 7);

  Deliver(sim, SimAdapter::BuildAnnouncement(kMac, -1));
  ASSERT_TRUE(inbox_.Wait(Sys(8, MSGID_FOUND_IP)));
  CVxkDataGroup g = inbox_.With(Sys(8, MSGID_FOUND_IP)).front();
  EXPECT_STREQ(g[Sys(8, MSGID_FOUND_MAC)].Get_string(), kOtherMacText.c_str());
  EXPECT_STREQ(g[Sys(8, MSGID_FOUND_IP)].Get_string(), "");
  EXPECT_EQ(g[Sys(8, MSGID_DEV_FOUND)].Get_int(), 0);
  EXPECT_TRUE(inbox_.WaitCount(Sys(8, MSGID_LINK_STATE), 1, 1));
  EXPECT_NE(Proc().OrderNumber(8), order8) << "late replies for it are refused";
  EXPECT_TRUE(watch.Contains("Device 8 (MAC 00-00-00-00-00-01) loses address " + sim.Address()));
  EXPECT_TRUE(inbox_.With(Sys(7, MSGID_FOUND_IP)).empty()) << "the announcing device kept its address";

  // The device that announced itself at its own address gets a data query only.
  ASSERT_TRUE(wtest::WaitFor([&] { return QueriesFor(sim, NET_CMD_QUERY_DATA, 7) == queries7 + 1; }));
  EXPECT_EQ(QueriesFor(sim, NET_CMD_QUERY_RATING, 7), ratings7);
  // The device without address is no longer queried.
  const size_t queries8 = QueriesFor(sim, NET_CMD_QUERY_DATA, 8);
  Cycle();
  ASSERT_TRUE(wtest::WaitFor([&] { return QueriesFor(sim, NET_CMD_QUERY_DATA, 7) == queries7 + 2; }));
  EXPECT_EQ(QueriesFor(sim, NET_CMD_QUERY_DATA, 8), queries8);
}

TEST_F(NetCommTest, DeviceWithoutMacLearnsTheAnnouncedOne) {
  Start();
  SimAdapter sim;
  sim.SetSilent(true);
  Add(7, sim);
  Deliver(sim, SimAdapter::BuildAnnouncement(kMac));
  ASSERT_TRUE(inbox_.Wait(Sys(7, MSGID_DEV_FOUND)));
  CVxkDataGroup g = inbox_.With(Sys(7, MSGID_DEV_FOUND)).front();
  EXPECT_STREQ(g[Sys(7, MSGID_FOUND_MAC)].Get_string(), kMacText.c_str());
  EXPECT_EQ(g[Sys(7, MSGID_FOUND_IP)].Get_string(), sim.Address());
  EXPECT_EQ(g[Sys(7, MSGID_DEV_FOUND)].Get_int(), 1);
  EXPECT_TRUE(sim.WaitReceived(4)) << "a present device is queried at once";
  EXPECT_EQ(Proc().Table().front().ab_mac, kMacText);

  // Announcements that name nobody change nothing.
  SimAdapter stranger(sim.Address() == "127.0.0.5" ? "127.0.0.6" : "127.0.0.5");
  EXPECT_FALSE(Taken(stranger, SimAdapter::BuildAnnouncement(kOtherMac)));
  Bytes noMac = SimAdapter::BuildAnnouncement(kOtherMac);
  noMac[NET_HEAD_SHORT_SIZE + 3] = 5;  // a MAC item of five bytes is none
  EXPECT_FALSE(Taken(sim, noMac));
  EXPECT_EQ(Proc().Table().front().ab_ip, sim.Address());
}

TEST_F(NetCommTest, VerifyCodeArrivesProtectedOrInClear) {
  wtest::WatchCapture watch;
  Start();
  SimAdapter sim;
  sim.SetSilent(true);
  const std::string code = "Gate-7f3q";
  const std::string damaged = "enc1:AAAAbrokenbroken";
  struct Case {
    UINT dev;
    std::string sent, onTheWire;
  } cases[] = {
      {7, ProtectSecret(code).value_or(""), code},
      {8, code, code},
      {9, damaged, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dev);
    const size_t before = sim.ReceivedCount();
    Record(c.dev, sim.Address(), sim.Port(), MSGID_DEV_ADD, "", c.sent);
    ASSERT_TRUE(sim.WaitReceived(before + 2));
    for (WORD cmd : {NET_CMD_QUERY_DATA, NET_CMD_QUERY_RATING}) {
      const NET_COMM_PDU_HEAD h = LastQuery(sim, cmd, int(c.dev)).Pdu().Head();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.PduHeadEx.Password)), c.onTheWire);
    }
  }
  EXPECT_TRUE(watch.Contains("Device 9: verify code not readable"));
  for (const std::string& line : watch.Lines()) {
    EXPECT_EQ(line.find(code), std::string::npos) << line;
    EXPECT_EQ(line.find("brokenbroken"), std::string::npos) << line;
  }
}

TEST_F(NetCommTest, KindFourGroupBecomesTheControlDatagram) {
  wtest::WatchCapture watch;
  Start();
  SimAdapter sim;
  sim.SetSilent(true);
  Add(7, sim);
  auto control = [&](std::vector<CVxkData> values) {
    CVxkDataGroup g;
    for (const CVxkData& v : values) g.Add(v);
    Send(g);
  };
  // Refused (a text of 299 bytes), unknown device, then the one that goes out.
  control({CVxkData(std::string(299, 'x').c_str(), Val(7, 4, 3))});
  control({CVxkData(long(60), Val(9, 4, 2))});
  control({CVxkData(long(120), Val(7, 4, 2))});
  ASSERT_TRUE(sim.WaitReceived(3));
  const SimDatagram got = sim.Received()[2];
  EXPECT_EQ(ToHex(got.data), ToHex(Hex("D7 09 D7 09 1F 00 0A 00 00 00 10 0A 00 04 00 07 00 00 00 61 62 63 00*13 "
                                       "02 00 07 04 78 00 00 00 FF FF 00 00")));
  EXPECT_EQ(got.fromPort, port_);
  EXPECT_TRUE(watch.Contains("Control command for device 7 not sent: value ID=[007-4-0003(00003)] of 300 bytes"));
  EXPECT_EQ(sim.ReceivedCount(), 3u);
}

TEST_F(NetCommTest, PortChangeRebindsAndPollsAgain) {
  Start();
  SimAdapter sim;
  sim.SetItems(NET_CMD_QUERY_DATA, {SimItem::Long(1, 1)});
  Add(7, sim);
  ASSERT_TRUE(inbox_.Wait(Val(7, 6, 1)));
  const uint16_t newPort = wtest::FreeLoopbackPort(SOCK_DGRAM);
  CVxkDataGroup g;
  g.Add(UINT(newPort), Sys(0, MSGID_NET_PORT));
  Send(g);
  ASSERT_TRUE(sim.WaitReceived(4));
  auto q = sim.Received();
  EXPECT_EQ(q[2].fromPort, newPort);
  EXPECT_EQ(q[2].Pdu().Head().CommandId, NET_CMD_QUERY_DATA);
  EXPECT_EQ(q[3].Pdu().Head().CommandId, NET_CMD_QUERY_RATING);
  // The reply to the new port is taken.
  EXPECT_TRUE(inbox_.Wait(Val(7, 6, 1), 2));
}

TEST_F(NetCommTest, DevicesComeAndGo) {
  Start();
  SimAdapter sim;
  sim.SetSilent(true);

  // First seen as changed: present all the same, so a silent one goes offline.
  Add(7, sim, MSGID_DEV_MODIFY);
  EXPECT_EQ(Proc().MissedCycles(7), 0);
  // Added without address: present, never queried.
  Record(8, "", 7001);
  ASSERT_TRUE(wtest::WaitFor([&] { return InTable(8); }));
  EXPECT_EQ(Proc().MissedCycles(8), 0);
  Cycle();
  Cycle();
  EXPECT_TRUE(inbox_.WaitCount(Sys(7, MSGID_LINK_STATE), 1, 1));
  EXPECT_TRUE(inbox_.WaitCount(Sys(8, MSGID_LINK_STATE), 1, 1));
  EXPECT_EQ(QueriesFor(sim, NET_CMD_QUERY_DATA, 8), 0u);

  // A change takes a new order number before the data query takes the next.
  const SimDatagram old = LastQuery(sim, NET_CMD_QUERY_DATA, 7);
  const int order = Proc().OrderNumber(7);
  Add(7, sim, MSGID_DEV_MODIFY);
  EXPECT_EQ(Proc().OrderNumber(7), order + 2) << "one for the change, one for its data query";

  // A port beyond 65535 is no port: the query fails at once instead of going to what
  // the number's low 16 bits name (here, the simulated adapter).
  Record(10, sim.Address(), sim.Port() + 65536);
  EXPECT_TRUE(inbox_.WaitCount(Sys(10, MSGID_LINK_STATE), 1, 1));
  EXPECT_EQ(QueriesFor(sim, NET_CMD_QUERY_DATA, 10), 0u);

  // Removed: no more queries, no more offline reports.
  CVxkDataGroup del;
  for (UINT dev : {7, 8, 10}) del.Add(0, Sys(dev, MSGID_DEV_DELETE));
  Send(del);
  ASSERT_TRUE(wtest::WaitFor([&] { return !InTable(7) && !InTable(8) && !InTable(10); }));
  EXPECT_EQ(Proc().MissedCycles(7), -1);
  const size_t queries = sim.ReceivedCount();
  const long sent = Proc().ValuesSent();
  Cycle();
  EXPECT_EQ(Proc().ValuesSent(), sent);
  EXPECT_FALSE(Taken(sim, sim.BuildReply(old))) << "a removed device's replies";
  EXPECT_EQ(sim.ReceivedCount(), queries);

  // Device numbers outside 1 to 2999 are not taken.
  Record(3000, sim.Address(), sim.Port());
  Record(0, sim.Address(), sim.Port());
  Record(9, sim.Address(), sim.Port());
  ASSERT_TRUE(wtest::WaitFor([&] { return InTable(9); }));
  EXPECT_EQ(Proc().Table().size(), 1u);
}

TEST_F(NetCommTest, PollThreadPollsOnItsOwn) {
  NetCommTiming t = Manual();
  t.pollThread = true;
  t.periodMs = 5;
  Start(2, true, t);
  SimAdapter sim;
  sim.SetSilent(true);
  Add(7, sim);
  EXPECT_TRUE(wtest::WaitFor([&] { return QueriesFor(sim, NET_CMD_QUERY_DATA, 7) >= 4; }));
  EXPECT_TRUE(inbox_.WaitCount(Sys(7, MSGID_LINK_STATE), 1, 1));
  link_.reset();  // stops the thread before the object it polls goes
}

TEST_F(NetCommTest, SwitchingReceivingOnQueriesEveryDeviceAtOnce) {
  NetCommTiming t = Manual();
  t.pollThread = true;
  t.periodMs = 3600 * 1000;  // the next cycle is an hour away
  // With CutTime 1 a counted cycle would report the silent adapter offline.
  Start(1, false, t);
  ASSERT_TRUE(wtest::WaitFor([&] { return Proc().CyclesCounted() == 1; }));  // on the empty table
  SimAdapter answering, silent;
  answering.SetItems(NET_CMD_QUERY_DATA, {SimItem::Long(1, 230)});
  silent.SetSilent(true);
  Add(7, answering);
  Add(8, silent);
  ASSERT_TRUE(wtest::WaitFor([&] { return Proc().DatagramsHandled() >= 2; }));
  EXPECT_TRUE(inbox_.With(Val(7, 6, 1)).empty()) << "replies before the switch are dropped";
  const long rounds = Proc().RoundsSent();

  ASSERT_EQ(link_->SetReceiveSockt(), 1);
  EXPECT_TRUE(inbox_.Wait(Val(7, 6, 1)));
  EXPECT_TRUE(inbox_.WaitCount(Sys(7, MSGID_LINK_STATE), 0, 1));
  ASSERT_TRUE(wtest::WaitFor([&] { return Proc().RoundsSent() == rounds + 1; }));
  // The round's datagrams are on their way when it counts as sent.
  EXPECT_TRUE(wtest::WaitFor([&] {
    return QueriesFor(silent, NET_CMD_QUERY_DATA, 8) >= 2 && QueriesFor(silent, NET_CMD_QUERY_RATING, 8) >= 2;
  }));
  EXPECT_EQ(QueriesFor(silent, NET_CMD_QUERY_DATA, 8), 2u);
  EXPECT_EQ(QueriesFor(silent, NET_CMD_QUERY_RATING, 8), 2u);
  EXPECT_EQ(Proc().CyclesCounted(), 1);
  EXPECT_EQ(Proc().MissedCycles(8), 0);
  EXPECT_EQ(inbox_.Count(Sys(8, MSGID_LINK_STATE), 1), 0u);

  link_.reset();  // the hour's wait ends with the link
}

TEST_F(NetCommTest, PollPeriodIsAtLeastAMinute) {
  // "0" (or an unreadable value) would poll without pause and flag every adapter offline.
  ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "ItinerantTime", "0"));
  NetCommTiming t = Manual();
  t.pollThread = true;  // the period comes from the registry
  Start(2, true, t);
  SimAdapter sim;
  sim.SetSilent(true);
  Add(7, sim);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The query of the device record, one of the round that follows switching receiving
  // on, and one of the first cycle if those ran after the record came; never a stream.
  EXPECT_LE(QueriesFor(sim, NET_CMD_QUERY_DATA, 7), 3u);
  EXPECT_LE(Proc().MissedCycles(7), 1);
}

TEST_F(NetCommTest, DeletingTheLinkEndsACycleUnderWay) {
  NetCommTiming t = Manual();
  t.pollThread = true;
  t.periodMs = 10;
  t.pacingMs = 600000;  // a cycle of ten adapters takes 200 minutes: only the close ends its wait
  Start(2, true, t);
  SimAdapter sim;
  sim.SetSilent(true);
  for (UINT dev = 1; dev <= 10; ++dev) Record(dev, sim.Address(), sim.Port());
  ASSERT_TRUE(wtest::WaitFor([&] { return QueriesFor(sim, NET_CMD_QUERY_DATA, 1) >= 2; }, std::chrono::seconds(30)));
  const auto t0 = std::chrono::steady_clock::now();
  link_.reset();
  // Well inside the 10 s the poll thread is given before it would be abandoned.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

// The queries of a round are due at fixed steps from the round's start, data and
// rating queries as one run, however long each send takes: a pause of one step after
// each send would add the sends' time up (1.3 s, 2.6 s ... here).
TEST_F(NetCommTest, RoundIsPacedAgainstDeadlinesFromItsStart) {
  using namespace std::chrono_literals;
  std::mutex lock;
  const auto start = std::chrono::steady_clock::now();
  auto now = start;
  bool recording = false;
  std::vector<long> slept;  // ms from the start
  NetCommTiming t = Manual();
  t.pacingMs = 1000;
  t.pacing.now = [&] {
    std::lock_guard<std::mutex> g(lock);
    return now;
  };
  t.pacing.sleepUntil = [&](std::chrono::steady_clock::time_point until) {
    std::lock_guard<std::mutex> g(lock);
    if (recording) slept.push_back(long((until - start) / 1ms));
    now = until + 300ms;  // the next send takes 0.3 s
  };
  Start(2, true, t);
  SimAdapter sim;
  sim.SetSilent(true);
  for (UINT dev = 1; dev <= 3; ++dev) Add(dev, sim);
  {
    std::lock_guard<std::mutex> g(lock);
    now = start;
    recording = true;
  }
  Cycle();
  std::lock_guard<std::mutex> g(lock);
  EXPECT_EQ(slept, (std::vector<long>{1000, 2000, 3000, 4000, 5000, 6000}));
}

// Random and cut datagrams straight into the receive path, seeded with replies and
// announcements that reach its deepest branches; the sanitizers watch every read.
TEST_F(NetCommTest, RandomDatagramsIntoTheReceivePath) {
  Start();
  SimAdapter sim;
  sim.SetSilent(true);
  Add(7, sim, MSGID_DEV_ADD, kMacText);
  Add(8, sim);
  const SimDatagram q = LastQuery(sim, NET_CMD_QUERY_DATA, 7);
  const std::vector<Bytes> seeds = {
      ReplyTo(q, NET_CMD_DATA_REPLY,
              {SimItem::Long(0x7304, 1), SimItem::Text(2, "x"), SimItem::Raw(3, NET_TYPE_DOUBLE, Bytes(8, 1))}),
      ReplyTo(q, NET_CMD_RATING_REPLY, {SimItem::Text(1, "Maker"), SimItem::Mac(kMac)}),
      ReplyTo(q, NET_CMD_STATE_REPLY, {SimItem::Raw(0xF002, NET_TYPE_INT, Bytes(4, 1))}),
      SimAdapter::BuildAnnouncement(kMac),
      SimAdapter::BuildAnnouncement(kOtherMac, -5, NET_HEAD_MAC),
  };
  std::mt19937 rng(10);
  for (int round = 0; round < 50000; ++round) {
    Bytes d = seeds[size_t(rng()) % seeds.size()];
    if (round % 3 == 0) d.resize(rng() % (d.size() + 1));
    for (int k = int(rng() % 4); k > 0 && !d.empty(); --k) d[rng() % d.size()] = BYTE(rng());
    if (round % 7 == 0) {
      d.resize(rng() % 200);
      for (BYTE& b : d) b = BYTE(rng());
    }
    // An exactly sized copy with the NUL the socket adds, so any read past it is caught.
    std::unique_ptr<BYTE[]> exact(new BYTE[d.size() + 1]);
    std::copy(d.begin(), d.end(), exact.get());
    exact[d.size()] = 0;
    Proc().OnDataReceived(exact.get(), DWORD(d.size()), sim.Address().c_str(), sim.Port());
  }
  // Still at work afterwards (the announcements may have taken the address away).
  EXPECT_TRUE(InTable(7));
  sim.SetSilent(false);
  sim.SetItems(NET_CMD_QUERY_DATA, {SimItem::Long(1, 99)});
  Add(7, sim);
  EXPECT_TRUE(wtest::WaitFor([&] {
    for (const CVxkDataGroup& g : inbox_.With(Val(7, 6, 1)))
      if (g[Val(7, 6, 1)].Get_long() == 99) return true;
    return false;
  }));
}

}  // namespace
