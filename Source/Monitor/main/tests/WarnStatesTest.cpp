#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "StatesRig.h"
#include "VxDB.h"
#include "WarnStates.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using mtest::RecordingBar;
using mtest::RecordingTree;
using mtest::RecordingView;

constexpr UINT Id(int dev, int code) { return (static_cast<UINT>(dev) << 20) | 0xF0000u | static_cast<UINT>(code); }

class StatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    devices = {{1, "UPS-A", "101", 3001, -3, 1, 0, 1}, {2, "UPS-B", "102", 3001, -3, 10, 0, 1},
               {3, "Battery-C", "103", 3002, -3, 12, 0, 1}};
    for (auto& d : devices) types[d.ab_id] = d.ab_t_id;
  }
  // A handler on `db`; withTree false leaves the tree (and the view) out.
  void Make(CVxDB* db, bool withTree = true) {
    CWarnStates::Links links;
    links.devices = &devices;
    links.treePoints = &points;
    links.idTypes = &types;
    links.db = [db] { return db; };
    links.tree = [this, withTree]() -> IDeviceTree* { return withTree ? &tree : nullptr; };
    links.view = [this, withTree]() -> IMonitorView* { return withTree ? &view : nullptr; };
    links.bar = [this]() -> IAlarmBar* { return &bar; };
    links.now = [] { return time_t(45296); };  // 1970-01-01 12:34:56 UTC
    links.showLinkLost = [this](const std::string& text, const std::string& caption) {
      boxes.push_back(caption + "|" + text);
    };
    states = std::make_unique<CWarnStates>(std::move(links));
  }
  bool Connect(const wtest::TestDatabase& server, wtest::SchemaDatabase& db) {
    return cvx.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()) != 0;
  }
  const tag_simdev_info& Dev(int id) {
    for (auto& d : devices)
      if (d.ab_id == id) return d;
    throw std::runtime_error("no device");
  }
  void Send(std::initializer_list<std::pair<UINT, int>> items, bool asShort = true) {
    CVxkDataGroup g;
    for (auto [id, v] : items)
      if (asShort)
        g.Add(static_cast<short>(v), id);
      else
        g.Add(v, id);
    states->OnEngineData(&g, 0);
  }

  DeviceArray devices;
  TreePointMap points;
  std::unordered_map<int, int> types;
  RecordingTree tree;
  RecordingView view;
  RecordingBar bar;
  std::vector<std::string> boxes;
  CVxDB cvx;
  std::unique_ptr<CWarnStates> states;
};

struct Step {
  const char* what;
  int dev;
  UINT id;
  int value;
  // Expected afterwards: the device record, and the bar row (none when barText is null).
  int state, level;
  const char* barText;
  int barLevel;
  const char* barTime;  // "now" for the current time
};

