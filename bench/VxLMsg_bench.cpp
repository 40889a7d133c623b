// Local message engine: cross-process latency from SendMsg to OnReceive, throughput of
// 40-item groups between two processes, idle CPU of one engine, and the same figures
// for a reader that polls every millisecond (the wake-up the engine replaced).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LMsgTesting.h"
#include "VxLMsg.h"
#include "VxPlatform/NamedMutex.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kChannel = "BenchChannel";
constexpr UINT kHi = 0xF2001, kLo = 0xF2002;
constexpr UINT kQuit = 0xFFFF;
constexpr size_t kMaxSamples = 1 << 20;

uint64_t NowNs() {
  timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

double CpuSeconds() {
  timespec ts {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// CPU the process uses while the benchmark itself sleeps for 5 s, in % of one core.
double IdleCpuPercent() {
  double c0 = CpuSeconds();
  auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  return 100 * (CpuSeconds() - c0) / wall;
}

// Shared between the benchmark and its receiving child.
struct Shared {
  std::atomic<uint32_t> ready;
  std::atomic<uint64_t> received;
  uint64_t latencyNs[kMaxSamples];
};

Shared* MapShared() {
  void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : new (p) Shared{};
}

class Receiver : public CVxLMsg {
 public:
  explicit Receiver(Shared* s) : s_(s) {}
  void OnReceive(CVxkDataGroup* group, UINT param) override {
    if (param == kQuit) {
      quit_ = true;
      return;
    }
    uint64_t n = s_->received.load();
    if (group->GetIndex(kHi) >= 0 && n < kMaxSamples) {
      uint64_t sent = (uint64_t((*group)[kHi].Get_UINT()) << 32) | (*group)[kLo].Get_UINT();
      s_->latencyNs[n] = NowNs() - sent;
    }
    s_->received.store(n + 1);
  }
  std::atomic<bool> quit_{false};

 private:
  Shared* s_;
};

// A child process with one receiving engine; it ends on a message with kQuit.
pid_t StartReceiver(Shared* s) {
  pid_t pid = fork();
  if (pid == 0) {
    Receiver r(s);
    if (!r.InitEngine(kChannel, {}, nullptr, 0, 1000, 128)) _exit(2);
    s->ready = 1;
    while (!r.quit_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    _exit(0);
  }
  while (!s->ready) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return pid;
}

void StopReceiver(CVxLMsg& sender, pid_t pid) {
  CVxkDataGroup g;
  g.Add(0, kQuit);
  sender.SendMsg(g, kQuit);
  int status;
  waitpid(pid, &status, 0);
}

double Percentile(std::vector<uint64_t> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return double(v[std::min(v.size() - 1, size_t(p * double(v.size())))]);
}

void BM_LatencyCrossProcess(benchmark::State& state) {
  Shared* s = MapShared();
  pid_t child = StartReceiver(s);
  CVxLMsg sender;
  sender.InitEngine(kChannel, {}, nullptr, 0, 1000, 128);
  for (auto _ : state) {
    const uint64_t before = s->received.load();
    const uint64_t t = NowNs();
    CVxkDataGroup g;
    g.Add(UINT(t >> 32), kHi);
    g.Add(UINT(t), kLo);
    sender.SendMsg(g, 1);
    while (s->received.load() == before) {
    }
  }
  std::vector<uint64_t> lat(s->latencyNs, s->latencyNs + std::min<uint64_t>(s->received.load(), kMaxSamples));
  state.counters["median_us"] = Percentile(lat, 0.5) / 1000;
  state.counters["p99_us"] = Percentile(lat, 0.99) / 1000;
  StopReceiver(sender, child);
  munmap(s, sizeof *s);
}
BENCHMARK(BM_LatencyCrossProcess)->Iterations(20000)->UseRealTime();

void BM_Throughput40Items(benchmark::State& state) {
  constexpr uint64_t kGroups = 50000;
  Shared* s = MapShared();
  pid_t child = StartReceiver(s);
  CVxLMsg sender;
  sender.InitEngine(kChannel, {}, nullptr, 0, 1000, 128);
  CVxkDataGroup g;
  for (UINT i = 0; i < 40; ++i) g.Add(int(i * 3), VxMakeDataID(7, DATA_KIND_MEASURE, i));
  uint64_t received = 0;
  double seconds = 0;
  for (auto _ : state) {
    const uint64_t base = s->received.load();
    auto t0 = Clock::now();
    for (uint64_t k = 0; k < kGroups; ++k) sender.SendMsg(g, 1);
    // Wait for the last one, or until nothing more arrives (a lost group).
    uint64_t last = 0;
    auto quiet = Clock::now();
    while (s->received.load() - base < kGroups) {
      uint64_t now = s->received.load();
      if (now != last) {
        last = now;
        quiet = Clock::now();
      } else if (Clock::now() - quiet > std::chrono::milliseconds(500)) {
        break;
      }
    }
    auto t1 = Clock::now();
    received = s->received.load() - base;
    seconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(seconds);
  }
  state.counters["groups_per_s"] = double(received) / seconds;
  state.counters["lost"] = double(kGroups - received);
  state.counters["full_waits"] = LMsgTestAccess::BackPressureWaits(sender);
  StopReceiver(sender, child);
  munmap(s, sizeof *s);
}
BENCHMARK(BM_Throughput40Items)->Iterations(1)->UseManualTime();

void BM_IdleCpuOneEngine(benchmark::State& state) {
  CVxLMsg engine;
  engine.InitEngine(kChannel, {}, nullptr, 0, 1000, 128);
  for (auto _ : state) {
    state.counters["cpu_percent"] = IdleCpuPercent();
  }
}
BENCHMARK(BM_IdleCpuOneEngine)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The replaced wake-up: take the mutex, look at the ring, release, sleep 1 ms.
void BM_PollingBaseline(benchmark::State& state) {
  auto mutex = vxp::NamedMutex::Create("BenchPoll_BBB");
  std::atomic<uint64_t> stamp{0};
  std::atomic<bool> stop{false};
  std::vector<uint64_t> lat;
  std::thread poller([&] {
    uint64_t seen = 0;
    while (!stop) {
      mutex->Lock(std::chrono::milliseconds(1000));
      uint64_t t = stamp.load();
      mutex->Unlock();
      if (t != seen) {
        lat.push_back(NowNs() - t);
        seen = t;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::mt19937 rng(1);
  for (auto _ : state) {
    // Idle first, then messages at random moments between two polls.
    state.counters["idle_cpu_percent"] = IdleCpuPercent();
    for (int i = 0; i < 2000; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(1000 + rng() % 1000));
      stamp = NowNs();
    }
  }
  stop = true;
  poller.join();
  state.counters["median_us"] = Percentile(lat, 0.5) / 1000;
  state.counters["p99_us"] = Percentile(lat, 0.99) / 1000;
}
BENCHMARK(BM_PollingBaseline)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Private object names, so a benchmark never meets a running suite.
  std::string prefix = "bench" + std::to_string(getpid()) + ".";
  setenv("WATTLORE_IPC_PREFIX", prefix.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
