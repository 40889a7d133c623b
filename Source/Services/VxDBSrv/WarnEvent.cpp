// Alarm states as events (t_eventlist) and alarm intervals (t_warnevent and, for the
// mains failures, t_warnevent_ac). An open interval ends in the marker below.
#include <cstdio>
#include <string>
#include <utility>

#include "DBSrvLog.h"
#include "MsgEngine.h"
#include "VxDB.h"

using vxdbsrv::Log;

namespace {

constexpr const char* kOpenMarker = "0000-01-01 00:00:00";
constexpr int kMaxDevice = 2999;

// The marker as the database layer reads it back.
bool IsOpen(const SYSTEMTIME& t) {
  return t.wYear == 2000 && t.wMonth == 1 && t.wDay == 1 && t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0;
}

std::string EventTimeText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%d:%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace

void CMsgEngine::CleanOpenIntervals(int isDelete, int isACDelete) {
  // No lines: the rows stay when the server refuses; a database that is away gets
  // the statements once it is back.
  for (auto [on, table] : {std::pair{isDelete, "t_warnevent"}, std::pair{isACDelete, "t_warnevent_ac"}}) {
    if (!on) continue;
    char sql[128];
    std::snprintf(sql, sizeof sql, "delete from %s where we_canceltime='%s' ", table, kOpenMarker);
    std::string statement = sql;
    WriteOrKeep(CPendingWrites::kCleanUp, [this, statement] {
      return m_pVxDB->ExecuteSQL(statement.c_str()) != 0 || !m_pVxDB->ConnectionLost();
    });
  }
}

bool CMsgEngine::IsMainsFailure(int device, int wd) {
  // Read without the device lock: only this thread changes the table.
  auto it = m_Devices.find(device);
  if (it == m_Devices.end()) return wd == 6;
  return (it->second.ab_t_id == 1 && wd == 6) || (it->second.ab_t_id == 10 && wd == 2);
}

void CMsgEngine::RecordWarnEvent(CVxkData item) {
  if (!m_pVxDB) return;
  UINT id = item.GetID();
  int device = static_cast<int>(VxDataDevice(id));
  int wd = static_cast<int>(VxDataCode(id));
  if (device > kMaxDevice || item.GetType() != RD_int) return;
  if (m_WarnLevels.GetIndex(static_cast<UINT>(wd)) < 0) return;
  int value = item.Get_int();
  std::string when = EventTimeText(m_Clock());
  // Taken now: a kept write may run on the history thread, which must not read the
  // device table, and the event is of the device as it is now.
  bool mains = m_nACRepeat && IsMainsFailure(device, wd);
  bool repeat = m_nRepeat != 0;

  // The event row and the interval rules are one write: kept while the database is
  // away, it goes on with the step that found it away.
  int step = 0;
  WriteOrKeep(CPendingWrites::kEvent, [this, device, wd, value, when, mains, repeat, step]() mutable {
    if (step == 0) {
      char sql[256];
      std::snprintf(sql, sizeof sql, "insert into t_eventlist(ab_id,wd_id,el_time,el_value) values(%d,%d,'%s',%d)",
                    device, wd, when.c_str(), value);
      if (!m_pVxDB->ExecuteSQL(sql)) {
        if (m_pVxDB->ConnectionLost()) return false;
        Log(400, "m_pVxDB->ExecuteSQL(%s)----------->fail!\r\n", sql);
      }
      step = 1;
    }
    if (step == 1) {
      if (mains) {
        RuleResult r = LatestIntervalRule("t_warnevent_ac", wd, device, value, when);
        if (r == kLost) return false;
        if (r == kEnd) return true;
      }
      step = 2;
    }
    RuleResult r = repeat ? LatestIntervalRule("t_warnevent", wd, device, value, when)
                          : SingleIntervalRule(wd, device, value, when);
    return r != kLost;
  });
}

CMsgEngine::RuleResult CMsgEngine::LatestIntervalRule(const char* table, int wd, int device, int value,
                                                      const std::string& when) {
  char sql[512];
  // we_id breaks ties: a raise, cancel and raise within one second share a time.
  std::snprintf(sql, sizeof sql,
                "select we_id,wd_id,we_occurtime,we_canceltime from %s where wd_id =%d and ab_id =%d order by "
                "we_occurtime desc, we_id desc limit 1",
                table, wd, device);
  if (!m_pVxDB->Open(sql)) {
    if (m_pVxDB->ConnectionLost()) return kLost;
    Log(400, "m_pVxDB->Open(%s)---------------->fail!\n\r", sql);
    return kEnd;
  }
  if (m_pVxDB->IsEof()) {
    if (value != 1) return kDone;
    std::snprintf(sql, sizeof sql, "insert into %s(wd_id,ab_id,we_occurtime,we_canceltime) values(%d,%d,'%s','%s') ",
                  table, wd, device, when.c_str(), kOpenMarker);
    return Statement(sql, 400, 400) ? kDone : kLost;
  }
  int weId = m_pVxDB->GetIntValue("we_id");
  bool open = IsOpen(m_pVxDB->GetDateTimeValue("we_canceltime"));
  if (open && value == 0) {
    std::snprintf(sql, sizeof sql, "update %s set we_canceltime = '%s' where wd_id =%d and ab_id =%d and we_id=%d",
                  table, when.c_str(), wd, device, weId);
  } else if (!open && value == 1) {
    std::snprintf(sql, sizeof sql, "insert into %s(wd_id,ab_id,we_occurtime,we_canceltime) values(%d,%d,'%s','%s') ",
                  table, wd, device, when.c_str(), kOpenMarker);
  } else if (open && value == 1) {
    std::snprintf(sql, sizeof sql, "update %s set we_canceltime = '%s' , we_occurtime = '%s' where we_id=%d", table,
                  kOpenMarker, when.c_str(), weId);
  } else {
    // A cancel of a closed interval, or a value that is neither state: closed
    // intervals stay as they are.
    return kDone;
  }
  return Statement(sql, 400, 400) ? kDone : kLost;
}

CMsgEngine::RuleResult CMsgEngine::SingleIntervalRule(int wd, int device, int value, const std::string& when) {
  char sql[512];
  std::snprintf(sql, sizeof sql, "select wd_id from t_warnevent where wd_id =%d and ab_id =%d", wd, device);
  if (!m_pVxDB->Open(sql)) {
    if (m_pVxDB->ConnectionLost()) return kLost;
    Log(400, "m_pVxDB->Open(%s)---------------->fail!\n\r", sql);
    return kEnd;
  }
  if (!m_pVxDB->IsEof()) {
    if (value == 0)
      std::snprintf(sql, sizeof sql, "update t_warnevent set we_canceltime = '%s' where wd_id =%d and ab_id =%d",
                    when.c_str(), wd, device);
    else
      std::snprintf(sql, sizeof sql,
                    "update t_warnevent set we_canceltime = '%s' , we_occurtime = '%s'  where wd_id =%d and ab_id =%d",
                    kOpenMarker, when.c_str(), wd, device);
  } else if (value == 1) {
    std::snprintf(sql, sizeof sql,
                  "insert into t_warnevent(wd_id,ab_id,we_occurtime,we_canceltime) values(%d,%d,'%s','%s') ", wd,
                  device, when.c_str(), kOpenMarker);
  } else {
    return kDone;
  }
  return Statement(sql, 400, 400) ? kDone : kLost;
}
