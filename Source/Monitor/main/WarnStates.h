// The monitor's side of the service's alarm and link states: which alarms of a device
// are raised, what the operator sees of them (level, first-alarm value, text, time) and
// where that goes (device records, tree points, the tree, the view, the output bar).
// Plain C++ without widgets; the frame owns one and feeds it the channel's groups.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "MonitorRecords.h"
#include "VxData.h"
#include "VxPlatform/Window.h"

class CVxDB;
class IDeviceTree;
class IMonitorView;

inline constexpr WORD MSGID_WARN_STATUS_MAX = 999;  // codes 1..999: alarm state of wd_id
inline constexpr WORD MSGID_SERVICE_LINK = 0x1003;
inline constexpr WORD MSGID_LINK_STATE = 0x1005;
inline constexpr int kBatteryMonitorType = 12;

// The output bar as the alarm states feed it.
class IAlarmBar {
 public:
  virtual ~IAlarmBar() = default;
  virtual void AddAlarmInfo(int nDevID, int nWdID, int nLevel, const std::string& strTexts,
                            const std::string& strTime) = 0;
  virtual void OnDeviceNotify(int nDevID, int nTypeID, int nCmd) = 0;
};

// The alarm definitions of one device type, by wd_id.
class CWarnDefineTable {
 public:
  struct Define {
    int ab_t_id = 0;
    int wd_id = 0;
    int wd_level = 0;
    int wd_warnfirst = 0;
    std::string wd_name;
  };
  void SetDefine(const Define& define) { m_defines[define.wd_id] = define; }
  // Level 0, first-alarm value 0 and an empty name when wd_id is unknown.
  void Lookup(int wd_id, int& level, int& first, std::string& name) const;
  const Define* Find(int wd_id) const;

 private:
  std::unordered_map<int, Define> m_defines;
};

// The raised alarms of one device and the text built from them.
class CDevWarnState {
 public:
  virtual ~CDevWarnState() = default;
  void AddWarn(int wd_id);
  void RemoveWarn(int wd_id);
  // For battery monitors the names of definitions 1..7 become the kind formats.
  void SetDefine(int nTypeID, const CWarnDefineTable* table);
  // 1 when alarms are raised, else 0. text, level and first are added to; time is
  // replaced by the latest start as "%d-%d-%d %d:%d:%d". bMode 1 leaves the database's
  // interval starts out (the time stays 1970-01-01 00:00:00 UTC then).
  int BuildWarnText(std::string& text, int& level, int& first, CVxDB* db, int nDevID, std::string& time, int bMode,
                    const std::function<time_t()>& now);

  const std::vector<int>& ActiveWarns() const { return m_active; }
  int TypeID() const { return m_nTypeID; }
  // The definition name of a battery kind (1..7); its "1" stands for the batteries.
  const std::string& KindFormat(int kind) const { return m_kindFormats[kind - 1]; }
  // Every "1" of the name replaced by the battery list. Plain substitution: the name
  // comes from the database and is never a printf format.
  static std::string FormatKind(const std::string& name, const std::string& batteries);

 private:
  std::vector<int> m_active;
  std::map<int, std::string> m_groupTexts;  // kind 1..7 -> "n,m,"
  const CWarnDefineTable* m_pTable = nullptr;
  int m_nTypeID = 0;
  std::string m_kindFormats[7];
};

class CWarnStates {
 public:
  struct Links {
    DeviceArray* devices = nullptr;
    TreePointMap* treePoints = nullptr;
    std::unordered_map<int, int>* idTypes = nullptr;
    std::function<CVxDB*()> db;
    std::function<IDeviceTree*()> tree;
    std::function<IMonitorView*()> view;
    std::function<IAlarmBar*()> bar;
    std::function<time_t()> now;
    // Shows the link-lost box without waiting; the box calls LinkBoxClosed when it goes.
    std::function<void(const std::string& text, const std::string& caption)> showLinkLost;
  };
  explicit CWarnStates(Links links);
  ~CWarnStates();
  CWarnStates(const CWarnStates&) = delete;
  CWarnStates& operator=(const CWarnStates&) = delete;

  void OnEngineData(CVxkDataGroup* group, LPARAM param);
  void ApplyStartValues(const CVxkDataGroup& group, int bStart = 1);
  void OnWarnStatus(int nDevID, int wd_id, int nValue, int bStart);
  void OnWarnChange(int nDevID, int wd_id, int nValue, int bStart);
  void SetDeviceState(int nLevel, int nState, int nDevID, const std::string& text, int bStart);
  void OnLinkState(int nDevID, const CVxkData& value, int bStart);
  void LoadContinueDefine();
  void LoadWarnDefine();
  void UpdateDevWarnState(int nDevID, int nTypeID, int nChange);
  int SetDevInfo(int nDevID, int nState, int nLevel);
  int GetDevInfo(int nDevID, int nWhat) const;
  // Deletes the state objects and the definition tables.
  void Release();

  void LinkBoxClosed() { m_bLinkBoxOpen = false; }
  bool LinkBoxOpen() const { return m_bLinkBoxOpen; }
  CDevWarnState* State(int nDevID);
  const CWarnDefineTable* Table(int nTypeID) const;

 private:
  struct ContinueDefine {
    int wd_id = 0;
    int wd_continue = 0;
    int ab_t_id = 0;
  };
  CVxDB* DB() const { return m_links.db ? m_links.db() : nullptr; }
  time_t Now() const { return m_links.now ? m_links.now() : time(nullptr); }

  Links m_links;
  std::vector<ContinueDefine> m_continue;
  std::unordered_map<int, std::unique_ptr<CWarnDefineTable>> m_tables;  // type -> table
  std::unordered_map<int, std::unique_ptr<CDevWarnState>> m_states;     // device -> state
  std::recursive_mutex m_valueLock, m_stateLock, m_mapLock;
  bool m_bLinkBoxOpen = false;
};

// "Y-M-D h:m:s" of a time as local time, without leading zeros.
std::string FormatWarnTime(time_t t);
