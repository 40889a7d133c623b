// The diagram plug-in: a list-page refresh that replays 200 cached values of the
// shown device, and one repaint pass of the status page. Both need the test database
// (WATTLORE_TEST_DB_*, scripts/test-db); they are skipped without it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <clocale>
#include <fstream>
#include <memory>

#include "Pages.h"
#include "PlugDlg.h"
#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/SchemaDatabase.h"

namespace {

constexpr int kType = 20, kDev = 7, kParams = 200;

std::unique_ptr<wtest::SchemaDatabase> g_schema;
std::string g_home;

bool PrepareDatabase() {
  if (g_schema) return g_schema->Error().empty();
  auto server = wtest::FindTestDatabase();
  if (!server) return false;
  g_schema = std::make_unique<wtest::SchemaDatabase>(*server);
  if (!g_schema->Error().empty()) return false;
  std::string sql =
      "INSERT INTO t_ambrel_type (ab_t_id, ab_t_name, ab_t_enable, ab_t_dllname) VALUES (20, 'Diagram', 1, "
      "'Wtx_PemticPW');"
      "INSERT INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_ip) VALUES (7, 'UPS-D', 107, 20, 3001, "
      "'127.0.0.17');"
      "INSERT INTO t_listshowtype (ls_id, ab_t_id, ls_name, ls_type) VALUES (2001, 20, 'Input', 1);"
      "INSERT INTO t_status (ab_t_id, p_id, s_value1, s_mask, s_name, s_level) VALUES (20, 5000, 1, 5, 'Fault', 2);"
      "INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, ls_type, p_fielddesc, p_unit, p_adjustk, p_listshow)"
      " VALUES ";
  for (int i = 0; i < kParams; ++i)
    sql += std::string(i ? "," : "") + "(" + std::to_string(9000 + i) + "," + std::to_string(5000 + i) +
           ",6,20,1,'Value " + std::to_string(i) + "','V',0.1,1)";
  if (!g_schema->Execute(sql).empty()) return false;
  std::ofstream(g_home + "/WattloreSE.ini") << "[DATABASE]\r\nDB_NAME=" << g_schema->Name() << "\r\nDB_HOST="
                                            << server->Server() << "\r\nDB_USER=" << server->user
                                            << "\r\nDB_PASS=" << server->password << "\r\n";
  return true;
}

struct Rig {
  QWidget parent;
  std::unique_ptr<WtxPemtic::CPlugDlg> dlg;
  bool ok = false;
  Rig() {
    parent.resize(1000, 664);
    dlg = std::make_unique<WtxPemtic::CPlugDlg>(&parent);
    ok = dlg->Init(&parent, kType);
    if (!ok) return;
    dlg->MoveWindow(QRect(0, 0, 1000, 640));
    // Every parameter present, each with a value.
    CVxkDataGroup group;
    DWORD words[2048] = {};
    for (int i = 0; i < kParams; ++i) {
      const int b = 5000 + i - 1;
      words[b / 32] |= 1u << (b % 32);
      group.Add(static_cast<long>(2200 + i), VxMakeDataID(kDev, 6, 5000 + i));
    }
    for (int w = 0; w < 2048; ++w)
      if (words[w]) group.Add(static_cast<long>(static_cast<int32_t>(words[w])), VxMakeDataID(kDev, 6, 29441 + w));
    dlg->SetData(group);
    parent.show();
  }
};

// SetView(3): the list page shows and the 200 cached values are replayed into it.
void BM_ListRefresh(benchmark::State& state) {
  if (!PrepareDatabase()) return state.SkipWithError("no test database");
  Rig rig;
  if (!rig.ok) return state.SkipWithError("container init failed");
  rig.dlg->Show(0, kDev, 3, 5);
  for (auto _ : state) rig.dlg->SetView(3);
  state.counters["values"] = kParams;
}
BENCHMARK(BM_ListRefresh)->Unit(benchmark::kMillisecond);

// One repaint of the status page with its lists, readings and the controls there are.
void BM_StatusRepaint(benchmark::State& state) {
  if (!PrepareDatabase()) return state.SkipWithError("no test database");
  Rig rig;
  if (!rig.ok) return state.SkipWithError("container init failed");
  rig.dlg->Show(0, kDev, 1, 5);
  QWidget* page = rig.dlg->GetStatusPage();
  state.counters["children"] = static_cast<double>(page->findChildren<QWidget*>().size());
  for (auto _ : state) {
    QPixmap shot = page->grab();
    benchmark::DoNotOptimize(shot);
  }
}
BENCHMARK(BM_StatusRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/wattlore-pemtic-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  g_home = folder;
  setenv("WATTLORE_HOME", folder, 1);
  setenv("WATTLORE_IPC_PREFIX", ("pemticbench" + std::to_string(getpid()) + ".").c_str(), 1);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_schema.reset();
  return 0;
}
