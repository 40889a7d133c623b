#include "PlugCore/Presence.h"

#include <string>

#include "VxAPI.h"
#include "VxDB.h"

namespace plugcore {

bool TestParamBit(const DWORD* words, int p) {
  if (!words || p < 0) return false;
  const int k = (p >= 1 && p < 32768) ? p - 1 : p;
  if (k >= kPresenceWords * 32) return false;
  return (words[k / 32] >> (k % 32)) & 1u;
}

bool CScaleTable::Load(CVxDB& db, int nTypeID, const char* module, int keepKind) {
  m_rows.clear();
  const std::string sql = "select p_cmdup,p_id,p_adjustk from t_param where ab_t_id=" + std::to_string(nTypeID) +
                          " or ab_t_id=-1 order by p_index";
  if (!db.Open(sql.c_str())) {
    InitWatch(module, WATCH_WARNING);
    Watch("m_pDB->GetVxDB()->Open(%s)---------fail!", sql.c_str());
    return false;
  }
  if (db.GetRecordCount() > 0 && db.MoveFirst()) {
    while (!db.IsEof()) {
      Row row{db.GetIntValue("p_id"), db.GetIntValue("p_cmdup"), db.GetFloatValue("p_adjustk")};
      if (keepKind == kAnyKind || row.kind == keepKind) m_rows.push_back(row);
      if (!db.MoveNext()) break;
    }
  }
  return true;
}

float CScaleTable::Lookup(int paraId, int kind, float fallback) const {
  for (const Row& r : m_rows)
    if (r.paraId == paraId && (kind == kAnyKind || r.kind == kind)) return r.factor;
  return fallback;
}

}  // namespace plugcore
