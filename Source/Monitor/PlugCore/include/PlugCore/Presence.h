// What the device plug-ins share about parameters: the presence words an adapter
// reports, the scale factors of t_param, and the 1/81 x 1/54 layout grid of the pages.
#pragma once

#include <QRect>
#include <vector>

#include "VxPlatform/WinTypes.h"

class CVxDB;

namespace plugcore {

// ParaIds 29441 to 31488 carry the 2048 presence words; word w is ParaId 29441 + w.
inline constexpr int kPresenceFirst = 29441;
inline constexpr int kPresenceWords = 2048;
inline constexpr bool IsPresenceId(int p) { return p >= kPresenceFirst && p < kPresenceFirst + kPresenceWords; }

// Whether parameter p is present: bit k mod 32 of word k / 32, with k = p - 1 for p
// from 1 to 32767 and k = p otherwise (code 0 uses bit 0). False outside the words.
bool TestParamBit(const DWORD* words, int p);

// The page grid: n / 81 of the width, n / 54 of the height, integer divisions.
inline int GridX(int w, int n) { return n * w / 81; }
inline int GridY(int h, int n) { return n * h / 54; }
inline QRect GridRect(int w, int h, int x, int y, int cx, int cy) {
  return QRect(GridX(w, x), GridY(h, y), GridX(w, cx), GridY(h, cy));
}

// The t_param rows of a device type (and of type -1), in p_index order.
class CScaleTable {
 public:
  struct Row {
    int paraId = 0;
    int kind = 0;  // p_cmdup: 5 ratings, 6 measurements
    float factor = 1.0f;
  };
  // Replaces the rows by those of `keepKind` (kAnyKind: all); false, with an empty
  // table and a level-300 line of `module`, when the query fails.
  bool Load(CVxDB& db, int nTypeID, const char* module, int keepKind);
  static constexpr int kAnyKind = -1;
  void SetRows(std::vector<Row> rows) { m_rows = std::move(rows); }
  const std::vector<Row>& Rows() const { return m_rows; }
  void Clear() { m_rows.clear(); }

  // The factor of the first row with the ParaId and the kind (kAnyKind: any row),
  // else `fallback`. The users' rules: the container and the curve page kind 6 / 1.0
  // (Factor); the single-phase status page any kind / 0.01; the parameter list the
  // value's own kind / 1.0.
  float Lookup(int paraId, int kind, float fallback) const;
  float Factor(int paraId) const { return Lookup(paraId, 6, 1.0f); }

 private:
  std::vector<Row> m_rows;
};

}  // namespace plugcore
