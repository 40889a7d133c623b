// The status texts (t_status) of one device type, read once and matched in memory:
// the rows of a ParaId in the order the server gives them, the first whose test holds
// wins (mask 2: value >= s_value1; mask 5: value == s_value1; both as floats).
#pragma once

#include <map>
#include <string>
#include <vector>

class CVxDB;

namespace plugcore {

class CStatusRows {
 public:
  struct Row {
    std::string name;
    int mask = 0;
    float value1 = 0;
    int level = 0;
  };
  // Replaces the rows by those of the type; false (and no rows) when the query fails.
  bool Load(CVxDB& db, int nTypeID);
  void Clear() { m_rows.clear(); }
  bool Empty() const { return m_rows.empty(); }
  // The first matching row of the ParaId; null when none.
  const Row* Match(int paraId, float value) const;
  // The statement Load runs (for the logs of the callers).
  static std::string Query(int nTypeID);

 private:
  std::map<int, std::vector<Row>> m_rows;
};

}  // namespace plugcore
