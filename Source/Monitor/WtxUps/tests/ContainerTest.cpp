// The UPS container in-process, with recording pages, the suite's database and a
// real channel with the service's engine on it.
#include <QApplication>
#include <QContextMenuEvent>
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "MonitorIds.h"
#include "PlugCore/PlugMsgClient.h"
#include "UpsFixture.h"
#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/WatchCapture.h"

namespace upstest {
namespace {

// Devices of the fixtures: 1 single-phase "UPS-A", 2 three-phase "UPS-B", both in
// "Server room".
struct VariantCase {
  Variant variant;
  int type, dev;
  const char* name;
};
const VariantCase kThree{Variant::ThreePhase, 10, 2, "UPS-B"};
const VariantCase kSingle{Variant::SinglePhase, 1, 1, "UPS-A"};

class ContainerTest : public UpsTest {
 protected:
  // A container of the variant, initialised, in a parent of 900 x 624.
  bool Make(const VariantCase& v, int signalExe, const std::string& extraSql = "") {
    auto server = wtest::FindTestDatabase();
    if (!server) return false;
    db_ = std::make_unique<wtest::SchemaDatabase>(*server);
    if (!db_->Error().empty() || (!extraSql.empty() && !db_->Execute(extraSql).empty())) return false;
    if (!Prepare(*server, db_->Name(), signalExe)) return false;
    parent_.resize(900, 624);
    dlg_ = new WtxUps::CPlugDlg(&parent_, v.variant, RecordingEnv());
    dlg_->resize(900, 600);
    return dlg_->Init(&parent_, v.type);
  }
  void TearDown() override {
    delete dlg_;
    dlg_ = nullptr;
    UpsTest::TearDown();
  }
  std::unique_ptr<wtest::SchemaDatabase> db_;
  QWidget parent_;
  WtxUps::CPlugDlg* dlg_ = nullptr;
};

#define MAKE_OR_SKIP(v, board, ...)                                                     \
  do {                                                                                  \
    if (!wtest::FindTestDatabase()) {                                                   \
      if (wtest::RunningInCI()) FAIL() << "test database missing";                      \
      GTEST_SKIP() << "no test database";                                               \
    }                                                                                   \
    ASSERT_TRUE(Make(v, board, ##__VA_ARGS__));                                         \
  } while (0)

TEST_F(ContainerTest, ThreePhaseShowTellsEveryPageThenFeedsThePageOnView) {
  MAKE_OR_SKIP(kThree, 1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"list SetType 10"}));
  CVxkDataGroup start;
  start.Add(static_cast<long>(3), Id(2, 6, 33));
  start.Add(static_cast<long>(0x10), Id(2, 6, 29441));
  start.Add(static_cast<long>(9), Id(1, 6, 33));  // another device
  dlg_->SetData(start);
  dlg_->Show(7, 2, 1, 5);
  EXPECT_FALSE(dlg_->isHidden());
  EXPECT_EQ(dlg_->geometry(), QRect(0, 0, 900, 600));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "status UpdatePresence 3 0 P", "status SetDevice 7 2 UPS-B -", "lamps SetDevice 2",
                           "list SetValuePtrs ok P", "list SetDevice 2 -", "curve SetDevice P",
                           "info SetDevice 2 Server room", "envi SetDevice 2 P", "status OnDeviceData 33 6",
                           "lamps OnDeviceData 33 6", "status OnDeviceData 29441 6", "lamps OnDeviceData 29441 6"}));
  EXPECT_EQ(dlg_->Config()[0], 3);
  EXPECT_EQ(dlg_->Presence()[0], 0x10u);
  EXPECT_EQ(dlg_->AreaName(), "Server room");
  EXPECT_EQ(dlg_->DeviceName(), "UPS-B");
  EXPECT_EQ(dlg_->Address(), "127.0.0.12");
}

TEST_F(ContainerTest, SinglePhaseShowFillsThePresenceFirstAndRoutesAfterwards) {
  MAKE_OR_SKIP(kSingle, 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"list SetType 1"}));
  CVxkDataGroup start;
  start.Add(static_cast<long>(0x21), Id(1, 6, 29442));
  start.Add(2.5f, Id(1, 6, 1));
  dlg_->SetData(start);
  dlg_->Show(7, 1, 2, 5);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"status SetDevice 7 1 UPS-A P", "list SetDevice 1 P",
                                                 "curve SetDevice P", "info SetDevice 1 Server room",
                                                 "envi SetDevice 1 P", "curve OnDeviceData 29442 6",
                                                 "curve OnDeviceData 1 6"}));
  EXPECT_EQ(dlg_->Presence()[1], 0x21u);
  EXPECT_EQ(dlg_->findChild<QWidget*>("3031"), nullptr) << "no signal board";
}

