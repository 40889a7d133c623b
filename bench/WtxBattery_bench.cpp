// The battery status page: a refresh of 200 values of a shown 128-cell group (status
// flags and readings), as the window hands them on while the page is on view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <clocale>
#include <vector>

#include "BatStatusDlg.h"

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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
