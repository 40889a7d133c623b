#include "VxWarnSrv.h"

#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "MsgEngine.h"
#include "VxAPI.h"
#include "VxSettings/DBSetting.h"
#include "VxSettings/RegSetting.h"
#include "VxSettings/WriteTrace.h"
#include "VxThread.h"
#include "WarnLog.h"

namespace warnsrv {

// Raises delayed definitions when their delay runs out: it sleeps until the earliest
// deadline of a raise under way, or until an evaluation starts one. After a failed send
// it tries again every `nInterval` ms. An injected clock can jump without waking
// anyone, so with one the thread also looks every `nInterval` ms.
class CEngineThread : public CVxThread {
 public:
  CEngineThread(CMsgEngine* pEngine, int nInterval, bool bInjectedClock)
      : m_pEngine(pEngine), m_nInterval(nInterval), m_bInjectedClock(bInjectedClock) {}
  ~CEngineThread() override { ShutdownThread(); }

 protected:
  int Run() override {
    const int wait = DelayedCheckWaitMs(m_pEngine->NextDelayed(), m_pEngine->Now(), m_nInterval, m_bInjectedClock);
    if (!Sleep(wait)) return 0;  // stopped
    m_pEngine->CheckDelayed();
    return 1;
  }

 private:
  CMsgEngine* m_pEngine;
  int m_nInterval;
  bool m_bInjectedClock;
};

}  // namespace warnsrv

using warnsrv::CEngineThread;
using warnsrv::CMsgEngine;
using warnsrv::Console;
using warnsrv::WarnWatch;

namespace {

// The mapping of the module's code, as the construction trace shows it.
struct tagCodeRegion {
  uintptr_t base = 0, allocationBase = 0, size = 0;
  unsigned protect = 0;
};

tagCodeRegion CodeRegion(const void* address) {
  tagCodeRegion region;
  Dl_info info{};
  if (dladdr(address, &info)) region.allocationBase = reinterpret_cast<uintptr_t>(info.dli_fbase);
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    uintptr_t start = 0, end = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %7s", &start, &end, perms) != 3) continue;
    if (at < start || at >= end) continue;
    region.base = start;
    region.size = end - start;
    const bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
    // The page protection codes the trace has always shown.
    region.protect = x ? (w ? 0x40 : r ? 0x20 : 0x10) : (w ? 0x04 : r ? 0x02 : 0x01);
    break;
  }
  return region;
}

}  // namespace

CVxWarnSrv::CVxWarnSrv() {
  const tagCodeRegion region = CodeRegion(reinterpret_cast<const void*>(&CodeRegion));
  WriteTrace(
      0, "CVxWarnSrv::CVxWarnSrv()!BaseAddress:%08lX AllocationBase:%08lX AllocationProtect:%08X RegionSize:%08lX\r\n",
      static_cast<unsigned long>(region.base), static_cast<unsigned long>(region.allocationBase), region.protect,
      static_cast<unsigned long>(region.size));
}

CVxWarnSrv::~CVxWarnSrv() {
  Stop();
  WriteTrace(0, "CVxWarnSrv::~CVxWarnSrv()!\r\n");
}

void CVxWarnSrv::Stop() {
  if (m_pMsgEngine) m_pMsgEngine->SetDelayStarted(nullptr);  // the thread is going
  m_pEngineThread.reset();  // stops the thread before the engine goes
  m_pMsgEngine.reset();
}

int CVxWarnSrv::Run() {
  Stop();
  CRegSetting reg;
  const int size = reg.GetChannelSize();
  const std::string name = reg.GetServiceMsgName();

  auto engine = std::make_unique<CMsgEngine>();
  if (m_fnClock) engine->SetClock(m_fnClock);
  if (!engine->Open(name.c_str(), size)) {
    warnsrv::MessageBoxLine("Init MsgEnginge Fail!");
    WarnWatch(WATCH_ERROR, "m_pMsgEngine: Init MsgEnginge: '%s' Fail! \r\n", name.c_str());
    return 0;
  }
  // Lets the channel settle before the devices take its latest values.
  std::this_thread::sleep_for(std::chrono::milliseconds(m_nStartWait));

  const std::string db = GetDBName(), host = GetDBHost(), user = GetDBUser();
  if (!engine->Load(db.c_str(), host.c_str(), user.c_str(), GetDBPass().c_str())) {
    WarnWatch(WATCH_ERROR, "DataBase:%s Host:%s User:%s load fail!\r\n", db.c_str(), host.c_str(), user.c_str());
    warnsrv::MessageBoxLine("DateBase Connect Fail!");
    Console("\n\rLink DataBase Fail!\r\n");
    return 0;
  }
  m_pMsgEngine = std::move(engine);
  m_pEngineThread = std::make_unique<CEngineThread>(m_pMsgEngine.get(), m_nCheckInterval, bool(m_fnClock));
  CEngineThread* thread = m_pEngineThread.get();
  m_pMsgEngine->SetDelayStarted([thread] { thread->WakeThread(); });
  if (!m_pEngineThread->CreateThread(0)) {
    WarnWatch(WATCH_ERROR, "CEngineThread::CreateThread fail!\r\n");
    Stop();
    return 0;
  }
  return 1;
}

int CVxWarnSrv::SetDebugActive(int nActive) {
  warnsrv::SetConsole(nActive);
  return 1;
}

int CVxWarnSrv::GetMapCount() { return m_pMsgEngine ? m_pMsgEngine->GetMapCount() : 0; }
