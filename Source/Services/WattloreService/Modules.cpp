// The adapters of the hosted modules built into this program, one per module class.
#include "ServiceHost.h"
#include "VxDBSrv.h"
#include "VxNetComm.h"
#include "VxWarnAct.h"
#include "VxWarnSrv.h"

namespace {

template <class T>
void Prepare(const std::function<void(T&)>& setup, T& module) {
  if (setup) setup(module);
}

class WarnSrvModule final : public IHostedModule {
 public:
  explicit WarnSrvModule(const ModuleSetup& setup) { Prepare(setup.warnSrv, m_Module); }
  int Run() override { return m_Module.Run(); }

 private:
  CVxWarnSrv m_Module;
};

class NetCommModule final : public IHostedLink {
 public:
  explicit NetCommModule(const ModuleSetup& setup) { Prepare(setup.netComm, m_Module); }
  int Run() override { return m_Module.Run(); }
  void SetReceiveSockt() override { m_Module.SetReceiveSockt(); }
  void SetDebugActive(int device, int active) override { m_Module.SetDebugActive(device, active); }

 private:
  CVxNetComm m_Module;
};

class DBSrvModule final : public IHostedModule {
 public:
  explicit DBSrvModule(const ModuleSetup& setup) { Prepare(setup.dbSrv, m_Module); }
  int Run() override { return m_Module.Run(); }
  void SetCancel(std::function<bool()> cancel) override { m_Module.SetCancel(std::move(cancel)); }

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

HostModules BuiltInModules(const ModuleSetup& setup) {
  HostModules modules;
  modules.warnSrv = [setup] { return std::make_unique<WarnSrvModule>(setup); };
  modules.netComm = [setup] { return std::make_unique<NetCommModule>(setup); };
  modules.dbSrv = [setup] { return std::make_unique<DBSrvModule>(setup); };
  modules.warnAct = [] { return std::make_unique<WarnActModule>(); };
  return modules;
}
