// Costs of the value groups every message is made of.
#include <benchmark/benchmark.h>

#include "VxData.h"

namespace {

// A typical adapter reply: mostly numbers, a few texts.
CVxkDataGroup Reply(int items) {
  CVxkDataGroup g;
  for (int i = 0; i < items; ++i) {
    UINT id = VxMakeDataID(17, DATA_KIND_MEASURE, static_cast<UINT>(i));
    if (i % 10 == 9)
      g.Add("UPS-3000 rack 2", id);
    else if (i % 2)
      g.Add(static_cast<float>(i) * 1.5f, id);
    else
      g.Add(static_cast<long>(i), id);
  }
  return g;
}

void EmptyGroup(benchmark::State& state) {
  for (auto _ : state) {
    CVxkDataGroup g;
    benchmark::DoNotOptimize(&g);
  }
}
BENCHMARK(EmptyGroup);

void BuildGroup(benchmark::State& state) {
  for (auto _ : state) {
    CVxkDataGroup g = Reply(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(&g);
  }
}
BENCHMARK(BuildGroup)->Arg(100);

void CopyGroup(benchmark::State& state) {
  CVxkDataGroup src = Reply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CVxkDataGroup copy(src);
    benchmark::DoNotOptimize(&copy);
  }
}
BENCHMARK(CopyGroup)->Arg(100)->Arg(1024);

void LookUpByID(benchmark::State& state) {
  CVxkDataGroup g = Reply(100);
  UINT i = 0;
  for (auto _ : state) {
    int pos = g.GetIndex(VxMakeDataID(17, DATA_KIND_MEASURE, i++ % 100));
    benchmark::DoNotOptimize(pos);
  }
}
BENCHMARK(LookUpByID);

void ArchiveWrite(benchmark::State& state) {
  CVxkDataGroup g = Reply(100);
  for (auto _ : state) {
    CArchive ar;
    g.Serialize(ar);
    benchmark::DoNotOptimize(ar.GetBuffer().data());
  }
}
BENCHMARK(ArchiveWrite);

void ArchiveRead(benchmark::State& state) {
  CVxkDataGroup g = Reply(100);
  CArchive out;
  g.Serialize(out);
  const std::vector<BYTE>& bytes = out.GetBuffer();
  for (auto _ : state) {
    CVxkDataGroup back;
    CArchive in(bytes.data(), bytes.size());
    back.Serialize(in);
    benchmark::DoNotOptimize(&back);
  }
}
BENCHMARK(ArchiveRead);

// What one message costs end to end: built by the sender, archived into the channel,
// parsed by the receiver.
void RoundTrip(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CVxkDataGroup g = Reply(items);
    CArchive out;
    g.Serialize(out);
    const std::vector<BYTE>& bytes = out.GetBuffer();
    CVxkDataGroup back;
    CArchive in(bytes.data(), bytes.size());
    back.Serialize(in);
    benchmark::DoNotOptimize(&back);
  }
}
BENCHMARK(RoundTrip)->Arg(40)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
