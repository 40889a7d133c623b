// The companion's engine on the service channel: follows the alarm states the service
// publishes and turns each alarm step into a notice to the alarm window and the alarm
// sounds (device sound, the device code digit by digit, the alarm's own sound). Keeps
// its device and definition caches in step with the monitor's edits and ends the
// program on the quit command.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "SevUILog.h"
#include "SoundThreadProc.h"
#include "VxLMsg.h"
#include "WarnRecords.h"
#include "WndSchedule.h"

class CVxDB;
class QObject;
struct SevUITestAccess;

namespace sevui {

class CMsgEngine : public CVxLMsg, public CWarnScheduleOwner {
 public:
  // `title`: the alarm window's title, by which it is found. `db` (not owned) serves
  // the start-up queries on the GUI thread. `ui` lives on the GUI thread, which the
  // quit command ends. Reads [BASE] IsWarnWnd and IsSound (default 0).
  CMsgEngine(std::string title, CVxDB* db, QObject* ui);
  // Call on the GUI thread (the schedule window is destroyed here).
  ~CMsgEngine() override;

  // Opens the channel, loads the caches, makes the schedule window and announces the
  // alarm states the channel holds. 0 on failure. Call on the GUI thread.
  int StartEngine(const char* name, const std::vector<UINT>& ids, HWND window, UINT message, int slotCount,
                  int slotSize);
  void OnReceive(CVxkDataGroup* group, UINT param) override;

  int LoadWarnData();
  int CreateSchedule();
  void SetDevice(const CVxkDataGroup& group, UINT id);
  void RemoveDevice(int device);
  void UpdateDefine(const CVxkDataGroup& group);
  void ExecuteWarn(int device, int wdId, int status) override;
  int GetWarnRepeat(int device, int wdId, tagWARN_REPEAT* record) override;
  void ResetSoundThread();

  CWndSchedule* Scheduler() { return m_pWndSchedule.get(); }

 protected:
  // Ends the GUI thread's event loop (queued to that thread).
  virtual void PostQuit();

 private:
  friend struct ::SevUITestAccess;

  void HandleItem(const CVxkDataGroup& group, const CVxkData& item);

  std::string m_strWarnWndTitle;
  CVxDB* m_pDB;
  QObject* m_pUI;
  std::string m_strFolder;  // the program folder, with its '/'
  // Written on the engine thread, read by the schedule's repeats and the sound worker.
  std::atomic<int> m_bIsWarnWnd{0};
  std::atomic<int> m_bIsSound{0};

  std::mutex m_csSound;  // the worker pointer: changed on the engine thread, used by every step
  std::unique_ptr<CSoundThreadProc> m_pSoundThreadProc;
  std::unique_ptr<CWndSchedule> m_pWndSchedule;

  std::mutex m_csDevice;
  WarnDeviceMap m_mapDevice;
  std::mutex m_csDefine;
  WarnDefineMap m_mapDefine;

  std::mutex m_csState;
  bool m_bRunning = false;
  bool m_bStarted = false;
  std::atomic<int> m_nHandled{0};  // groups taken, handled or ignored (tests wait on it)
};

}  // namespace sevui
