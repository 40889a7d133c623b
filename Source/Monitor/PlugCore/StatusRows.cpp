#include "PlugCore/StatusRows.h"

#include "VxDB.h"

namespace plugcore {

std::string CStatusRows::Query(int nTypeID) {
  // Ordered by p_id through the (ab_t_id, p_id) index: within one p_id the rows come
  // as a per-ParaId statement returns them.
  return "select p_id,s_name,s_mask,s_value1,s_level from t_status where ab_t_id = " + std::to_string(nTypeID) +
         " order by p_id";
}

bool CStatusRows::Load(CVxDB& db, int nTypeID) {
  m_rows.clear();
  const std::string sql = Query(nTypeID);
  if (!db.Open(sql.c_str())) return false;
  if (db.GetRecordCount() <= 0 || !db.MoveFirst()) return true;
  while (!db.IsEof()) {
    Row r;
    r.name = db.GetStringValue("s_name");
    r.mask = db.GetIntValue("s_mask");
    r.value1 = db.GetFloatValue("s_value1");
    r.level = db.GetIntValue("s_level");
    m_rows[db.GetIntValue("p_id")].push_back(std::move(r));
    if (!db.MoveNext()) break;
  }
  return true;
}

const CStatusRows::Row* CStatusRows::Match(int paraId, float value) const {
  auto it = m_rows.find(paraId);
  if (it == m_rows.end()) return nullptr;
  for (const Row& r : it->second) {
    if (r.mask == 2 && value >= r.value1) return &r;
    if (r.mask == 5 && value == r.value1) return &r;
  }
  return nullptr;
}

}  // namespace plugcore
