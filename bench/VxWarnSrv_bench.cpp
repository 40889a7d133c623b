// Alarm evaluation: values judged per second by one device's process with the full
// definition set of a single-phase UPS, and the time from a group's send on the
// channel to the state change arriving back.
//
// Needs the test database server (scripts/test-db start, then . build/test-db/env):
// the benchmark makes a database of its own there with the schema, its fixtures and
// the alarm fixture, and drops it at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "VxDB.h"
#include "WarnSrvTesting.h"

namespace {

using namespace warnsrv;
using Clock = std::chrono::steady_clock;
constexpr int kDevice = 5;  // a single-phase UPS of the alarm fixture

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs a script statement by statement (comment lines dropped first).
bool RunScript(CVxDB& db, const std::string& script) {
  std::stringstream in(script);
  std::string line, text;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, 2, "--") == 0) continue;
    text += line + "\n";
  }
  size_t from = 0;
  for (size_t at; (at = text.find(';', from)) != std::string::npos; from = at + 1) {
    std::string stmt = text.substr(from, at - from);
    if (stmt.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    if (!db.ExecuteSQL(stmt.c_str())) return false;
  }
  return true;
}

// A private program folder, channel prefix and database for the whole run.
class Setup {
 public:
  Setup() {
    char tmpl[] = "/tmp/wattlore-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    folder_ = tmpl;
    setenv("WATTLORE_HOME", (folder_ + "/").c_str(), 1);
    setenv("WATTLORE_IPC_PREFIX", ("bench" + std::to_string(getpid()) + ".").c_str(), 1);
    host_ = Env("WATTLORE_TEST_DB_HOST") + ":" + Env("WATTLORE_TEST_DB_PORT");
    user_ = Env("WATTLORE_TEST_DB_USER");
    pass_ = Env("WATTLORE_TEST_DB_PASS");
    name_ = "wl_bench_" + std::to_string(getpid());
    CVxDB server;
    if (!server.Connect(Env("WATTLORE_TEST_DB_NAME").c_str(), host_.c_str(), user_.c_str(), pass_.c_str())) {
      error_ = "no test database: run scripts/test-db start and . build/test-db/env";
      return;
    }
    if (!server.ExecuteSQL(("CREATE DATABASE " + name_ + " CHARACTER SET utf8mb4").c_str())) {
      error_ = "cannot create the database";
      return;
    }
    created_ = true;
    CVxDB db;
    const std::string sql = WARNSRV_SQL_DIR;
    if (!db.Connect(name_.c_str(), host_.c_str(), user_.c_str(), pass_.c_str()) ||
        !RunScript(db, ReadFile(sql + "/wattlore.sql")) || !RunScript(db, ReadFile(sql + "/fixtures.sql")) ||
        !RunScript(db, ReadFile(WARNSRV_FIXTURE))) {
      error_ = "cannot apply the scripts";
      return;
    }
  }
  ~Setup() {
    if (created_) {
      CVxDB server;
      if (server.Connect(Env("WATTLORE_TEST_DB_NAME").c_str(), host_.c_str(), user_.c_str(), pass_.c_str()))
        server.ExecuteSQL(("DROP DATABASE " + name_).c_str());
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  const std::string& Error() const { return error_; }
  int Load(CMsgEngine& engine) const { return engine.Load(name_.c_str(), host_.c_str(), user_.c_str(), pass_.c_str()); }

 private:
  std::string folder_, host_, user_, pass_, name_, error_;
  bool created_ = false;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// One reply of a single-phase UPS in normal state: every value the definitions test.
CVxkDataGroup NormalReply() {
  auto M = [](UINT code) { return VxMakeDataID(kDevice, DATA_KIND_MEASURE, code); };
  CVxkDataGroup g;
  g.Add(0, VxMakeDataID(kDevice, DATA_KIND_SYSTEM, 0x1005));
  g.Add(long(22000), M(1));
  g.Add(long(22000), M(3));
  g.Add(long(45), M(4));
  g.Add(long(5000), M(5));
  g.Add(long(2700), M(6));
  g.Add(long(30), M(7));
  g.Add(long(100), M(8));
  for (UINT c = 125; c <= 128; ++c) g.Add(long(2500), M(c));
  for (UINT c : {0x8001u, 0x8002u, 0x8004u, 0x8005u, 0x8006u, 0x8007u, 0x801Fu}) g.Add(short(0), M(c));
  g.Add(short(0), M(0x8F9F));
  g.Add(short(1), M(217));
  g.Add(short(0), M(0x8082));
  g.Add(short(0), M(0x8F81));
  g.Add(long(-1), M(0x7301));
  g.Add(long(-1), M(0x7305));
  g.Add(long(-1), M(0x7701));
  return g;
}

CMsgEngine* LoadedEngine(benchmark::State& state, const char* channel) {
  if (!TheSetup().Error().empty()) {
    state.SkipWithError(TheSetup().Error().c_str());
    return nullptr;
  }
  auto* engine = new CMsgEngine();
  if (!engine->Open(channel, 1000) || !TheSetup().Load(*engine)) {
    delete engine;
    state.SkipWithError("cannot start the engine");
    return nullptr;
  }
  return engine;
}

size_t Conditions(CMsgEngine& engine) {
  size_t n = 0;
  for (int index = 0; index < 100; ++index)
    if (auto c = WarnSrvTestAccess::Conds(engine, index)) n += c->size();
  return n;
}

// A whole reply stored, then every definition judged once.
void BM_ReplyEvaluation(benchmark::State& state) {
  std::unique_ptr<CMsgEngine> engine(LoadedEngine(state, "BenchWarnReply"));
  if (!engine) return;
  CDevProcess* process = WarnSrvTestAccess::Process(*engine, kDevice);
  const CVxkDataGroup reply = NormalReply();
  std::vector<tagDevWarnDef*> due;
  for (auto _ : state) {
    for (int i = 0; i < reply.GetSize(); ++i) process->Store(reply.GetAt(i));
    due.clear();
    process->Evaluate(Clock::now(), due);
    benchmark::DoNotOptimize(due.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * reply.GetSize());
  state.counters["definitions"] = double(process->m_hWarnDefs.size());
  state.counters["conditions"] = double(Conditions(*engine));
  state.counters["values_per_reply"] = reply.GetSize();
}
BENCHMARK(BM_ReplyEvaluation);

// The worst case: every value arrives alone and the definitions are judged for it.
void BM_SingleValueEvaluation(benchmark::State& state) {
  std::unique_ptr<CMsgEngine> engine(LoadedEngine(state, "BenchWarnSingle"));
  if (!engine) return;
  CDevProcess* process = WarnSrvTestAccess::Process(*engine, kDevice);
  const CVxkDataGroup reply = NormalReply();
  for (int i = 0; i < reply.GetSize(); ++i) process->Store(reply.GetAt(i));
  std::vector<tagDevWarnDef*> due;
  int i = 0;
  for (auto _ : state) {
    process->Store(reply.GetAt(i));
    if (++i == reply.GetSize()) i = 0;
    due.clear();
    process->Evaluate(Clock::now(), due);
    benchmark::DoNotOptimize(due.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SingleValueEvaluation);

// A program beside the module that wakes as soon as the state arrives.
class Listener : public CVxLMsg {
 public:
  void OnReceive(CVxkDataGroup* g, UINT) override {
    std::lock_guard<std::mutex> l(m_);
    for (int i = 0; i < g->GetSize(); ++i) {
      ++items_;
      if (VxDataCode(g->GetID(i)) == 4) stateAt_ = Clock::now();
    }
    cv_.notify_all();
  }
  // Waits for `n` items in all; the time the state arrived.
  Clock::time_point Wait(int n) {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_for(l, std::chrono::seconds(5), [&] { return items_ >= n; });
    return stateAt_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int items_ = 0;
  Clock::time_point stateAt_;
};

// Bypass on and off for device 5 (alarm 4): the state, then two area counts and the
// device count. Time from SendMsg to the state's arrival, both hops of the channel
// included.
void BM_ChannelToStateChange(benchmark::State& state) {
  const char* channel = "BenchWarnChannel";
  std::unique_ptr<CMsgEngine> engine(LoadedEngine(state, channel));
  if (!engine) return;
  Listener listener;
  if (!listener.InitEngine(channel, {}, nullptr, 0, 1000, 128)) {
    state.SkipWithError("cannot open the channel");
    return;
  }
  std::vector<double> us;
  int expected = 0, bypass = 0;
  for (auto _ : state) {
    bypass = !bypass;
    CVxkDataGroup g;
    g.Add(short(bypass), VxMakeDataID(kDevice, DATA_KIND_MEASURE, 0x8005));
    const Clock::time_point sent = Clock::now();
    listener.SendMsg(g, 0);
    expected += 4;
    const Clock::time_point got = listener.Wait(expected);
    us.push_back(std::chrono::duration<double, std::micro>(got - sent).count());
  }
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
}
BENCHMARK(BM_ChannelToStateChange)->Iterations(2000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
