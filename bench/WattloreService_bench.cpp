// Start-up of the service host with its real modules and 2999 configured adapters, each
// answered by a simulated adapter of its own on 127.0.x.y. A fresh database with the
// schema and its fixtures is made on the server of WATTLORE_TEST_DB_* (scripts/test-db)
// and dropped afterwards. Reported: the time from the start until the first reply is
// published on the service channel, and until every adapter has reported a link state.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "NetCommCore.h"
#include "ServiceHost.h"
#include "VxDB.h"
#include "VxLMsg.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/LoopbackPort.h"
#include "WattloreTesting/SimAdapter.h"

namespace {

using Clock = std::chrono::steady_clock;
using wtest::SimAdapter;
using wtest::SimItem;

constexpr int kDevices = 2999;
constexpr int kPerNet = 250;  // adapters per 127.0.x network
constexpr auto kGiveUp = std::chrono::minutes(5);

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The statements of a whole script file, "--" lines left out, one per ';' at a line end.
bool RunScript(CVxDB& db, const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("--", 0) != 0) text << line << '\n';
  const std::string all = text.str();
  for (size_t from = 0, end; from < all.size(); from = end + 2) {
    end = all.find(";\n", from);
    if (end == std::string::npos) end = all.size();
    const std::string statement = all.substr(from, end - from);
    if (statement.find_first_not_of(" \n") != std::string::npos && !db.ExecuteSQL(statement.c_str())) return false;
  }
  return true;
}

// Another program on the service channel: notes when each device first reported its
// link state, and when the first reply (link state 0) came.
class Watcher : public CVxLMsg {
 public:
  explicit Watcher(Clock::time_point start) : start_(start), seen_(kDevices + 1) {}
  ~Watcher() override { StopEngine(); }
  void OnReceive(CVxkDataGroup* g, UINT) override {
    for (int i = 0; i < g->GetSize(); ++i) {
      const UINT id = g->GetID(i);
      if (VxDataKind(id) != DATA_KIND_SYSTEM || VxDataCode(id) != netcomm::MSGID_LINK_STATE) continue;
      const UINT dev = VxDataDevice(id);
      const long ms = Since();
      if (g->GetAt(i).Get_int() == 0) {
        long none = -1;
        firstReplyMs_.compare_exchange_strong(none, ms);
      }
      if (dev >= 1 && dev <= UINT(kDevices) && !seen_[dev].exchange(true) && ++reported_ == kDevices) allMs_ = ms;
    }
  }
  long Since() const {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
  }

  std::atomic<long> firstReplyMs_{-1}, allMs_{-1};
  std::atomic<int> reported_{0};

 private:
  Clock::time_point start_;
  std::vector<std::atomic<bool>> seen_;
};

