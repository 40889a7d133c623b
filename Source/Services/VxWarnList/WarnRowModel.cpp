#include "WarnRowModel.h"

#include <cstdio>

std::string QuerySignalText(CVxDB& db, int abId, int abTypeId, int wdId, int status) {
  char sql[256];
  std::snprintf(sql, sizeof sql,
                "select s_name, s_warn, s_cancelwarn from t_devsignalparam where ab_id = %d and ab_t_id = %d and "
                "wd_id = %d and s_use = 1 and s_type = 0 order by p_id",
                abId, abTypeId, wdId);
  if (!db.Open(sql) || db.IsEof()) return {};
  return db.GetStringValue(status == 1 ? "s_warn" : "s_cancelwarn");
}

std::string FormatWarnTime(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

int CWarnRowModel::LoadCaches(CVxDB& db) {
  m_defines.clear();
  m_classes.clear();
  int ok = 1;
  if (db.Open("select  wd_id,ab_t_id,wd_name,wd_cancelname,wd_level, wd_cancellevel\t\t from t_warndefine order by wd_index")) {
    for (; !db.IsEof(); db.MoveNext()) {
      const UINT key = (static_cast<UINT>(db.GetIntValue("wd_id")) << 16) |
                       (static_cast<UINT>(db.GetIntValue("ab_t_id")) & 0xFFFFu);
      Define& d = m_defines[key];
      d.name = db.GetStringValue("wd_name");
      d.cancelName = db.GetStringValue("wd_cancelname");
      d.level = db.GetIntValue("wd_level");
      d.cancelLevel = db.GetIntValue("wd_cancellevel");
    }
  } else {
    ok = 0;
  }
  if (db.Open("select wcl_id,wcl_name from t_warnclass order by wcl_id")) {
    for (; !db.IsEof(); db.MoveNext()) m_classes[db.GetIntValue("wcl_id")] = db.GetStringValue("wcl_name");
  } else {
    ok = 0;
  }
  return ok;
}

bool CWarnRowModel::AddNotice(CVxDB& db, WPARAM wParam, LPARAM lParam, const SYSTEMTIME& now) {
  const int device = static_cast<int>(wParam);
  const int status = static_cast<int>((static_cast<ULONG_PTR>(lParam) >> 16) & 0xFFFF);
  const int wdId = static_cast<int>(lParam & 0xFFFF);

  char sql[256];
  std::snprintf(sql, sizeof sql,
                "select b.ab_t_id, b.ab_name, b.ab_code, a.a_name from t_ambrel b left join t_area a on a.a_id = b.a_id "
                "where b.ab_id = %d",
                device);
  if (!db.Open(sql)) return false;
  tagWARN_ROW row;
  int type = -1;  // no device row: no definition is found
  if (!db.IsEof()) {
    type = db.GetIntValue("ab_t_id");
    row.text[WARN_COL_NAME] = db.GetStringValue("ab_name");
    row.text[WARN_COL_CODE] = db.GetStringValue("ab_code");
    row.text[WARN_COL_AREA] = db.GetStringValue("a_name");
  }

  std::string text;
  if (type >= 0 && IsSignalAlarm(wdId)) text = QuerySignalText(db, device, type, wdId, status);
  if (type >= 0) {
    auto it = m_defines.find((static_cast<UINT>(wdId) << 16) | (static_cast<UINT>(type) & 0xFFFFu));
    if (it != m_defines.end()) {
      if (text.empty()) text = status == 1 ? it->second.name : it->second.cancelName;
      auto cls = m_classes.find(status == 1 ? it->second.level : it->second.cancelLevel);
      if (cls != m_classes.end()) row.text[WARN_COL_CLASS] = cls->second;
    }
  }
  row.text[WARN_COL_TEXT] = std::move(text);
  row.text[WARN_COL_TIME] = FormatWarnTime(now);

  m_rows.push_front(std::move(row));
  while (m_rows.size() > m_nMaxRows) m_rows.pop_back();
  return true;
}
