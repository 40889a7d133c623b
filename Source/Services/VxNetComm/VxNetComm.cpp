#include "VxNetComm.h"

#include <link.h>

#include <climits>
#include <cstdio>
#include <thread>

#include "DataProcess.h"
#include "NetCommTesting.h"
#include "VxAPI.h"
#include "VxPlatform/Profile.h"
#include "VxSettings/RegSetting.h"
#include "VxSettings/WriteTrace.h"

using namespace netcomm;

namespace {

constexpr const char* kModule = "VxNetComm.dll";
constexpr const char* kRevision = "$Rev: 49 $";
constexpr int kDefaultPort = 7001;
constexpr int kDefaultChannelSize = 1024;

// The loaded segment that holds this module's code.
struct CodeRegion {
  uintptr_t base = 0, allocationBase = 0;
  unsigned protect = 0;
  size_t size = 0;
};

int FindSegment(dl_phdr_info* info, size_t, void* data) {
  auto* r = static_cast<CodeRegion*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type != PT_LOAD || r->base < start || r->base >= start + ph.p_memsz) continue;
    r->base = start;
    r->allocationBase = info->dlpi_addr;
    r->protect = ph.p_flags;
    r->size = ph.p_memsz;
    return 1;
  }
  return 0;
}

CodeRegion FindCodeRegion() {
  CodeRegion r;
  r.base = reinterpret_cast<uintptr_t>(&FindSegment);  // an address inside the segment sought
  dl_iterate_phdr(FindSegment, &r);
  return r;
}

// Libraries have no message boxes: the text of a box, and of a failure that ends the
// start, goes to the watch log and standard error.
void MessageBoxLine(const char* text) {
  InitWatch(kModule, 400);
  Watch("%s\n", text);
  std::fprintf(stderr, "%s\n", text);
}

void Wait(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

CVxNetComm::CVxNetComm() : m_pTiming(std::make_unique<NetCommTiming>()) {
  const CodeRegion r = FindCodeRegion();
  WriteTrace(0,
             "CVxNetComm::CVxNetComm()! VERSION:%s %s %s BaseAddress:%08lX AllocationBase:%08lX "
             "AllocationProtect:%08X RegionSize:%08zX\r\n",
             kRevision, __DATE__, __TIME__, static_cast<unsigned long>(r.base),
             static_cast<unsigned long>(r.allocationBase), r.protect, r.size);
}

CVxNetComm::~CVxNetComm() {
  if (m_pDataProcess) m_pDataProcess->BeginClose();
  delete m_pPollThread;  // stops it first: it works on the data-process object
  m_pPollThread = nullptr;
  if (m_pDataProcess) {
    m_pDataProcess->SetSendSwitch(0);
    m_pDataProcess->SetReceiveSwitch(0);
    m_pDataProcess->Close();
    delete m_pDataProcess;
    m_pDataProcess = nullptr;
  }
  WriteTrace(0, "CVxNetComm::~CVxNetComm()");
}

int CVxNetComm::Run() {
  // A poll thread of an earlier start works on the old object: it goes first.
  if (m_pDataProcess) m_pDataProcess->BeginClose();
  delete m_pPollThread;
  m_pPollThread = nullptr;
  if (m_pDataProcess) {
    m_pDataProcess->Close();
    delete m_pDataProcess;
    m_pDataProcess = nullptr;
  }

  CRegSetting settings;
  const int size = settings.GetChannelSize();
  const std::string channel = settings.GetServiceMsgName();

  m_pDataProcess = new CDataProcess(*m_pTiming);
  if (!m_pDataProcess->InitEngine(channel, int(size))) {
    WriteTrace(4, "m_pDataProcess: Init MsgEnginge: '%s' Fail! \r\n", channel.c_str());
    MessageBoxLine("Init MsgEnginge!");
    return 0;
  }
  Wait(m_pTiming->startWaitMs);

  const int port = int(GetPrivateProfileInt("BASE", "Port", kDefaultPort, "WattloreSE.ini"));
  std::string why;
  if (!m_pDataProcess->OpenSocket(UINT(port), &why)) {
    WriteTrace(4, "hDataProcess.CreateSocket(%d,SOCK_DGRAM,SO_BROADCAST)-------->fail!", port);
    MessageBoxLine(("Adapter link: " + why).c_str());
    return 0;
  }
  m_pDataProcess->SetSendSwitch(1);

  if (m_pTiming->pollThread) {
    int period = m_pTiming->periodMs;
    if (period < 0) {
      // Less than a minute would poll without pause and flag every adapter offline.
      const int minutes = std::max(1, settings.GetItinerantTime());
      period = minutes > INT_MAX / 60000 ? INT_MAX : minutes * 60000;
    }
    m_pPollThread = new CPollThread(m_pDataProcess, period);
    m_pPollThread->CreateThread(0);
  }
  return 1;
}

int CVxNetComm::SetReceiveSockt() {
  if (!m_pDataProcess) return 0;
  // The queries of the start-up were answered while replies were still dropped: one
  // round now, so the first values do not wait a whole poll period.
  if (m_pDataProcess->SetReceiveSwitch(1) && m_pPollThread) m_pPollThread->RequestRound();
  return 1;
}

int CVxNetComm::SetDebugActive(int first, int second) {
  m_nDebug[0] = first;
  m_nDebug[1] = second;
  return 1;
}

// ---- Test hooks -----------------------------------------------------------------------

void NetCommTestAccess::SetTiming(CVxNetComm& link, const NetCommTiming& timing) { *link.m_pTiming = timing; }

bool NetCommTestAccess::RunCycle(CVxNetComm& link) {
  if (!link.m_pDataProcess) return false;
  link.m_pDataProcess->PollCycle();
  return true;
}
