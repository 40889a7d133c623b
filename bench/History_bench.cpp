// The history record page over one device with 1,000,000 rows of 20 value columns in
// its date range: showing the device (count and page 1), going to the last page, and
// the print preview of a device with 10,000 rows. The server comes from
// WATTLORE_TEST_DB_* (scripts/test-db); a private database is made for the run and
// dropped afterwards.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTreeWidget>
#include <clocale>
#include <memory>

#include "GridCtrl.h"
#include "HistoryDlg.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kPrintRows = 10000;
constexpr int kColumns = 20;
wtest::SchemaDatabase* g_schema = nullptr;
CVxDB* g_db = nullptr;
AreaArray g_areas{{3000, "All Devices", 0, 100, ""}, {3001, "一号机房", 3000, 100, ""}};
DeviceArray g_devices{{7, "UPS-7", "7", 3001, -2, 50, -2, 1}, {9, "UPS-9", "9", 3001, -2, 50, -2, 1}};

bool Prepare() {
  auto server = wtest::FindTestDatabase();
  if (!server) return false;
  g_schema = new wtest::SchemaDatabase(*server, wtest::SchemaDatabase::kSchema);
  if (!g_schema->Error().empty()) return false;
  std::string columns, values, params;
  for (int c = 1; c <= kColumns; ++c) {
    columns += ", V" + std::to_string(c) + " DOUBLE";
    values += ", (seq * " + std::to_string(c) + ") % 40000";
    params += std::string(c == 1 ? "" : ",") + "(" + std::to_string(9000 + c) + "," + std::to_string(c) +
              ",6,50,50,'V" + std::to_string(c) + "',7,'Value " + std::to_string(c) + "',0.01)";
  }
  std::string names;
  for (int c = 1; c <= kColumns; ++c) names += ",V" + std::to_string(c);
  std::string sql =
      "create table t_bench_history (h_id INTEGER NOT NULL PRIMARY KEY AUTO_INCREMENT, ab_id INT, h_datetime "
      "DATETIME" +
      columns +
      ");"
      "create index ix_bench_dev on t_bench_history (ab_id, h_datetime);"
      "create index ix_bench_row on t_bench_history (ab_id, h_id);"
      "insert into t_devtype (dt_id,dt_name,dt_historytable) values (50,'Bench UPS','t_bench_history');"
      "insert into t_ambrel_manage (ab_t_id,dt_id,abm_index) values (50,50,1);"
      "insert into t_ambrel (ab_id,ab_name,ab_t_id,a_id) values (7,'UPS-7',50,3001),(9,'UPS-9',50,3001);"
      "insert into t_param (p_index,p_id,p_cmdup,ab_t_id,dt_id,p_fieldname,p_fieldtype,p_fielddesc,p_adjustk) "
      "values " +
      params +
      ";"
      "insert into t_bench_history (ab_id,h_datetime" +
      names + ") select 7, '2026-01-01' + interval seq * 20 second" + values + " from seq_1_to_" +
      std::to_string(kRows) +
      ";"
      "insert into t_bench_history (ab_id,h_datetime" +
      names + ") select 9, '2026-01-01' + interval seq * 60 second" + values + " from seq_1_to_" +
      std::to_string(kPrintRows) + ";analyze table t_bench_history";
  std::string error = g_schema->Execute(sql);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  g_db = new CVxDB;
  return g_db->Connect(g_schema->Name().c_str(), server->Server().c_str(), server->user.c_str(),
                       server->password.c_str()) == 1;
}

std::unique_ptr<CHistoryDlg> Page() {
  auto page = std::make_unique<CHistoryDlg>();
  page->SetDB(g_db);
  page->SetInfo(3000, &g_areas, &g_devices);
  page->StartDate()->setDate(QDate(2026, 1, 1));
  page->EndDate()->setDate(QDate(2026, 12, 31));
  return page;
}

long MaxRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_CountAndFirstPage(benchmark::State& state) {
  auto page = Page();
  for (auto _ : state) {
    page->ShowDlgWindow(7, 5, 1);
    if (page->RecordCount() != kRows || page->List()->topLevelItemCount() != 25) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_CountAndFirstPage)->Unit(benchmark::kMillisecond);

void BM_LastPage(benchmark::State& state) {
  auto page = Page();
  page->ShowDlgWindow(7, 5, 1);
  for (auto _ : state) {
    page->OnCommand(CHistoryDlg::IDC_LAST);
    state.PauseTiming();
    if (page->CurrentPage() != kRows / 25 || page->List()->topLevelItemCount() != 25)
      state.SkipWithError("not on the last page");
    page->OnCommand(CHistoryDlg::IDC_FIRST);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LastPage)->Unit(benchmark::kMillisecond);

// Reading every row into the grid and sizing it (`pages` 0), and with the preview's
// drawing of every page (1).
void BM_PrintPreview(benchmark::State& state) {
  auto page = Page();
  page->ShowDlgWindow(9, 5, 1);
  int pages = 0;
  const bool draw = state.range(0) != 0;
  page->Grid()->runPreview = [&](QPrintPreviewDialog& dlg) {
    if (!draw) return 0;
    auto* view = dlg.findChild<QPrintPreviewWidget*>();
    view->updatePreview();
    pages = view->pageCount();
    return 0;
  };
  long before = MaxRssKiB();
  for (auto _ : state) {
    page->OnButtonHisPrintView();
    if (page->Grid()->GetRowCount() != kPrintRows + 1 || (draw && pages < 2)) state.SkipWithError("wrong preview");
  }
  state.counters["pages"] = pages;
  state.counters["peak_rss_growth_MiB"] = double(MaxRssKiB() - before) / 1024.0;
}
BENCHMARK(BM_PrintPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  if (!Prepare()) {
    std::fprintf(stderr, "no test database (run scripts/test-db start and source its env)\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g_db;
  delete g_schema;
  return 0;
}