struct ViewCase {
  int view;
  std::vector<std::string> expected;
};

TEST_F(ContainerTest, ValuesReachOnlyThePageOnView) {
  const std::vector<ViewCase> three = {
      {1, {"status OnDeviceData 35 6", "lamps OnDeviceData 35 6"}}, {2, {"curve OnDeviceData 35 6"}},
      {3, {"list OnDeviceData 35 6"}}, {4, {"info OnDeviceData 2 5"}}, {5, {"envi OnDeviceData 35 6"}}};
  const std::vector<ViewCase> single = {
      {1, {"status OnDeviceData 35 6"}}, {2, {"curve OnDeviceData 35 6"}}, {3, {"list OnDeviceData 35 6"}},
      {4, {"info OnDeviceData 2 5"}},     {5, {"envi OnDeviceData 35 6"}}};
  for (const auto& [v, cases, board] : {std::tuple{kThree, three, 1}, std::tuple{kSingle, single, 0}}) {
    MAKE_OR_SKIP(v, board);
    long n = 0;
    for (const ViewCase& c : cases) {
      dlg_->Show(0, v.dev, c.view, 5);
      TakeLog();
      CVxkDataGroup g;
      g.Add(++n, Id(v.dev, 6, 35));
      g.Add(n, Id(v.dev, 5, 2));
      SendAndWait(g);
      EXPECT_EQ(TakeLog(), c.expected) << v.name << " view " << c.view;
    }
    delete dlg_;
    dlg_ = nullptr;
    service.reset();
  }
}

TEST_F(ContainerTest, ListRebuildsOnceAfterChangesWhileOnView) {
  MAKE_OR_SKIP(kThree, 0);
  dlg_->Show(0, 2, 3, 5);
  for (long n = 1; n <= 3; ++n) {
    CVxkDataGroup g;
    g.Add(n, Id(2, 6, 35));
    SendAndWait(g);
  }
  EXPECT_EQ(settles, (std::vector<int>{1000}));
  TakeLog();
  dlg_->OnSettle();
  dlg_->OnSettle();  // nothing changed since
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"list Rebuild"}));
}

TEST_F(ContainerTest, AddressRecordChangesTheHeaderLiveNotFromTheCache) {
  MAKE_OR_SKIP(kThree, 0);
  dlg_->Show(0, 2, 1, 5);
  CVxkDataGroup g;
  g.Add("127.0.0.99", Id(2, 15, 0x1006));
  SendAndWait(g);
  EXPECT_EQ(dlg_->Address(), "127.0.0.99");
  // Show reads the header again; the cached record fed afterwards changes nothing.
  dlg_->Show(0, 2, 1, 5);
  EXPECT_EQ(dlg_->Address(), "127.0.0.12");
  CVxkDataGroup found;
  found.Add("127.0.0.98", Id(2, 15, 0x1012));
  SendAndWait(found);
  EXPECT_EQ(dlg_->Address(), "127.0.0.98");
}

TEST_F(ContainerTest, PhaseSettingsAreRoundedAfterScaling) {
  MAKE_OR_SKIP(kThree, 0,
               "insert into t_param (p_index, p_id, p_cmdup, ab_t_id, p_adjustk) values "
               "(10, 33, 6, 10, 0.1), (11, 48, 5, 10, 0.1), (12, 62, 6, -1, 0.01)");
  dlg_->Show(0, 2, 1, 5);
  struct Case {
    UINT para;
    long raw;
    int slot, expected;
  } cases[] = {
      {33, 26, 0, 3}, {33, 24, 0, 2}, {33, 25, 0, 3}, {48, 26, 1, 26},  // 48's row is a rating: factor 1.0
      {62, 260, 2, 3}, {62, -260, 2, -2},
  };
  for (const Case& c : cases) {
    CVxkDataGroup g;
    g.Add(c.raw, Id(2, 6, c.para));
    SendAndWait(g);
    EXPECT_EQ(dlg_->Config()[c.slot], c.expected) << c.para << " " << c.raw;
  }
}

