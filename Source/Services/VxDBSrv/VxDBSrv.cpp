#include "VxDBSrv.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "DBSrvLog.h"
#include "MsgEngine.h"
#include "VxSettings/DBSetting.h"
#include "VxSettings/RegSetting.h"
#include "VxSettings/WriteTrace.h"

namespace {

int g_nModuleData = 0;  // lies in the module's data region

struct Region {
  unsigned long base = 0, allocationBase = 0, protect = 0, size = 0;
};

// The memory region that holds the module's data, as the start trace shows it.
Region DataRegion() {
  Region r;
  auto address = reinterpret_cast<unsigned long>(&g_nModuleData);
  Dl_info info{};
  if (dladdr(&g_nModuleData, &info)) r.allocationBase = reinterpret_cast<unsigned long>(info.dli_fbase);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long start = 0, end = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &start, &end, perms) != 3) continue;
    if (address < start || address >= end) continue;
    r.base = start;
    r.size = end - start;
    bool w = perms[1] == 'w', x = perms[2] == 'x';
    r.protect = x ? (w ? 0x40 : 0x20) : (w ? 0x04 : 0x02);  // the page protection codes of the suite
    break;
  }
  return r;
}

}  // namespace

CVxDBSrv::CVxDBSrv() {
  Region r = DataRegion();
  WriteTrace(0,
             "CVxDBSrv::CVxDBSrv()!BaseAddress:%08lX AllocationBase:%08lX AllocationProtect:%08lX RegionSize:%08lX\r\n",
             r.base, r.allocationBase, r.protect, r.size);
}

CVxDBSrv::~CVxDBSrv() {
  if (m_pHistoryThread) {
    m_pHistoryThread->ShutdownThread();
    delete m_pHistoryThread;
  }
  delete m_pMsgEngine;
  WriteTrace(0, "CVxDBSrv::~CVxDBSrv()!\r\n");
}

int CVxDBSrv::Run() {
  if (m_pHistoryThread) {
    m_pHistoryThread->ShutdownThread();
    delete m_pHistoryThread;
    m_pHistoryThread = nullptr;
  }
  delete m_pMsgEngine;
  m_pMsgEngine = nullptr;

  CRegSetting reg;
  std::string channel = reg.GetServiceMsgName();
  const int channelSize = reg.GetChannelSize();

  m_pMsgEngine = new CMsgEngine();
  if (m_Timing.clock) m_pMsgEngine->SetClock(m_Timing.clock);
  m_pMsgEngine->SetCancel(m_Cancel);
  WriteTrace(0, "CVxDBSrv::Run() \r\n");
  if (!m_pMsgEngine->InitEngine(channel.c_str(), {}, nullptr, 0, channelSize, 128)) {
    vxdbsrv::Log(400, "m_pMsgEngine: Init MsgEnginge: '%s' Fail! \r\n", channel.c_str());
    vxdbsrv::MessageBox("Init MsgEnginge Fail!");
    return 0;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(m_Timing.startWaitMs));

  std::string name = GetDBName(), host = GetDBHost(), user = GetDBUser(), pass = GetDBPass();
  if (!m_pMsgEngine->Initialize(name.c_str(), host.c_str(), user.c_str(), pass.c_str())) {
    vxdbsrv::MessageBox("DateBase Connect Fail!");
    vxdbsrv::Log(400, "CVxDBSrv::Run: database '%s' on '%s' as '%s' not ready\r\n", name.c_str(), host.c_str(),
                 user.c_str());
    return 0;
  }
  m_pHistoryThread = new CHistoryThread(m_pMsgEngine, m_Timing.historyPeriodMs);
  m_pHistoryThread->CreateThread(0);
  return 1;
}
