// Alarm action module: an alarm storm through the dispatcher with recording workers.
// 25 devices raise (then end) 4 alarms each at once, one group per device on the
// service channel, as the alarm evaluation sends them; 5 receivers (2 SMS, 2 e-mail,
// 1 pager). Measured: the time from the first send until every job of every alarm is
// queued, and the alarm states that never reached the dispatcher.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "MsgEngine.h"
#include "RecordingWorkers.h"
#include "VxLMsg.h"
#include "WarnActTesting.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDevices = 25, kDefines = 4, kReceivers = 5;
constexpr int kDefineIds[kDefines] = {1, 5, 6, 7};
constexpr const char* kChannel = "WarnStormBench";

struct Folder {
  Folder() {
    char tmpl[] = "/tmp/wattlore-bench-XXXXXX";
    path = mkdtemp(tmpl);
    setenv("WATTLORE_HOME", (path + "/").c_str(), 1);
    setenv("WATTLORE_IPC_PREFIX", ("b" + std::to_string(getpid()) + ".").c_str(), 1);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

void AlarmStorm(benchmark::State& state) {
  Folder folder;
  auto rec = std::make_shared<warntest::Recorder>();
  warnact::CMsgEngine engine("Window Warning Message", std::make_shared<warntest::RecordingFactory>(rec));
  if (!engine.InitEngine(kChannel, {}, nullptr, 0, 1000, 128) || !engine.CreateSchedule()) {
    state.SkipWithError("engine");
    return;
  }
  for (int d = 1; d <= kDevices; ++d) {
    tagWARN_DEVICE dev;
    dev.ab_id = d;
    dev.ab_t_id = 1;
    dev.ab_code = std::to_string(100 + d);
    dev.ab_name = "UPS-" + std::to_string(d);
    WarnActTestAccess::PutDevice(engine, dev);
  }
  for (int wd : kDefineIds) {
    tagWARN_DEFINE def;
    def.ab_t_id = 1;
    def.wd_id = wd;
    def.wd_enable = def.wd_cancelenable = 1;
    def.wd_warntime = 1;
    def.wd_warncontent = "alarm raised";
    def.wd_warncontent2 = "alarm ended";
    def.wd_soundfile = def.wd_soundfile2 = "alarm.wav";
    WarnActTestAccess::PutDefine(engine, def);
  }
  const int types[kReceivers] = {5, 5, 6, 6, 4};
  for (int r = 0; r < kReceivers; ++r)
    WarnActTestAccess::PutReceiver(engine, {r + 1, types[r], "1380000000" + std::to_string(r)});
  WarnActTestAccess::SetReady(engine, true);
  CVxkDataGroup on;
  for (UINT code : {0x1020u, 0x1021u, 0x1022u, 0x1023u, 0x1024u, 0x1025u}) on.Add(1, VxMakeDataID(0, 0xF, code));
  engine.OnReceive(&on, 0);

  CVxLMsg sender;
  sender.InitEngine(kChannel, {}, nullptr, 0, 1000, 128);
  // Per alarm: device sound, 3 code digits, alarm sound, network message, 5 receivers.
  constexpr size_t kJobsPerAlarm = 1 + 3 + 1 + 1 + kReceivers;
  constexpr size_t kAlarms = kDevices * kDefines;
  double worstMs = 0;
  size_t lost = 0;
  int status = 1;
  for (auto _ : state) {
    rec->Clear();
    const auto t0 = Clock::now();
    for (int d = 1; d <= kDevices; ++d) {
      CVxkDataGroup g;
      for (int wd : kDefineIds) g.Add(status, VxMakeDataID(static_cast<UINT>(d), 0xF, static_cast<UINT>(wd)));
      sender.SendMsg(g, 0);
    }
    const auto deadline = t0 + std::chrono::seconds(2);
    while (rec->Jobs() < kAlarms * kJobsPerAlarm && Clock::now() < deadline) std::this_thread::yield();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    state.SetIterationTime(ms / 1000);
    worstMs = std::max(worstMs, ms);
    lost += kAlarms - rec->Net().size();  // one network message per alarm step
    status = 1 - status;
  }
  state.counters["worst_ms"] = worstMs;
  state.counters["states_lost"] = static_cast<double>(lost);
  state.counters["jobs"] = static_cast<double>(kAlarms * kJobsPerAlarm);
}
BENCHMARK(AlarmStorm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
