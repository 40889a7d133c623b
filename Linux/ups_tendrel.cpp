#include "ups_tendrel.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#define SRC_NAME "ups_tendrel.cpp"
#ifndef TENDREL_VERSION
#define TENDREL_VERSION "0"
#endif

namespace {

struct WarnText {
  unsigned short id;
  const char* raised;
  const char* cancelled;
};
const WarnText kWarnTexts[] = {
    {WARN_AC_FAIL, "Received By Tendrel  -->  AC Fail\n", "Received By Tendrel  -->  AC NORMAL,Warnning Canceled  \n"},
    {WARN_BAT_LOW, "Received By Tendrel  -->  LOW CELL\n", "Received By Tendrel  -->  Battery OK,Warnning Canceled  \n"},
    {WARN_BYPASS, "Received By Tendrel  -->  UPS BYPASS\n", "Received By Tendrel  -->  BYPASS OK,Warnning Canceled  \n"},
    {WARN_FAULT, "Received By Tendrel  -->  UPS Fault\n", "Received By Tendrel  -->  UPS OK,Warnning Canceled  \n"},
    {WARN_TEST, "Received By Tendrel  -->  UPS TESTTING\n", "Received By Tendrel  -->  TEST OK,Warnning Canceled  \n"},
    {WARN_DISCONNECT, "Received By Tendrel  -->  UPS Disconnection \n",
     "Received By Tendrel  -->  UPS Connection,Warnning Canceled  \n"},
};

const WarnText* FindWarnText(unsigned short id) {
  for (const auto& w : kWarnTexts)
    if (w.id == id) return &w;
  return nullptr;
}

// The three causes that count down, by slot.
struct Cause {
  short UPS_DATA_Status::*state;
  int CfgData::*delay;
  unsigned short warnId;
};
const Cause kCauses[3] = {
    {&UPS_DATA_Status::sAcFailState, &CfgData::nTimeAcFailDelay, WARN_AC_FAIL},
    {&UPS_DATA_Status::sBatLowState, &CfgData::nBatteryLowDelay, WARN_BAT_LOW},
    {&UPS_DATA_Status::sFaultState, &CfgData::nUPSFailedDelay, WARN_FAULT},
};

int SlotOf(unsigned short warnId) {
  for (int i = 0; i < 3; ++i)
    if (kCauses[i].warnId == warnId) return i;
  return -1;
}

const char* const kWarnMessages[] = {
    "AC FAIL:System Shutdown after %d Second",
    "LOW CELL:System Shutdown after %d Second",
    "UPS FAIL:System Shutdown after %d Second",
    "UPS Adapter No Response, please stop the process!!",
};

const char* const kShutdownReasons[] = {
    "./shutdown.sh \"AC Fail:System may be shutdown.\"\n",
    "./shutdown.sh \"LOW CELL:System may be shutdown.\"\n",
    "./shutdown.sh \"UPS BAD:System may be shutdown.\"\n",
};

bool HasText(const char (&field)[120], const char* text) {
  return memmem(field, strnlen(field, sizeof field), text, std::strlen(text)) != nullptr;
}

template <size_t N, size_t M>
void CopyField(char (&dst)[N], const char (&src)[M]) {
  size_t n = std::min(strnlen(src, M), N - 1);
  std::memcpy(dst, src, n);
  std::memset(dst + n, 0, N - n);
}

}  // namespace

CTendrel::CTendrel(CDezTrace& trace, const TendrelOptions& options)
    : m_Options(options), m_Shm(options.nShmKey), m_Udp(trace, m_Shm, *options.pClock, m_Options.timing),
      m_Trace(trace) {
  m_Udp.m_nAdapterPort = options.nAdapterPort;
  m_Trace.SetLogFolder(options.strFolder);
}

void CTendrel::TakeLinkSettings() {
  CopyField(m_Udp.TaskVar.szAmbrelIP, CurCfgData.cUpsIPAddress);
  CopyField(m_Udp.TaskVar.szCommPWD, CurCfgData.cAmbrelPWD);
}

