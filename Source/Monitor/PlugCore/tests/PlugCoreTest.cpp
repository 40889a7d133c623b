// Presence bits, the page grid, scale factors, board values and the plug-in object.
#include <gtest/gtest.h>

#include <QWidget>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "PlugCore/BoardValues.h"
#include "PlugCore/ContextMenu.h"
#include "PlugCore/Presence.h"
#include "PlugCore/WtxStatus.h"
#include "VxDB.h"
#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using namespace plugcore;

TEST(PresenceTest, BitOfEachParameter) {
  struct Case {
    int p;
    int word, bit;  // the one bit set
    bool present;
  } cases[] = {
      {1, 0, 0, true},        {32, 0, 31, true},      {33, 1, 0, true},        {0, 0, 0, true},
      {2, 0, 0, false},       {32767, 1023, 30, true}, {32768, 1024, 0, true}, {32769, 1024, 1, true},
      {32768, 1023, 31, false}, {65535, 2047, 31, true}, {65536, 2047, 31, false}, {-1, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<DWORD> words(kPresenceWords, 0);
    words[c.word] = 1u << c.bit;
    EXPECT_EQ(TestParamBit(words.data(), c.p), c.present) << c.p;
  }
  EXPECT_FALSE(TestParamBit(nullptr, 1));
  EXPECT_TRUE(IsPresenceId(29441));
  EXPECT_TRUE(IsPresenceId(31488));
  EXPECT_FALSE(IsPresenceId(31489));
  EXPECT_FALSE(IsPresenceId(29440));
}

TEST(PresenceTest, GridUsesIntegerDivisions) {
  EXPECT_EQ(GridRect(810, 540, 3, 10, 10, 6), QRect(30, 100, 100, 60));
  EXPECT_EQ(GridRect(800, 500, 63, 0, 10, 6), QRect(622, 0, 98, 55));
  EXPECT_EQ(GridX(80, 1), 0);
}

TEST(ScaleTableTest, EachUsersRuleAndDefault) {
  CScaleTable t;
  t.SetRows({{6, 5, 0.5f}, {6, 6, 0.1f}, {8, 6, 0.01f}, {8, 6, 7.0f}});
  struct Case {
    int paraId, kind;
    float fallback, expected;
  } cases[] = {
      {6, 6, 1.0f, 0.1f},                        // container: kind 6
      {6, 5, 1.0f, 0.5f},                        // parameter list: the value's kind
      {6, CScaleTable::kAnyKind, 0.01f, 0.5f},  // status page: the first row of any kind
      {8, 6, 1.0f, 0.01f},                       // first match in p_index order
      {9, 6, 1.0f, 1.0f},                        // no row: the user's default
      {9, CScaleTable::kAnyKind, 0.01f, 0.01f},
      {8, 5, 1.0f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(t.Lookup(c.paraId, c.kind, c.fallback), c.expected) << c.paraId;
  EXPECT_FLOAT_EQ(t.Factor(6), 0.1f);
}

TEST(ScaleTableTest, LoadsTheTypeAndTheCommonRowsInIndexOrder) {
  wtest::TempProgramFolder folder;
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("insert into t_param (p_index, p_id, p_cmdup, ab_t_id, p_adjustk) values "
                       "(0, 8, 6, -1, 0.5), (3, 6, 5, 1, 0.1), (4, 1, 6, 10, 9), (5, 8, 6, 1, 3)"),
            "");
  CVxDB cvx;
  ASSERT_TRUE(cvx.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()));
  CScaleTable t;
  ASSERT_TRUE(t.Load(cvx, 1, "Wtx_UPS.dll", 6));
  std::vector<std::pair<int, float>> rows;
  for (const auto& r : t.Rows()) rows.emplace_back(r.paraId, r.factor);
  EXPECT_EQ(rows, (std::vector<std::pair<int, float>>{{8, 0.5f}, {1, 0.01f}, {3, 0.01f}, {8, 3.0f}}));
  EXPECT_FLOAT_EQ(t.Factor(8), 0.5f);
  ASSERT_TRUE(t.Load(cvx, 1, "Wtx_UPS.dll", CScaleTable::kAnyKind));
  EXPECT_FLOAT_EQ(t.Lookup(6, 5, 1.0f), 0.1f);

  // A failed query leaves an empty table and a line.
  ASSERT_EQ(db.Execute("drop table t_param"), "");
  wtest::WatchCapture watch;
  EXPECT_FALSE(t.Load(cvx, 1, "Wtx_UPS.dll", 6));
  EXPECT_TRUE(t.Rows().empty());
  EXPECT_TRUE(watch.Contains("---------fail!"));
}

std::string Row(const std::string& left, int n, bool failed) {
  std::string right = failed ? "<td><font color=red size=11pt >&nbsp;Switch Parameters " + std::to_string(n) +
                                   ":Failure</font></td>"
                             : "<td><font color=black size=11pt >&nbsp;Switch Parameters " + std::to_string(n) +
                                   ":Normal</font></td>";
  return "<tr> " + left + right + " </tr>";
}
std::string Analog(int n, const char* v) {
  return "<td><font color=black size=11pt >&nbsp;Simulation Parameters " + std::to_string(n) + ":" + v +
         "</font></td>";
}
std::string Golden(const std::string& link, const std::vector<std::string>& analog, std::vector<bool> failed) {
  std::string out = Row(link, 1, failed[0]);
  for (int i = 2; i <= 9; ++i) out += Row(Analog(i - 1, analog[i - 2].c_str()), i, failed[i - 1]);
  for (int i = 10; i <= 16; ++i) out += Row("<td></td>", i, failed[i - 1]);
  return out;
}
const std::string kLinkDown = "<td><font color=red size=11pt >&nbsp;Device Status:Interruption</font></td>";
const std::string kLinkUp = "<td><font color=black size=11pt >&nbsp;Device Status:Normal</font></td>";

TEST(BoardValuesTest, RowsOfAnEmptyAndOfAFilledHolder) {
  CBoardValues b;
  std::string html = "<table>";
  b.BuildHtml(html);
  std::vector<std::string> zeros(8, "0.0");
  EXPECT_EQ(html, "<table>" + Golden(kLinkDown, zeros, std::vector<bool>(16, false)));

  b.Reset(7);
  b.SetValue(7, 36767, CVxkData(short(0), 0), 1.0f);
  b.SetValue(7, 3971, CVxkData(125L, 0), 0.1f);  // analog 3
  b.SetValue(7, 36736, CVxkData(short(1), 0), 1.0f);
  b.SetValue(7, 36737, CVxkData(short(2), 0), 1.0f);
  b.SetValue(7, 36738, CVxkData(short(-1), 0), 1.0f);
  b.SetValue(7, 36751, CVxkData(short(1), 0), 1.0f);
  b.SetValue(8, 36739, CVxkData(short(1), 0), 1.0f);  // another device
  b.SetValue(7, 3977, CVxkData(50L, 0), 1.0f);        // not a board value
  html.clear();
  b.BuildHtml(html);
  std::vector<std::string> analog = zeros;
  analog[2] = "12.5";
  std::vector<bool> failed(16, false);
  failed[0] = failed[15] = true;
  EXPECT_EQ(html, Golden(kLinkUp, analog, failed));

  // The battery plug-in's names; a new device starts empty.
  b.SetDevice(8);
  html.clear();
  b.GetHtmlRows(html);
  EXPECT_EQ(html, Golden(kLinkDown, zeros, std::vector<bool>(16, false)));
}

// A container that logs its calls.
class FakeContainer : public IPlugContainer {
 public:
  FakeContainer(QWidget* parent, std::vector<std::string>* log, BOOL initResult, bool throws)
      : widget_(new QWidget(parent)), log_(log), init_(initResult), throws_(throws) {}
  ~FakeContainer() override { log_->push_back("deleted"); }
  QWidget* Widget() override { return widget_; }
  BOOL Init(QWidget*, int type) override {
    log_->push_back("Init " + std::to_string(type));
    if (throws_) throw std::runtime_error("x");
    return init_;
  }
  void Show(int u, int d, int v, int c) override {
    log_->push_back("Show " + std::to_string(u) + " " + std::to_string(d) + " " + std::to_string(v) + " " +
                    std::to_string(c));
  }
  void OnDeviceChange(int d, int r) override { log_->push_back("OnDeviceChange " + std::to_string(d) + " " + std::to_string(r)); }
  QWidget* GetStatusPage() override { return widget_; }
  void SetData(CVxkDataGroup g) override { log_->push_back("SetData " + std::to_string(g.GetSize())); }
  void DestroyWindow() override {
    log_->push_back("DestroyWindow");
    delete widget_;
  }

 private:
  QWidget* widget_;
  std::vector<std::string>* log_;
  BOOL init_;
  bool throws_;
};

struct StatusCase {
  const char* what;
  bool make;      // the container can be made
  BOOL init;      // its Init
  bool throws;    // its Init throws
  bool battery;   // the battery form
  BOOL expected;
};

TEST(WtxStatusTest, InitResults) {
  StatusCase cases[] = {
      {"ups ok", true, TRUE, false, false, TRUE},
      {"ups container init fails", true, FALSE, false, false, FALSE},
      {"ups no container", false, TRUE, false, false, FALSE},
      {"ups exception", true, TRUE, true, false, FALSE},
      {"battery init fails", true, FALSE, false, true, TRUE},
      {"battery exception", true, TRUE, true, true, FALSE},
  };
  for (const StatusCase& c : cases) {
    QWidget parent;
    std::vector<std::string> log;
    WtxStatusParams p;
    p.module = "Wtx_Test.dll";
    p.initTrueUnlessException = c.battery;
    p.createContainer = [&](QWidget* parent) -> IPlugContainer* {
      return c.make ? new FakeContainer(parent, &log, c.init, c.throws) : nullptr;
    };
    CPlugObject* obj = nullptr;
    ASSERT_EQ(CreateWtxStatus(&obj, p), 1);
    wtest::WatchCapture watch;
    EXPECT_EQ(obj->Init(&parent, 10), c.expected) << c.what;
    EXPECT_EQ(watch.Contains("初始化CWtxStatus失败！"), !c.expected) << c.what;
    EXPECT_EQ(watch.Contains("m_pPlugDlg = new CPlugDlg---------------fail!"), !c.make) << c.what;
    if (c.make) {
      EXPECT_EQ(log.at(0), "Show 0 0 0 0") << "hidden before its Init: " << c.what;
    }
    obj->Release();
  }
}

TEST(WtxStatusTest, SlotsReachTheContainerOfTheOwnType) {
  QWidget parent;
  parent.resize(700, 500);
  std::vector<std::string> log;
  WtxStatusParams p;
  p.module = "Wtx_Test.dll";
  p.createContainer = [&](QWidget* parent) { return new FakeContainer(parent, &log, TRUE, false); };
  CPlugObject* obj = nullptr;
  CreateWtxStatus(&obj, p);
  EXPECT_EQ(obj->GetStatusWnd(), nullptr);
  obj->Resize();  // no container yet: nothing
  ASSERT_TRUE(obj->Init(&parent, 10));
  ASSERT_TRUE(obj->Init(&parent, 10));  // a second Init ends the first container
  obj->Resize();
  QWidget* shown = obj->GetStatusWnd();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->geometry(), QRect(0, 0, 700, 476));
  obj->Show(1, 8, 2, 1, 5);  // another type
  obj->Show(10, 8, 2, 1, 5);
  obj->OnDeviceChange(2, -1);
  CVxkDataGroup g;
  g.Add(1, 0x00150001);
  obj->SetData(g);
  obj->Release();
  EXPECT_EQ(log, (std::vector<std::string>{"Show 0 0 0 0", "Init 10", "DestroyWindow", "deleted", "Show 0 0 0 0",
                                           "Init 10", "Show 8 2 1 5", "OnDeviceChange 2 -1", "SetData 1",
                                           "DestroyWindow", "deleted"}));
}

