// Alarm states as events (t_eventlist) and alarm intervals (t_warnevent and, for the
// mains failures, t_warnevent_ac). An open interval ends in the marker below.
#include <cstdio>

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
  std::lock_guard<std::recursive_mutex> db(m_DBLock);
  char sql[128];
  if (isDelete) {
    std::snprintf(sql, sizeof sql, "delete from t_warnevent where we_canceltime='%s' ", kOpenMarker);
    m_pVxDB->ExecuteSQL(sql);
  }
  if (isACDelete) {
    std::snprintf(sql, sizeof sql, "delete from t_warnevent_ac where we_canceltime='%s' ", kOpenMarker);
    m_pVxDB->ExecuteSQL(sql);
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

  char sql[256];
  std::snprintf(sql, sizeof sql, "insert into t_eventlist(ab_id,wd_id,el_time,el_value) values(%d,%d,'%s',%d)", device,
                wd, when.c_str(), value);
  int ok;
  {
    std::lock_guard<std::recursive_mutex> db(m_DBLock);
    ok = m_pVxDB->ExecuteSQL(sql);
  }
  if (!ok) Log(400, "m_pVxDB->ExecuteSQL(%s)----------->fail!\r\n", sql);

  if (m_nACRepeat && IsMainsFailure(device, wd)) {
    std::lock_guard<std::recursive_mutex> db(m_DBLock);
    if (!LatestIntervalRule("t_warnevent_ac", wd, device, value, when)) return;
  }
  std::lock_guard<std::recursive_mutex> db(m_DBLock);
  if (m_nRepeat)
    LatestIntervalRule("t_warnevent", wd, device, value, when);
  else
    SingleIntervalRule(wd, device, value, when);
}

bool CMsgEngine::LatestIntervalRule(const char* table, int wd, int device, int value, const std::string& when) {
  char sql[512];
  // we_id breaks ties: a raise, cancel and raise within one second share a time.
  std::snprintf(sql, sizeof sql,
                "select we_id,wd_id,we_occurtime,we_canceltime from %s where wd_id =%d and ab_id =%d order by "
                "we_occurtime desc, we_id desc limit 1",
                table, wd, device);
  if (!m_pVxDB->Open(sql)) {
    Log(400, "m_pVxDB->Open(%s)---------------->fail!\n\r", sql);
    return false;
  }
  if (m_pVxDB->IsEof()) {
    if (value != 1) return true;
    std::snprintf(sql, sizeof sql, "insert into %s(wd_id,ab_id,we_occurtime,we_canceltime) values(%d,%d,'%s','%s') ",
                  table, wd, device, when.c_str(), kOpenMarker);
    Execute(sql, 400, 400);
    return true;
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
    return true;
  }
  Execute(sql, 400, 400);
  return true;
}

void CMsgEngine::SingleIntervalRule(int wd, int device, int value, const std::string& when) {
  char sql[512];
  std::snprintf(sql, sizeof sql, "select wd_id from t_warnevent where wd_id =%d and ab_id =%d", wd, device);
  if (!m_pVxDB->Open(sql)) {
    Log(400, "m_pVxDB->Open(%s)---------------->fail!\n\r", sql);
    return;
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
    return;
  }
  Execute(sql, 400, 400);
}