int CTendrel::Startup(const std::vector<std::string>& args) {
  m_bShutdownUps = 0;
  int other = 0;
  int found = m_Pid.FindProIsRun(FilePath("Monitor.pid"), &other);
  if (found == 1) {
    m_Trace.VxTrace(0, "nPid = %d;nGetPid = %d\r\n", other, int(getpid()));
    m_Trace.VxTrace(5, "UPS Tendrel is Running in System Now!\r\n");
    return 0;
  }
  if (found < 0) m_Trace.VxTrace(0, "Cannot open the pid file %s\r\n", FilePath("Monitor.pid").c_str());
  // The pipe is made only once this copy is the one that runs, so a second start or a
  // "stop" never takes it away from the running agent.
  if (!m_Options.strPipePath.empty()) {
    m_Trace.VxTraceInit(nullptr, m_Options.strPipePath.c_str());
    if (!m_Trace.PipeError().empty())
      m_Trace.VxTrace(0, "Trace pipe not opened: %s\r\n", m_Trace.PipeError().c_str());
  }

  m_Udp.m_nLinkIndex = 0;
  m_Udp.TaskVar.nOrder = 1;
  m_Udp.TaskVar.nBatRatVol = 0;
  m_Udp.TaskVar.nUpsType = 0;
  ReadConfiguration(&CurCfgData, FilePath("TimeCfg.conf"));
  TakeLinkSettings();

  int fd = m_Udp.udp_open(&m_Udp.TaskVar.SndSock, 0);
  if (fd == -1) {
    m_Trace.VxTrace(0, "Open socket port:%d %m\r\n", 0);
    return 0;
  }
  if (fd < 0) return 1;
  m_Udp.TaskVar.nSockFd = fd;

  m_Shm.delete_shm();
  m_Shm.create_shm();
  m_pUPS_DATA = &UPS_Data_tmp;
  m_Udp.m_pUPS_DATA = m_pUPS_DATA;
  ClrAllData();
  m_Shm.write_shm(m_pUPS_DATA);

  oldwarntime = m_Options.pClock->Now();
  if (isatty(STDOUT_FILENO)) {
    std::string err;
    RunAgentScript("/usr/bin/", "clear", {}, false, &err);
  }
  m_Trace.VxTrace(1, "============================UPS Tendrel Start...==============================\n");
  m_Trace.VxTrace(1, "===================Version:%s %s %s====================\n", TENDREL_VERSION, __DATE__, __TIME__);
  m_Trace.VxTrace(1, "Adapter address: %s\n", m_Udp.TaskVar.szAmbrelIP);
  m_Trace.VxTrace(1, "==============Initialize is OK!  start read the data from network==============\n");
  for (size_t i = 0; i < args.size(); ++i)
    m_Trace.VxTrace(1, "%16.16s %4d argv[%d]:%s\r\n", SRC_NAME, __LINE__, int(i), args[i].c_str());
  return -1;
}

void CTendrel::Reload() {
  CfgData old = CurCfgData;
  ReadConfiguration(&CurCfgData, FilePath("TimeCfg.conf"));
  TakeLinkSettings();
  // A cause that is counting takes a changed delay at once; kept, the old value could
  // cut the countdown short (an arming with -1 counts as the smallest).
  for (int i = 0; i < 3; ++i) {
    const Cause& c = kCauses[i];
    if (UPS_Data_tmp.*c.state == 1 && CurCfgData.*c.delay != old.*c.delay)
      iShutDownCountDown[i] = CurCfgData.*c.delay;
  }
}

