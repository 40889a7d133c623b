// Local message engine: cross-process latency from SendMsg to OnReceive (back to back
// and with the reader asleep in its wait), throughput of 40-item groups between two
// processes, idle CPU of one engine, and the same figures for a reader that polls every
// millisecond (the wake-up the engine replaced), and the latest-value table of a
// service channel sized for 2999 adapters.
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
#include "VxSettings/RegSetting.h"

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

// Latency of one message at a time. With a pause between sends the reader has gone
// back to its wait when the next message comes, so each send must wake it: the
// service's normal state. Without one the reader is often still awake (back to back).
void BM_LatencyCrossProcess(benchmark::State& state, std::chrono::microseconds pause) {
  Shared* s = MapShared();
  pid_t child = StartReceiver(s);
  CVxLMsg sender;
  sender.InitEngine(kChannel, {}, nullptr, 0, 1000, 128);
  for (auto _ : state) {
    if (pause.count()) {
      state.PauseTiming();
      std::this_thread::sleep_for(pause);
      state.ResumeTiming();
    }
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
BENCHMARK_CAPTURE(BM_LatencyCrossProcess, back_to_back, std::chrono::microseconds(0))
    ->Iterations(20000)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LatencyCrossProcess, reader_asleep, std::chrono::microseconds(2000))
    ->Iterations(3000)
    ->UseRealTime();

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

// The service channel at full size, as its modules fill it: every adapter's record
// (history writer), two poll cycles of replies with link states (adapter link), alarm
// counts, then an alarm raised on every tenth adapter (alarm module). A reader opened
// afterwards must find through GetData every raised alarm state, every link state and
// the latest value of every parameter of every adapter.
void BM_LateReaderAfterFullCycle(benchmark::State& state) {
  constexpr int kDevices = 2999, kMeasures = 60, kRatings = 7, kAlarmDefs = 30, kMsgSize = 40;
  constexpr UINT kMainsFailure = 6;
  auto id = [](int device, UINT kind, UINT code) { return VxMakeDataID(UINT(device), kind, code); };
  // One adapter type with these values and definitions, and the root area.
  const int size = CRegSetting::ChannelSize(
      kMsgSize, 25, CRegSetting::AdapterSlots(kMsgSize, kDevices, kMeasures + kRatings, kAlarmDefs) + 1);
  long missing = 0;
  double cycleSeconds = 0, attachMs = 0, getDataMs = 0;
  int found = 0;
  for (auto _ : state) {
    CVxLMsg link, history, alarms;
    for (CVxLMsg* e : {&link, &history, &alarms})
      if (e->InitEngine("LateReaderChannel", {}, nullptr, 0, size, 128) != 1) {
        state.SkipWithError("channel not opened");
        return;
      }
    for (int d = 1; d <= kDevices; ++d) {
      CVxkDataGroup g;
      g.Add(100, id(d, DATA_KIND_SYSTEM, 0x1015));
      g.Add("10.0.0.1", id(d, DATA_KIND_SYSTEM, 0x1006));
      g.Add(1, id(d, DATA_KIND_SYSTEM, 0x1007));
      g.Add(7001, id(d, DATA_KIND_SYSTEM, 0x1008));
      g.Add(10, id(d, DATA_KIND_SYSTEM, 0x1009));
      g.Add("enc1:dmVyaWZ5", id(d, DATA_KIND_SYSTEM, 0x100A));
      g.Add("00-11-22-33-44-55", id(d, DATA_KIND_SYSTEM, 0x100B));
      g.Add(3000, id(d, DATA_KIND_SYSTEM, 0x100C));
      history.SendMsg(std::move(g), 0);
      CVxkDataGroup counts;
      counts.Add(0, id(d, DATA_KIND_SYSTEM, 0x1000));
      alarms.SendMsg(std::move(counts), 0);
    }
    for (int cycle = 1; cycle <= 2; ++cycle) {
      const auto t0 = Clock::now();
      for (int d = 1; d <= kDevices; ++d) {
        CVxkDataGroup ratings, values;
        ratings.Add(0, id(d, DATA_KIND_SYSTEM, 0x1005));
        for (UINT c = 1; c <= kRatings; ++c) ratings.Add(cycle * 1000 + int(c), id(d, DATA_KIND_RATING, c));
        values.Add(0, id(d, DATA_KIND_SYSTEM, 0x1005));
        for (UINT c = 1; c <= kMeasures; ++c) values.Add(cycle * 1000 + int(c), id(d, DATA_KIND_MEASURE, c));
        link.SendMsg(std::move(ratings), 0);
        link.SendMsg(std::move(values), 0);
      }
      if (cycle == 1) cycleSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    for (int d = 10; d <= kDevices; d += 10) {
      CVxkDataGroup g;
      g.Add(1, id(d, DATA_KIND_SYSTEM, kMainsFailure));
      g.Add(0x0100, id(d, DATA_KIND_SYSTEM, 0x1000));
      alarms.SendMsg(std::move(g), 0);
    }

    const auto t1 = Clock::now();
    CVxLMsg late;
    if (late.InitEngine("LateReaderChannel", {}, nullptr, 0, kMsgSize * 25, 128) != 1) {
      state.SkipWithError("late reader not attached");
      return;
    }
    const auto t2 = Clock::now();
    CVxkDataGroup table;
    late.GetData(table);
    const auto t3 = Clock::now();
    attachMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    getDataMs = std::chrono::duration<double, std::milli>(t3 - t2).count();
    found = table.GetSize();
    missing = 0;
    auto expect = [&](UINT what, int value) {
      const int i = table.GetIndex(what);
      if (i < 0 || table.GetAt(i).Get_int() != value) ++missing;
    };
    for (int d = 1; d <= kDevices; ++d) {
      expect(id(d, DATA_KIND_SYSTEM, 0x1005), 0);
      if (d % 10 == 0) expect(id(d, DATA_KIND_SYSTEM, kMainsFailure), 1);
      for (UINT c = 1; c <= kRatings; ++c) expect(id(d, DATA_KIND_RATING, c), 2000 + int(c));
      for (UINT c = 1; c <= kMeasures; ++c) expect(id(d, DATA_KIND_MEASURE, c), 2000 + int(c));
    }
    if (table.GetIndex(id(1, DATA_KIND_SYSTEM, 0x100A)) >= 0) ++missing;  // never kept
  }
  state.counters["slots"] = size;
  state.counters["region_MB"] = (4194572.0 + double(size) * 128) / (1 << 20);
  state.counters["first_cycle_s"] = cycleSeconds;
  state.counters["late_attach_ms"] = attachMs;
  state.counters["late_getdata_ms"] = getDataMs;
  state.counters["values_found"] = found;
  state.counters["missing"] = double(missing);
}
BENCHMARK(BM_LateReaderAfterFullCycle)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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
