// The value cache on a real channel, with a second engine in the service's place.
#include <gtest/gtest.h>

#include <QWidget>
#include <thread>

#include "PlugCore/PlugMsgClient.h"
#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using plugcore::CPlugMsgClient;

constexpr UINT kMsg = 8024;
constexpr int kDev = 5;

UINT Id(int dev, UINT code) { return VxMakeDataID(dev, 6, code); }

class PlugMsgClientTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    bridge_ = new vxgui::WindowBridge(&window_, [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (msg == kMsg) plugcore::ForEachForwarded(w, l, [this](const CVxkData& d) { forwarded.push_back(d); });
      return 0;
    });
    client_ = std::make_unique<CPlugMsgClient>("Wtx_UPS.dll");
    ASSERT_TRUE(client_->InitEngine(kChannel, {}, bridge_->Handle(), kMsg, 1000, 128));
    ASSERT_EQ(service_.InitEngine(kChannel, {}, nullptr, 0, 1000, 128), 1);
    client_->m_nCurDevice = kDev;
  }
  void TearDown() override {
    client_.reset();
    service_.StopEngine();
  }
  // Sends the group, then a marker of the current device, and waits until the
  // marker came through: everything sent before it has been handled.
  void SendAndSettle(CVxkDataGroup group) {
    if (group.GetSize()) {
      ASSERT_EQ(service_.SendMsg(group, 0), 1);
    }
    CVxkDataGroup marker;
    marker.Add(static_cast<int>(++markers_), Id(kDev, 0x7FFF));
    ASSERT_EQ(service_.SendMsg(marker, 0), 1);
    ASSERT_TRUE(wtest::SpinUntil([&] {
      return !forwarded.empty() && forwarded.back().GetID() == Id(kDev, 0x7FFF) &&
             forwarded.back().Get_int() == markers_;
    }));
    forwarded.pop_back();
  }
  static constexpr const char* kChannel = "PlugCacheTest";
  QWidget window_;
  vxgui::WindowBridge* bridge_ = nullptr;
  std::unique_ptr<CPlugMsgClient> client_;
  CVxLMsg service_;
  std::vector<CVxkData> forwarded;
  int markers_ = 0;
};

TEST_F(PlugMsgClientTest, ForwardsOnlyNewOrChangedValuesOfTheCurrentDevice) {
  struct Step {
    const char* what;
    std::function<void(CVxkDataGroup&)> fill;
    bool forwarded;
  };
  const BYTE buf[3] = {1, 2, 3};
  std::vector<Step> steps = {
      {"first value", [](CVxkDataGroup& g) { g.Add(static_cast<long>(220), Id(kDev, 1)); }, true},
      {"same value", [](CVxkDataGroup& g) { g.Add(static_cast<long>(220), Id(kDev, 1)); }, false},
      {"changed value", [](CVxkDataGroup& g) { g.Add(static_cast<long>(221), Id(kDev, 1)); }, true},
      {"same number as another type", [](CVxkDataGroup& g) { g.Add(221, Id(kDev, 1)); }, true},
      {"float 0.1", [](CVxkDataGroup& g) { g.Add(0.1f, Id(kDev, 2)); }, true},
      {"double 0.1 after float", [](CVxkDataGroup& g) { g.Add(0.1, Id(kDev, 2)); }, true},
      {"double 0.1 again", [](CVxkDataGroup& g) { g.Add(0.1, Id(kDev, 2)); }, false},
      {"text", [](CVxkDataGroup& g) { g.Add("127.0.0.11", VxMakeDataID(kDev, 15, 0x1006)); }, true},
      {"same text", [](CVxkDataGroup& g) { g.Add("127.0.0.11", VxMakeDataID(kDev, 15, 0x1006)); }, false},
      {"buffer", [&](CVxkDataGroup& g) { g.Add(buf, 3, Id(kDev, 3)); }, true},
      {"same buffer", [&](CVxkDataGroup& g) { g.Add(buf, 3, Id(kDev, 3)); }, true},
      {"another device", [](CVxkDataGroup& g) { g.Add(static_cast<long>(7), Id(kDev + 1, 1)); }, false},
  };
  for (const Step& s : steps) {
    CVxkDataGroup g;
    s.fill(g);
    SendAndSettle(g);
    EXPECT_EQ(forwarded.size(), s.forwarded ? 1u : 0u) << s.what;
    forwarded.clear();
  }
  // The other device's value was cached, and comes back once it is shown.
  client_->m_nCurDevice = kDev + 1;
  CVxkDataGroup g;
  ASSERT_TRUE(client_->GetGroup(g, -1));
  ASSERT_EQ(g.GetSize(), 1);
  EXPECT_EQ(g.GetAt(0).Get_long(), 7);
  CVxkData one;
  EXPECT_TRUE(client_->GetValue(kDev, Id(kDev, 1), one));
  EXPECT_EQ(one.GetType(), RD_int);
  EXPECT_FALSE(client_->GetValue(kDev, Id(kDev, 99), one));
}

