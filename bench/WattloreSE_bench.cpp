// An alarm burst through the monitor's dispatch: a second process sends 1,000 alarm
// changes over 100 devices that hold 10 raised alarms each, one change per group, on
// the monitor's channel; the monitor's side runs each group through its window (message
// 8024) into the alarm states with the real output bar and a tree stand-in, against
// the MariaDB server of WATTLORE_TEST_DB_* (a private database, dropped afterwards).
// Reports the median and maximum dispatch time and the sender's OVER LOAD lines.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IDeviceTree.h"
#include "OutputBar.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/WindowBridge.h"
#include "VxLMsg.h"
#include "WarnStates.h"

namespace {

constexpr int kDevices = 100, kRaised = 10, kChanges = 1000;
constexpr UINT kMessage = 8024;
std::string g_channel;
int g_toChild = -1, g_fromChild = -1;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

UINT StateId(int dev, int wd) { return (UINT(dev) << 20) | 0xF0000u | UINT(wd); }
// Change i: device i mod 100 raises or cancels its 11th alarm.
UINT ChangeId(int i) { return StateId(i % kDevices + 1, kRaised + 1); }
int ChangeValue(int i) { return (i / kDevices) % 2 == 0 ? 1 : 0; }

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

// The sender: one burst per byte from the parent, then its OVER LOAD count back.
int Sender() {
  std::atomic<int> overloads{0};
  vxapi::SetDebugOutputSink([&](std::string_view s) {
    if (s.find("OVER LOAD") != std::string_view::npos) ++overloads;
  });
  CVxLMsg engine;
  if (engine.InitEngine(g_channel.c_str(), {}, nullptr, 0, 2999 * 2, 128) != 1) return 1;
  char go;
  while (read(g_toChild, &go, 1) == 1) {
    overloads = 0;
    for (int i = 0; i < kChanges; ++i) {
      CVxkDataGroup g;
      g.Add(static_cast<short>(ChangeValue(i)), ChangeId(i));
      engine.SendMsg(g, 0);
    }
    int n = overloads;
    if (write(g_fromChild, &n, sizeof n) != sizeof n) return 1;
  }
  return 0;
}

struct CountingTree : IDeviceTree {
  void UpdateTreeItem(int, int, int, int, const std::string&) override { ++calls; }
  int SelectItemByID(int) override { return 0; }
  void EnableMenus(int) override {}
  int calls = 0;
};

class AlarmBurst : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State& state) override {
    server_ = Env("WATTLORE_TEST_DB_HOST") + ":" + Env("WATTLORE_TEST_DB_PORT");
    name_ = "wattlore_bench_se_" + std::to_string(getpid());
    CVxDB admin;
    if (!admin.Connect(Env("WATTLORE_TEST_DB_NAME").c_str(), server_.c_str(), Env("WATTLORE_TEST_DB_USER").c_str(),
                       Env("WATTLORE_TEST_DB_PASS").c_str()) ||
        !admin.ExecuteSQL(("create database " + name_).c_str())) {
      state.SkipWithError("no test database (scripts/test-db start)");
      return;
    }
    db_.Connect(name_.c_str(), server_.c_str(), Env("WATTLORE_TEST_DB_USER").c_str(), Env("WATTLORE_TEST_DB_PASS").c_str());
    ApplyScript(db_, WATTLORE_SQL_DIR "/wattlore.sql");
    db_.ExecuteSQL("delete from t_warndefine");
    for (int wd = 1; wd <= kRaised + 1; ++wd)
      db_.ExecuteSQL(("insert into t_warndefine (wd_index, wd_id, ab_t_id, wd_name, wd_level, wd_warnfirst) values (" +
                      std::to_string(wd) + "," + std::to_string(wd) + ",1,'Alarm " + std::to_string(wd) + "'," +
                      std::to_string(2 + wd % 3) + "," + std::to_string(wd) + ")")
                         .c_str());
    for (int d = 1; d <= kDevices; ++d) {
      devices_.push_back({d, "UPS-" + std::to_string(d), std::to_string(100 + d), 3000, -3, 1, 0, 1});
      types_[d] = 1;
      for (int wd = 1; wd <= kRaised + 1; ++wd)
        db_.ExecuteSQL(("insert into t_warnevent (wd_id, ab_id, we_occurtime, we_canceltime) values (" +
                        std::to_string(wd) + "," + std::to_string(d) + ",'2024-03-06 07:03:09','0000-01-01 00:00:00')")
                           .c_str());
    }
    bar_ = std::make_unique<COutputBar>();
    bar_->Create();
    bar_->InitTabs(&devices_, &db_);
    CWarnStates::Links links;
    links.devices = &devices_;
    links.treePoints = &points_;
    links.idTypes = &types_;
    links.db = [this] { return &db_; };
    links.tree = [this]() -> IDeviceTree* { return &tree_; };
    links.view = []() -> IMonitorView* { return nullptr; };
    links.bar = [this]() -> IAlarmBar* { return bar_.get(); };
    links.now = [] { return time_t(1700000000); };
    states_ = std::make_unique<CWarnStates>(std::move(links));
    states_->LoadWarnDefine();
    for (int d = 1; d <= kDevices; ++d)
      for (int wd = 1; wd <= kRaised; ++wd) states_->OnWarnStatus(d, wd, 1, 0);