TEST_F(StatesTest, SequenceOfRaisesCancelsAndLinkStates) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(mtest::kStateDefinitions), "");
  ASSERT_TRUE(Connect(server, db));
  Make(&cvx);
  states->LoadContinueDefine();
  states->LoadWarnDefine();
  const char* now = "1970-01-01 12:34:56";
  const Step steps[] = {
      {"raise 5", 1, Id(1, 5), 1, 3, 2, "N5; ", 2, now},
      {"raise 7: both names, the higher level", 1, Id(1, 7), 1, 3, 4, "N5; N7; ", 4, now},
      {"raise 7 again: no duplicate", 1, Id(1, 7), 1, 3, 4, "N5; N7; ", 4, now},
      {"cancel 5: 7 alone, its open interval", 1, Id(1, 5), 0, 1, 4, "N7; ", 4, "2024-3-6 7:3:9"},
      {"cancel the last", 1, Id(1, 7), 0, -2, -2, "", 0, "1970-1-1 0:0:0"},
      {"a signal row names the alarm", 1, Id(1, 9), 1, 2, 3, "Door open; ", 3, now},
      {"999 hides the others", 1, Id(1, 999), 1, 9, 3, "Bypass; ", 3, now},
      {"cancel 999", 1, Id(1, 999), 0, 2, 3, "Door open; ", 3, "1970-1-1 0:0:0"},
      {"a continue alarm is never shown", 1, Id(1, 8), 1, 2, 3, nullptr, 0, nullptr},
      {"a name like a format shows as it stands", 1, Id(1, 11), 1, 2, 3, "Door open; %s%n; ", 3, now},
      {"cancel 9", 1, Id(1, 9), 0, 1, 2, "%s%n; ", 2, "1970-1-1 0:0:0"},
      {"battery 1 of kind 3", 3, Id(3, 3), 1, 5, 3, "Battery 1 voltage high; ", 3, now},
      {"batteries 1 and 2 of kind 3", 3, Id(3, 10), 1, 5, 3, "Battery 1,2 voltage high; ", 3, now},
      {"link 1 changes nothing", 3, Id(3, 0x1005), 1, 5, 3, nullptr, 0, nullptr},
      {"link 0 recomputes from the raised alarms", 3, Id(3, 0x1005), 0, 5, 3, nullptr, 0, nullptr},
      {"link 0 at level 0 is normal", 2, Id(2, 0x1005), 0, -2, -2, nullptr, 0, nullptr},
      {"another kind is ignored", 1, (1u << 20) | 0x60005u, 0, 1, 2, nullptr, 0, nullptr},
      {"alarm counts are ignored", 1, Id(1, 0x1000), 0, 1, 2, nullptr, 0, nullptr},
      {"code 0 is no alarm", 1, Id(1, 0), 0, 1, 2, nullptr, 0, nullptr},
      {"code 1000 is no alarm", 1, Id(1, 1000), 0, 1, 2, nullptr, 0, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    size_t rows = bar.rows.size(), calls = tree.calls.size();
    Send({{s.id, s.value}});
    EXPECT_EQ(Dev(s.dev).dev_state, s.state);
    EXPECT_EQ(Dev(s.dev).warn_level, s.level);
    if (!s.barText) {
      EXPECT_EQ(bar.rows.size(), rows);
      continue;
    }
    ASSERT_EQ(bar.rows.size(), rows + 1);
    const auto& row = bar.rows.back();
    EXPECT_EQ(row.dev, s.dev);
    EXPECT_EQ(row.wd, static_cast<int>(s.id & 0xFFFF));
    EXPECT_EQ(row.level, s.barLevel);
    EXPECT_EQ(row.text, s.barText);
    EXPECT_EQ(row.time, s.barTime);
    // The tree and the view see the same state; no tree point is written while the tree exists.
    ASSERT_EQ(tree.calls.size(), calls + 1);
    EXPECT_EQ(tree.calls.back(), std::to_string(s.state) + ",11," + std::to_string(s.dev) + "," +
                                     std::to_string(s.level) + "," + s.barText);
    EXPECT_EQ(view.items.back(), std::make_pair(s.dev, s.level));
  }
  EXPECT_EQ(tree.calls.back(), "-2,11,2,-2,");
  EXPECT_TRUE(points.empty());
}

TEST_F(StatesTest, UnknownDeviceWritesOneWatchLineAndChangesNothing) {
  Make(nullptr);
  wtest::WatchCapture watch;
  DeviceArray before = devices;
  Send({{Id(77, 5), 1}});
  EXPECT_EQ(watch.Count("can't get ambrel type ID and return,ambrelID:77"), 1u);
  EXPECT_TRUE(bar.rows.empty());
  EXPECT_TRUE(tree.calls.empty());
  for (size_t i = 0; i < devices.size(); ++i) EXPECT_EQ(devices[i].dev_state, before[i].dev_state);
}

TEST_F(StatesTest, StartValuesWriteTreePointsAndCallNoTree) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(mtest::kStateDefinitions), "");
  ASSERT_TRUE(Connect(server, db));
  Make(&cvx);
  states->LoadContinueDefine();
  states->LoadWarnDefine();
  CVxkDataGroup start;
  start.Add(1, Id(1, 7));        // an int at start
  start.Add(1.0f, Id(1, 5));     // any number type is converted
  start.Add("1", Id(3, 3));      // a text is no number: 0, a cancel
  start.Add(0, Id(2, 0x1005));
  start.Add(1, Id(1, 0x1003));   // no box at start
  states->ApplyStartValues(start);
  EXPECT_TRUE(tree.calls.empty());
  EXPECT_TRUE(view.items.empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Dev(1).warn_level, 4);
  EXPECT_EQ(Dev(1).dev_state, 3);
  ASSERT_EQ(points.count(1), 1u);
  EXPECT_EQ(points[1].warn_text, "N7; N5; ");
  EXPECT_EQ(points[1].state, -3);
  EXPECT_EQ(points[1].id, 1);
  EXPECT_EQ(points[2].warn_text, "");
  EXPECT_EQ(Dev(2).warn_level, -2);
  EXPECT_EQ(Dev(3).warn_level, -2);
  // The bar hears of the start values too.
  EXPECT_EQ(bar.rows.size(), 3u);
}

TEST_F(StatesTest, WithoutTreeTheTreePointsCarryTheState) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(mtest::kStateDefinitions), "");
  ASSERT_TRUE(Connect(server, db));
  Make(&cvx, false);
  states->LoadWarnDefine();
  Send({{Id(1, 5), 1}});
  EXPECT_EQ(points[1].warn_text, "N5; ");
  EXPECT_TRUE(view.items.empty());
}

