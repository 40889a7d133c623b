#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "ClientLink.h"
#include "StatusParser.h"
#include "VxPacket.h"
#include "VxPlatform/Window.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SimAdapter.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using wtest::Bytes;

// The window the adapter socket posts its power events to.
struct EventWindow {
  EventWindow() {
    hwnd = vxp::CreateMessageWindow(nullptr, nullptr, [this](HWND, UINT msg, WPARAM w, LPARAM) {
      if (msg == WM_UPS_POWER_EVENT) events.push_back(w);
      return LRESULT(0);
    });
  }
  ~EventWindow() { DestroyWindow(hwnd); }
  HWND hwnd;
  std::vector<WPARAM> events;
};

class AdapterWatch : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NE(socket_.CreateSocket(localPort_, VXSOCK_UDP, 0), 0);
    ups2_.SetReplyForm(NET_HEAD_MAC);
    ups4_.SetReplyForm(NET_HEAD_MAC);
    wtest::SimUpsState failing;
    failing.mainsFailure = true;
    ups2_.SetItems(NET_CMD_QUERY_DATA, wtest::SimUpsData(failing));
    ups4_.SetItems(NET_CMD_QUERY_DATA, wtest::SimUpsData({}));
    socket_.SetTargets({"127.0.0.2", "127.0.0.4"}, adapterPort_, "MAPLEKIT");
  }
  void TearDown() override { socket_.Close(); }

  Bytes StatusReply(bool mainsFailure) {
    wtest::SimUpsState s;
    s.mainsFailure = mainsFailure;
    Bytes b(1024);
    CVxPduWriter w(b.data(), b.size());
    w.BuildHead(PduAdapterReply(NET_HEAD_MAC), 0, NET_CMD_DATA_REPLY, 1, "", 0);
    for (const auto& i : wtest::SimUpsData(s)) w.AppendItem(i.id, i.type, i.value.data(), i.value.size());
    b.resize(w.Finish());
    return b;
  }

  uint16_t localPort_ = wtest::FreeLoopbackPort(SOCK_DGRAM);
  uint16_t adapterPort_ = wtest::FreeLoopbackPort(SOCK_DGRAM);
  wtest::SimAdapter ups2_{"127.0.0.2", adapterPort_};
  wtest::SimAdapter ups4_{"127.0.0.4", adapterPort_};
  EventWindow window_;
  CUpsSocket socket_{window_.hwnd};
};

TEST_F(AdapterWatch, QueriesEveryAdapterAndPostsItsEvents) {
  socket_.SendQueries();
  ASSERT_TRUE(wtest::SpinUntil([&] { return window_.events.size() == 2; }));
  std::sort(window_.events.begin(), window_.events.end());
  EXPECT_EQ(window_.events, (std::vector<WPARAM>{(0u << 16) | UPS_EVENT_AC_FAIL, (1u << 16) | 0u}));

  ASSERT_EQ(ups2_.ReceivedCount(), 1u);
  const Bytes q = ups2_.Received()[0].data;
  ASSERT_EQ(q.size(), 77u);
  EXPECT_EQ(q[NET_OFS_VERSION], 1);
  EXPECT_EQ(q[NET_OFS_CONTROL], 0xFF);
  EXPECT_EQ(q[NET_OFS_CONTROL + 1], 0xFF);
  EXPECT_EQ(q[NET_OFS_COMMAND], NET_CMD_QUERY_DATA);
}

TEST_F(AdapterWatch, PasswordCarriesAtMostEightCharacters) {
  const struct {
    const char* code;
    const char* sent;
  } cases[] = {{"abc", "abc"}, {"ABCDEFGHIJKL", "ABCDEFGH"}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ups2_.ClearReceived();
    socket_.SetTargets({"127.0.0.2"}, adapterPort_, c.code);
    socket_.SendQueries();
    ASSERT_TRUE(ups2_.WaitReceived(1));
    const Bytes q = ups2_.Received()[0].data;
    Bytes expected(NET_PASSWORD_SIZE, 0);
    std::memcpy(expected.data(), c.sent, std::strlen(c.sent));
    EXPECT_EQ(Bytes(q.begin() + NET_OFS_PASSWORD, q.begin() + NET_OFS_PASSWORD + NET_PASSWORD_SIZE), expected);
  }
}

TEST_F(AdapterWatch, RepliesFromOtherPortsOrAddressesPostNothing) {
  wtest::SimAdapter otherPort("127.0.0.2", 0);
  wtest::SimAdapter unlisted("127.0.0.3", adapterPort_);
  ASSERT_TRUE(otherPort.SendTo(StatusReply(true), "127.0.0.1", localPort_));
  ASSERT_TRUE(unlisted.SendTo(StatusReply(true), "127.0.0.1", localPort_));
  // A reply that counts, sent last: the socket handles datagrams in arrival order.
  ASSERT_TRUE(ups4_.SendTo(StatusReply(false), "127.0.0.1", localPort_));
  ASSERT_TRUE(wtest::SpinUntil([&] { return !window_.events.empty(); }));
  EXPECT_EQ(window_.events, (std::vector<WPARAM>{1u << 16}));
}

TEST_F(AdapterWatch, EmptyListSendsNothing) {
  socket_.SetTargets({}, adapterPort_, "MAPLEKIT");
  socket_.SendQueries();
  socket_.SetTargets({"127.0.0.4"}, adapterPort_, "MAPLEKIT");
  socket_.SendQueries();
  ASSERT_TRUE(ups4_.WaitReceived(1));
  EXPECT_EQ(ups2_.ReceivedCount(), 0u);
}

}  // namespace
