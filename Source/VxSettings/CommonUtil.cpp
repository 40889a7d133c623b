#include "VxSettings/CommonUtil.h"

#include <cstdio>

#include "VxAPI.h"
#include "VxDB.h"
#include "VxPlatform/Profile.h"

std::string CCommonUtil::GetAppPath() {
  char path[MAX_PATH] = {};
  if (GetProcessPath(path, sizeof path) < 0) return {};
  return path;
}

std::string CCommonUtil::GetAppDir() { return GetAppPath(); }

std::string CCommonUtil::FormatSysTime(const SYSTEMTIME& st) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                st.wSecond);
  return text;
}

void CCommonUtil::ParseIP(const std::string& strIP, BYTE* b1, BYTE* b2, BYTE* b3, BYTE* b4) {
  BYTE* out[4] = {b1, b2, b3, b4};
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    int value = 0;
    if (start != std::string::npos && start <= strIP.size()) {
      size_t dot = i < 3 ? strIP.find('.', start) : std::string::npos;
      value =
          vxp::ini::ParseLeadingInt(strIP.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
      start = dot == std::string::npos ? std::string::npos : dot + 1;
    }
    if (out[i]) *out[i] = static_cast<BYTE>(value & 0xFF);
  }
}

int CCommonUtil::AddSystemLog(CVxDB* pDB, int nObjectID, int nUserID, const char* lpMemo) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return AddSystemLog(pDB, nObjectID, nUserID, lpMemo, now);
}

int CCommonUtil::AddSystemLog(CVxDB* pDB, int nObjectID, int nUserID, const char* lpMemo, const SYSTEMTIME& now) {
  if (!pDB) return 0;
  char time[64];
  std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  // Memos are translated texts and names: they may hold quotes.
  std::string sql = "insert into t_systemlog (sl_objectid,u_id, sl_occurtime , sl_memo) values(" +
                    std::to_string(nObjectID) + "," + std::to_string(nUserID) + ", '" + time + "', '" +
                    pDB->EscapeString(lpMemo ? lpMemo : "") + "')";
  return pDB->ExecuteSQL(sql.c_str());
}
