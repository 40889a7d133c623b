#include "DevProcess.h"

namespace warnsrv {

namespace {

bool Bit(DWORD mask, UINT bit) { return bit < 32 && ((mask >> bit) & 1u); }

}  // namespace

CDevProcess::CDevProcess(int nDevice, int nArea, int nType, int nPowerSwitchOption, int nSignalOption)
    : m_nDevice(nDevice),
      m_nArea(nArea),
      m_nType(nType),
      m_nPowerSwitchOption(nPowerSwitchOption),
      m_nSignalOption(nSignalOption) {}

bool CDevProcess::Accept(UINT id) const {
  if (VxDataKind(id) != DATA_KIND_MEASURE) return true;
  const UINT c = VxDataCode(id);
  if (m_nPowerSwitchOption && m_nType == 1) {
    const DWORD mask = m_dwPowerSwitchMask;
    UINT n = 0;  // switch number
    if (c >= 215 && c <= 230) {
      n = c - 214;
    } else if (c >= 0x8080 && c <= 0x80A7) {
      n = (c - 0x8080) % 8 + 1;
    } else if (c >= 0x80C0 && c <= 0x80E7) {
      n = (c - 0x80C0) % 8 + 9;
    } else if (c >= 113 && c <= 128) {
      if (!Bit(mask, (128 - c) / 2 + 24)) return false;
    } else if (c >= 0x8030 && c <= 0x804F) {
      if (!Bit(mask, (c - 0x8030) % 8 + 24)) return false;
    } else if (c == 0x80BF) {
      if (!(mask & 0xFFu)) return false;
    } else if (c == 0x80FF) {
      if (!(mask & 0xFF00u)) return false;
    }
    if (n && !Bit(mask, n - 1)) return false;
  }
  if (m_nSignalOption && (m_nType == 1 || m_nType == 10)) {
    if (c >= 0x8F80 && c <= 0x8F8F && !Bit(m_dwSignalMask, c - 0x8F80)) return false;
    if (c == 0x8F9F && !(m_dwSignalMask & 0xFFFFu)) return false;
  }
  return true;
}

bool CDevProcess::Store(const CVxkData& value) {
  if (!Accept(value.GetID())) return false;
  m_hData.Add(value);
  return true;
}

void CDevProcess::AddDefine(int wd_level, int wd_delay, CWarnProcess* pWarnProcess) {
  m_hWarnDefs.push_back({m_nArea, wd_level, wd_delay, 0, 0, std::nullopt, pWarnProcess, {}});
}

bool CDevProcess::Due(tagDevWarnDef& def, WarnClock::time_point now) {
  const int status = def.nNewStatus;
  // A definition with wd_continue 1 is never cancelled.
  if (status == def.bOldStatus || (status == 0 && def.pWarnProcess->GetContinue() == 1)) {
    def.tHoldSince.reset();
    return false;
  }
  if (def.wd_delay > 0 && status == 1) {
    if (!def.tHoldSince) def.tHoldSince = now;
    return now - *def.tHoldSince >= std::chrono::seconds(def.wd_delay);
  }
  return true;
}

void CDevProcess::Evaluate(WarnClock::time_point now, std::vector<tagDevWarnDef*>& due) {
  for (tagDevWarnDef& def : m_hWarnDefs) {
    def.nNewStatus = def.pWarnProcess->Evaluate(m_hData, m_nDevice, def.hSlots);
    if (Due(def, now)) due.push_back(&def);
  }
}

void CDevProcess::DueDelayed(WarnClock::time_point now, std::vector<tagDevWarnDef*>& due) {
  for (tagDevWarnDef& def : m_hWarnDefs) {
    if (def.tHoldSince && Due(def, now)) due.push_back(&def);
  }
}

std::optional<WarnClock::time_point> CDevProcess::NextDelayed() const {
  std::optional<WarnClock::time_point> next;
  for (const tagDevWarnDef& def : m_hWarnDefs) {
    if (!def.tHoldSince) continue;
    const WarnClock::time_point due = *def.tHoldSince + std::chrono::seconds(def.wd_delay);
    if (!next || due < *next) next = due;
  }
  return next;
}

void CDevProcess::Commit(tagDevWarnDef& def) {
  def.bOldStatus = def.nNewStatus;
  def.tHoldSince.reset();
}

}  // namespace warnsrv
