// The alarm scheduler: turns alarm states into executions of its owner's dispatcher
// and repeats a raised alarm by its definition's interval (minutes) and count. It is a
// hidden window on the thread that creates it; its one-minute timer runs the repeat
// passes there. Shared by the alarm action module and the companion window program.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "VxPlatform/Window.h"

// One scheduled alarm, seven ints in this order.
struct tagWARN_REPEAT {
  int nDevice = 0;
  int nWarnID = 0;     // wd_id
  int nTypeID = 0;     // ab_t_id
  int nRepeat = 0;     // wd_warntime: executions in all, 0 = without end
  int nInterval = 0;   // wd_spacetime: minutes between two executions
  int nCountdown = 0;  // minutes until the next one
  int nRemaining = 0;  // executions still to come (0 = without end)
};

// What the scheduler needs of the engine that owns it.
class CWarnScheduleOwner {
 public:
  virtual ~CWarnScheduleOwner() = default;
  // One alarm step: status 1 raised (or due again), 0 ended.
  virtual void ExecuteWarn(int device, int wdId, int status) = 0;
  // Fills the record from the device and definition caches; 0 when either is missing.
  virtual int GetWarnRepeat(int device, int wdId, tagWARN_REPEAT* record) = 0;
};

class CWndSchedule {
 public:
  enum : UINT_PTR { kTimerID = 100 };
  enum : int { WARN_CANCEL = 0, WARN_RAISE = 1, WARN_STOP = 2 };

  // `periodMs`: the repeat pass's period; one minute, as the counts are minutes.
  explicit CWndSchedule(UINT periodMs = 60000);
  virtual ~CWndSchedule();
  CWndSchedule(const CWndSchedule&) = delete;
  CWndSchedule& operator=(const CWndSchedule&) = delete;

  // Makes the hidden window ("告警调度") on the calling thread and starts the timer.
  BOOL Create();
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The owner, null for none; 0 when none is given.
  int SetMsgEngine(CWarnScheduleOwner* owner);
  // An alarm state or command of (device, wd_id): 0 ended (executed, repeats
  // dropped), 1 raised (executed and scheduled by its definition), 2 stop repeating.
  // 0 for an unknown command.
  int PutWarn(int device, int wdId, int command);
  void ExecuteWarn(int device, int wdId, int status);

  // One repeat pass (the timer's work, on the window's thread).
  void RepeatPass();

  // The scheduled record of (device, wd_id), if any.
  std::optional<tagWARN_REPEAT> GetEntry(int device, int wdId) const;

  static constexpr UINT Key(int device, int wdId) {
    return (static_cast<UINT>(wdId) << 16) | (static_cast<UINT>(device) & 0xFFFFu);
  }

 private:
  struct Entry {
    tagWARN_REPEAT rec;
    uint64_t generation;  // a replaced entry is a new one
  };
  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  mutable std::mutex m_cs;
  CWarnScheduleOwner* m_pOwner = nullptr;
  std::map<UINT, Entry> m_table;
  uint64_t m_nGeneration = 0;
  UINT m_nPeriod;
  HWND m_hWnd = nullptr;
};
