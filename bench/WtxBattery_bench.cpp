// The battery plug-in: a refresh of 200 values of a shown 128-cell group on the status
// page, and the window's group-change refresh of a 3,500-item cache with that group on
// view 1 (needs the test database, WATTLORE_TEST_DB_*; skipped without it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <clocale>
#include <vector>

#include <fstream>
#include <memory>
#include <unistd.h>

#include "BatStatusDlg.h"
#include "PlugCore/PlugMsgClient.h"
#include "PlugDlg.h"
#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/SchemaDatabase.h"

namespace {

void BM_StatusPageRefresh200(benchmark::State& state) {
  std::array<DWORD, plugcore::kPresenceWords> words{};
  words.fill(0xFFFFFFFFu);
  int group = 1;
  WtxBattery::CBatStatusDlg page(nullptr, nullptr);
  page.resize(780, 540);
  page.SetDevice(7, 20, "bank", words.data(), &group);
  page.SetCellRange(1, 129);
  std::vector<std::pair<int, CVxkData>> values;
  for (int c = 1; c <= 100; ++c) {
    const int block = (c - 1) / 16, k = (c - 1) % 16;
    const int status = 32896 + 128 * block + 8 * k + 5, volt = 129 + 128 * block + 3 * k;
    values.emplace_back(status, CVxkData(short(c % 3 == 0), VxMakeDataID(20, 6, UINT(status))));
    values.emplace_back(volt, CVxkData(long(13 + c % 2), VxMakeDataID(20, 6, UINT(volt))));
  }
  long round = 0;
  for (auto _ : state) {
    ++round;
    for (auto& [p, v] : values) {
      // Alternate the flags so each round changes the icons.
      if (v.GetType() == RD_short) v = CVxkData(short((round + p) % 2), v.GetID());
      page.SetData(p, v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_StatusPageRefresh200)->Unit(benchmark::kMillisecond);

std::string g_home;

void BM_GroupChangeRefresh3500(benchmark::State& state) {
  auto server = wtest::FindTestDatabase();
  if (!server) return state.SkipWithError("no test database");
  wtest::SchemaDatabase schema(*server);
  if (!schema.Error().empty()) return state.SkipWithError("no schema");
  std::ofstream(g_home + "/WattloreSE.ini") << "[DATABASE]\r\nDB_NAME=" << schema.Name() << "\r\nDB_HOST="
                                            << server->Server() << "\r\nDB_USER=" << server->user
                                            << "\r\nDB_PASS=" << server->password << "\r\n";
  QWidget parent;
  parent.resize(1000, 700);
  auto dlg = std::make_unique<WtxBattery::CPlugDlg>(&parent);
  if (!dlg->Init(&parent, 12)) return state.SkipWithError("window init failed");
  // 3,500 cached items of device 41: counts for one 128-cell group, every presence
  // word set, the cells' readings and flags, and other values up to 3,500.
  CVxkDataGroup cache;
  cache.Add(128L, VxMakeDataID(41, 6, 1));
  cache.Add(1L, VxMakeDataID(41, 6, 2));
  for (int w = 0; w < plugcore::kPresenceWords; ++w) cache.Add(long(0xFFFFFFFFu), VxMakeDataID(41, 6, UINT(29441 + w)));
  for (int c = 1; c <= 128; ++c) {
    const int block = (c - 1) / 16, k = (c - 1) % 16;
    for (int f = 0; f < 3; ++f) cache.Add(long(13 + f), VxMakeDataID(41, 6, UINT(129 + 128 * block + 3 * k + f)));
    for (int f = 0; f < 7; ++f) cache.Add(long(f == 5 ? 0 : 0), VxMakeDataID(41, 6, UINT(32896 + 128 * block + 8 * k + f)));
  }
  for (UINT p = 2000; cache.GetSize() < 3500; ++p) cache.Add(long(p), VxMakeDataID(41, 6, p));
  dlg->SetData(cache);
  parent.show();
  dlg->Show(7, 41, 1, 5);
  for (auto _ : state) dlg->SelectGroup(1, 1, FALSE);
  state.SetItemsProcessed(state.iterations() * cache.GetSize());
}
BENCHMARK(BM_GroupChangeRefresh3500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/wattlore-battery-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  g_home = folder;
  setenv("WATTLORE_HOME", folder, 1);
  setenv("WATTLORE_IPC_PREFIX", ("batbench" + std::to_string(getpid()) + ".").c_str(), 1);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
