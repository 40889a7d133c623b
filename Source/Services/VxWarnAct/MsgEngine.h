// The alarm action module's engine on the service channel: keeps the caches of
// devices, alarm definitions and receivers and the notification settings, follows
// every change of them on the channel, hands alarm states to the scheduler, and
// carries out each alarm step (ExecuteWarn, in WarnDispatch.cpp).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "VxDB.h"
#include "VxLMsg.h"
#include "WarnConfig.h"
#include "WarnRecords.h"
#include "WarnWorkers.h"
#include "WndSchedule.h"

struct WarnActTestAccess;

// The module's own classes: the other service modules in the same process have an
// engine of that name too.
namespace warnact {

// One alarm receiver (a row of t_userwarn).
struct tagWARN_RECEIVER {
  int uw_id = 0;
  int wt_id = 0;  // 4 pager, 5 SMS, 6 e-mail; other channels get no job
  std::string uw_target;
};

// What the engine thread touches while the engine is torn down: it sits ahead of
// CVxLMsg, whose destructor is where that thread ends.
class CMsgEngineGate {
 protected:
  std::mutex m_csReady;  // guards m_bReady and is held while a message is handled
  bool m_bReady = false;
  std::atomic<int> m_nHandled{0};  // messages taken, handled or dropped (tests wait on it)
};

class CMsgEngine : private CMsgEngineGate, public CVxLMsg, public CWarnScheduleOwner {
 public:
  // `title`: the alarm window's title, by which the dispatcher finds it.
  CMsgEngine(std::string title, std::shared_ptr<CWarnWorkerFactory> factory);
  // Call on the thread that made the scheduler (its window is destroyed here).
  ~CMsgEngine() override;

  void OnReceive(CVxkDataGroup* group, UINT param) override;

  // Start-up steps; each 1 on success.
  int ConnectDB();
  int InitCrisis();
  int LoadConfig();
  // The scheduler window on the calling thread, which then runs its timer.
  int CreateSchedule();
  void SetReady(bool ready);

  void ExecuteWarn(int device, int wdId, int status) override;
  int GetWarnRepeat(int device, int wdId, tagWARN_REPEAT* record) override;

  CWndSchedule* Scheduler() { return m_pScheduler.get(); }

 private:
  friend struct ::WarnActTestAccess;

  void HandleItem(const CVxkDataGroup& group, const CVxkData& item);
  // Whether HandleItem acts on the item: the engine takes only messages with one.
  static bool ActsOn(const CVxkData& item);
  void OnSetting(const CVxkData& item);
  void SetDevice(const CVxkDataGroup& group, UINT id);
  void SetReceiver(const CVxkDataGroup& group, const CVxkData& item);
  void UpdateDefine(const CVxkDataGroup& group);
  void OnCrisisSet(const CVxkDataGroup& group, UINT device);

  // Worker management: on and off of the channels.
  void ResetBp();
  void ResetEmail();
  void ResetSms();
  void EnsureNet();
  void EnsureSound();

  // Dispatcher steps.
  void SendCrisisTrigger(int device, UINT defineKey, int wdId, int status);
  void StartProgram(const std::string& program, const tagWARN_DEFINE& def);

  std::string m_strWindowTitle;
  std::shared_ptr<CWarnWorkerFactory> m_pFactory;
  std::string m_strHostName;
  std::string m_strFolder;  // the program folder, with its '/'

  std::mutex m_csCrisis;  // crisis device, address and every send on the crisis sender
  int m_nCrisisDevice = 0;
  std::string m_strCrisisAddr;
  std::unique_ptr<CVxLMsg> m_pCrisisSender;
  std::map<UINT, int> m_crisisDefines;  // define key -> wd_index; written before ready

  std::mutex m_csDevice;
  WarnDeviceMap m_devices;
  std::mutex m_csDefine;
  WarnDefineMap m_defines;
  // Lock order: receivers, then the query lock, then a worker's slot and queue.
  std::mutex m_csReceiver;
  std::map<int, tagWARN_RECEIVER> m_receivers;
  std::mutex m_csQuery;  // the one connection, used from the engine and scheduler threads
  std::unique_ptr<CVxDB> m_pDB;

  tagWARN_CONFIG m_config;
  CWarnWorkerSlot<tagWARN_BP_JOB> m_bp;
  CWarnWorkerSlot<tagWARN_EMAIL_JOB> m_email;
  CWarnWorkerSlot<tagWARN_MSG_JOB> m_net;
  CWarnWorkerSlot<tagWARN_SMS_JOB> m_sms;
  CWarnWorkerSlot<tagWARN_MSG_JOB> m_sound;

  std::unique_ptr<CWndSchedule> m_pScheduler;
};

}  // namespace warnact
