#include "MonitorEnv.h"

#include <QGuiApplication>
#include <QScreen>
#include <thread>

#include "IClientManage.h"
#include "VxPlatform/Process.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSettings/RegSetting.h"
#include "VxShell.h"

MonitorEnvironment DefaultMonitorEnvironment() {
  MonitorEnvironment env;
  env.sleep = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
  env.startService = StartMonitoredService;
  env.spawnDetached = [](const std::string& path) {
    vxp::SpawnOptions options;
    options.detach = true;
    vxp::SpawnProcess({path}, options);
  };
  env.createClientManage = CreateClientManage;
  env.screenSize = [] {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
  };
  env.now = [] { return std::time(nullptr); };
  env.updateAtOnce = UpdateAtOnce;
  return env;
}

MonitorEnvironment& MonitorEnv() {
  static MonitorEnvironment env = DefaultMonitorEnvironment();
  return env;
}

// The service's own rule sizes its channel for the configured devices; until that
// rule is shared, the registry's MsgSize x DevMax, as every channel here was sized.
// The service's own size rule, so the table has that size whoever opens it first.
int MonitorChannelSize() { return CRegSetting().GetChannelSize(); }

// Without systemd the framework spawns the service program, never the monitor itself.
void StartMonitoredService() {
  const std::string service = vxp::ProgramFolder() + "WattloreService";
  CVxSysSrv("WattloreSE", service.c_str()).StartSysService();
}
