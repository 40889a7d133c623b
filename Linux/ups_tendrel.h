// The shutdown agent: polls its adapter, keeps the UPS state in shared memory, logs
// state changes, counts down after a mains failure, a low battery or a UPS fault, and
// then optionally turns the UPS off and runs shutdown.sh.
#pragma once

#include <string>
#include <vector>

#include "configfile.h"
#include "dez_idederu.h"
#include "shm_sem.h"
#include "udp_ctrl.h"

// Alarm indexes: the WarnId of the alarm calls and the index into m_nWarnState.
enum TendrelWarnId : unsigned short {
  WARN_AC_FAIL = 0,
  WARN_BAT_LOW = 1,
  WARN_BYPASS = 2,
  WARN_FAULT = 3,
  WARN_TEST = 5,
  WARN_SHUTDOWN = 6,
  WARN_DISCONNECT = 8,
};

struct TendrelOptions {
  std::string strFolder;  // the agent's folder, with its trailing '/'
  key_t nShmKey = TendrelShmKey();
  int nAdapterPort = AMBREL_PORT;
  TendrelTiming timing;
  ITendrelClock* pClock = &SystemClock();
  bool bRoot = false;       // scripts must then belong to root
  std::string strPipePath;  // the trace control pipe; empty: none
};

class CTendrel {
  TendrelOptions m_Options;  // first: the members below keep references into it

 public:
  CTendrel(CDezTrace& trace, const TendrelOptions& options);

  // Start-up after the command line: -1 when the loop is to run, else the exit status.
  int Startup(const std::vector<std::string>& args);
  // One pass of the poll loop; false when the loop ends.
  bool Pass();
  // After the loop: removes the shared state, marks the pid file; the exit status.
  int Finish();
  int Run(const std::vector<std::string>& args);

  int Process_UPS_warging(unsigned short WarnId, CfgData* pTheCfgData);
  int Process_UPS_Cancel_warging(unsigned short WarnId);
  void ProcessCountDown(CfgData* pTheCfgData);
  void SendMessage(int index);
  void Shutdown(int index);
  void AddLog(const char* text);
  void ClrAllData();

  // Step 8 of a pass: each changed state word raises or cancels its alarm.
  void CompareStates();

  std::string FilePath(const char* name) const { return m_Options.strFolder + name; }
  TendrelTiming& Timing() { return m_Options.timing; }

  CfgData CurCfgData{};
  UPS_DATA_Status UPS_Data_tmp{};
  struMesg* m_pUPS_DATA = nullptr;
  int m_nWarnState[9] = {};
  int iShutDownCountDown[3] = {};
  int m_bShutdownUps = 0;
  time_t oldwarntime = 0;

  CShmSem m_Shm;
  CUdpCtrl m_Udp;
  CPidFile m_Pid;

 private:
  void TakeLinkSettings();
  void Reload();
  void ShutdownSequence();

  CDezTrace& m_Trace;
};

// The "stop" command: asks a running agent to end through the shared record.
int TendrelStop(CShmSem& shm);
