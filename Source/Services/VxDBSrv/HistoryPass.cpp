// The history pass: every device whose save window has come gets one row in the
// history table of each of its device types, and battery monitors and single-phase
// UPS units their numbered rows.
#include <cstdio>
#include <cstdlib>

#include "DBSrvLog.h"
#include "MsgEngine.h"
#include "NumberedFieldList.h"
#include "VxDB.h"

using vxdbsrv::Log;

namespace {

constexpr const char* kSavePrefix = "Save History Data;";
constexpr UINT kLinkStateCode = 0x1005;
constexpr UINT kAmmeterCode = 0x0051;

bool InWindow(std::time_t t, int minutes) {
  long long span = static_cast<long long>(minutes) * 60;
  return span > 0 && static_cast<long long>(t) % span < 60;
}

}  // namespace

int CMsgEngine::IsBatteryRowParam(int p_id) {
  return (p_id >= 0x8080 && p_id <= 0x839F) || (p_id >= 0x81 && p_id <= 0x38C) ? 0 : 1;
}

int CMsgEngine::IsSwitchRowParam(int p_id) {
  bool numbered = (p_id >= 0x84 && p_id <= 0x8B) || (p_id >= 0x8F && p_id <= 0xE6) ||
                  (p_id >= 0x8080 && p_id <= 0x80A7) || (p_id >= 0x80C0 && p_id <= 0x80E7);
  return numbered ? 0 : 1;
}

std::string CMsgEngine::LocalTimeText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// The SQL text of a cached value: numbers as numbers (a char too), floats that are no
// number as NULL, texts quoted and escaped, everything else 0.
std::string CMsgEngine::CachedText(UINT id) {
  CVxkData item;
  {
    std::lock_guard<std::mutex> g(m_CacheLock);
    int i = m_Cache.GetIndex(id);
    if (i < 0) return "0";
    item = m_Cache.GetAt(i);
  }
  switch (item.GetType()) {
    case RD_char:
    case RD_short:
    case RD_int:
      return std::to_string(item.Get_int());
    case RD_BYTE:
    case RD_WORD:
    case RD_UINT:
    case RD_DWORD:
      return std::to_string(item.Get_DWORD());
    case RD_long:
      return std::to_string(item.Get_long());
    case RD_float:
    case RD_double:
      return CVxDB::SqlNumber(item.Get_double());
    case RD_string: {
      std::lock_guard<std::recursive_mutex> db(m_DBLock);
      return "'" + m_pVxDB->EscapeString(item.Get_string() ? item.Get_string() : "") + "'";
    }
    default:
      return "0";
  }
}

void CMsgEngine::WriteHistoryRow(std::string sql) {
  WriteOrKeep(CPendingWrites::kHistory, [this, sql = std::move(sql)] { return Statement(sql, 400, 400, kSavePrefix); });
}

void CMsgEngine::SaveHistory() {
  if (!m_pVxDB) {
    Log(400, "数据库组件没有创建\n\r");
    return;
  }
  FlushPending();
  std::lock_guard<std::mutex> g(m_DeviceLock);
  for (const auto& [id, dev] : m_Devices) {
    if (dev.nSaveTime == 0 && dev.nAmmeterTime == 0) continue;
    std::time_t t = m_Clock();
    UINT base = UINT(dev.ab_id) << 20;
    int link;
    {
      std::lock_guard<std::mutex> c(m_CacheLock);
      int i = m_Cache.GetIndex(base | (DATA_KIND_SYSTEM << 16) | kLinkStateCode);
      if (i < 0) continue;
      link = m_Cache.GetAt(i).Get_int();
    }
    if (link != 0) {
      Log(400, "Net Link Faile! hAmbrel.ab_id=%d", dev.ab_id);
      continue;
    }
    if (dev.nAmmeterTime != 0 && InWindow(t, dev.nAmmeterTime)) {
      std::string value = "0";
      {
        std::lock_guard<std::mutex> c(m_CacheLock);
        int i = m_Cache.GetIndex(base | (DATA_KIND_MEASURE << 16) | kAmmeterCode);
        if (i >= 0) value = std::to_string(m_Cache.GetAt(i).Get_long());
      }
      char sql[256];
      std::snprintf(sql, sizeof sql,
                    "insert into t_ups_ammeter_history(ab_id,h_datetime,AmmeterNum) values(%d,'%s',%s)", dev.ab_id,
                    LocalTimeText(t).c_str(), value.c_str());
      WriteHistoryRow(sql);
    }
    if (dev.nSaveTime != 0 && InWindow(t, dev.nSaveTime)) SaveDeviceHistory(dev, t);
  }
}