bool CTendrel::Pass() {
  m_Shm.read_shm(&UPS_Data_tmp);
  if (UPS_Data_tmp.nSet == 1) {
    UPS_Data_tmp.nSet = 0;
    m_Shm.write_shm_state(&UPS_Data_tmp, true);
    Reload();
  }
  m_Trace.VxTrace(7, "%16.16s %d -------\r\n", SRC_NAME, __LINE__);
  if (HasText(UPS_Data_tmp.cMesgTxt, "shutdown")) return false;
  if (m_Udp.TaskVar.nOrder > 50000) m_Udp.TaskVar.nOrder = 1;

  if (!m_Udp.HeadAdopted()) {
    m_Udp.SendQueryData(&m_Udp.TaskVar, NET_HEAD_MARK_A5, 0);
    m_Udp.SendQueryData(&m_Udp.TaskVar, NET_HEAD_MARK, 1);
  } else {
    PduMark head = m_Udp.gs_PHead;
    m_Udp.SendQueryData(&m_Udp.TaskVar, head, 0);
    m_Udp.SendPendingRating(&m_Udp.TaskVar, head);
  }
  m_Udp.RevAmbrelData(&m_Udp.TaskVar);
  CompareStates();
  ProcessCountDown(&CurCfgData);
  m_Trace.VxTrace(6, "%s,%d ********m_nmemoyindex= %d\r\n", SRC_NAME, __LINE__, UPS_Data_tmp.nMesgLen);

  if (m_bShutdownUps) {
    ShutdownSequence();
    return false;
  }
  return true;
}

void CTendrel::CompareStates() {
  struct Watched {
    unsigned short id;
    short UPS_DATA_Status::*word;
  };
  static const Watched order[] = {
      {WARN_SHUTDOWN, &UPS_DATA_Status::sShutdownState}, {WARN_FAULT, &UPS_DATA_Status::sFaultState},
      {WARN_TEST, &UPS_DATA_Status::sTestState},         {WARN_BAT_LOW, &UPS_DATA_Status::sBatLowState},
      {WARN_AC_FAIL, &UPS_DATA_Status::sAcFailState},    {WARN_BYPASS, &UPS_DATA_Status::sByPassState},
      {WARN_DISCONNECT, &UPS_DATA_Status::sDisConnState},
  };
  for (const auto& w : order) {
    int value = UPS_Data_tmp.*w.word;
    if (value == m_nWarnState[w.id]) continue;
    m_nWarnState[w.id] = value;
    if (value == 1) {
      if (w.id == WARN_DISCONNECT) SendMessage(3);
      Process_UPS_warging(w.id, &CurCfgData);
    } else {
      Process_UPS_Cancel_warging(w.id);
    }
  }
}

void CTendrel::ShutdownSequence() {
  ITendrelClock& clock = *m_Options.pClock;
  if (CurCfgData.nTurnOffUPS) {
    m_Udp.ShuntdownUPS(&m_Udp.TaskVar, &CurCfgData, FilePath("TimeCfg.conf"));
    clock.Sleep(m_Options.timing.nTurnOffGap);
    m_Udp.ShuntdownUPS(&m_Udp.TaskVar, &CurCfgData, FilePath("TimeCfg.conf"));
  }
  clock.Sleep(m_Options.timing.nShutdownWait);
  m_Trace.VxTrace(0, "shutdown Now.nTurnOffUPS:%d nTurnOffUPSTime:%u....exec shutdown.sh........\r\n",
                  CurCfgData.nTurnOffUPS, unsigned(CurCfgData.nTurnOffUPSTime * 60));
  std::string err;
  if (RunAgentScript(m_Options.strFolder, "shutdown.sh", {}, m_Options.bRoot, &err) < 0 && !err.empty())
    m_Trace.VxTrace(0, "%s\r\n", err.c_str());
  m_bShutdownUps = 0;
  m_Trace.VxTrace(0, "shutdown Now..Exec End.........\r\n");
}

int CTendrel::Finish() {
  m_Shm.delete_shm();
  m_Pid.MarkEnded();
  return 1;
}

int CTendrel::Run(const std::vector<std::string>& args) {
  int rc = Startup(args);
  if (rc >= 0) return rc;
  while (Pass()) {
  }
  return Finish();
}

