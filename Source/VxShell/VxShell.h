// Service framework and file versions.
//
// CVxSysSrv gives a program the verbs install, start, stop, remove and help for a
// systemd unit, and the "-service" mode in which it runs in the foreground and turns
// SIGTERM and SIGINT into its stop. Its unit writer also serves units of other programs.
// CVxFileVersion reads the version record that the build embeds into every program and
// library.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VxPlatform/Process.h"
#include "VxPlatform/WinTypes.h"

// Service states and controls, with the values the suite has always used.
enum : DWORD {
  SERVICE_STOPPED = 1,
  SERVICE_START_PENDING = 2,
  SERVICE_STOP_PENDING = 3,
  SERVICE_RUNNING = 4,
  SERVICE_CONTINUE_PENDING = 5,
  SERVICE_PAUSE_PENDING = 6,
  SERVICE_PAUSED = 7,
};
enum : DWORD {
  SERVICE_CONTROL_STOP = 1,
  SERVICE_CONTROL_PAUSE = 2,
  SERVICE_CONTROL_CONTINUE = 3,
  SERVICE_CONTROL_INTERROGATE = 4,
};
enum : DWORD { SERVICE_WIN32_OWN_PROCESS = 0x10, SERVICE_ACCEPT_STOP = 1 };

struct SERVICE_STATUS {
  DWORD dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  DWORD dwCurrentState = SERVICE_STOPPED;
  DWORD dwControlsAccepted = 0;
  DWORD dwWin32ExitCode = 0;
  DWORD dwServiceSpecificExitCode = 0;
  DWORD dwCheckPoint = 0;
  DWORD dwWaitHint = 0;
};

class CVxSysSrv {
 public:
  // What the framework needs of the system; tests replace it.
  struct Environment {
    // Runs a program without a shell (systemctl).
    std::function<vxp::RunResult(const std::vector<std::string>&)> run = vxp::RunProgram;
    // Whether systemd manages this machine.
    // Whether systemd manages this machine (by default: it runs, and $WATTLORE_NO_SYSTEMD
    // is not set).
    std::function<bool()> systemdRunning;
    // Starts the program detached (the start verb without systemd).
    std::function<pid_t(const std::vector<std::string>&)> spawnDetached;
    std::string unitFolder = "/etc/systemd/system";
    // A staged installation's root folder (empty: this machine). Units go below it,
    // name the paths as they will be once installed, and are enabled offline.
    std::string stagingRoot;
    std::chrono::milliseconds pollInterval{1000};
    int maxStopPolls = 60;  // stop gives up after this many polls
  };
  static void SetEnvironment(const Environment& env);
  static Environment DefaultEnvironment();

  // `program` is what the start spawns without systemd and what the unit's ExecStart
  // names; null or empty: the running program.
  explicit CVxSysSrv(const char* serviceName, const char* program = nullptr);
  ~CVxSysSrv();
  CVxSysSrv(const CVxSysSrv&) = delete;
  CVxSysSrv& operator=(const CVxSysSrv&) = delete;

  // Looks at the program's first argument; 0: the program should end, 1: go on.
  int InitInstance();
  int InitInstance(const std::vector<std::string>& args);
  // The exit status the last verb leaves for the program: 0 done, 1 failed.
  int ExitCode() const { return m_nExitCode; }

  // 1 when the start request was taken.
  int StartSysService();
  // 1 when the running service has stopped; otherwise 0, with the reason on stderr.
  int StopSysService();

  // Called in the "-service" mode for each SIGTERM and SIGINT (the first is the stop
  // control), so a host that is already stopping decides what a repeat means.
  void SetStopCallback(std::function<void()> callback);
  // Ends the "-service" mode as the stop control does, without the callback.
  void ServiceStop();

  SERVICE_STATUS Status() const;
  const std::string& ServiceName() const { return m_szServiceName; }
  std::string UnitText() const;
  std::string UnitPath() const;
  std::string PidFilePath() const;

  // A systemd unit of any program.
  struct Unit {
    std::string name;       // the file is <name>.service
    std::string execStart;  // written as given; a line break is refused
    bool restartOnFailure = true;
  };
  static std::string UnitText(const Unit& unit);
  // Where the unit file of `name` lives in the unit folder.
  static std::string UnitFilePath(const std::string& name);
  // Writes the unit into the unit folder, reloads systemd and enables the unit. 1 on
  // success; on failure errno tells the failed step (0 when it has no error number).
  static int InstallUnit(const Unit& unit);
  // Stops the unit when it is active, disables it and deletes its file. 1 when the file
  // was deleted; otherwise errno is that of the deletion.
  static int RemoveUnit(const std::string& name);

  static CVxSysSrv* Current();
  static bool m_bInstance;

 private:
  Unit ServiceUnit() const;
  int InstallService();
  int RemoveServices();
  int StopByPidFile();
  int ReportStatusToSCMgr(DWORD state, DWORD exitCode, DWORD waitHint);
  static void ServiceMain(int argc, char** argv);
  int ServiceStart();
  static void ServiceCtrl(DWORD control);
  static unsigned Thread(void* param);
  void SignalLoop();

  mutable std::mutex m_lock;
  SERVICE_STATUS m_ssStatus;
  std::condition_variable m_stopCv;
  bool m_bStop = false;
  bool m_bStopEvent = false;  // the stop event exists (the service has started)
  std::string m_szServiceName;
  std::string m_szProgram;
  int m_nExitCode = 0;
  bool m_bStopControlled = false;  // the first stop signal has been taken
  std::function<void()> m_stopCallback;
  std::thread m_dispatcher;
  std::thread m_signals;
  int m_signalFd = -1;
  int m_wakeFd = -1;
  int m_pidFd = -1;  // held locked for the life of the object once the service runs
  std::string m_pidPath;
};

// Reads the version record of a program or library.
class CVxFileVersion {
 public:
  CVxFileVersion() = default;
  ~CVxFileVersion() = default;

  // Null: the running program. 1 on success, 0 when the file has no version record.
  int Open(const char* path);
  const char* GetProductName();
  const char* GetLegalCopyright();
  const char* GetFileVersion();
  const char* GetProductVersion();

 private:
  const char* Get(const char* key, bool version);
  bool m_bOpened = false;
  std::vector<std::pair<std::string, std::string>> m_values;
  std::string m_szResult;
};

class CVxShell {
 public:
  CVxShell() = default;
  CVxShell& operator=(const CVxShell&) = default;
};
