// The adapters of the hosted modules built into this program, one per module class.
#include "ServiceHost.h"
#include "VxDBSrv.h"
#include "VxNetComm.h"
#include "VxWarnAct.h"
#include "VxWarnSrv.h"

namespace {

class WarnSrvModule final : public IHostedModule {
 public:
  int Run() override { return m_Module.Run(); }

 private:
  CVxWarnSrv m_Module;
};

class NetCommModule final : public IHostedLink {
 public:
  int Run() override { return m_Module.Run(); }
  void SetReceiveSockt() override { m_Module.SetReceiveSockt(); }
  void SetDebugActive(int device, int active) override { m_Module.SetDebugActive(device, active); }

 private:
  CVxNetComm m_Module;
};

class DBSrvModule final : public IHostedModule {
 public:
  int Run() override { return m_Module.Run(); }

 private:
  CVxDBSrv m_Module;
};

class WarnActModule final : public IHostedActions {
 public:
  int InitWarnAct() override { return m_Module.InitWarnAct(); }
  void CloseWarnAct() override { m_Module.CloseWarnAct(); }

 private:
  CVxWarnAct m_Module;
};

}  // namespace

HostModules BuiltInModules() {
  HostModules modules;
  modules.warnSrv = [] { return std::make_unique<WarnSrvModule>(); };
  modules.netComm = [] { return std::make_unique<NetCommModule>(); };
  modules.dbSrv = [] { return std::make_unique<DBSrvModule>(); };
  modules.warnAct = [] { return std::make_unique<WarnActModule>(); };
  return modules;
}
