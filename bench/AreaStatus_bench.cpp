// The area status list at its largest: a refill over 3,000 listed devices (one query,
// rows, pictures, the shown view's layout) and 3,000 level changes that each change a
// device's colour, with the refill of the next blink tick. The server comes from
// WATTLORE_TEST_DB_* (scripts/test-db); a private database is made for the run and
// dropped afterwards.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTimer>
#include <clocale>
#include <memory>

#include "AreaStatusDlg.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"

namespace {

constexpr int kDevices = 3000;
wtest::TempProgramFolder* g_folder = nullptr;
wtest::SchemaDatabase* g_schema = nullptr;
CVxDB* g_db = nullptr;
AreaArray g_areas;
DeviceArray g_devices;
TreePointMap g_points;

// A third of the devices in warning, a sixth in alarm, the rest normal or silent.
int LevelOf(int i) {
  static const int levels[] = {4, 2, 3, -2, 0, -2};
  return levels[i % 6];
}

bool Prepare() {
  auto server = wtest::FindTestDatabase();
  if (!server) return false;
  g_folder = new wtest::TempProgramFolder;
  g_schema = new wtest::SchemaDatabase(*server, wtest::SchemaDatabase::kSchema);
  if (!g_schema->Error().empty()) return false;
  for (int from = 1; from <= kDevices; from += 500) {
    std::string sql = "insert into t_ambrel (ab_id,ab_name,ab_code,ab_t_id,a_id,ab_ip,ab_savetime,ab_enable,ab_memo) values ";
    for (int i = from; i < from + 500; ++i) {
      const int type = i % 3 == 0 ? 12 : i % 3 == 1 ? 1 : 10;
      sql += std::string(i == from ? "" : ",") + "(" + std::to_string(i) + ",'机房UPS-" + std::to_string(i) + "'," +
             std::to_string(1000 + i) + "," + std::to_string(type) + ",3001,'10.0." + std::to_string(i / 250) + "." +
             std::to_string(i % 250 + 1) + "',5,1,'二楼')";
      tag_simdev_info d;
      d.ab_id = i;
      d.ab_name = "机房UPS-" + std::to_string(i);
      d.a_id = 3001;
      d.ab_t_id = type;
      d.warn_level = LevelOf(i);
      g_devices.push_back(d);
    }
    if (!g_schema->Execute(sql).empty()) return false;
  }
  g_areas = {{3000, "所有设备", 0, 100, ""}, {3001, "一楼机房", 3000, 100, ""}};
  g_db = new CVxDB;
  return g_db->Connect(g_schema->Name().c_str(), server->Server().c_str(), server->user.c_str(),
                       server->password.c_str()) == 1;
}

std::unique_ptr<CAreaStatusDlg> Open() {
  auto page = std::make_unique<CAreaStatusDlg>();
  page->SetDB(g_db);
  page->SetInfo(3000, &g_areas, &g_devices, &g_points);
  page->BlinkTimer()->stop();
  page->resize(1000, 700);
  page->ShowDlgWindow(3000, 5, 1);
  page->OnCommand(CAreaStatusDlg::ID_DETAILS, 0);
  QApplication::processEvents();
  return page;
}

void BM_Refill(benchmark::State& state) {
  auto page = Open();
  for (auto _ : state) {
    page->InitData();
    QApplication::processEvents();  // the shown view lays the rows out and paints
    if (page->Model()->rowCount() != kDevices) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_Refill)->Unit(benchmark::kMillisecond);

void BM_UpdateEveryDevice(benchmark::State& state) {
  auto page = Open();
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (tag_simdev_info& d : g_devices) {
      // Every change moves the device to another colour.
      d.warn_level = d.warn_level == 4 ? -2 : 4;
      page->UpdateItem(d.ab_id, d.warn_level);
    }
    page->OnTimer(CAreaStatusDlg::kBlinkTimer);
    QApplication::processEvents();
    if (page->IsDirty() || page->Model()->rowCount() != kDevices) state.SkipWithError("not refilled");
  }
  for (tag_simdev_info& d : g_devices) d.warn_level = LevelOf(d.ab_id);
}
BENCHMARK(BM_UpdateEveryDevice)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (!Prepare()) {
    std::fprintf(stderr, "no test database (scripts/test-db start; . $WATTLORE_TEST_DB_DIR/env)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g_db;
  delete g_schema;
  delete g_folder;
  return 0;
}
