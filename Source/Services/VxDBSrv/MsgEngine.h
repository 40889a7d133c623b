// The history writer's engine on the service channel: it keeps the latest value of
// every id, the table of known devices, writes each device's history at its save
// interval (on the history thread) and records the alarm states as events and alarm
// intervals (on the engine thread). All database work goes through one connection
// under one lock.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PendingWrites.h"
#include "VxData.h"
#include "VxLMsg.h"
#include "VxThread.h"

class CVxDB;

struct tagHISTORY_DEVICE {
  int a_id = 0;
  int ab_id = 0;
  int ab_t_id = 0;
  int nSaveTime = 0;     // minutes between two history rows, 0 = none
  int nAmmeterTime = 0;  // minutes between two ammeter rows, 0 = none
  std::string ab_ip;
  std::string ab_mac;
};

struct tagHISTORY_COLUMN {
  int p_id = 0;
  int p_cmdup = 0;
  int dt_id = 0;
  std::string p_fieldname;
};

struct tagHISTORY_TABLE {
  int dt_id = 0;
  int ab_t_id = 0;
  std::string dt_historytable;
};

// What the engine thread touches. It is a base listed before CVxLMsg so that it
// outlives the engine thread, which runs until CVxLMsg's destructor.
struct CMsgEngineState {
  int m_nReady = 0;
  std::unique_ptr<CVxDB> m_pVxDB;
  CVxkDataGroup m_WarnLevels;  // id wd_id, value wd_level
  CVxkDataGroup m_Cache;
  std::map<int, tagHISTORY_DEVICE> m_Devices;
  std::vector<tagHISTORY_COLUMN> m_Columns;
  std::vector<tagHISTORY_TABLE> m_Tables;
  std::mutex m_ReadyLock;
  // Held while a group is handled, so the engine's destructor can wait for the
  // handling to end before the engine stops being a CMsgEngine.
  std::mutex m_ReceiveLock;
  std::mutex m_CacheLock;
  std::mutex m_DeviceLock;
  std::recursive_mutex m_DBLock;
  int m_nNumberedRows = 0;
  int m_nPowerSwitch = 0;
  int m_nRepeat = 0;
  int m_nACRepeat = 0;
  CVxkDataGroup m_Announce;
  // Writes waiting for the database to come back; under the database lock.
  CPendingWrites m_Pending;
  // Seconds since 1970 for the save windows and the row and event times.
  std::function<std::time_t()> m_Clock = [] { return std::time(nullptr); };
  std::function<bool()> m_Cancel;
};

class CMsgEngine : private CMsgEngineState, public CVxLMsg {
 public:
  CMsgEngine();
  ~CMsgEngine() override;

  // Loads devices, history columns and tables and alarm levels, announces the devices
  // on the channel, reads the switches and clears open intervals as configured. 1/0.
  int Initialize(const char* dbName, const char* host, const char* user, const char* password);
  void OnReceive(CVxkDataGroup* group, UINT param) override;

  // One history pass; first writes what was kept while the database was away.
  void SaveHistory();
  // Writes what was kept while the database was away, when it is back.
  void FlushPending();
  void UpdateDevice(CVxkDataGroup* group, int device);
  void RemoveDevice(int device);
  void RemoveArea(int area);
  void UpdateAddress(CVxkDataGroup* group, int device);
  int LoadWarnLevels();
  void RecordWarnEvent(CVxkData item);
  static int IsBatteryRowParam(int p_id);
  static int IsSwitchRowParam(int p_id);

  // Replaces the clock (before Initialize; tests and benchmarks).
  void SetClock(std::function<std::time_t()> clock) { m_Clock = std::move(clock); }
  // Asked between two device announcements (10 ms apart, so about 30 s for 2999
  // adapters); true ends them, so a stop of the service need not wait for the rest.
  void SetCancel(std::function<bool()> cancel) { m_Cancel = std::move(cancel); }
  // A copy of the device record, for tests; false when it is not known.
  bool GetDevice(int device, tagHISTORY_DEVICE& out);

 private:
  void RatingWriteBack(const CVxkDataGroup& group, int device);
  void CleanOpenIntervals(int isDelete, int isACDelete);
  bool IsMainsFailure(int device, int wd);
  // kEnd when its query failed, which ends the recording of the item; kLost when the
  // database was away, and nothing was written.
  enum RuleResult { kDone, kEnd, kLost };
  RuleResult LatestIntervalRule(const char* table, int wd, int device, int value, const std::string& when);
  RuleResult SingleIntervalRule(int wd, int device, int value, const std::string& when);
  // Runs a statement under the database lock and writes the success or failure line.
  int Execute(const std::string& sql, int okLevel, int failLevel, const char* prefix = "");
  // The same, but a statement that found the database away writes no line and gives
  // false, so that it can be kept and run again.
  bool Statement(const std::string& sql, int okLevel, int failLevel, const char* prefix = "");
  int RunStatement(const std::string& sql, int okLevel, int failLevel, const char* prefix, bool quietWhenLost,
                   bool& lost);
  // Runs the write after those kept before it, or keeps it while the database is away.
  void WriteOrKeep(CPendingWrites::Kind kind, CPendingWrites::Write write);
  void SaveDeviceHistory(const tagHISTORY_DEVICE& dev, std::time_t now);
  void WriteHistoryRow(std::string sql);
  std::string CachedText(UINT id);
  std::string LocalTimeText(std::time_t t);
};

class CHistoryThread : public CVxThread {
 public:
  explicit CHistoryThread(CMsgEngine* engine, int periodMs = 60000) : m_pEngine(engine), m_nPeriod(periodMs) {}
  ~CHistoryThread() override;

 protected:
  int Run() override;

 private:
  CMsgEngine* m_pEngine;
  int m_nPeriod;
};
