// One history pass of the history writer for 2999 devices against a MariaDB server:
// 2699 single-phase UPS units with 60 measured values each and 300 battery monitors
// with 16 batteries of 4 values each. The server comes from WATTLORE_TEST_DB_* (see
// scripts/test-db); a private database is made for the run and dropped afterwards.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "MsgEngine.h"
#include "VxDB.h"

namespace {

constexpr int kDevices = 2999;
constexpr int kBatteryMonitors = 300;
constexpr int kUpsValues = 60;
constexpr int kBatteries = 16;
const char* kBatteryColumns[] = {"BVol", "BCur", "BTemp", "BInjure"};
constexpr std::time_t kWindowStart = 1700000100;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Runs the statements of a script (separated by ';' at line ends, "--" lines skipped).
bool ApplyScript(CVxDB& db, const std::string& path) {
  std::ifstream in(path);
  std::string line, statement;
  while (std::getline(in, line)) {
    if (line.rfind("--", 0) == 0) continue;
    statement += line + "\n";
    if (!line.empty() && line.back() == ';') {
      if (!db.ExecuteSQL(statement.c_str())) return false;
      statement.clear();
    }
  }
  return true;
}

class HistoryPass : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State& state) override {
    if (engine_) return;
    std::string server = Env("WATTLORE_TEST_DB_HOST") + ":" + Env("WATTLORE_TEST_DB_PORT");
    user_ = Env("WATTLORE_TEST_DB_USER");
    pass_ = Env("WATTLORE_TEST_DB_PASS");
    server_ = server;
    name_ = "wattlore_bench_" + std::to_string(getpid());
    CVxDB admin;
    if (!admin.Connect(Env("WATTLORE_TEST_DB_NAME").c_str(), server.c_str(), user_.c_str(), pass_.c_str()) ||
        !admin.ExecuteSQL(("create database " + name_).c_str())) {
      const_cast<benchmark::State&>(state).SkipWithError("no test database (scripts/test-db start)");
      return;
    }
    CVxDB db;
    db.Connect(name_.c_str(), server.c_str(), user_.c_str(), pass_.c_str());
    ApplyScript(db, WATTLORE_SQL_DIR "/wattlore.sql");
    // The measured dictionary alone, in place of the installation's.
    db.ExecuteSQL("delete from t_param");
    db.ExecuteSQL("alter table t_batterymonitor_history drop column BatteryCount");
    for (int p = 1; p <= kUpsValues; ++p) {
      db.ExecuteSQL(("alter table t_ups_history add column V" + std::to_string(p) + " double null").c_str());
      db.ExecuteSQL(("insert into t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, p_fieldname) values (" +
                     std::to_string(p) + "," + std::to_string(p) + ",6,1,1,'V" + std::to_string(p) + "')")
                        .c_str());
    }
    db.ExecuteSQL("alter table t_batterymonitor_history add column BatteryCount int null");
    db.ExecuteSQL("insert into t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, p_fieldname) values "
                  "(1000, 16, 6, 12, 12, 'BatteryCount')");
    int index = 1001;
    for (int c = 0; c < 4; ++c)
      for (int b = 1; b <= kBatteries; ++b) {
        int pid = 0x81 + c * kBatteries + (b - 1);
        db.ExecuteSQL(("insert into t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, p_fieldname) values (" +
                       std::to_string(index++) + "," + std::to_string(pid) + ",6,12,12,'" + kBatteryColumns[c] +
                       std::to_string(b) + "')")
                          .c_str());
      }

    engine_ = std::make_unique<CMsgEngine>();
    engine_->SetClock([] { return kWindowStart; });
    engine_->InitEngine(("VxDBSrvBench" + std::to_string(getpid())).c_str(), {}, nullptr, 0, 1000, 128);
    engine_->Initialize(name_.c_str(), server.c_str(), user_.c_str(), pass_.c_str());
    for (int d = 1; d <= kDevices; ++d) {
      bool battery = d > kDevices - kBatteryMonitors;
      CVxkDataGroup g;
      UINT sys = VxMakeDataID(UINT(d), DATA_KIND_SYSTEM, 0);
      g.Add(battery ? 12 : 1, sys | 0x1007);
      g.Add(3000, sys | 0x100C);
      g.Add(1, sys | 0x100D);
      g.Add(0, sys | 0x1015);
      g.Add(0, sys | 0x1005);
      if (battery) {
        g.Add(1600, VxMakeDataID(UINT(d), DATA_KIND_MEASURE, 16));
        for (int p = 0x81; p < 0x81 + 4 * kBatteries; ++p) g.Add(1200 + p, VxMakeDataID(UINT(d), DATA_KIND_MEASURE, UINT(p)));
      } else {
        for (int p = 1; p <= kUpsValues; ++p) g.Add(220.0f + p, VxMakeDataID(UINT(d), DATA_KIND_MEASURE, UINT(p)));
      }
      engine_->OnReceive(&g, 0);
    }
  }
  void TearDown(const benchmark::State&) override {}
  ~HistoryPass() override {
    engine_.reset();
    CVxDB admin;
    if (admin.Connect(Env("WATTLORE_TEST_DB_NAME").c_str(), server_.c_str(), user_.c_str(), pass_.c_str()))
      admin.ExecuteSQL(("drop database if exists " + name_).c_str());
  }

 protected:
  std::unique_ptr<CMsgEngine> engine_;
  std::string server_, user_, pass_, name_;
};

BENCHMARK_DEFINE_F(HistoryPass, AllDevices)(benchmark::State& state) {
  for (auto _ : state) engine_->SaveHistory();
  state.counters["rows"] = double(kDevices - kBatteryMonitors + kBatteryMonitors * (1 + kBatteries));
}
BENCHMARK_REGISTER_F(HistoryPass, AllDevices)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
