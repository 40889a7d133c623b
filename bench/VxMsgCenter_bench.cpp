// The message centre's relay: one client writes a message, every other client reads it.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "NPipeServer.h"
#include "NamedPipe.h"

namespace {

int Connect(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// range(0): message bytes, range(1): clients (one sender, the rest receive).
void BM_Relay(benchmark::State& state) {
  char dir[] = "/tmp/wattlore-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  setenv("WATTLORE_RUN_DIR", dir, 1);
  {
    CNPipeServer server;
    const int clients = static_cast<int>(state.range(1));
    server.Start("bench", clients);
    std::vector<int> fds;
    for (int i = 0; i < clients; ++i) fds.push_back(Connect(CNamedPipe::PipePath("bench")));
    while (server.GetConnectionCount() < clients) usleep(1000);
    std::string message(static_cast<size_t>(state.range(0)), 'm');
    std::vector<char> buffer(PIPE_BUFFER_SIZE);
    for (auto _ : state) {
      send(fds[0], message.data(), message.size(), 0);
      for (size_t i = 1; i < fds.size(); ++i) recv(fds[i], buffer.data(), buffer.size(), 0);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * (clients - 1));
    for (int fd : fds) close(fd);
    server.Stop();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Relay)->Args({64, 3})->Args({4096, 3})->Args({65536, 3})->Args({1024, 32})->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
