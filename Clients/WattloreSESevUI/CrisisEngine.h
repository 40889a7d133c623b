// The companion's engine on the crisis channel: takes the crisis settings and the
// triggers the alarm action module sends and runs the countdown dialog for them. The
// countdown is a display of the crisis library's: it can bring a pending shutdown
// forward or cancel it, never start one.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "ShutdownDlg.h"
#include "VxLMsg.h"

class CCrisisEngine : public CVxLMsg {
 public:
  CCrisisEngine();
  // Call on the GUI thread (the dialog is destroyed here).
  ~CCrisisEngine() override;

  // Makes the hidden countdown dialog; `show` 1 lets it show itself. GUI thread.
  int CreateShutdownDlg(int show);
  // Opens the channel and replays the crises the channel holds. 0 on failure.
  int StartEngine(const char* name, const std::vector<UINT>& ids, HWND window, UINT message, int slotCount,
                  int slotSize);
  void OnReceive(CVxkDataGroup* group, UINT param) override;
  // Applies a group: live, or the channel's latest values at start-up.
  void HandleCrisis(const CVxkDataGroup& group, bool startup);

  CShutdownDlg* Dialog() { return m_pShutdownDlg.get(); }
  // Seconds since local midnight (tests set their own clock).
  void SetTimeOfDay(std::function<int()> timeOfDay) { m_timeOfDay = std::move(timeOfDay); }
  int Handled() const { return m_nHandled; }

 private:
  bool ApplySetting(const CVxkData& item);
  void Trigger(int cause, const CVxkDataGroup* startTimes);

  std::mutex m_cs;  // the two readiness flags
  bool m_bRunning = false;
  bool m_bStarted = false;
  // Touched by the engine thread only once started, before that by the GUI thread.
  int m_byActType = 0;
  std::array<int, 3> m_nDelay{60, 60, 60};   // by cause: mains, battery, UPS off
  std::array<bool, 3> m_bEnabled{true, true, true};  // a switch not yet received is on
  int m_bShowUI = 0;
  std::function<int()> m_timeOfDay;
  std::atomic<int> m_nHandled{0};
  std::unique_ptr<CShutdownDlg> m_pShutdownDlg;
};
