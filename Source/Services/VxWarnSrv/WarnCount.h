// Alarm counts of devices and areas. The channel carries them as a DWORD of four byte
// counters (byte k: raised alarms of level k + 1); the exact numbers are kept here so
// that a byte saturates at 255 instead of wrapping into the next level.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "VxPlatform/WinTypes.h"

namespace warnsrv {

inline constexpr int WARN_ROOT_AREA = 3000;

struct tagWarnCount {
  uint32_t nLevel[4] = {0, 0, 0, 0};  // levels 1 to 4

  // A raise adds 1 to the level, a cancel takes 1 away but never below 0. False for a
  // level outside 1 to 4, which is not counted.
  bool Change(int nLevel, bool bRaise);
  void Add(const tagWarnCount& other);
  void Subtract(const tagWarnCount& other);  // each level floored at 0
  bool IsZero() const;
  // The channel form: each level min(count, 255) in its byte.
  DWORD Pack() const;
};

// The areas with their parents and counts. A device's alarm counts in its own area and
// in every area above it, up to but not including the root; the root counts only the
// devices that lie directly in it.
class CAreaWarnCount {
 public:
  // A new area starts at 0; an existing one keeps its counts and takes the parent.
  void AddArea(int a_id, int a_preid);
  void RemoveArea(int a_id);
  bool HasArea(int a_id) const { return m_hAreas.count(a_id) != 0; }
  int GetCount() const { return static_cast<int>(m_hAreas.size()); }

  // The areas a device in `a_id` counts in, from its own area up. An area that is not
  // known ends the walk; so does a loop in the parents.
  std::vector<int> Chain(int a_id) const;

  // Area and new channel form of every area changed, in chain order.
  using Changes = std::vector<std::pair<int, DWORD>>;
  Changes Change(int a_id, int nLevel, bool bRaise);
  Changes Add(int a_id, const tagWarnCount& count);
  Changes Subtract(int a_id, const tagWarnCount& count);

  // The exact counts of an area; zero for an unknown one.
  tagWarnCount Get(int a_id) const;

 private:
  struct tagAreaEntry {
    int a_preid;
    tagWarnCount count;
  };
  template <typename Op>
  Changes Apply(int a_id, Op op);

  std::map<int, tagAreaEntry> m_hAreas;
};

}  // namespace warnsrv