TEST_F(StatesTest, LinkLostBoxOnceWhileOpenAndStatesStillApplied) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(mtest::kStateDefinitions), "");
  ASSERT_TRUE(Connect(server, db));
  Make(&cvx);
  states->LoadWarnDefine();
  CVxkDataGroup g;
  g.Add(1, Id(0, 0x1003));
  g.Add(static_cast<short>(1), Id(1, 5));
  states->OnEngineData(&g, 0);
  states->OnEngineData(&g, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find('|')), "system information");
  EXPECT_NE(boxes[0].find("Communication disconnection between the client side and the service end!\r\n"),
            std::string::npos);
  EXPECT_EQ(Dev(1).warn_level, 2);
  Send({{Id(0, 0x1003), 0}}, false);  // 0 is no loss
  states->LinkBoxClosed();
  EXPECT_EQ(boxes.size(), 1u);
  states->OnEngineData(&g, 0);
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(StatesTest, DeviceChangesKeepTheStateObjectsAndTellTheBar) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute(mtest::kStateDefinitions), "");
  ASSERT_TRUE(Connect(server, db));
  Make(&cvx);
  states->LoadWarnDefine();
  ASSERT_NE(states->State(3), nullptr);
  EXPECT_EQ(states->State(3)->KindFormat(3), "Battery 1 voltage high");
  EXPECT_EQ(states->State(1)->KindFormat(3), "");  // only battery monitors have kinds
  EXPECT_EQ(states->State(7), nullptr);
  states->UpdateDevWarnState(7, 1, 0);
  ASSERT_NE(states->State(7), nullptr);
  EXPECT_EQ(states->State(7)->TypeID(), 1);
  states->UpdateDevWarnState(7, 1, 1);  // a change keeps it
  EXPECT_NE(states->State(7), nullptr);
  states->UpdateDevWarnState(7, 1, 2);
  EXPECT_EQ(states->State(7), nullptr);
  EXPECT_EQ(bar.notices, (std::vector<std::string>{"7,1,0", "7,1,1", "7,1,2"}));
}

TEST_F(StatesTest, DefinitionLoadFailures) {
  {
    Make(nullptr);
    wtest::WatchCapture watch;
    states->LoadWarnDefine();
    EXPECT_TRUE(watch.Reported());
    EXPECT_TRUE(watch.Contains("数据库逻辑组件没有初始化！　"));
  }
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("DROP TABLE t_warndefine"), "");
  ASSERT_TRUE(Connect(server, db));
  Make(&cvx);
  wtest::WatchCapture watch;
  states->LoadContinueDefine();
  states->LoadWarnDefine();
  EXPECT_TRUE(watch.Contains("m_pDB->Open(select wd_warnfirst,wd_id,ab_t_id,dt_id,wd_name,wd_level\t\t\tFROM  "
                             "t_warndefine \twhere ab_t_id=1 order by wd_index) -------------------------->fail!"));
  // No state objects: every alarm leaves its device normal.
  EXPECT_EQ(states->State(1), nullptr);
  Send({{Id(1, 6), 1}});
  EXPECT_EQ(Dev(1).warn_level, -2);
  EXPECT_EQ(bar.rows.back().level, 0);
}

struct InfoCase {
  int level, state;
};

class DevInfoTest : public StatesTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(DevInfoTest, LevelAndStatePackAndUnpack) {
  Make(nullptr);
  ASSERT_EQ(states->SetDevInfo(2, GetParam().state, GetParam().level), 1);
  int packed = states->GetDevInfo(2, 0);
  EXPECT_EQ(packed >> 16, GetParam().level);
  EXPECT_EQ(static_cast<short>(packed & 0xFFFF), GetParam().state);
  EXPECT_EQ(states->GetDevInfo(2, 1), 3001);
  EXPECT_EQ(states->GetDevInfo(2, 2), (10 << 16) | 3001);
  EXPECT_EQ(states->GetDevInfo(99, 0), 0);
  EXPECT_EQ(states->SetDevInfo(99, 1, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DevInfoTest,
                         ::testing::Values(InfoCase{-2, -2}, InfoCase{0, -3}, InfoCase{4, 9}, InfoCase{2, 0},
                                           InfoCase{3, -1}));

struct KindCase {
  const char* name;
  const char* batteries;
  const char* expected;
};

class KindFormatTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindFormatTest, EveryOneIsTheBatteryList) {
  EXPECT_EQ(CDevWarnState::FormatKind(GetParam().name, GetParam().batteries), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, KindFormatTest,
                         ::testing::Values(KindCase{"Battery 1 voltage high", "3,5", "Battery 3,5 voltage high"},
                                           KindCase{"电池1电压高", "1,2", "电池1,2电压高"},
                                           KindCase{"%s%n 1 %d", "7", "%s%n 7 %d"},
                                           KindCase{"No number", "4", "No number"}, KindCase{"", "4", ""}));

}  // namespace
