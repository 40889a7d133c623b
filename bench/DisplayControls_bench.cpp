// State lamps, callout frames, battery and caption boxes and legends: one repaint pass
// of a page of 100 of them, and ten seconds of a blinking lamp, all offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTimerEvent>

#include "Arrow.h"
#include "FlipImage.h"
#include "KeyPanel.h"
#include "PowerDial.h"

namespace {

// 20 of each kind in a 10 x 10 grid of 100 x 60 cells.
void BM_PageOf100(benchmark::State& state) {
  QWidget page;
  page.resize(1000, 600);
  for (int i = 0; i < 100; ++i) {
    CVxControl* c = nullptr;
    QSize size(90, 50);
    switch (i % 5) {
      case 0: {
        auto* lamp = new CFlipImageCtrl(&page);
        lamp->SetBitmap(1 + i % 6);
        lamp->StartAnimate();
        c = lamp;
        size = QSize(29, 30);
        break;
      }
      case 1: c = new CArrowCtrl(&page); break;
      case 2: c = new CUpsBatteryCtrlCtrl(&page); break;
      case 3: c = new CUpsGenericCtrlCtrl(&page); break;
      default: c = new CKeyPanelCtrl(&page); size = QSize(90, 20); break;
    }
    c->setGeometry((i % 10) * 100, (i / 10) * 60, size.width(), size.height());
  }
  QImage target(page.size(), QImage::Format_ARGB32_Premultiplied);
  page.render(&target);
  for (auto _ : state) page.render(&target);
}
BENCHMARK(BM_PageOf100)->Unit(benchmark::kMillisecond);

// Ten seconds of the large state picture blinking: 20 ticks of its 500 ms timer, each a
// repaint. The time per iteration over ten seconds is the share of a core.
void BM_BlinkingLampTenSeconds(benchmark::State& state) {
  CFlipImageCtrl lamp;
  lamp.resize(58, 52);
  lamp.SetBitmap(3);
  lamp.StartAnimate();
  QImage target(lamp.size(), QImage::Format_ARGB32_Premultiplied);
  lamp.render(&target);
  for (auto _ : state) {
    for (int tick = 0; tick < 10000 / CFlipImageCtrl::kBlinkMs; ++tick) {
      QTimerEvent e(lamp.Timer().timerId());
      QCoreApplication::sendEvent(&lamp, &e);
      lamp.render(&target);
    }
  }
}
BENCHMARK(BM_BlinkingLampTenSeconds)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
