#include "MsgCenter.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <string>

#include "NPipeServer.h"
#include "NamedPipe.h"
#include "VxPlatform/NamedMutex.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultMaxClients = 32;
constexpr int kIdleChecks = 5;  // the centre ends when the idle count exceeds this

sigset_t ConsoleSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&set, s);
  return set;
}

void Print(FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Print(FILE* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(out, format, args);
  va_end(args);
  fflush(out);
}

// One second of the console: false once a signal asks the centre to stop.
bool WaitOneSecond(FILE* out) {
  const sigset_t set = ConsoleSignals();
  const auto until = Clock::now() + std::chrono::seconds(1);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Clock::now()).count();
    if (left <= 0) return true;
    timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    int sig = sigtimedwait(&set, nullptr, &ts);
    switch (sig) {
      case SIGINT:
        Print(out, "CTRL + C received!\n");
        break;
      case SIGQUIT:
        Print(out, "CTRL+BREAK received!\n");
        break;
      case SIGHUP:
        Print(out, "Program being closed!\n");
        return false;
      case SIGTERM:
        Print(out, "User is CTRL_SHUTDOWN_EVENT\n");
        return false;
      default:
        if (sig < 0 && errno != EAGAIN && errno != EINTR) return true;
        break;
    }
  }
}

// The leading decimal number of a text; 0 without digits.
int LeadingNumber(const char* text) {
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

bool BlockConsoleSignals() {
  const sigset_t set = ConsoleSignals();
  return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

int MsgCenterMain(const CCmdLineArgs& args, const MsgCenterOptions& options) {
  FILE* out = options.out;
  std::function<bool()> waitCheck = options.waitCheck;
  if (!waitCheck) {
    if (!BlockConsoleSignals()) {
      Print(out, "Unable to install event handler!\n");
      return -1;
    }
    waitCheck = [out] { return WaitOneSecond(out); };
  }
  if (args.GetSize() < 2) {
    Print(out, "必须提供命令行参数：服务器名称\n");
    return 0;
  }
  const std::string name = args[1];
  const int maxClients = args.GetSize() > 2 ? LeadingNumber(args[2]) : kDefaultMaxClients;
  // The name becomes a socket file: refuse what cannot be one before anything is made.
  if (CNamedPipe::PipePath(name).empty()) {
    Print(out, "Invalid server name: %s\n", name.c_str());
    return 1;
  }

  auto instance = vxp::NamedMutex::Create(name + "instance");
  if (!instance) {
    Print(out, "CreateMutex failed ERR: %d\n", errno);
    return 1;
  }
  if (!instance->IsNew()) {
    instance.reset();
    Print(out, "detect a instance runing.....");
    return -1;
  }
  vxp::NamedMutexLock owned(*instance, std::chrono::milliseconds(0));

  CNPipeServer server;
  if (server.Start(name, maxClients))
    Print(out, "MsgCenter Name:%s, MaxClient:%d Start Success..........                \r", name.c_str(), maxClients);

  const auto start = Clock::now();
  int idle = 0;
  while (waitCheck()) {
    const int connections = server.GetConnectionCount();
    if (connections < 2) {
      ++idle;
      Print(out, "\nmsg center idle, idle count: %d ...after %d second exit........\r", idle, kIdleChecks - idle);
      if (idle > kIdleChecks) break;
      continue;
    }
    idle = 0;
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
    const unsigned long long total = server.GetTotalBytes();
    char clock[16];
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    strftime(clock, sizeof clock, "%H:%M:%S", &local);
    Print(out, "%s Client: %d, Data: %llu ,Average: %.2f,RunTime:%lld               \r", clock, connections, total,
          seconds > 0 ? static_cast<double>(total) / static_cast<double>(seconds) : 0.0, seconds);
  }
  server.Stop();
  return 0;
}
