#include "MsgEngine.h"

#include <unistd.h>

#include "VxPlatform/ProgramFolder.h"
#include "VxSettings/DBSetting.h"
#include "WarnLog.h"

namespace warnact {

CMsgEngine::CMsgEngine(std::string title, std::shared_ptr<CWarnWorkerFactory> factory)
    : m_strWindowTitle(std::move(title)), m_pFactory(std::move(factory)), m_strFolder(vxp::ProgramFolder()) {
  // The adapters' replies, most of the channel, hold nothing for this engine.
  SetTakes([](const CVxkDataGroup& group) {
    for (int i = 0; i < group.GetSize(); ++i)
      if (ActsOn(group.GetAt(i))) return true;
    return false;
  });
}

CMsgEngine::~CMsgEngine() {
  StopEngine();  // no OnReceive while this part is destroyed
  {
    // Waits for a message being handled; every later one is dropped.
    std::lock_guard<std::mutex> l(m_csReady);
    m_bReady = false;
  }
  m_pScheduler.reset();
  {
    std::lock_guard<std::mutex> l(m_csQuery);
    m_pDB.reset();
  }
  m_bp.Exchange(nullptr);
  m_email.Exchange(nullptr);
  m_net.Exchange(nullptr);
  m_sms.Exchange(nullptr);
  m_sound.Exchange(nullptr);
  std::lock_guard<std::mutex> l(m_csCrisis);
  m_pCrisisSender.reset();
}

void CMsgEngine::SetReady(bool ready) {
  std::lock_guard<std::mutex> l(m_csReady);
  m_bReady = ready;
}

int CMsgEngine::ConnectDB() {
  std::lock_guard<std::mutex> l(m_csQuery);
  m_pDB = std::make_unique<CVxDB>();
  return m_pDB->Connect(GetDBName().c_str(), GetDBHost().c_str(), GetDBUser().c_str(), GetDBPass().c_str()) ? 1 : 0;
}

int CMsgEngine::LoadConfig() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0)
    WARNACT_WATCH(WATCH_ERROR, "\n获取主机名失败");
  else
    m_strHostName = host;

  // Read under the query lock alone; the caches are filled after it, as the
  // dispatcher takes the receiver lock before the query lock.
  WarnDeviceMap devices;
  WarnDefineMap defines;
  std::map<int, tagWARN_RECEIVER> receivers;
  {
    std::lock_guard<std::mutex> q(m_csQuery);
    if (!m_pDB || !LoadWarnDevices(*m_pDB, devices, kWarnActModule) ||
        !LoadWarnDefines(*m_pDB, defines, kWarnActModule))
      return 0;
    const char* sql = "select uw_id, wt_id, uw_target, uw_memo from t_userwarn";
    if (!m_pDB->Open(sql)) {
      WARNACT_WATCH(WATCH_ERROR, "Open t_ambrel Fail!,SQL:%s", sql);
      return 0;
    }
    for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
      tagWARN_RECEIVER r;
      r.uw_id = m_pDB->GetIntValue("uw_id");
      r.wt_id = m_pDB->GetIntValue("wt_id");
      r.uw_target = m_pDB->GetStringValue("uw_target");
      receivers[r.uw_id] = std::move(r);
    }
  }
  {
    std::lock_guard<std::mutex> l(m_csDevice);
    for (auto& [id, rec] : devices) m_devices[id] = std::move(rec);
  }
  {
    std::lock_guard<std::mutex> l(m_csDefine);
    for (auto& [key, rec] : defines) m_defines[key] = std::move(rec);
  }
  std::lock_guard<std::mutex> l(m_csReceiver);
  for (auto& [id, rec] : receivers) m_receivers[id] = std::move(rec);
  return 1;
}

int CMsgEngine::CreateSchedule() {
  if (!m_pScheduler) {
    auto scheduler = std::make_unique<CWndSchedule>();
    if (!scheduler->Create()) return 0;
    scheduler->SetMsgEngine(this);
    m_pScheduler = std::move(scheduler);
  }
  return 1;
}

int CMsgEngine::GetWarnRepeat(int device, int wdId, tagWARN_REPEAT* record) {
  int type;
  {
    std::lock_guard<std::mutex> l(m_csDevice);
    auto it = m_devices.find(device);
    if (it == m_devices.end()) return 0;
    type = it->second.ab_t_id;
  }
  std::lock_guard<std::mutex> l(m_csDefine);
  auto it = m_defines.find(WarnDefineKey(type, wdId));
  if (it == m_defines.end()) return 0;
  const tagWARN_DEFINE& d = it->second;
  *record = {device, wdId, type, d.wd_warntime, d.wd_spacetime, d.wd_spacetime, d.wd_warntime};
  return 1;
}

void CMsgEngine::OnReceive(CVxkDataGroup* group, UINT) {
  std::lock_guard<std::mutex> l(m_csReady);
  if (m_bReady && group)
    for (int i = 0; i < group->GetSize(); ++i) HandleItem(*group, group->GetAt(i));
  ++m_nHandled;
}

