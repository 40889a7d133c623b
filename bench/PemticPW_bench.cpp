// The diagram plug-in: a list-page refresh that replays 200 cached values of the
// shown device, one repaint pass of the status page, a pass of a 100-control diagram
// as a 1 Hz update does it, and the CPU of the status page's animated pipes over 10 s.
// The display-control libraries are registered in the benchmark's program folder.
// The page benchmarks need the test database (WATTLORE_TEST_DB_*, scripts/test-db);
// they are skipped without it.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <clocale>
#include <fstream>
#include <memory>

#include "Controls.h"
#include "Pages.h"
#include "PlugDlg.h"
#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "tests/ControlLibraries.h"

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

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The process's CPU while the event loop runs for `ms`, in % of one core.
double CpuPercentOver(int ms) {
  const double c0 = CpuSeconds();
  QElapsedTimer wall;
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  return 100.0 * (CpuSeconds() - c0) / (double(wall.elapsed()) / 1000.0);
}

// The display-control libraries copied into the program folder, their classes
// registered there.
void RegisterControls() {
  static const bool done = diagtest::InstallControlLibraries(CONTROL_MODULES, g_home + "/");
  (void)done;
}

struct Rig {
  QWidget parent;
  std::unique_ptr<WtxPemtic::CPlugDlg> dlg;
  bool ok = false;
  Rig() {
    RegisterControls();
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

// One repaint of the status page with its lists, readings and display controls.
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

// A diagram of 100 display controls of the status page's kinds (caption and battery
// boxes, the three pipes, state lamps, callout frames), each from its stored design.
// One pass is what a 1 Hz update does: a new value into every control, then the
// page's repaint; its time per second is the update's share of a core.
void BM_Diagram100Pass(benchmark::State& state) {
  RegisterControls();
  using namespace WtxPemtic;
  QWidget page;
  page.resize(1000, 640);
  std::vector<std::unique_ptr<CUpsGenericCtrl>> boxes;
  std::vector<std::unique_ptr<CUpsBatteryCtrl>> batteries;
  std::vector<std::unique_ptr<CLeftTopPipeFlow>> lefts;
  std::vector<std::unique_ptr<CRightTopPipeFlow>> rights;
  std::vector<std::unique_ptr<CVerPipeFlow>> verticals;
  std::vector<std::unique_ptr<CFlipImageCtrl>> lamps;
  std::vector<std::unique_ptr<CArrowCtrl>> arrows;
  int placed = 0, made = 0;
  // Ten columns of 100 x 64 px cells.
  auto cell = [&](QSize size) {
    const QRect r(QPoint((placed % 10) * 100, (placed / 10) * 64), size);
    ++placed;
    return r;
  };
  auto add = [&](auto& list, int id, QSize size) {
    list.push_back(std::make_unique<typename std::decay_t<decltype(list)>::value_type::element_type>());
    made += list.back()->Create(&page, id, cell(size)) ? 1 : 0;
  };
  for (int i = 0; i < 12; ++i) add(boxes, 1055, {88, 26});
  for (int i = 0; i < 3; ++i) add(batteries, 1062, {74, 62});
  for (int i = 0; i < 3; ++i) add(lefts, 1058, {96, 60});
  for (int i = 0; i < 3; ++i) add(rights, 1059, {96, 60});
  for (int i = 0; i < 3; ++i) add(verticals, 1060, {14, 58});
  for (int i = 0; i < 64; ++i) add(lamps, 1082, {16, 16});
  for (int i = 0; i < 12; ++i) add(arrows, 1064, {96, 60});
  if (made != 100) return state.SkipWithError("a display-control library is missing");
  page.show();
  QApplication::processEvents();
  int tick = 0;
  for (auto _ : state) {
    ++tick;
    const std::string percent = std::to_string(tick % 100) + "%";
    for (auto& b : boxes) b->SetSecondText(percent);
    for (auto& b : batteries) b->SetSecondText(percent);
    for (auto& p : lefts) p->SetFlowType(tick % 4);
    for (auto& p : rights) p->SetFlowType(tick % 3);
    for (auto& p : verticals) p->SetFlowType(tick % 3);
    for (auto& l : lamps) l->SetBitmap(4 + tick % 3);
    page.repaint();
  }
  state.counters["controls"] = made;
}
BENCHMARK(BM_Diagram100Pass)->Unit(benchmark::kMillisecond);

// The status page on show with its three pipes flowing and the state picture
// blinking, as the monitor leaves it: the process's CPU over 10 s of the event loop,
// and the same with the page hidden for comparison.
void BM_StatusPipesCpu10s(benchmark::State& state) {
  if (!PrepareDatabase()) return state.SkipWithError("no test database");
  Rig rig;
  if (!rig.ok) return state.SkipWithError("container init failed");
  QWidget* page = rig.dlg->GetStatusPage();
  if (!page->findChild<CVxControl*>("1058")) return state.SkipWithError("the pipe library is missing");
  for (auto _ : state) {
    rig.dlg->Show(0, kDev, 1, 5);
    state.counters["shown_cpu_percent"] = CpuPercentOver(10000);
    rig.dlg->Show(0, kDev, 1, 0);
    state.counters["hidden_cpu_percent"] = CpuPercentOver(10000);
  }
}
BENCHMARK(BM_StatusPipesCpu10s)->Iterations(1)->Unit(benchmark::kSecond);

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
