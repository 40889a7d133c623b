// The monitor's client table under a burst: 4096 clients, each on a loopback address
// of its own, report within one second; how many reports are lost and how long
// GetAllClient takes over the full table.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "VxClientManage.h"
#include "VxPlatform/Profile.h"

namespace {

constexpr size_t kClients = CClientStatus::MAX_CLIENTS;

std::string ClientIp(size_t i) { return "127.2." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250); }

struct Burst {
  CVxClientManage manage;
  uint16_t port = 0;
  std::string folder;
  Burst() {
    char tmpl[] = "/tmp/wattlore-bench-XXXXXX";
    folder = mkdtemp(tmpl);
    setenv("WATTLORE_HOME", folder.c_str(), 1);
    port = uint16_t(20000 + getpid() % 20000);
    vxp::ini::WriteInt(folder + "/WattloreSE.ini", "BASE", "Serve_Port", port);
    manage.Initialize();
  }
  ~Burst() { std::system(("rm -rf '" + folder + "'").c_str()); }

  // Sends every report, spread evenly over one second.
  void Report() {
    BYTE data[128];
    size_t n = BuildClientSettingsPdu(data, sizeof data, NET_CMD_QUERY_DATA, ClientSettings{1, 60, 60, 0, 1, 1, 0, 60});
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < kClients; ++i) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 * i / kClients));
      int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in from{};
      from.sin_family = AF_INET;
      inet_pton(AF_INET, ClientIp(i).c_str(), &from.sin_addr);
      if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0)
        sendto(fd, data, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      close(fd);
    }
  }
  size_t Known() {
    std::vector<tagCLIENTCFG> v;
    manage.GetAllClient(v);
    return v.size();
  }
};

void BM_ReportBurst(benchmark::State& state) {
  for (auto _ : state) {
    Burst burst;
    burst.Report();
    // Give the dispatch thread a moment to drain its queue.
    for (int i = 0; i < 200 && burst.Known() < kClients; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state.counters["lost"] = double(kClients - burst.Known());
  }
}
BENCHMARK(BM_ReportBurst)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GetAllClientFullTable(benchmark::State& state) {
  Burst burst;
  burst.Report();
  for (int i = 0; i < 200 && burst.Known() < kClients; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (auto _ : state) {
    std::vector<tagCLIENTCFG> v;
    burst.manage.GetAllClient(v);
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["clients"] = double(burst.Known());
}
BENCHMARK(BM_GetAllClientFullTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
