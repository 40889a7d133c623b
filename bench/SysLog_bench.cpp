// The system log dialog over a log of 100,000 rows: opening it, reading the last page
// (4,000) and opening the print preview of every row. The server comes from
// WATTLORE_TEST_DB_* (scripts/test-db); a private database is made for the run and
// dropped afterwards.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <clocale>
#include <memory>

#include "MonitorEnv.h"
#include "SysLogDlg.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"

namespace {

constexpr int kRows = 100000;
wtest::SchemaDatabase* g_schema = nullptr;
CVxDB* g_db = nullptr;

bool Prepare() {
  auto server = wtest::FindTestDatabase();
  if (!server) return false;
  g_schema = new wtest::SchemaDatabase(*server, wtest::SchemaDatabase::kSchemaAndFixtures);
  if (!g_schema->Error().empty()) return false;
  QDateTime start(QDate(2026, 12, 18), QTime(0, 0));
  for (int from = 0; from < kRows; from += 5000) {
    std::string sql = "insert into t_systemlog (sl_objectid,u_id,sl_occurtime,sl_memo) values ";
    for (int i = from; i < from + 5000; ++i) {
      sql += std::string(i == from ? "" : ",") + "(" + std::to_string(i % 40) + "," + std::to_string(i % 3 ? 8 : 1) +
             ",'" + start.addSecs(6 * i).toString("yyyy-MM-dd HH:mm:ss").toStdString() +
             "','修改设备参数: UPS-机房A 第" + std::to_string(i) + "号')";
    }
    if (!g_schema->Execute(sql).empty()) return false;
  }
  g_db = new CVxDB;
  return g_db->Connect(g_schema->Name().c_str(), server->Server().c_str(), server->user.c_str(),
                       server->password.c_str()) == 1;
}

void Open(CSysLogDlg& dlg) {
  dlg.m_pDB = g_db;
  dlg.m_nUserID = 1;
  dlg.OnInitDialog();
}

void BM_OpenDialog(benchmark::State& state) {
  for (auto _ : state) {
    CSysLogDlg dlg;
    Open(dlg);
    if (dlg.Total() != kRows) state.SkipWithError("wrong total");
  }
}
BENCHMARK(BM_OpenDialog)->Unit(benchmark::kMillisecond);

void BM_LastPage(benchmark::State& state) {
  CSysLogDlg dlg;
  Open(dlg);
  for (auto _ : state) {
    dlg.OnCommand(CSysLogDlg::IDC_LAST);
    state.PauseTiming();
    if (dlg.CurrentPage() != kRows / 25) state.SkipWithError("not on the last page");
    dlg.OnCommand(CSysLogDlg::IDC_FIRST);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LastPage)->Unit(benchmark::kMillisecond);

// Reading every row into the print list, building the preview and drawing its first page.
void BM_OpenPrintPreview(benchmark::State& state) {
  CSysLogDlg dlg;
  Open(dlg);
  int pages = 0;
  dlg.runPreview = [&](CPrintPreviewDlg& preview) {
    preview.OnInitDialog();
    preview.PageWnd()->RenderPage();
    pages = preview.Pages();
    return 0;
  };
  for (auto _ : state) {
    dlg.OnPrint();
    if (pages != CPrintPreviewDlg::PagesFor(kRows)) state.SkipWithError("wrong page count");
  }
}
BENCHMARK(BM_OpenPrintPreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  MonitorEnv().now = [] { return time_t(QDateTime(QDate(2026, 12, 27), QTime(12, 0)).toSecsSinceEpoch()); };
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
