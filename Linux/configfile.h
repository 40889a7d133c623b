// The agent's files in its folder: the configuration record TimeCfg.conf, the monthly
// event log, the pid file, and the two scripts it runs.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "VxPlatform/WinTypes.h"

inline constexpr int CFG_IDENTIFY_HEAD = 0x55AA0335;
inline constexpr size_t CFG_FILE_SIZE = 68;

struct TheCfgData {
  int nIdentifyHead;
  int nTimeAcFailDelay;  // seconds from a mains failure to the shutdown; -1 = none
  int nBatteryLowDelay;
  int nUPSFailedDelay;
  int nWarningInterval;  // seconds between two countdown steps
  char cUpsIPAddress[16];
  char cAmbrelPWD[20];  // adapter verify code
  int nTurnOffUPS;      // nonzero: turn the UPS off before the shutdown script
  int nTurnOffUPSTime;  // minutes
  int nComPort;         // kept, not used
};
typedef TheCfgData CfgData;

void PackCfgData(const CfgData& cfg, BYTE (&out)[CFG_FILE_SIZE]);
void UnpackCfgData(const BYTE (&in)[CFG_FILE_SIZE], CfgData& cfg);

void SetDefaultValue(CfgData* pCfg);
// 0 when the file cannot be opened (defaults), 1 otherwise (defaults on a wrong mark).
int ReadConfiguration(CfgData* pCfg, const std::string& path);
bool WriteConfiguration(const CfgData& cfg, const std::string& path);

// Appends "<ctime text>: <text>" to <folder>TendrelEvent<yyyymm>.log of the local
// month of `now`. Returns the file name, empty when it could not be written.
std::string EventLogName(time_t now);
bool AppendEventLog(const std::string& folder, const char* text, time_t now);

// One running copy per folder: the pid file is held under an exclusive lock for the
// life of the process, so a stale id left by a power loss never blocks a start.
class CPidFile {
 public:
  CPidFile() = default;
  ~CPidFile();
  CPidFile(const CPidFile&) = delete;
  CPidFile& operator=(const CPidFile&) = delete;

  // 1 when another live copy holds the file (its id in *pOtherPid); 0 when this
  // process took it and wrote its id; -1 when the file cannot be opened.
  int FindProIsRun(const std::string& path, int* pOtherPid);
  // Writes "0": the agent has ended normally.
  void MarkEnded();

 private:
  int m_nFd = -1;
};

// The program name of a process from /proc/<pid>/cmdline, without its folder.
char* GetCmdlineById(int Pid, char* Cmdline, int bufflen);

// Runs <folder><name> with the arguments, without a shell, from the folder, and waits
// for it. When bRoot, a script not owned by root, or writable by others than its
// owner, is refused. Returns the exit status, or -1 with *pError set.
int RunAgentScript(const std::string& folder, const std::string& name, const std::vector<std::string>& args,
                   bool bRoot, std::string* pError);
