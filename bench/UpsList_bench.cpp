// The UPS parameter list: a switch to the list view of a device whose cache is full
// (2,300 values: 2,048 presence words, the phase counts and 250 parameters with rows)
// and a refresh of 200 values. The page's rows are built first, as the container's
// Show does; the switch is the page shown and every cached value handed to it, as the
// container's SwitchView does. The server comes from WATTLORE_TEST_DB_*.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>

#include "PlugCore/Presence.h"
#include "UPSListDlg.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"

namespace {

constexpr int kParams = 250;
wtest::SchemaDatabase* g_schema = nullptr;
CVxDB* g_db = nullptr;
std::array<DWORD, plugcore::kPresenceWords> g_presence{};
std::array<int, 3> g_counts{3, 3, 3};

bool Prepare() {
  auto server = wtest::FindTestDatabase();
  if (!server) return false;
  g_schema = new wtest::SchemaDatabase(*server, wtest::SchemaDatabase::kSchemaAndFixtures);
  if (!g_schema->Error().empty()) return false;
  std::string sql =
      "insert into t_param (p_index, p_id, p_cmdup, ab_t_id, ls_type, p_fielddesc, p_unit, p_adjustk) values ";
  for (int i = 0; i < kParams; ++i) {
    const int p = 400 + i;
    sql += std::string(i ? "," : "") + "(" + std::to_string(1000 + i) + "," + std::to_string(p) + ",6,10," +
           std::to_string(1 + i % 4) + ",'参数" + std::to_string(p) + "','V',0.1)";
    const int k = p - 1;
    g_presence[static_cast<size_t>(k / 32)] |= 1u << (k % 32);
  }
  sql += "; insert into t_status (ab_t_id, p_id, s_value1, s_mask, s_name, s_level) values (10, 400, 0, 2, 'ok', 0)";
  if (!g_schema->Execute(sql).empty()) return false;
  g_db = new CVxDB;
  return g_db->Connect(g_schema->Name().c_str(), server->Server().c_str(), server->user.c_str(),
                       server->password.c_str()) == 1;
}

CVxkDataGroup Cache() {
  CVxkDataGroup g;
  for (int w = 0; w < plugcore::kPresenceWords; ++w)
    g.Add(static_cast<long>(g_presence[static_cast<size_t>(w)]),
          VxMakeDataID(2, 6, static_cast<UINT>(plugcore::kPresenceFirst + w)));
  for (UINT p : {33u, 48u, 62u}) g.Add(3L, VxMakeDataID(2, 6, p));
  for (int i = 0; i < kParams; ++i) g.Add(static_cast<long>(2200 + i), VxMakeDataID(2, 6, static_cast<UINT>(400 + i)));
  return g;
}

struct Page {
  QWidget parent;
  WtxUps::CUPSListDlg* page;
  Page() {
    parent.resize(900, 624);
    WtxUps::PageContext ctx{WtxUps::Variant::ThreePhase, 10, g_db, nullptr, nullptr};
    page = new WtxUps::CUPSListDlg(&parent, ctx);
    page->SetType(10);
    page->SetValuePtrs(&g_counts[0], &g_counts[1], &g_counts[2], g_presence.data());
    page->SetDevice(2, nullptr);
    // The groups open, as a user reading the list has them.
    WtxUps::CUpsParamList& list = *page->List();
    for (int i = list.GetItemCount() - 1; i >= 1; --i) list.Expand(list.GetRowAt(i), i);
    parent.show();
    QApplication::processEvents();
  }
  void Feed(const CVxkDataGroup& g, int from, int count) {
    for (int i = from; i < from + count && i < g.GetSize(); ++i) {
      const CVxkData& v = g.GetAt(i);
      page->OnDeviceData(static_cast<int>(VxDataCode(v.GetID())), v);
    }
  }
};

void BM_SwitchToList(benchmark::State& state) {
  Page p;
  const CVxkDataGroup cache = Cache();
  const int before = g_db->GetStatementCounts().open;
  for (auto _ : state) {
    p.page->ShowPage(0);
    p.page->ShowPage(5);
    p.Feed(cache, 0, cache.GetSize());
    QApplication::processEvents();  // the repaint of what changed
  }
  state.counters["values"] = cache.GetSize();
  state.counters["queries"] = g_db->GetStatementCounts().open - before;
}
BENCHMARK(BM_SwitchToList)->Unit(benchmark::kMillisecond);

void BM_Refresh200(benchmark::State& state) {
  Page p;
  p.page->ShowPage(5);
  long n = 0;
  for (auto _ : state) {
    CVxkDataGroup fresh;
    for (int i = 0; i < 200; ++i) fresh.Add(++n % 5000, VxMakeDataID(2, 6, static_cast<UINT>(400 + i)));
    p.Feed(fresh, 0, 200);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_Refresh200)->Unit(benchmark::kMillisecond);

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
  delete g_db;
  delete g_schema;
  return 0;
}
