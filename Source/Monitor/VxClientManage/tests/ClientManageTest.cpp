#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "VxClientManage.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/HexBytes.h"
#include "WattloreTesting/SimAdapter.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/UdpInbox.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

const auto* const kWatchLevels =
    ::testing::AddGlobalTestEnvironment(new wtest::WatchLevelEnvironment({"VxClientManage.dll"}, 100));

using wtest::Bytes;

Bytes Report(const ClientSettings& v, size_t cut = 0) {
  Bytes b(256);
  size_t n = BuildClientSettingsPdu(b.data(), b.size(), NET_CMD_QUERY_DATA, v);
  b.resize(cut ? cut : n);
  return b;
}
Bytes Leave() {
  Bytes b(128);
  b.resize(BuildClientExitPdu(b.data(), b.size()));
  return b;
}

// One datagram from a loopback address of its own (127.x.y.z all reach this host).
bool SendFrom(const std::string& from, const Bytes& data, uint16_t port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &a.sin_addr);
  bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  a.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  ok = ok && sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) == ssize_t(data.size());
  if (fd >= 0) close(fd);
  return ok;
}

class ClientManageTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    servePort_ = wtest::FreeLoopbackPort(SOCK_DGRAM);
    vxp::ini::WriteInt(folder_.File("WattloreSE.ini"), "BASE", "Serve_Port", servePort_);
    vxp::ini::WriteInt(folder_.File("WattloreSE.ini"), "BASE", "Client_Port", inbox_.Port());
    ASSERT_NE(manage_.Initialize(), 0);
  }
  std::vector<tagCLIENTCFG> Clients() {
    std::vector<tagCLIENTCFG> v;
    manage_.GetAllClient(v);
    return v;
  }
  const tagCLIENTCFG* Find(const std::string& ip) {
    static tagCLIENTCFG found;
    for (auto& c : Clients())
      if (c.strIP == ip) return &(found = c);
    return nullptr;
  }
  // Reports from `ip` with item 2 (the AC delay) = `marker`, then waits until the table
  // shows it: everything sent before it from any address has been handled by then.
  bool Sync(const std::string& ip, int marker) {
    ClientSettings v{1, marker, 0, 0, 0, 0, 0, 0};
    if (!SendFrom(ip, Report(v), servePort_)) return false;
    return wtest::WaitFor([&] {
      auto c = Find(ip);
      return c && c->nACDelayTime == UINT(marker);
    });
  }

  wtest::UdpInbox inbox_;
  uint16_t servePort_ = 0;
  CVxClientManage manage_;
};

TEST_F(ClientManageTest, ReportIsReadIntoTheRecordFields) {
  ASSERT_TRUE(SendFrom("127.0.0.2", Report({1, 2, 3, 4, 5, 6, 7, 8}), servePort_));
  ASSERT_TRUE(wtest::WaitFor([&] { return Find("127.0.0.2") != nullptr; }));
  const tagCLIENTCFG c = *Find("127.0.0.2");
  EXPECT_EQ(c.bIsAcFailed, 1);
  EXPECT_EQ(c.nACDelayTime, 2u);
  EXPECT_EQ(c.nBatDelayTime, 3u);
  EXPECT_EQ(c.byActType, 4);
  EXPECT_EQ(c.bIsBatLow, 5);
  EXPECT_EQ(c.bAutoSave, 6);
  EXPECT_EQ(c.bIsUpsTurnoff, 7);
  EXPECT_EQ(c.nUpsOffDelayTime, 8u);
}

TEST_F(ClientManageTest, ReportsReplaceLeavesRemove) {
  ASSERT_TRUE(Sync("127.0.0.2", 10));
  ASSERT_TRUE(Sync("127.0.0.3", 20));
  ASSERT_TRUE(Sync("127.0.0.2", 11));  // replaces, no second record
  EXPECT_EQ(Clients().size(), 2u);

  ASSERT_TRUE(SendFrom("127.0.0.9", Leave(), servePort_));  // unknown: nothing changes
  ASSERT_TRUE(Sync("127.0.0.3", 21));
  EXPECT_EQ(Clients().size(), 2u);

  ASSERT_TRUE(SendFrom("127.0.0.2", Leave(), servePort_));
  ASSERT_TRUE(Sync("127.0.0.3", 22));
  EXPECT_EQ(Find("127.0.0.2"), nullptr);
  EXPECT_NE(Find("127.0.0.3"), nullptr);
}

