// The device tree at its largest: 2,999 devices in 1,000 areas, a third of them in
// warning or alarm. Measures the build of the whole tree from the frame's records
// (pictures, items, tree points) and one pass of the blink timer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "LeftView.h"

namespace {

struct Records {
  AreaArray areas;
  DeviceArray devices;
  Records() {
    areas.push_back({3000, "All", 0, 100, ""});
    for (int a = 3001; a <= 4000; ++a) areas.push_back({a, "机房 " + std::to_string(a), 3000, 100, ""});
    const int levels[] = {-2, 2, 4, 0, -2, 3};
    for (int d = 1; d <= 2999; ++d)
      devices.push_back({d, "UPS " + std::to_string(d), std::to_string(d), 3001 + (d - 1) % 1000, -2, d % 7 == 0 ? 10 : 1,
                         levels[d % 6], 1});
  }
};

std::unique_ptr<CLeftView> Build(Records& r, TreePointMap& points) {
  auto tree = std::make_unique<CLeftView>();
  TreeLinks links;
  links.areas = &r.areas;
  links.devices = &r.devices;
  links.points = &points;
  tree->OnInitialUpdate(links);
  return tree;
}

void BM_TreeBuild(benchmark::State& state) {
  Records r;
  for (auto _ : state) {
    TreePointMap points;
    auto tree = Build(r, points);
    benchmark::DoNotOptimize(points.size());
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMillisecond);

void BM_BlinkPass(benchmark::State& state) {
  Records r;
  TreePointMap points;
  auto tree = Build(r, points);
  for (auto _ : state) tree->OnBlink();
}
BENCHMARK(BM_BlinkPass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
