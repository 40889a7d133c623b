// The alarm engine on the service channel: it loads areas, devices and alarm
// definitions from the database, keeps one alarm process per device, judges every
// value group that arrives for a device, and sends each change of an alarm state
// followed by the new alarm counts of the device's areas and of the device.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DevProcess.h"
#include "VxLMsg.h"
#include "WarnCount.h"
#include "WarnProcess.h"

class CVxDB;
struct WarnSrvTestAccess;

namespace warnsrv {

// Kind 0xF codes of the messages the engine sends and reads.
enum : UINT {
  MSGID_WARN_COUNT = 0x1000,
  MSGID_DEV_IP = 0x1006,
  MSGID_DEV_TYPE = 0x1007,
  MSGID_DEV_MAC = 0x100B,
  MSGID_DEV_AREA = 0x100C,
  MSGID_AREA_PARENT = 0x1010,
  MSGID_DEV_SIGNALMASK = 0x1014,
  MSGID_DEV_ADD = 0x1015,
  MSGID_DEV_MODIFY = 0x1016,
  MSGID_DEV_DELETE = 0x1017,
  MSGID_AREA_ADD = 0x1018,
  MSGID_AREA_DELETE = 0x101A,
  MSGID_ENVI_LIMIT1 = 0x1060,
  MSGID_ENVI_LIMIT2 = 0x1061,
  MSGID_ENVI_LIMIT3 = 0x1062,
  MSGID_ENVI_LIMIT4 = 0x1063,
};
// The status of definition wd_id for a device: int 1 raised, 0 cancelled.
constexpr UINT MSGID_WARN_STATUS(UINT device, UINT wd_id) { return VxMakeDataID(device, DATA_KIND_SYSTEM, wd_id); }

// How long the delayed check sleeps before it looks again, in ms; -1: until woken.
// `next` is CMsgEngine::NextDelayed, `interval` the retry period after a failed send
// and, with an injected clock (which can jump without waking anyone), the longest wait.
int DelayedCheckWaitMs(std::optional<WarnClock::time_point> next, WarnClock::time_point now, int interval,
                       bool injectedClock);

// Everything the engine's handlers touch. A base listed before CVxLMsg, so it lives
// until the channel thread has stopped.
class CMsgEngineData {
 protected:
  struct tagDefineEntry {
    int wd_id, ab_t_id, wd_level, wd_delay;
  };
  struct tagLimitEntry {
    int wd_id, ab_t_id, wd_index;
  };
  struct tagDeviceEntry {
    int ab_t_id, a_id, ab_id;
    std::string ab_ip, ab_mac;
  };

  std::mutex m_lock;  // guards everything below
  bool m_bActive = false;
  std::unique_ptr<CVxDB> m_pVxDB;
  std::map<int, std::unique_ptr<CWarnProcess>> m_hWarnProcessArr;  // wd_index ->
  std::map<int, std::unique_ptr<CDevProcess>> m_hDevProcessArr;    // ab_id ->
  std::vector<tagDefineEntry> m_hDefines;
  std::vector<tagLimitEntry> m_hLimits;
  std::vector<tagDeviceEntry> m_hDevices;
  CAreaWarnCount m_hAreaCount;
  int m_nPowerSwitchOption = 0;
  int m_nSignalOption = 0;
  std::function<WarnClock::time_point()> m_fnClock = [] { return WarnClock::now(); };
  // Tests: decides whether a send goes out (false: it fails).
  std::function<bool(const CVxkDataGroup&)> m_fnSendGate;
  std::vector<tagDevWarnDef*> m_hDue;  // scratch of the evaluations
  std::function<void()> m_fnDelayStarted;
};

class CMsgEngine : private CMsgEngineData, public CVxLMsg {
 public:
  CMsgEngine();
  ~CMsgEngine() override;

  // Opens the channel: every id, no window, `size` slots of 128 bytes. 1/0.
  int Open(const char* lpName, int nSize);
  // Reads the options, connects to the database and loads areas, definitions and
  // devices; messages are handled from then on. 1/0.
  int Load(const char* lpDbName, const char* lpHost, const char* lpUser, const char* lpPassword);

  void OnReceive(CVxkDataGroup* group, UINT param) override;
  // Raises the delayed definitions whose delay has run out.
  void CheckDelayed();
  // The earliest deadline of a delayed raise under way (past when its send failed);
  // none when nothing is under way.
  std::optional<WarnClock::time_point> NextDelayed();
  // Called, with the engine's lock held, whenever an evaluation starts a delayed raise,
  // so that whoever waits for the next deadline looks again.
  void SetDelayStarted(std::function<void()> started);
  // Prints the sizes of the maps and the devices; 1.
  int GetMapCount();

  void SetClock(std::function<WarnClock::time_point()> clock);
  WarnClock::time_point Now();

 private:
  friend struct ::WarnSrvTestAccess;

  struct tagDeviceRecord {
    int nType = -1, nArea = -1;
    std::optional<std::string> strIP, strMAC;
    std::optional<DWORD> dwMask;
  };

  // Runs a query on the module's connection; a failure is a watch line. 1/0.
  int Query(const char* sql);
  int LoadAreas();
  int LoadDefines();
  int LoadDevices();
  // Builds and enters the device's process; without definitions of its type the
  // device gets none. `mask`: the device record's mask, else the masks come from the
  // database. `values`: latest values to start from.
  CDevProcess* BuildProcess(int nDevice, int nType, int nArea, std::optional<DWORD> mask, const CVxkDataGroup& values);
  void SetMasksFromDB(CDevProcess& process);

  void HandleCommand(const CVxkDataGroup& group, UINT id);
  void AddOrChangeDevice(int nDevice, const CVxkDataGroup& group);
  void RemoveDevice(int nDevice);
  // Cancels every raised definition of the process, with its counts.
  void CancelAll(CDevProcess& process);
  void MoveArea(CDevProcess& process, int nArea);
  void SetLimit(UINT code, float value);
  tagDeviceEntry& DeviceEntry(int nDevice);

  void Evaluate(CDevProcess& process);
  void SendDue(CDevProcess& process, const std::vector<tagDevWarnDef*>& due);
  bool ChangeState(CDevProcess& process, tagDevWarnDef& def);
  int SendStatus(int nDevice, int wd_id, int nStatus, int nTries);
  void SendCounts(CDevProcess& process, int nLevel, bool bRaise);
  void SendAreaCounts(int nDevice, const CAreaWarnCount::Changes& changes, const char* lpConsole);
  void SendDeviceCount(CDevProcess& process);
  int Send(const CVxkDataGroup& group);
};

}  // namespace warnsrv
