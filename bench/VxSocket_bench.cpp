// UDP intake of one socket on loopback: datagrams received and dispatched per second.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "VxSocket.h"

namespace {

class Counting : public CVxSocket {
 public:
  ~Counting() override { Close(); }
  void OnDataReceived(BYTE* const, DWORD, const char*, UINT) override { ++count; }
  std::atomic<long> count{0};
};

void BM_UdpIntake(benchmark::State& state) {
  Counting rx;
  UINT port = 47000 + static_cast<UINT>(getpid() % 1000);
  if (!rx.CreateSocket(port, VXSOCK_UDP, VXSOCK_REUSEADDR)) {
    state.SkipWithError("bind failed");
    return;
  }
  int tx = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  char payload[200] = {};
  const long batch = state.range(0);
  long sent = 0, received = 0;
  for (auto _ : state) {
    long before = rx.count.load();
    for (long i = 0; i < batch; ++i)
      sendto(tx, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    sent += batch;
    // Wait until the intake settles: what has not arrived by then was lost.
    long last = -1;
    while (rx.count.load() != last) {
      last = rx.count.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    received += rx.count.load() - before;
  }
  close(tx);
  state.counters["received/s"] = benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
  state.counters["lost"] = static_cast<double>(sent - received);
}
BENCHMARK(BM_UdpIntake)->Arg(10000)->Arg(50000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
