// The event page over 1,000,000 events of 2,999 devices in its date range: one
// device's count and first page, all devices' count and first page, and the last page
// of all devices. The server comes from WATTLORE_TEST_DB_* (scripts/test-db); a private
// database is made for the run and dropped afterwards.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTreeWidget>
#include <clocale>

#include "HisEventDlg.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"

namespace {

constexpr int kEvents = 1000000, kDevices = 2999;
wtest::SchemaDatabase* g_schema = nullptr;
CVxDB* g_db = nullptr;
AreaArray g_areas;
DeviceArray g_devices;

bool Prepare() {
  auto server = wtest::FindTestDatabase();
  if (!server) return false;
  g_schema = new wtest::SchemaDatabase(*server, wtest::SchemaDatabase::kSchema);
  if (!g_schema->Error().empty()) return false;
  // 2,999 UPS units in 30 areas; the event's device, alarm and value spread evenly,
  // one event every 20 seconds from 2026-12-18 on (about 8 months, all in range).
  const std::string sql =
      "DELETE FROM t_warndefine;"
      "INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, wd_name, wd_cancelname, wd_level, wd_cancellevel) VALUES "
      "(1, 6, -1, 'Mains failure', 'Mains restored', 4, 1), (2, 20, -1, 'Battery low', 'Battery normal', 3, 1),"
      "(3, 25, -1, 'Overload', 'Overload cleared', 2, 2), (4, 995, -1, 'Communication lost', 'Communication restored',"
      " 3, 1);"
      "INSERT INTO t_area (a_id, a_name, a_preid) SELECT 3000 + seq, CONCAT('Area ', seq), 3000 FROM seq_1_to_30;"
      "INSERT INTO t_ambrel (ab_id, ab_name, ab_t_id, a_id, ab_enable) SELECT seq, CONCAT('UPS-', seq), 1, "
      "3001 + seq % 30, 1 FROM seq_1_to_2999;"
      "INSERT INTO t_eventlist (ab_id, wd_id, el_value, el_time) SELECT 1 + seq % 2999, ELT(1 + seq % 4, 6, 20, 25, "
      "995), (seq DIV 4) % 2, TIMESTAMPADD(SECOND, 20 * seq, '2026-12-18 00:00:00') FROM seq_1_to_" +
      std::to_string(kEvents);
  if (!g_schema->Execute(sql).empty()) return false;
  for (int a = 1; a <= 30; ++a) g_areas.push_back({3000 + a, "Area " + std::to_string(a), 3000, 100, ""});
  for (int d = 1; d <= kDevices; ++d) {
    tag_simdev_info dev;
    dev.ab_id = d;
    dev.ab_name = "UPS-" + std::to_string(d);
    dev.a_id = 3001 + d % 30;
    dev.ab_t_id = 1;
    dev.ab_enable = 1;
    g_devices.push_back(dev);
  }
  g_db = new CVxDB;
  return g_db->Connect(g_schema->Name().c_str(), server->Server().c_str(), server->user.c_str(),
                       server->password.c_str()) == 1;
}

struct Page {
  Page() {
    dlg.SetDB(g_db);
    dlg.SetInfo(0, &g_areas, &g_devices);
    dlg.OnInitDialog();
    dlg.TypeCombo()->setCurrentIndex(0);  // all events
    dlg.StartPicker()->setDate(QDate(2026, 12, 18));
    dlg.EndPicker()->setDate(QDate(2027, 12, 31));
  }
  CHisEventDlg dlg;
};

void Show(benchmark::State& state, int id, int expected) {
  Page page;
  for (auto _ : state) {
    page.dlg.ShowDlgWindow(id, 5, 1);
    if (page.dlg.m_nRecordCount != expected || page.dlg.List()->topLevelItemCount() != 25)
      state.SkipWithError("wrong count or page");
  }
}

void BM_OneDevice(benchmark::State& state) { Show(state, 17, kEvents / kDevices + (17 <= kEvents % kDevices ? 1 : 0)); }
BENCHMARK(BM_OneDevice)->Unit(benchmark::kMillisecond);

void BM_AllDevices(benchmark::State& state) { Show(state, 3000, kEvents); }
BENCHMARK(BM_AllDevices)->Unit(benchmark::kMillisecond);

void BM_AllDevicesLastPage(benchmark::State& state) {
  Page page;
  page.dlg.ShowDlgWindow(3000, 5, 1);
  for (auto _ : state) {
    page.dlg.OnCommand(CHisEventDlg::IDC_BUTTON_LAST);
    state.PauseTiming();
    if (page.dlg.m_nCurPage != kEvents / 25) state.SkipWithError("not on the last page");
    page.dlg.OnCommand(CHisEventDlg::IDC_BUTTON_FIRST);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AllDevicesLastPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  if (!Prepare()) {
    fprintf(stderr, "no test database (scripts/test-db start; . $WATTLORE_TEST_DB_DIR/env)\n");
    delete g_schema;
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  delete g_db;
  delete g_schema;
  return 0;
}