// A private program folder, IPC prefix and database for one run.
class Installation {
 public:
  Installation() {
    char t[] = "/tmp/wattlore-bench-XXXXXX";
    home_ = std::string(mkdtemp(t)) + "/";
    setenv("WATTLORE_HOME", home_.c_str(), 1);
    std::string prefix = "s";
    prefix.append(std::to_string(getpid())).append(".");
    setenv("WATTLORE_IPC_PREFIX", prefix.c_str(), 1);
    server_ = Env("WATTLORE_TEST_DB_HOST") + ":" + Env("WATTLORE_TEST_DB_PORT");
    user_ = Env("WATTLORE_TEST_DB_USER");
    pass_ = Env("WATTLORE_TEST_DB_PASS");
    name_ = "wattlore_start_" + std::to_string(getpid());
    CVxDB admin;
    if (!admin.Connect(Env("WATTLORE_TEST_DB_NAME").c_str(), server_.c_str(), user_.c_str(), pass_.c_str()) ||
        !admin.ExecuteSQL(("create database " + name_).c_str())) {
      error_ = "no test database (scripts/test-db start; . build/test-db/env)";
      return;
    }
    made_ = true;
    if (!db_.Connect(name_.c_str(), server_.c_str(), user_.c_str(), pass_.c_str()) ||
        !RunScript(db_, WATTLORE_SQL_DIR "/wattlore.sql") || !RunScript(db_, WATTLORE_SQL_DIR "/fixtures.sql"))
      error_ = "schema not applied";
  }
  ~Installation() {
    if (made_) {
      CVxDB admin;
      if (admin.Connect(Env("WATTLORE_TEST_DB_NAME").c_str(), server_.c_str(), user_.c_str(), pass_.c_str()))
        admin.ExecuteSQL(("drop database if exists " + name_).c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  const std::string& Error() const { return error_; }
  bool Execute(const std::string& sql) { return db_.ExecuteSQL(sql.c_str()); }
  void Write(const std::string& file, const std::string& text) const { std::ofstream(home_ + file) << text; }
  std::string DatabaseSettings() const {
    return "[DATABASE]\r\nDB_NAME=" + name_ + "\r\nDB_HOST=" + server_ + "\r\nDB_USER=" + user_ +
           "\r\nDB_PASS=" + pass_ + "\r\n";
  }

 private:
  std::string home_, server_, user_, pass_, name_, error_;
  bool made_ = false;
  CVxDB db_;
};

void StartUp(benchmark::State& state) {
  Installation site;
  if (!site.Error().empty()) {
    state.SkipWithError(site.Error().c_str());
    return;
  }
  // One adapter per device, 127.0.1.1 onwards, all on one port.
  const uint16_t port = wtest::FreeLoopbackPort(SOCK_DGRAM);
  std::vector<std::unique_ptr<SimAdapter>> adapters;
  std::string rows;
  for (int i = 0; i < kDevices; ++i) {
    const std::string ip = "127.0." + std::to_string(1 + i / kPerNet) + "." + std::to_string(1 + i % kPerNet);
    auto sim = std::make_unique<SimAdapter>(ip, port);
    if (sim->Address() != ip || sim->Port() != port) {
      state.SkipWithError(("cannot listen on " + ip).c_str());
      return;
    }
    sim->SetItems(NET_CMD_QUERY_RATING, {SimItem::Text(1, "Demo"), SimItem::Text(2, "Simulated UPS")});
    sim->SetItems(NET_CMD_QUERY_DATA, {SimItem::Long(1, 23000), SimItem::Long(3, 22000), SimItem::Short(0x8007, 0)});
    adapters.push_back(std::move(sim));
    const std::string dev = std::to_string(i + 1);
    if (!rows.empty()) rows += ',';
    rows.append("(").append(dev).append(",'UPS ").append(dev).append("',").append(dev).append(",1,3001,'");
    rows.append(ip).append("','',").append(std::to_string(port)).append(",10,'',1,1,'',0,0,NULL)");
  }
  if (!site.Execute("DELETE FROM t_ambrel") ||
      !site.Execute("INSERT INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_ip, ab_mac, ab_port, ab_clock,"
                    " ab_pwd, ab_savetime, ab_enable, ab_memo, ab_dischargetime, ab_delflag, ab_updatetime) VALUES " +
                    rows)) {
    state.SkipWithError("adapters not stored");
    return;
  }
  site.Write("WattloreSE.ini", site.DatabaseSettings() + "[BASE]\r\nPort=" +
                                   std::to_string(wtest::FreeLoopbackPort(SOCK_DGRAM)) +
                                   "\r\nIsSound=0\r\nIsNetSend=0\r\n[SMS]\r\nIsSms=0\r\n[Email]\r\nIsEmail=0\r\n");
  // The latest-value table sized for the installation, as its set-up would size it.
  vxp::reg::WriteString(vxp::reg::kSuiteKey, "DevMax", std::to_string(kDevices + 1));
  const int channelSize = (kDevices + 1) * 40;

  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Watcher watcher(start);
    if (watcher.InitEngine("Wattlore2004", {}, nullptr, 0, channelSize, 128) != 1) {
      state.SkipWithError("service channel not opened");
      return;
    }
    std::atomic<int> started{-1};
    std::atomic<long> startedMs{-1};
    std::thread host([&] {
      HostOptions options;
      options.startScanner = false;
      options.console = [](const std::string&) {};
      CServiceMainDlg service(BuiltInModules(), options);
      started = service.Start();
      startedMs = watcher.Since();
      service.Run();
    });
    while (watcher.allMs_.load() < 0 && Clock::now() - start < kGiveUp && started.load() != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    state.SetIterationTime(double(watcher.Since()) / 1000.0);
    state.counters["start_returned_s"] = double(startedMs.load()) / 1000.0;
    state.counters["first_reply_s"] = double(watcher.firstReplyMs_.load()) / 1000.0;
    state.counters["all_link_states_s"] = double(watcher.allMs_.load()) / 1000.0;
    state.counters["devices_reported"] = watcher.reported_.load();

    CVxkDataGroup quit;
    quit.Add(0L, MSGID_QUIT);
    watcher.SendMsg(quit, 0);
    host.join();
    if (started.load() != 1) state.SkipWithError("the host did not start");
  }
}
BENCHMARK(StartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