TEST_F(ClientManageTest, DatagramsThatAreNotReportsAreIgnored) {
  Bytes wrongMark = Report({1, 2, 3, 4, 5, 6, 7, 8});
  wrongMark[3] = 0xA5;
  Bytes otherCommand = Report({1, 2, 3, 4, 5, 6, 7, 8});
  otherCommand[NET_OFS_COMMAND] = NET_CMD_CONTROL;
  const struct {
    const char* name;
    Bytes data;
  } cases[] = {
      {"104 bytes", Report({1, 2, 3, 4, 5, 6, 7, 8}, CLIENT_SETTINGS_MIN_LEN - 1)},
      {"wrong mark", wrongMark},
      {"configure command", otherCommand},
      {"head only", Report({1, 2, 3, 4, 5, 6, 7, 8}, NET_OFS_COMMAND + 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SendFrom("127.0.0.4", c.data, servePort_));
    ASSERT_TRUE(Sync("127.0.0.5", 1));
    EXPECT_EQ(Find("127.0.0.4"), nullptr);
  }
  // Exactly the head and eight items is enough.
  ASSERT_TRUE(SendFrom("127.0.0.4", Report({1, 2, 3, 4, 5, 6, 7, 8}, CLIENT_SETTINGS_MIN_LEN), servePort_));
  EXPECT_TRUE(wtest::WaitFor([&] { return Find("127.0.0.4") != nullptr; }));
}

TEST_F(ClientManageTest, SilentClientIsDroppedOnTheThirtiethTick) {
  ASSERT_TRUE(Sync("127.0.0.2", 1));
  for (int i = 0; i < 29; ++i) manage_.Status()->OnAgeTick();
  EXPECT_NE(Find("127.0.0.2"), nullptr);
  manage_.Status()->OnAgeTick();
  EXPECT_EQ(Find("127.0.0.2"), nullptr);

  // A report renews the whole life.
  ASSERT_TRUE(Sync("127.0.0.3", 1));
  for (int i = 0; i < 20; ++i) manage_.Status()->OnAgeTick();
  ASSERT_TRUE(Sync("127.0.0.3", 2));
  for (int i = 0; i < 29; ++i) manage_.Status()->OnAgeTick();
  EXPECT_NE(Find("127.0.0.3"), nullptr);
}

TEST_F(ClientManageTest, GetAllClientAppends) {
  ASSERT_TRUE(Sync("127.0.0.2", 1));
  std::vector<tagCLIENTCFG> v(2);
  v[0].strIP = "kept";
  ASSERT_EQ(manage_.GetAllClient(v), 1);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].strIP, "kept");
  EXPECT_EQ(v[2].strIP, "127.0.0.2");
}

TEST_F(ClientManageTest, CfgClientSendsTheConfigureDatagram) {
  tagCLIENTCFG cfg;
  cfg.strIP = "127.0.0.1";  // never reported: sent all the same
  cfg.bIsAcFailed = 1;
  cfg.bIsBatLow = 5;
  cfg.bIsUpsTurnoff = 7;
  cfg.byActType = 4;
  cfg.nACDelayTime = 2;
  cfg.nBatDelayTime = 3;
  cfg.nUpsOffDelayTime = 0x12345678;
  cfg.bAutoSave = 6;
  ASSERT_EQ(manage_.CfgClient(&cfg), 1);
  auto got = inbox_.Received(1);
  ASSERT_EQ(got.size(), 1u);
  Bytes expected = Hex(
      "D7 09 D7 09 25 00 3E 00 00 00 0A 00 00 04 00 00 00 00 00 "
      "4B 45 53 54 52 45 4C 50 4C 4F 57 4D 41 5A 45 00 00*6 "
      "01 00 07 04 01 00 00 00  02 00 07 04 02 00 00 00  03 00 07 04 03 00 00 00  04 00 07 04 04 00 00 00 "
      "05 00 07 04 05 00 00 00  06 00 07 04 06 00 00 00  07 00 07 04 07 00 00 00  08 00 07 04 78 56 34 12 "
      "FF FF 00 00");
  ASSERT_EQ(expected.size(), 109u);
  EXPECT_EQ(ToHex(Bytes(got[0].begin(), got[0].end())), ToHex(expected));
  EXPECT_EQ(manage_.CfgClient(nullptr), 0);
}

