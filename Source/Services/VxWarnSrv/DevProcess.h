// One device's alarm process: the device's latest values, the switch and signal masks
// that keep values of unused inputs out, and the state of every alarm definition of
// the device's type.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "VxData.h"
#include "WarnCount.h"
#include "WarnProcess.h"

namespace warnsrv {

using WarnClock = std::chrono::steady_clock;

struct tagDevWarnDef {
  int nArea;       // the device's area when the state was made
  int wd_level;    // alarm class
  int wd_delay;    // seconds the conditions must hold before the alarm is raised
  int nNewStatus;  // result of the last evaluation
  int bOldStatus;  // status last sent
  // A delayed raise under way: since when the conditions have held without a break.
  std::optional<WarnClock::time_point> tHoldSince;
  CWarnProcess* pWarnProcess;       // kept by the engine's definition map
  std::vector<tagCondSlot> hSlots;  // where its values are in the device's group
};

class CDevProcess {
 public:
  CDevProcess(int nDevice, int nArea, int nType, int nPowerSwitchOption, int nSignalOption);

  // False when the value belongs to a switch or signal input that the device does not
  // use; such values are never kept.
  bool Accept(UINT id) const;
  // Keeps an accepted value as the device's latest; true when it was kept.
  bool Store(const CVxkData& value);

  void AddDefine(int wd_level, int wd_delay, CWarnProcess* pWarnProcess);

  // Evaluates every definition against the latest values and appends, in order, the
  // states whose change is due to be sent at `now`.
  void Evaluate(WarnClock::time_point now, std::vector<tagDevWarnDef*>& due);
  // The delayed raises whose delay has run out at `now`, without evaluating again.
  void DueDelayed(WarnClock::time_point now, std::vector<tagDevWarnDef*>& due);
  // When the first delayed raise under way comes due; none when none is under way.
  std::optional<WarnClock::time_point> NextDelayed() const;
  // The change of `def` was sent.
  static void Commit(tagDevWarnDef& def);

  // Whether a definition's changes count in the alarm counts.
  static bool Counted(const tagDevWarnDef& def) { return def.wd_level != 1 && def.pWarnProcess->GetContinue() == 0; }

  int m_nDevice;
  int m_nArea;
  int m_nType;
  CVxkDataGroup m_hData;  // only grows: the definition states keep places in it
  std::vector<tagDevWarnDef> m_hWarnDefs;
  tagWarnCount m_hCount;
  DWORD m_dwPowerSwitchMask = 0;
  int m_nPowerSwitchOption;
  DWORD m_dwSignalMask = 0;
  int m_nSignalOption;

 private:
  static bool Due(tagDevWarnDef& def, WarnClock::time_point now);
};

}  // namespace warnsrv
