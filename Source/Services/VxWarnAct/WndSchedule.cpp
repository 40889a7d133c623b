#include "WndSchedule.h"

#include <vector>

CWndSchedule::CWndSchedule(UINT periodMs) : m_nPeriod(periodMs) {}

CWndSchedule::~CWndSchedule() {
  if (m_hWnd && IsWindow(m_hWnd)) {
    KillTimer(m_hWnd, kTimerID);
    DestroyWindow(m_hWnd);
  }
}

BOOL CWndSchedule::Create() {
  if (m_hWnd) return TRUE;
  m_hWnd = vxp::CreateMessageWindow("CWndSchedule", "告警调度", [this](HWND h, UINT m, WPARAM w, LPARAM l) {
    return WindowProc(h, m, w, l);
  });
  if (!m_hWnd) return FALSE;
  SetTimer(m_hWnd, kTimerID, m_nPeriod);
  return TRUE;
}

LRESULT CWndSchedule::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kTimerID) {
    RepeatPass();
    return 0;
  }
  if (msg == WM_CLOSE) {
    KillTimer(hwnd, kTimerID);
    SetMsgEngine(nullptr);
  }
  if (msg == WM_DESTROY) m_hWnd = nullptr;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

int CWndSchedule::SetMsgEngine(CWarnScheduleOwner* owner) {
  std::lock_guard<std::mutex> l(m_cs);
  m_pOwner = owner;
  return owner ? 1 : 0;
}

void CWndSchedule::ExecuteWarn(int device, int wdId, int status) {
  CWarnScheduleOwner* owner;
  {
    std::lock_guard<std::mutex> l(m_cs);
    owner = m_pOwner;
  }
  if (owner) owner->ExecuteWarn(device, wdId, status);
}

int CWndSchedule::PutWarn(int device, int wdId, int command) {
  const UINT key = Key(device, wdId);
  switch (command) {
    case WARN_CANCEL: {
      ExecuteWarn(device, wdId, 0);
      std::lock_guard<std::mutex> l(m_cs);
      m_table.erase(key);
      return 1;
    }
    case WARN_RAISE: {
      ExecuteWarn(device, wdId, 1);
      tagWARN_REPEAT rec;
      CWarnScheduleOwner* owner;
      {
        std::lock_guard<std::mutex> l(m_cs);
        owner = m_pOwner;
      }
      if (!owner || !owner->GetWarnRepeat(device, wdId, &rec)) return 1;
      // This execution was the first; a definition that executes once, or has no
      // interval, is done. A raise again takes the definition's counts anew.
      if (rec.nRemaining > 0) --rec.nRemaining;
      const bool repeats = rec.nInterval > 0 && (rec.nRepeat == 0 || rec.nRemaining > 0) && rec.nRepeat >= 0;
      rec.nCountdown = rec.nInterval;
      std::lock_guard<std::mutex> l(m_cs);
      if (repeats)
        m_table[key] = Entry{rec, ++m_nGeneration};
      else
        m_table.erase(key);
      return 1;
    }
    case WARN_STOP: {
      std::lock_guard<std::mutex> l(m_cs);
      m_table.erase(key);
      return 1;
    }
    default:
      return 0;
  }
}

void CWndSchedule::RepeatPass() {
  std::vector<UINT> keys;
  {
    std::lock_guard<std::mutex> l(m_cs);
    for (const auto& [key, entry] : m_table) keys.push_back(key);
  }
  // The lock is not held while an alarm executes; an entry cancelled, stopped or
  // raised anew meanwhile is left as that made it.
  for (UINT key : keys) {
    tagWARN_REPEAT rec;
    uint64_t generation;
    {
      std::lock_guard<std::mutex> l(m_cs);
      auto it = m_table.find(key);
      if (it == m_table.end() || --it->second.rec.nCountdown > 0) continue;
      rec = it->second.rec;
      generation = it->second.generation;
    }
    ExecuteWarn(rec.nDevice, rec.nWarnID, 1);
    std::lock_guard<std::mutex> l(m_cs);
    auto it = m_table.find(key);
    if (it == m_table.end() || it->second.generation != generation) continue;
    tagWARN_REPEAT& cur = it->second.rec;
    if (cur.nRemaining > 0 && --cur.nRemaining == 0)
      m_table.erase(it);
    else
      cur.nCountdown = cur.nInterval;
  }
}

std::optional<tagWARN_REPEAT> CWndSchedule::GetEntry(int device, int wdId) const {
  std::lock_guard<std::mutex> l(m_cs);
  auto it = m_table.find(Key(device, wdId));
  if (it == m_table.end()) return std::nullopt;
  return it->second.rec;
}
