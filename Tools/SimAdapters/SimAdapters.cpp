// Simulated single-phase UPS adapters on loopback addresses, for running the service on
// one machine without hardware: each answers rating and data queries with the items of
// the schema's dictionary and slowly drifting mains values; the first one fails its
// mains for a while now and then, so alarms happen.
#include <signal.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WattloreTesting/SimAdapter.h"

namespace {

using wtest::SimAdapter;

int Usage() {
  fprintf(stderr,
          "usage: SimAdapters [-mains-failure SECONDS] ADDRESS:PORT...\n"
          "  answers adapter queries on each loopback ADDRESS:PORT until Ctrl+C;\n"
          "  the first adapter's mains fail for SECONDS in every 4 x SECONDS (default 60, 0: never)\n");
  return 2;
}

bool ParsePlace(const std::string& text, std::string* address, uint16_t* port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || text.compare(0, 4, "127.") != 0) return false;
  char* end = nullptr;
  unsigned long p = strtoul(text.c_str() + colon + 1, &end, 10);
  if (*end || p == 0 || p > 65535) return false;
  *address = text.substr(0, colon);
  *port = uint16_t(p);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int failureSeconds = 60;
  std::vector<std::string> places;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-mains-failure" && i + 1 < argc) {
      failureSeconds = atoi(argv[++i]);
      if (failureSeconds < 0) return Usage();
    } else {
      places.push_back(arg);
    }
  }
  if (places.empty()) return Usage();

  // Blocked before the adapters' threads start, so only sigwait takes them.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  std::vector<std::unique_ptr<SimAdapter>> adapters;
  for (const std::string& place : places) {
    std::string address;
    uint16_t port = 0;
    if (!ParsePlace(place, &address, &port)) {
      fprintf(stderr, "SimAdapters: '%s' is no loopback ADDRESS:PORT\n", place.c_str());
      return 2;
    }
    auto sim = std::make_unique<SimAdapter>(address, port);
    if (sim->Address() != address || sim->Port() != port) {
      fprintf(stderr, "SimAdapters: cannot listen on %s\n", place.c_str());
      return 1;
    }
    sim->SetItems(NET_CMD_QUERY_RATING, wtest::SimUpsRatings());
    printf("simulated adapter on %s\n", place.c_str());
    adapters.push_back(std::move(sim));
  }
  fflush(stdout);

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> step(-50, 50);
  std::vector<int> input(adapters.size(), 23000);
  timer_t timer;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  timer_create(CLOCK_MONOTONIC, &event, &timer);
  itimerspec second{{1, 0}, {0, 1}};
  timer_settime(timer, 0, &second, nullptr);
  for (long tick = 0;; ++tick) {
    int signo = 0;
    if (sigwait(&stops, &signo) != 0 || signo != SIGALRM) break;
    for (size_t i = 0; i < adapters.size(); ++i) {
      // One line per second in which the service polled this adapter.
      if (size_t queries = adapters[i]->ReceivedCount()) {
        adapters[i]->ClearReceived();
        time_t now = time(nullptr);
        char clock[16];
        strftime(clock, sizeof clock, "%H:%M:%S", localtime(&now));
        printf("%s poll of %s: %zu queries answered\n", clock, places[i].c_str(), queries);
        fflush(stdout);
      }
      const bool failing = i == 0 && failureSeconds > 0 && tick % (4L * failureSeconds) >= 3L * failureSeconds;
      input[i] = std::clamp(input[i] + step(random), 21000, 25000);
      wtest::SimUpsState state;
      state.inputVoltage = input[i];
      state.outputVoltage = 22000 + step(random) / 10;
      state.mainsFailure = failing;
      adapters[i]->SetItems(NET_CMD_QUERY_DATA, wtest::SimUpsData(state));
    }
  }
  timer_delete(timer);
  return 0;
}