bool CMsgEngine::ActsOn(const CVxkData& item) {
  const UINT id = item.GetID();
  if (VxDataKind(id) != DATA_KIND_SYSTEM) return false;
  const UINT code = VxDataCode(id);
  if (code >= MSGID_SETTINGS_FIRST && code <= MSGID_SETTINGS_LAST) return VxDataDevice(id) == 0;
  switch (code) {
    case MSGID_DEV_ADD:
    case MSGID_DEV_MODIFY:
    case MSGID_DEV_DELETE:
    case MSGID_RECEIVER_ADD:
    case MSGID_RECEIVER_MODIFY:
    case MSGID_RECEIVER_DELETE:
    case MSGID_WARN_CONFIRM:
    case MSGID_DEFINE_ENABLE:
    case MSGID_CRISIS_SET:
      return true;
    default:
      return code >= MSGID_WARN_STATUS_FIRST && code <= MSGID_WARN_STATUS_LAST && item.GetType() == RD_int;
  }
}

void CMsgEngine::HandleItem(const CVxkDataGroup& group, const CVxkData& item) {
  const UINT id = item.GetID();
  if (VxDataKind(id) != DATA_KIND_SYSTEM) return;
  const UINT device = VxDataDevice(id);
  const UINT code = VxDataCode(id);
  if (code >= MSGID_SETTINGS_FIRST && code <= MSGID_SETTINGS_LAST) {
    if (device == 0) OnSetting(item);
    return;
  }
  switch (code) {
    case MSGID_DEV_ADD:
    case MSGID_DEV_MODIFY:
      SetDevice(group, id);
      return;
    case MSGID_DEV_DELETE: {
      std::lock_guard<std::mutex> l(m_csDevice);
      m_devices.erase(static_cast<int>(device));
      return;
    }
    case MSGID_RECEIVER_ADD:
    case MSGID_RECEIVER_MODIFY:
      SetReceiver(group, item);
      return;
    case MSGID_RECEIVER_DELETE: {
      std::lock_guard<std::mutex> l(m_csReceiver);
      m_receivers.erase(item.Get_int());
      return;
    }
    case MSGID_WARN_CONFIRM:
      if (m_pScheduler) m_pScheduler->PutWarn(static_cast<int>(device), item.Get_int(), CWndSchedule::WARN_STOP);
      UpdateDefine(group);
      return;
    case MSGID_DEFINE_ENABLE:
      UpdateDefine(group);
      return;
    case MSGID_CRISIS_SET:
      OnCrisisSet(group, device);
      return;
    default:
      break;
  }
  if (code >= MSGID_WARN_STATUS_FIRST && code <= MSGID_WARN_STATUS_LAST && item.GetType() == RD_int && m_pScheduler)
    m_pScheduler->PutWarn(static_cast<int>(device), static_cast<int>(code), item.Get_int());
}

void CMsgEngine::OnSetting(const CVxkData& item) {
  const tagWARN_SETTING* s = FindWarnSetting(VxDataCode(item.GetID()));
  if (!s) {
    switch (VxDataCode(item.GetID())) {
      case MSGID_SET_EMAIL_RESET: ResetEmail(); break;
      case MSGID_SET_SMS_RESET: ResetSms(); break;
      case MSGID_SET_BP_RESET: ResetBp(); break;
      default: break;
    }
    return;
  }
  switch (s->kind) {
    case tagWARN_SETTING::Int:
      (m_config.*(s->field)) = item.Get_int();
      return;
    case tagWARN_SETTING::Text:
    case tagWARN_SETTING::Secret: {
      const char* text = item.Get_string();
      std::string_view value = text ? text : "";
      // A protected password is longer than the clear one ever was: never cut it.
      m_config.SetText(s->text, s->kind == tagWARN_SETTING::Text ? vxp::Utf8Prefix(value, s->width) : value);
      return;
    }
    case tagWARN_SETTING::Unused:
      return;
    case tagWARN_SETTING::Switch:
      break;
  }
  const int value = item.Get_int();
  std::atomic<int>& field = m_config.*(s->field);
  if ((value != 0 && value != 1) || value == field) return;
  field = value;
  switch (s->code) {
    case MSGID_SET_ISSOUND: EnsureSound(); break;
    case MSGID_SET_ISNETSEND: EnsureNet(); break;
    case MSGID_SET_ISBP: ResetBp(); break;
    case MSGID_SET_ISSMS: ResetSms(); break;
    case MSGID_SET_ISEMAIL: ResetEmail(); break;
    default: break;  // the alarm window switch is read at each alarm
  }
}

