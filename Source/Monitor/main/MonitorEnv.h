// What the monitor needs of the system, in one place so tests can replace it: the one
// sleep of the GUI thread's waits, the service start, the companion start, the client
// configuration library, the screen size and the clock.
#pragma once

#include <QSize>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>

#include "update/Update.h"

class IClientManage;

struct MonitorEnvironment {
  std::function<void(std::chrono::milliseconds)> sleep;
  // Starts the service program (systemd, or the program itself without it).
  std::function<void()> startService;
  // Starts a program of the program folder detached, without arguments.
  std::function<void(const std::string& path)> spawnDetached;
  std::function<IClientManage*()> createClientManage;
  std::function<QSize()> screenSize;
  std::function<time_t()> now;
  // The update scanner's one check.
  std::function<int(tagUPDATESCAN)> updateAtOnce;
};

MonitorEnvironment& MonitorEnv();
// The real system.
MonitorEnvironment DefaultMonitorEnvironment();

// The latest-value table size of the monitor's channel. The first opener of a channel
// fixes its table, so this must follow the service's sizing rule.
int MonitorChannelSize();

// The real service start.
void StartMonitoredService();