TEST_F(PlugMsgClientTest, AGroupArrivesInChannelOrder) {
  CVxkDataGroup g;
  for (int i = 1; i <= 5; ++i) g.Add(static_cast<long>(i * 10), Id(kDev, static_cast<UINT>(i)));
  g.Add(static_cast<long>(1), Id(kDev + 1, 1));
  SendAndSettle(g);
  ASSERT_EQ(forwarded.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(forwarded[i].GetID(), Id(kDev, static_cast<UINT>(i + 1)));
}

TEST_F(PlugMsgClientTest, SetDataCachesWithoutForwarding) {
  CVxkDataGroup start;
  start.Add(static_cast<long>(1), Id(kDev, 1));
  start.Add(static_cast<long>(2), Id(kDev + 1, 1));
  client_->SetData(start);
  SendAndSettle({});
  EXPECT_TRUE(forwarded.empty());
  CVxkDataGroup g;
  EXPECT_TRUE(client_->GetGroup(g, kDev));
  EXPECT_TRUE(client_->GetGroup(g, kDev + 1));
  EXPECT_EQ(g[Id(kDev + 1, 1)].Get_long(), 2);
  // The same value live is no change.
  CVxkDataGroup same;
  same.Add(static_cast<long>(1), Id(kDev, 1));
  SendAndSettle(same);
  EXPECT_TRUE(forwarded.empty());
}

TEST_F(PlugMsgClientTest, RemoveDeviceDropsOnlyForDeletion) {
  CVxkDataGroup start;
  start.Add(static_cast<long>(1), Id(kDev, 1));
  client_->SetData(start);
  CVxkDataGroup g;
  client_->RemoveDevice(kDev, -2);
  EXPECT_TRUE(client_->GetGroup(g, kDev));
  client_->RemoveDevice(kDev, -1);
  CVxkDataGroup untouched;
  untouched.Add(9, 0x123);
  EXPECT_FALSE(client_->GetGroup(untouched, kDev));
  EXPECT_EQ(untouched.GetSize(), 1);
  // The first value after the removal is new again.
  SendAndSettle(start);
  EXPECT_EQ(forwarded.size(), 1u);
}

TEST_F(PlugMsgClientTest, DeletingTheClientInAFloodEnds) {
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    for (long n = 0; !stop; ++n) {
      CVxkDataGroup g;
      for (UINT c = 1; c <= 50; ++c) g.Add(n, Id(kDev, c));
      service_.SendMsg(g, 0);
    }
  });
  ASSERT_TRUE(wtest::SpinUntil([&] { return forwarded.size() > 100; }));
  wtest::WatchCapture watch;
  client_.reset();  // the engine thread may be waiting in SendMessage right now
  stop = true;
  flood.join();
  EXPECT_TRUE(watch.Contains("Release ......"));
}

}  // namespace