TEST_F(ContainerTest, AValueOfAnotherDeviceTouchesNothing) {
  for (const VariantCase& v : {kThree, kSingle}) {
    MAKE_OR_SKIP(v, 0);
    dlg_->Show(0, v.dev, 1, 5);
    TakeLog();
    wtest::WatchCapture watch;
    // As when the cache passed it for the device shown before a switch.
    dlg_->OnEngineData(CVxkData(static_cast<long>(0xFF), Id(v.dev + 5, 6, 29441)));
    dlg_->OnEngineData(CVxkData(static_cast<long>(40), Id(v.dev + 5, 6, 33)));
    EXPECT_EQ(dlg_->Presence()[0], 0u) << v.name;
    EXPECT_EQ(dlg_->Config()[0], 0) << v.name;
    EXPECT_TRUE(log.empty()) << v.name;
    EXPECT_EQ(watch.Count("invalid data"), 2u) << v.name;
    delete dlg_;
    dlg_ = nullptr;
    service.reset();
  }
}

TEST_F(ContainerTest, AHeldBackChangeIsRefreshedWhenItsSecondEnds) {
  MAKE_OR_SKIP(kThree, 0);
  dlg_->Show(0, 2, 1, 5);
  auto word = [&](long v) {
    CVxkDataGroup g;
    g.Add(v, Id(2, 6, 29441));
    SendAndWait(g);
  };
  TakeLog();
  word(1);  // more than a second since the last refresh: at once
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"status UpdatePresence 0 0 P", "status OnDeviceData 29441 6"}));
  now += 400;
  word(2);
  now += 100;
  word(3);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"status OnDeviceData 29441 6", "status OnDeviceData 29441 6"}));
  EXPECT_EQ(settles, (std::vector<int>{601}));
  now += 501;
  dlg_->OnSettle();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"status UpdatePresence 0 0 P"}));
  EXPECT_EQ(dlg_->Presence()[0], 3u);
  // The trailing refresh counts as the last one.
  now += 10;
  word(4);
  EXPECT_EQ(settles, (std::vector<int>{601, 991}));
}

TEST_F(ContainerTest, RemovingAnotherDeviceKeepsTheShownOne) {
  MAKE_OR_SKIP(kThree, 0);
  CVxkDataGroup start;
  start.Add(1L, Id(1, 6, 35));
  start.Add(1L, Id(2, 6, 35));
  dlg_->SetData(start);
  dlg_->Show(0, 2, 2, 5);
  dlg_->OnDeviceChange(1, -1);
  EXPECT_EQ(dlg_->CurrentDevice(), 2);
  TakeLog();
  CVxkDataGroup g;
  g.Add(5L, Id(2, 6, 35));
  SendAndWait(g);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"curve OnDeviceData 35 6"}));
  CVxkDataGroup cached;
  EXPECT_FALSE(dlg_->Client()->GetGroup(cached, 1));
  dlg_->OnDeviceChange(2, -2);
  EXPECT_EQ(dlg_->CurrentDevice(), 2);
  EXPECT_TRUE(dlg_->Client()->GetGroup(cached, 2));
  dlg_->OnDeviceChange(2, -1);
  EXPECT_EQ(dlg_->CurrentDevice(), 0);
  EXPECT_FALSE(dlg_->Client()->GetGroup(cached, 2));
}

TEST_F(ContainerTest, AHeaderOfAnUnknownDeviceIsEmpty) {
  MAKE_OR_SKIP(kThree, 0);
  dlg_->Show(0, 2, 1, 5);
  ASSERT_EQ(dlg_->DeviceName(), "UPS-B");
  wtest::WatchCapture watch;
  dlg_->Show(0, 999, 1, 5);
  EXPECT_EQ(dlg_->DeviceName(), "");
  EXPECT_EQ(dlg_->AreaName(), "");
  EXPECT_EQ(dlg_->Address(), "");
  EXPECT_TRUE(watch.Contains("设备基本信息表数据为空！"));
  EXPECT_TRUE(watch.Contains("no avaiable data"));
  dlg_->Show(0, 2, 1, 5);
  ASSERT_EQ(db_->Execute("drop table t_area"), "");
  dlg_->Show(0, 2, 1, 5);
  EXPECT_EQ(dlg_->DeviceName(), "") << "a failed query names no device";
}

