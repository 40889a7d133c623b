// Pipe controls: one tick of an elbow, three pipes flowing for a second's ticks, and
// one repaint pass of a page of 100 pipes, all offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "ConduitView.h"

namespace {

// Step and paint of a 120 x 90 left-top elbow flowing both ways.
void BM_ElbowTick(benchmark::State& state) {
  CLeftTopConduitView pipe;
  pipe.resize(120, 90);
  pipe.PutProperty(2, CVxValue::Long(2));
  QImage target(120, 90, QImage::Format_ARGB32_Premultiplied);
  pipe.render(&target);  // the cached body is built once, as on screen
  for (auto _ : state) {
    pipe.Flow();
    pipe.render(&target);
  }
}
BENCHMARK(BM_ElbowTick)->Unit(benchmark::kMicrosecond);

// One second of three pipes at one tick per 15 ms (67 ticks each): the time per
// iteration over one second is the share of a core.
void BM_ThreePipesOneSecond(benchmark::State& state) {
  CVerConduitView down;
  CLeftTopConduitView left;
  CRightTopConduitView right;
  down.resize(14, 54);
  left.resize(130, 91);
  right.resize(130, 91);
  left.PutProperty(2, CVxValue::Long(2));
  std::vector<CConduitView*> pipes{&down, &left, &right};
  std::vector<QImage> targets;
  for (CConduitView* p : pipes) {
    targets.emplace_back(p->size(), QImage::Format_ARGB32_Premultiplied);
    p->render(&targets.back());
  }
  for (auto _ : state) {
    for (int tick = 0; tick < 1000 / CConduitView::kTimerPeriodMs; ++tick)
      for (size_t i = 0; i < pipes.size(); ++i) {
        pipes[i]->Flow();
        pipes[i]->render(&targets[i]);
      }
  }
}
BENCHMARK(BM_ThreePipesOneSecond)->Unit(benchmark::kMillisecond);

// A page of 100 pipes of the four kinds, repainted once.
void BM_PageOf100(benchmark::State& state) {
  QWidget page;
  page.resize(1000, 1000);
  for (int i = 0; i < 100; ++i) {
    CConduitView* p = nullptr;
    switch (i % 4) {
      case 0: p = new CHorConduitView(&page); break;
      case 1: p = new CVerConduitView(&page); break;
      case 2: p = new CLeftTopConduitView(&page); break;
      default: p = new CRightTopConduitView(&page); break;
    }
    p->setGeometry((i % 10) * 100, (i / 10) * 100, 90, 90);
    p->Flow();
  }
  QImage target(page.size(), QImage::Format_ARGB32_Premultiplied);
  page.render(&target);
  for (auto _ : state) page.render(&target);
}
BENCHMARK(BM_PageOf100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