int CTendrel::Process_UPS_warging(unsigned short WarnId, CfgData* pTheCfgData) {
  int slot = SlotOf(WarnId);
  if (slot >= 0) iShutDownCountDown[slot] = pTheCfgData->*kCauses[slot].delay;
  if (const WarnText* t = FindWarnText(WarnId)) {
    m_Trace.VxTrace(0, "%s", t->raised);
    AddLog(t->raised);
  }
  return 0;
}

int CTendrel::Process_UPS_Cancel_warging(unsigned short WarnId) {
  int slot = SlotOf(WarnId);
  if (slot >= 0) iShutDownCountDown[slot] = -1;
  if (const WarnText* t = FindWarnText(WarnId)) {
    m_Trace.VxTrace(0, "%s", t->cancelled);
    AddLog(t->cancelled);
  }
  return 0;
}

void CTendrel::ProcessCountDown(CfgData* p) {
  time_t now = m_Options.pClock->Now();
  int index = -1;
  for (int i = 0; i < 3; ++i) {
    const Cause& c = kCauses[i];
    if (UPS_Data_tmp.*c.state != 1 || p->*c.delay == -1) continue;
    if (iShutDownCountDown[i] == 0) Shutdown(i + 1);
    if (index < 0 || iShutDownCountDown[i] < iShutDownCountDown[index]) index = i;
  }
  // An interval below one second would never bring a countdown down. Once a shutdown
  // is pending no further warning goes out.
  int interval = std::max(1, p->nWarningInterval);
  if (index < 0 || m_bShutdownUps || now - oldwarntime < interval) return;
  iShutDownCountDown[index] = std::max(0, iShutDownCountDown[index] - interval);
  oldwarntime = now;
  m_Trace.VxTrace(5, "%s,%d,iShutDownCountDown[index] = %d,pTheCfgData->WarningInterval = %d\n", SRC_NAME, __LINE__,
                  iShutDownCountDown[index], p->nWarningInterval);
  SendMessage(index);
}

void CTendrel::SendMessage(int index) {
  if (index < 0 || index > 3) return;
  char text[128];
  if (index < 3)
    std::snprintf(text, sizeof text, kWarnMessages[index], iShutDownCountDown[index]);
  else
    std::snprintf(text, sizeof text, "%s", kWarnMessages[3]);
  m_Trace.VxTrace(1, "./SendMSG.sh  \"%s\"\n", text);
  std::string err;
  if (RunAgentScript(m_Options.strFolder, "SendMSG.sh", {text}, m_Options.bRoot, &err) < 0 && !err.empty())
    m_Trace.VxTrace(0, "%s\r\n", err.c_str());
}

void CTendrel::Shutdown(int index) {
  if (m_bShutdownUps) {
    m_Trace.VxTrace(1, "ShutDown.............\r\n");
    return;
  }
  if (index >= 1 && index <= 3) AddLog(kShutdownReasons[index - 1]);
  m_bShutdownUps = 1;
}

void CTendrel::AddLog(const char* text) {
  time_t now = m_Options.pClock->Now();
  m_Trace.VxTrace(1, "Save Log:%s\r\n", ("./" + EventLogName(now)).c_str());
  if (!AppendEventLog(m_Options.strFolder, text, now)) m_Trace.VxTrace(0, "doesn't Open the log file\r\n");
}

void CTendrel::ClrAllData() {
  if (!m_pUPS_DATA) return;
  UPS_DATA_Status& r = *m_pUPS_DATA;
  int nMesgLen = r.nMesgLen;
  char text[sizeof r.cMesgTxt];
  std::memcpy(text, r.cMesgTxt, sizeof text);
  r = UPS_DATA_Status{};
  r.nMesgLen = nMesgLen;
  std::memcpy(r.cMesgTxt, text, sizeof text);
}

int TendrelStop(CShmSem& shm) {
  UPS_DATA_Status rec{};
  std::memcpy(rec.cMesgTxt, "shutdown", sizeof "shutdown");
  shm.write_shm(&rec);
  return 0;
}