TEST_F(ContainerTest, SinglePhaseRatingReachesStatusAndCurveWhateverTheView) {
  MAKE_OR_SKIP(kSingle, 0);
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      {"12.0", {}},
      {"24", {"status SetBatteryRating 24.000000", "curve OnDeviceData 6 5"}},
      {" 12.5V", {"status SetBatteryRating 12.500000", "curve OnDeviceData 6 5"}},
      {"abc", {"status SetBatteryRating 0.000000", "curve OnDeviceData 6 5"}},
      {"12", {}},
  };
  dlg_->Show(0, 1, 5, 5);
  for (const Case& c : cases) {
    TakeLog();
    CVxkDataGroup g;
    g.Add(c.text, Id(1, 5, 6));
    g.Add(static_cast<long>(log.size() + 1000 + (&c - cases)), Id(1, 6, 35));  // shows the group was handled
    SendAndWait(g);
    std::vector<std::string> expected = c.expected;
    expected.push_back("envi OnDeviceData 35 6");
    EXPECT_EQ(TakeLog(), expected) << c.text;
  }
}

TEST_F(ContainerTest, SinglePhasePresenceRefreshesAVisibleStatusPageAtOnce) {
  MAKE_OR_SKIP(kSingle, 0);
  parent_.show();
  dlg_->Show(0, 1, 1, 5);
  TakeLog();
  CVxkDataGroup g;
  g.Add(7L, Id(1, 6, 29443));
  SendAndWait(g);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"status UpdatePresence P", "status OnDeviceData 29443 6"}));
  EXPECT_EQ(dlg_->Presence()[2], 7u);
}

struct MenuCase {
  VariantCase v;
  UINT command;
  int view;  // 0: unchanged (2)
};

// One test per case: each makes a database and a container of its own, and seven of
// them one after another outlast a test's time limit on a loaded machine.
class MenuCommandTest : public ContainerTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuCommandTest, MenuCommandsSwitchTheView) {
  const MenuCase& c = GetParam();
  MAKE_OR_SKIP(c.v, 0);
  dlg_->Show(0, c.v.dev, 2, 5);
  SendMessage(dlg_->Handle(), WM_COMMAND, c.command, 0);
  EXPECT_EQ(dlg_->CurrentView(), c.view) << c.v.name << " " << c.command;
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuCommandTest,
                         ::testing::Values(MenuCase{kThree, 32771, 1}, MenuCase{kThree, 32772, 3},
                                           MenuCase{kThree, 32801, 2}, MenuCase{kSingle, 32801, 1},
                                           MenuCase{kSingle, 32802, 2}, MenuCase{kSingle, 32803, 3},
                                           MenuCase{kSingle, 32771, 2}),
                         [](const auto& info) {
                           return std::string(info.param.v.variant == Variant::ThreePhase ? "ThreePhase_" : "SinglePhase_") +
                                  std::to_string(info.param.command);
                         });

TEST_F(ContainerTest, RightClickGoesToTheViewsMenu) {
  MAKE_OR_SKIP(kThree, 0);
  std::vector<std::pair<UINT, LPARAM>> got;
  new vxgui::WindowBridge(&parent_, [&](HWND, UINT m, WPARAM, LPARAM l) -> LRESULT {
    got.emplace_back(m, l);
    return 0;
  });
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(300, 200));
  QApplication::sendEvent(dlg_, &e);
  ASSERT_TRUE(wtest::SpinUntil([&] { return !got.empty(); }));
  EXPECT_EQ(got[0].first, WM_CONTEXTMENU);
  EXPECT_EQ(got[0].second, (200 << 16) | 300);
}

TEST_F(ContainerTest, RefusedDatabaseFailsInitWithThePrompt) {
  auto server = wtest::FindTestDatabase();
  if (!server) GTEST_SKIP() << "no test database";
  wtest::TestDatabase bad = *server;
  bad.port = wtest::FreeLoopbackPort(SOCK_STREAM);
  ASSERT_TRUE(Prepare(bad, "nothing", 0));
  for (Variant v : {Variant::ThreePhase, Variant::SinglePhase}) {
    WtxUps::CPlugDlg dlg(&parent_, v, RecordingEnv());
    EXPECT_FALSE(dlg.Init(&parent_, 1));
  }
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Connect DB Fail!\n", "Connect DB Fail!\n"}));
}

TEST_F(ContainerTest, DeletingTheContainerInAFloodEnds) {
  MAKE_OR_SKIP(kThree, 0);
  dlg_->Show(0, 2, 2, 5);
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    for (long n = 0; !stop; ++n) {
      CVxkDataGroup g;
      for (UINT c = 1; c <= 40; ++c) g.Add(n, Id(2, 6, c));
      service->SendMsg(g, 0);
    }
  });
  ASSERT_TRUE(wtest::SpinUntil([&] { return log.size() > 200; }));
  delete dlg_;  // its client's engine may be waiting on this thread right now
  dlg_ = nullptr;
  stop = true;
  flood.join();
}

}  // namespace
}  // namespace upstest