TEST(WtxStatusTest, SharedFormCountsItsReferences) {
  std::vector<std::string> log;
  WtxStatusParams p;
  p.module = "Wtx_Test.dll";
  p.shared = true;
  QWidget parent;
  p.createContainer = [&](QWidget* parent) { return new FakeContainer(parent, &log, TRUE, false); };
  CPlugObject *a = nullptr, *b = nullptr;
  CreateWtxStatus(&a, p);
  CreateWtxStatus(&b, p);
  EXPECT_EQ(a, b);
  ASSERT_TRUE(a->Init(&parent, 3));
  a->Release();
  EXPECT_EQ(std::count(log.begin(), log.end(), "deleted"), 0);
  b->Release();
  EXPECT_EQ(std::count(log.begin(), log.end(), "deleted"), 1);
  // The next call makes a new object.
  CPlugObject* c = nullptr;
  CreateWtxStatus(&c, p);
  EXPECT_EQ(c->GetStatusWnd(), nullptr);
  c->Release();
}

TEST(ContextMenuTest, ARightClickReachesTheParentsMessageWindowWithItsScreenPoint) {
  QWidget view;
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> got;
  new vxgui::WindowBridge(&view, [&](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    got.emplace_back(m, w, l);
    return 0;
  });
  QWidget window(&view);
  auto* clicked = reinterpret_cast<HWND>(0x1234);
  struct Case {
    QPoint global;
    LPARAM packed;
  } cases[] = {{{300, 200}, (200 << 16) | 300}, {{0, 0}, 0}, {{-20, -3}, LPARAM(0xFFFDFFECu)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.global.x()) + "," + std::to_string(c.global.y()));
    got.clear();
    ASSERT_TRUE(ForwardContextMenu(&window, clicked, c.global));
    ASSERT_TRUE(wtest::SpinUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, (std::vector<std::tuple<UINT, WPARAM, LPARAM>>{{WM_CONTEXTMENU, WPARAM(clicked), c.packed}}));
    // The view reads the two words back as signed screen coordinates.
    const LPARAM l = std::get<2>(got[0]);
    EXPECT_EQ(QPoint(static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF)), c.global);
  }
}

TEST(ContextMenuTest, WithoutAParentMessageWindowNothingIsPosted) {
  QWidget lonely;
  EXPECT_FALSE(ForwardContextMenu(&lonely, nullptr, QPoint(1, 1)));
  QWidget plain;
  QWidget child(&plain);
  EXPECT_FALSE(ForwardContextMenu(&child, nullptr, QPoint(1, 1)));
  EXPECT_FALSE(ForwardContextMenu(nullptr, nullptr, QPoint(1, 1)));
}

}  // namespace