    window_ = std::make_unique<QWidget>();
    bridge_ = new vxgui::WindowBridge(window_.get(), [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (msg != kMessage) return 0;
      auto start = std::chrono::steady_clock::now();
      states_->OnEngineData(reinterpret_cast<CVxkDataGroup*>(w), l);
      times_.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      return 0;
    });
    engine_ = std::make_unique<CVxLMsg>();
    engine_->InitEngine(g_channel.c_str(), {}, bridge_->Handle(), kMessage, 2999 * 2, 128);
  }
  // Before the process ends: the channel's engine goes while the thread's windows live.
  void TearDown(benchmark::State&) override {
    engine_.reset();
    states_.reset();
    bar_.reset();
    window_.reset();
    CVxDB admin;
    if (admin.Connect(Env("WATTLORE_TEST_DB_NAME").c_str(), server_.c_str(), Env("WATTLORE_TEST_DB_USER").c_str(),
                      Env("WATTLORE_TEST_DB_PASS").c_str()))
      admin.ExecuteSQL(("drop database if exists " + name_).c_str());
  }

 protected:
  std::string server_, name_;
  CVxDB db_;
  DeviceArray devices_;
  TreePointMap points_;
  std::unordered_map<int, int> types_;
  CountingTree tree_;
  std::unique_ptr<COutputBar> bar_;
  std::unique_ptr<CWarnStates> states_;
  std::unique_ptr<QWidget> window_;
  vxgui::WindowBridge* bridge_ = nullptr;
  std::unique_ptr<CVxLMsg> engine_;
  std::vector<double> times_;
};

BENCHMARK_DEFINE_F(AlarmBurst, ThousandChanges)(benchmark::State& state) {
  std::vector<double> all;
  int overloads = 0, received = 0;
  for (auto _ : state) {
    times_.clear();
    char go = 1;
    if (write(g_toChild, &go, 1) != 1) state.SkipWithError("sender gone");
    int n = -1;
    // The sender reports when its last group is in the channel; the rest are handled then.
    for (bool done = false; !done || static_cast<int>(times_.size()) < kChanges;) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (!done) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(g_fromChild, &fds);
        timeval tv{0, 0};
        if (select(g_fromChild + 1, &fds, nullptr, nullptr, &tv) == 1 && read(g_fromChild, &n, sizeof n) == sizeof n)
          done = true;
      }
      if (done && static_cast<int>(times_.size()) < kChanges) {
        // Lost groups never come: stop after a quiet second.
        auto quiet = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        size_t seen = times_.size();
        while (std::chrono::steady_clock::now() < quiet && times_.size() == seen)
          QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (times_.size() == seen) break;
      }
    }
    overloads += n;
    received += static_cast<int>(times_.size());
    all.insert(all.end(), times_.begin(), times_.end());
  }
  std::sort(all.begin(), all.end());
  state.counters["median_us"] = all.empty() ? 0 : all[all.size() / 2];
  state.counters["max_us"] = all.empty() ? 0 : all.back();
  state.counters["overload_lines"] = overloads;
  state.counters["lost"] = static_cast<double>(state.iterations()) * kChanges - received;
}
BENCHMARK_REGISTER_F(AlarmBurst, ThousandChanges)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A program folder of its own: the sender's channel engine writes its warnings.
  char folder[] = "/tmp/wattlore-se-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  setenv("WATTLORE_HOME", folder, 1);
  std::string exe = "WattloreSE_bench";
  std::ofstream(std::string(folder) + "/" + exe + "_VxDebug.ini") << "[VxMsgEng.dll]\r\nLEVEL=100\r\n";
  g_channel = "WattloreSEBench" + std::to_string(getpid());
  int toChild[2], fromChild[2];
  if (pipe(toChild) || pipe(fromChild)) return 1;
  pid_t child = fork();
  if (child == 0) {
    close(toChild[1]);
    close(fromChild[0]);
    g_toChild = toChild[0];
    g_fromChild = fromChild[1];
    _exit(Sender());
  }
  close(toChild[0]);
  close(fromChild[1]);
  g_toChild = toChild[1];
  g_fromChild = fromChild[0];

  qputenv("QT_QPA_PLATFORM", "offscreen");
  int rc = 0;
  {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    vxgui::InstallMessagePump();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  close(g_toChild);  // the sender ends with its pipe
  waitpid(child, &rc, 0);
  std::filesystem::remove_all(folder);
  return 0;
}
