// The single-phase status page: a device's first reply (2048 support words, each
// changing the presence, then its values) until the window is idle, and a refresh of
// 200 values.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>
#include <vector>

#include "DevStatusDlg.h"
#include "PlugCore/Presence.h"
#include "VxGUI/WindowBridge.h"

namespace {

constexpr int kDev = 1;

// Parameters a single-phase adapter supplies: measurements, status words, environment.
const int kParams[] = {1, 3, 4, 5, 6, 7, 8, 12, 125, 126, 127, 128, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005,
                       0x8006, 0x8007, 0x801F, 0x8F9F};

std::vector<CVxkData> Values(int n, long seed) {
  std::vector<CVxkData> out;
  for (int i = 0; i < n; ++i) {
    const int p = kParams[size_t(i) % std::size(kParams)];
    const long v = p >= 0x8000 ? (seed + i) % 2 : 20000 + (seed * 7 + i) % 500;
    out.emplace_back(p >= 0x8000 ? CVxkData(short(v), VxMakeDataID(kDev, 6, UINT(p)))
                                 : CVxkData(v, VxMakeDataID(kDev, 6, UINT(p))));
  }
  return out;
}

struct Page {
  QWidget parent;
  WtxUps::PageContext ctx;
  plugcore::CScaleTable scales;
  WtxUps::CDevStatusDlg* page;
  std::vector<DWORD> words = std::vector<DWORD>(plugcore::kPresenceWords, 0);
  Page() {
    ctx.variant = WtxUps::Variant::SinglePhase;
    ctx.scales = &scales;
    parent.resize(900, 600);
    page = new WtxUps::CDevStatusDlg(&parent, ctx);
    parent.show();
    page->ShowPage(5);
  }
};

void BM_FirstReply(benchmark::State& state) {
  Page p;
  const std::vector<CVxkData> values = Values(200, 0);
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(p.words.begin(), p.words.end(), 0);
    p.page->SetDevice(1, kDev, "UPS", p.words.data());
    QApplication::processEvents();
    state.ResumeTiming();
    for (int k = 0; k < plugcore::kPresenceWords; ++k) {
      p.words[size_t(k)] = 0xFFFFFFFFu;
      p.page->UpdatePresence(p.words.data());
    }
    for (const CVxkData& v : values) p.page->OnDeviceData(int(VxDataCode(v.GetID())), v);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_FirstReply)->Unit(benchmark::kMillisecond);

void BM_Refresh200(benchmark::State& state) {
  Page p;
  std::fill(p.words.begin(), p.words.end(), 0xFFFFFFFFu);
  p.page->SetDevice(1, kDev, "UPS", p.words.data());
  const std::vector<CVxkData> a = Values(200, 0), b = Values(200, 1);
  bool flip = false;
  for (auto _ : state) {
    for (const CVxkData& v : flip ? a : b) p.page->OnDeviceData(int(VxDataCode(v.GetID())), v);
    flip = !flip;
  }
}
BENCHMARK(BM_Refresh200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