TEST_F(ClientManageTest, CfgAllClientReachesEveryClient) {
  // Clients are told apart by address; here they all live on 127.0.0.x and the
  // datagrams go to the one client port, so the inbox gets one per client.
  ASSERT_TRUE(Sync("127.0.0.1", 1));
  ASSERT_EQ(manage_.CfgAllClient(1, 0, 1, 30, 40, 50, 1, 0), 1);
  auto got = inbox_.Received(1);
  ASSERT_EQ(got.size(), 1u);
  ClientSettings v{};
  ASSERT_TRUE(ReadClientSettings(reinterpret_cast<const BYTE*>(got[0].data()), got[0].size(), v));
  EXPECT_EQ(v, (ClientSettings{1, 30, 40, 1, 0, 0, 1, 50}));
}

TEST_F(ClientManageTest, ChangePortRebindsOrMovesTheDestination) {
  manage_.Status()->SetRebindPause(std::chrono::milliseconds(0));
  uint16_t newPort = wtest::FreeLoopbackPort(SOCK_DGRAM);
  ASSERT_EQ(manage_.ChangePort(newPort, 1), 1);
  uint16_t oldPort = servePort_;
  servePort_ = newPort;
  ASSERT_TRUE(Sync("127.0.0.2", 1));
  ASSERT_TRUE(SendFrom("127.0.0.3", Report({1, 2, 3, 4, 5, 6, 7, 8}), oldPort));  // closed now
  ASSERT_TRUE(Sync("127.0.0.2", 2));
  EXPECT_EQ(Find("127.0.0.3"), nullptr);

  // The client port stayed; (p, 0) moves only the destination.
  tagCLIENTCFG cfg;
  cfg.strIP = "127.0.0.1";
  wtest::UdpInbox second;
  ASSERT_EQ(manage_.ChangePort(second.Port(), 0), 1);
  ASSERT_EQ(manage_.CfgClient(&cfg), 1);
  EXPECT_EQ(second.Received(1).size(), 1u);
  ASSERT_TRUE(Sync("127.0.0.2", 3));  // the server socket is untouched
}

TEST_F(ClientManageTest, TableIsBoundedAndSaysSoOnceAMinute) {
  wtest::WatchCapture watch;
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  manage_.Status()->SetClock([&] { return now; });
  auto ip = [](size_t i) { return "127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250); };
  for (size_t i = 0; i < CClientStatus::MAX_CLIENTS; ++i) {
    ASSERT_TRUE(SendFrom(ip(i), Report({1, 0, 0, 0, 0, 0, 0, 0}), servePort_));
    if (i % 500 == 499) {
      ASSERT_TRUE(Sync(ip(0), int(i)));  // keeps the socket buffer from overflowing
    }
  }
  ASSERT_TRUE(Sync(ip(0), 1));
  ASSERT_TRUE(wtest::WaitFor([&] { return Clients().size() == CClientStatus::MAX_CLIENTS; }));

  ASSERT_TRUE(SendFrom("127.9.0.1", Report({1, 0, 0, 0, 0, 0, 0, 0}), servePort_));
  ASSERT_TRUE(SendFrom("127.9.0.2", Report({1, 0, 0, 0, 0, 0, 0, 0}), servePort_));
  ASSERT_TRUE(Sync(ip(1), 2));  // a known client still reports
  EXPECT_EQ(Find("127.9.0.1"), nullptr);
  EXPECT_EQ(watch.Count("client table full"), 1u);

  now += std::chrono::minutes(1);
  ASSERT_TRUE(SendFrom("127.9.0.3", Report({1, 0, 0, 0, 0, 0, 0, 0}), servePort_));
  ASSERT_TRUE(Sync(ip(1), 3));
  EXPECT_EQ(watch.Count("client table full"), 2u);
  EXPECT_EQ(Clients().size(), CClientStatus::MAX_CLIENTS);
}

TEST(ClientManageNoWindow, OperationsRefuseBeforeInitialize) {
  CVxClientManage manage;
  std::vector<tagCLIENTCFG> v(1);
  tagCLIENTCFG cfg;
  EXPECT_EQ(manage.GetAllClient(v), 0);
  EXPECT_EQ(v.size(), 1u);
  EXPECT_EQ(manage.CfgClient(&cfg), 0);
  EXPECT_EQ(manage.CfgAllClient(0, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(manage.ChangePort(1, 0), 0);
}

TEST(ClientManageFactory, MakesTheLibraryObject) {
  std::unique_ptr<IClientManage> p(CreateClientManage());
  EXPECT_NE(dynamic_cast<CVxClientManage*>(p.get()), nullptr);
}

}  // namespace
