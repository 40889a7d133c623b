#include "VxSettings/UserRight.h"

#include <cctype>
#include <string>

#include "VxAPI.h"
#include "VxDB.h"

namespace {
constexpr const char* kModule = "WattloreSE.exe";
}

BOOL CUserRight::IsAdministrator(CVxDB* pDB, int nUserID) {
  if (!pDB) {
    InitWatch(kModule, WATCH_INFO);
    Watch("数据库逻辑组件没有初始化！\u3000");
    return FALSE;
  }
  std::string sql = "select u_id,u_name from t_user where u_id = " + std::to_string(nUserID) + " order by u_id";
  if (!pDB->Open(sql.c_str())) {
    InitWatch(kModule, WATCH_INFO);
    Watch("m_pDB->Open(%s) -------------------------->fail!", sql.c_str());
    return FALSE;
  }
  if (!pDB->MoveFirst()) {
    InitWatch(kModule, WATCH_INFO);
    Watch("m_pDB->MoveFirst(u_id = %d)-------->fail!", nUserID);
    return FALSE;
  }
  for (; !pDB->IsEof(); pDB->MoveNext()) {
    std::string name = pDB->GetStringValue("u_name");
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (pDB->GetIntValue("u_id") == 1 || name == "ADMIN") return TRUE;
  }
  return FALSE;
}