namespace {

struct WorkerTexts {
  const char* member;
  const char* constructFail;
  const char* initFail;
};
constexpr WorkerTexts kBpTexts{"m_pBpThreadProc", "CBpThreadProc instance construct fail!",
                               "CBpThreadProc instence init fail"};
constexpr WorkerTexts kEmailTexts{"m_pEmailThreadProc", "CEmailThreadProc instence construct fail!",
                                  "CEmailThreadProc instence init fail!"};
constexpr WorkerTexts kSmsTexts{"m_pSMSThreadProc", "CSMSThreadProc instence construct fail!",
                                "CSMSThreadProc instence init fail!"};
constexpr WorkerTexts kNetTexts{"m_pNetThreadProc", "CNetThreadProc instence construct fail!",
                                "CNetThreadProc instence init fail!"};
constexpr WorkerTexts kSoundTexts{"m_pSoundThreadProc", "CSoundThreadProc instance construct fail!",
                                  "CSoundThreadProc instance init fail!"};

// A new initialised worker from `make`, or null with the watch lines of its failure.
template <class Worker, class Make>
std::unique_ptr<Worker> NewWorker(const WorkerTexts& texts, Make make) {
  std::unique_ptr<Worker> worker = make();
  if (!worker) {
    WARNACT_REPORT(texts.member);
    WARNACT_WATCH(WATCH_ERROR, "%s\n", texts.constructFail);
    return nullptr;
  }
  if (!worker->Init()) {
    WARNACT_WATCH(WATCH_WARNING, "%s\n", texts.initFail);
    return nullptr;
  }
  return worker;
}

// Pager, SMS, e-mail: the worker is made anew (the old one, which may hold the port,
// goes first) while the switch is on, and goes when it is off.
template <class Job, class Make>
void Recreate(CWarnWorkerSlot<Job>& slot, bool on, const WorkerTexts& texts, Make make) {
  slot.Exchange(nullptr);
  if (on) slot.Exchange(NewWorker<CWarnQueue<Job>>(texts, make));
}

// Network message, sound: a worker that exists is kept.
template <class Job, class Make>
void Ensure(CWarnWorkerSlot<Job>& slot, bool on, const WorkerTexts& texts, Make make) {
  if (!on) {
    slot.Exchange(nullptr);
  } else if (!slot.Exists()) {
    slot.Exchange(NewWorker<CWarnQueue<Job>>(texts, make));
  }
}

}  // namespace

void CMsgEngine::ResetBp() {
  Recreate(m_bp, m_config.bIsBp != 0, kBpTexts, [this] { return m_pFactory->CreateBp(m_config); });
}
void CMsgEngine::ResetEmail() {
  Recreate(m_email, m_config.bIsEmail != 0, kEmailTexts, [this] { return m_pFactory->CreateEmail(m_config); });
}
void CMsgEngine::ResetSms() {
  Recreate(m_sms, m_config.bIsSms != 0, kSmsTexts, [this] { return m_pFactory->CreateSms(m_config); });
}
void CMsgEngine::EnsureNet() {
  Ensure(m_net, m_config.bIsNetSend != 0, kNetTexts, [this] { return m_pFactory->CreateNet(m_config); });
}
void CMsgEngine::EnsureSound() {
  Ensure(m_sound, m_config.bIsSound != 0, kSoundTexts, [this] { return m_pFactory->CreateSound(m_config); });
}

void CMsgEngine::SetDevice(const CVxkDataGroup& group, UINT id) {
  tagWARN_DEVICE rec = ReadWarnDevice(group, id);
  std::lock_guard<std::mutex> l(m_csDevice);
  m_devices[rec.ab_id] = std::move(rec);
}

void CMsgEngine::SetReceiver(const CVxkDataGroup& group, const CVxkData& item) {
  const UINT device = VxDataDevice(item.GetID());
  const int type = group.GetIndex(VxSystemID(device, MSGID_RECEIVER_TYPE));
  if (type < 0) return;
  const int target = group.GetIndex(VxSystemID(device, MSGID_RECEIVER_TARGET));
  if (target < 0) return;
  tagWARN_RECEIVER r;
  r.uw_id = item.Get_int();
  r.wt_id = group.GetAt(type).Get_int();
  const char* text = group.GetAt(target).Get_string();
  r.uw_target = text ? text : "";
  std::lock_guard<std::mutex> l(m_csReceiver);
  m_receivers[r.uw_id] = std::move(r);
}

// The definition is read again from the database: the message lacks its texts and
// sound files, and a definition only switched on or off carries its wd_index alone.
void CMsgEngine::UpdateDefine(const CVxkDataGroup& group) {
  char where[96];
  const int index = group.GetIndex(VxSystemID(0, MSGID_DEFINE_ENABLE));
  const int wdId = group.GetIndex(VxSystemID(0, MSGID_DEFINE_FIELD1));
  const int type = group.GetIndex(VxSystemID(0, MSGID_DEFINE_TYPE));
  if (index >= 0)
    std::snprintf(where, sizeof where, "wd_index = %d", group.GetAt(index).Get_int());
  else if (wdId >= 0 && type >= 0)
    std::snprintf(where, sizeof where, "wd_id = %d and ab_t_id = %d", group.GetAt(wdId).Get_int(),
                  group.GetAt(type).Get_int());
  else
    return;
  WarnDefineMap defines;
  {
    std::lock_guard<std::mutex> q(m_csQuery);
    if (!m_pDB || !LoadWarnDefines(*m_pDB, defines, kWarnActModule, where)) return;
  }
  std::lock_guard<std::mutex> l(m_csDefine);
  for (auto& [key, rec] : defines) m_defines[key] = std::move(rec);
}

}  // namespace warnact
