#include "WarnCount.h"

#include <algorithm>
#include <set>

namespace warnsrv {

bool tagWarnCount::Change(int level, bool raise) {
  if (level < 1 || level > 4) return false;
  uint32_t& n = nLevel[level - 1];
  if (raise) {
    if (n < UINT32_MAX) ++n;
  } else if (n > 0) {
    --n;
  }
  return true;
}

void tagWarnCount::Add(const tagWarnCount& other) {
  for (int k = 0; k < 4; ++k) nLevel[k] += std::min(other.nLevel[k], UINT32_MAX - nLevel[k]);
}

void tagWarnCount::Subtract(const tagWarnCount& other) {
  for (int k = 0; k < 4; ++k) nLevel[k] -= std::min(other.nLevel[k], nLevel[k]);
}

bool tagWarnCount::IsZero() const { return !(nLevel[0] | nLevel[1] | nLevel[2] | nLevel[3]); }

DWORD tagWarnCount::Pack() const {
  DWORD packed = 0;
  for (int k = 0; k < 4; ++k) packed |= DWORD(std::min<uint32_t>(nLevel[k], 255)) << (8 * k);
  return packed;
}

void CAreaWarnCount::AddArea(int a_id, int a_preid) {
  auto [it, added] = m_hAreas.try_emplace(a_id, tagAreaEntry{a_preid, {}});
  if (!added) it->second.a_preid = a_preid;
}

void CAreaWarnCount::RemoveArea(int a_id) { m_hAreas.erase(a_id); }

std::vector<int> CAreaWarnCount::Chain(int a_id) const {
  std::vector<int> chain;
  std::set<int> seen;
  for (int area = a_id;;) {
    auto it = m_hAreas.find(area);
    if (it == m_hAreas.end() || !seen.insert(area).second) break;
    chain.push_back(area);
    area = it->second.a_preid;
    if (area == WARN_ROOT_AREA) break;
  }
  return chain;
}

template <typename Op>
CAreaWarnCount::Changes CAreaWarnCount::Apply(int a_id, Op op) {
  Changes changes;
  for (int area : Chain(a_id)) {
    tagWarnCount& count = m_hAreas.at(area).count;
    op(count);
    changes.emplace_back(area, count.Pack());
  }
  return changes;
}

CAreaWarnCount::Changes CAreaWarnCount::Change(int a_id, int level, bool raise) {
  if (level < 1 || level > 4) return {};
  return Apply(a_id, [&](tagWarnCount& c) { c.Change(level, raise); });
}

CAreaWarnCount::Changes CAreaWarnCount::Add(int a_id, const tagWarnCount& count) {
  return Apply(a_id, [&](tagWarnCount& c) { c.Add(count); });
}

CAreaWarnCount::Changes CAreaWarnCount::Subtract(int a_id, const tagWarnCount& count) {
  return Apply(a_id, [&](tagWarnCount& c) { c.Subtract(count); });
}

tagWarnCount CAreaWarnCount::Get(int a_id) const {
  auto it = m_hAreas.find(a_id);
  return it == m_hAreas.end() ? tagWarnCount{} : it->second.count;
}

}  // namespace warnsrv