void CMsgEngine::SaveDeviceHistory(const tagHISTORY_DEVICE& dev, std::time_t now) {
  // Each device counts its own numbered rows; a device without "BatteryCount" must not
  // write as many rows as the one before it.
  m_nNumberedRows = 0;
  UINT base = UINT(dev.ab_id) << 20;
  for (const tagHISTORY_TABLE& table : m_Tables) {
    if (table.ab_t_id != dev.ab_t_id) continue;
    auto tableName = CVxDB::QuoteIdentifier(table.dt_historytable);
    if (!tableName) {
      Log(400, "%sdt_historytable '%s' of dt_id=%d is no table name\r\n", kSavePrefix, table.dt_historytable.c_str(),
          table.dt_id);
      continue;
    }
    std::string columns, values;
    std::vector<std::pair<std::string, std::string>> numbered;
    bool hasColumns = false;
    for (const tagHISTORY_COLUMN& col : m_Columns) {
      if (col.dt_id != table.dt_id) continue;
      hasColumns = true;
      if ((dev.ab_t_id == 1 || dev.ab_t_id == 10) && col.p_id >= 0x8030 && col.p_id <= 0x804F) continue;
      auto column = CVxDB::QuoteIdentifier(col.p_fieldname);
      if (!column) {
        Log(400, "%sp_fieldname '%s' of p_id=%d is no column name\r\n", kSavePrefix, col.p_fieldname.c_str(), col.p_id);
        continue;
      }
      UINT id = base | (UINT(col.p_cmdup & 0xF) << 16) | UINT(col.p_id & 0xFFFF);
      std::string value = CachedText(id);
      if (col.p_fieldname == "BatteryCount") {
        int count = static_cast<int>(std::atoi(value.c_str()) * 0.01 + 0.5);
        m_nNumberedRows = count < 0 ? 0 : count;
      }
      bool toNumbered = false;
      if (dev.ab_t_id == 12) {
        toNumbered = IsBatteryRowParam(col.p_id) == 0;
      } else if (dev.ab_t_id == 1) {
        toNumbered = IsSwitchRowParam(col.p_id) == 0;
        m_nNumberedRows = 16;
      }
      if (toNumbered) {
        numbered.emplace_back(col.p_fieldname, value);
      } else {
        columns += "," + *column;
        values += "," + value;
      }
    }
    if (!hasColumns) continue;
    std::string when = LocalTimeText(now);
    WriteHistoryRow("insert into " + *tableName + "(ab_id,h_datetime" + columns + ") values(" +
                    std::to_string(dev.ab_id) + ",'" + when + "'" + values + ")");

    const char* numberedTable = nullptr;
    const char* numberColumn = nullptr;
    if (dev.ab_t_id == 12) {
      numberedTable = "t_battery_history";
      numberColumn = "batterynumber";
    } else if (dev.ab_t_id == 1 && m_nPowerSwitch) {
      numberedTable = "t_power_switch_history";
      numberColumn = "powernumber";
    }
    if (!numberedTable) continue;
    CNumberedFieldList list;
    for (const auto& [name, value] : numbered) list.Add(name, value);
    int rows = m_nNumberedRows > CNumberedFieldList::kMaxRows ? CNumberedFieldList::kMaxRows : m_nNumberedRows;
    for (int n = 1; n <= rows; ++n) {
      WriteHistoryRow(std::string("insert into ") + numberedTable + "(ab_id,h_datetime," + numberColumn +
                      list.GetFields(n - 1) + ") values(" + std::to_string(dev.ab_id) + ",'" + when + "'," +
                      std::to_string(n) + list.GetValues(n - 1) + ")");
    }
  }
}
