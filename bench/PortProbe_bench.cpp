// Reading and verifying a firmware container of the flash's size: MD5 over the file,
// triple DES over the payload, one inflate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ProbeContainer.h"
#include "tests/ContainerMaker.h"

namespace {

// Argument 0: code-like bytes (deflate to about two thirds); 1: bytes that do not
// deflate, the largest container a 512 KiB image makes.
void BM_ReadProbeContainer512K(benchmark::State& state) {
  auto image = probetest::MakeImage(512 * 1024, 0x10000, 600);
  if (state.range(0) == 1) {
    uint64_t x = 88172645463325252ull;
    for (size_t i = 256; i < image.size(); ++i) {  // the head stays a valid image
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      image[i] = static_cast<uint8_t>(x);
    }
  }
  const auto file = probetest::MakeContainer(image);
  char path[] = "/tmp/probe_benchXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
    state.SkipWithError("cannot write the container");
    return;
  }
  close(fd);
  std::vector<uint8_t> got;
  for (auto _ : state) {
    if (probe::ReadProbeContainer(path, probetest::kContainerKey, got) != probe::kContainerOk) {
      state.SkipWithError("container refused");
      break;
    }
    benchmark::DoNotOptimize(got.data());
  }
  state.counters["container_bytes"] = static_cast<double>(file.size());
  unlink(path);
}
BENCHMARK(BM_ReadProbeContainer512K)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
