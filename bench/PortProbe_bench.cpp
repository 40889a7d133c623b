// Reading and verifying a firmware container of the flash's size: MD5 over the file,
// triple DES over the payload, one inflate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ProbeContainer.h"
#include "ProbeCom.h"
#include "tests/ContainerMaker.h"
#include "tests/FakeDevices.h"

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

// A whole update of a 512 KiB image over UDP loopback against the fake boot loader:
// 1024 blocks of 512 bytes, each a frame and its reply. Counts the frames sent again.
void BM_UpdateOverUdp512K(benchmark::State& state) {
  const auto image = probetest::MakeImage(512 * 1024, 0, 700);
  const auto file = probetest::MakeContainer(image);
  char path[] = "/tmp/probe_benchXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
    state.SkipWithError("cannot write the container");
    return;
  }
  close(fd);
  probe::ProbeKeys keys;
  std::memcpy(keys.frameKey, probetest::kFrameKey, 16);
  std::memcpy(keys.containerKey, probetest::kContainerKey, 16);
  double resent = 0;
  for (auto _ : state) {
    probetest::UdpBootLoader device;
    probetest::ReportSink sink;
    probe::ProbeComEnvironment env;
    env.timings.networkBootWaitMs = 0;  // the real device needs it to restart, the fake does not
    CProbeCom engine(probe::ProbeLinkSettings {0, probetest::UdpBootLoader::Address(), device.Port(), 575}, env);
    engine.SetKeys(keys);
    engine.OpenDev(probe::kLinkNetwork, 0, 0);
    engine.SetNotifyWnd(sink.Handle());
    const uint32_t params[3] = {0, 0, 0};
    engine.PostCommand(path, static_cast<int>(sizeof path), probe::PROBE_CMD_UPDATE, params, 3);
    if (!sink.WaitDone() || sink.Result() != probe::PROBE_OK) {
      state.SkipWithError("update failed");
      break;
    }
    resent += static_cast<double>(device.device.Requests().size()) - (3 + 1024 + 1);
  }
  state.counters["frames_resent"] = benchmark::Counter(resent, benchmark::Counter::kAvgIterations);
  unlink(path);
}
BENCHMARK(BM_UpdateOverUdp512K)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
