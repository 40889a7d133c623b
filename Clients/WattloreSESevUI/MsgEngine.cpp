#include "MsgEngine.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include "VxAPI.h"
#include "VxDB.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "WarnJobs.h"
#include "WarnRowModel.h"

namespace sevui {

namespace {

enum : UINT { MSGID_QUIT = 0x1080 };

// An alarm state: kind 0xF, type int, code 1..999, value 0 or 1. Adapter values of
// other kinds carry small parameter codes too and are never alarm states.
bool IsWarnState(const CVxkData& item) {
  const UINT code = VxDataCode(item.GetID());
  const int value = item.Get_int();
  return VxDataKind(item.GetID()) == DATA_KIND_SYSTEM && item.GetType() == RD_int &&
         code >= MSGID_WARN_STATUS_FIRST && code <= MSGID_WARN_STATUS_LAST && (value == 0 || value == 1);
}

}  // namespace

CMsgEngine::CMsgEngine(std::string title, CVxDB* db, QObject* ui)
    : m_strWarnWndTitle(std::move(title)), m_pDB(db), m_pUI(ui), m_strFolder(vxp::ProgramFolder()) {
  const std::string ini = m_strFolder + "WattloreSE.ini";
  m_bIsWarnWnd = vxp::ini::ReadInt(ini, "BASE", "IsWarnWnd", 0);
  m_bIsSound = vxp::ini::ReadInt(ini, "BASE", "IsSound", 0);
  ResetSoundThread();
}

CMsgEngine::~CMsgEngine() {
  StopEngine();  // no OnReceive while this part is destroyed
  m_pWndSchedule.reset();
  std::lock_guard<std::mutex> l(m_csSound);
  m_pSoundThreadProc.reset();
}

int CMsgEngine::StartEngine(const char* name, const std::vector<UINT>& ids, HWND window, UINT message, int slotCount,
                            int slotSize) {
  const int result = InitEngine(name, ids, window, message, slotCount, slotSize);
  if (!result || !LoadWarnData() || !CreateSchedule()) return 0;
  // Every alarm state the channel holds, raised or ended, is announced once.
  CVxkDataGroup current;
  if (GetData(current))
    for (int i = 0; i < current.GetSize(); ++i) {
      const CVxkData& item = current.GetAt(i);
      if (IsWarnState(item))
        m_pWndSchedule->PutWarn(static_cast<int>(VxDataDevice(item.GetID())),
                                static_cast<int>(VxDataCode(item.GetID())), item.Get_int());
    }
  std::lock_guard<std::mutex> l(m_csState);
  m_bStarted = true;
  return result;
}

int CMsgEngine::LoadWarnData() {
  WarnDeviceMap devices;
  WarnDefineMap defines;
  if (!m_pDB || !LoadWarnDevices(*m_pDB, devices, kModule) || !LoadWarnDefines(*m_pDB, defines, kModule)) return 0;
  {
    std::lock_guard<std::mutex> l(m_csDevice);
    for (auto& [id, rec] : devices) m_mapDevice[id] = std::move(rec);
  }
  std::lock_guard<std::mutex> l(m_csDefine);
  for (auto& [key, rec] : defines) m_mapDefine[key] = std::move(rec);
  return 1;
}

int CMsgEngine::CreateSchedule() {
  if (!m_pWndSchedule) {
    auto schedule = std::make_unique<CWndSchedule>();
    if (!schedule->Create()) return 0;
    schedule->SetMsgEngine(this);
    m_pWndSchedule = std::move(schedule);
  }
  std::lock_guard<std::mutex> l(m_csState);
  m_bRunning = true;
  return 1;
}

void CMsgEngine::OnReceive(CVxkDataGroup* group, UINT) {
  bool ready;
  {
    std::lock_guard<std::mutex> l(m_csState);
    ready = m_bRunning && m_bStarted;
  }
  if (ready && group)
    for (int i = 0; i < group->GetSize(); ++i) HandleItem(*group, group->GetAt(i));
  ++m_nHandled;
}

void CMsgEngine::HandleItem(const CVxkDataGroup& group, const CVxkData& item) {
  const UINT id = item.GetID();
  if (VxDataKind(id) != DATA_KIND_SYSTEM) return;
  const UINT device = VxDataDevice(id);
  switch (VxDataCode(id)) {
    case MSGID_SET_WARNWND:
      if (device == 0 && (item.Get_int() == 0 || item.Get_int() == 1)) m_bIsWarnWnd = item.Get_int();
      break;
    case MSGID_SET_SOUND:
      if (device == 0 && (item.Get_int() == 0 || item.Get_int() == 1) && m_bIsSound.exchange(item.Get_int()) != item.Get_int())
        ResetSoundThread();
      break;
    case MSGID_QUIT:
      if (device == 0 && item.GetType() == RD_long && item.Get_long() == 0) {
        SevWatch(WATCH_ERROR, "service UI--->PostThreadMessage(GetCurrentThreadId(),WM_QUIT,0,0) \r\n");
        PostQuit();
      }
      break;
    case MSGID_DEV_ADD:
    case MSGID_DEV_MODIFY:
      SetDevice(group, id);
      break;
    case MSGID_DEV_DELETE:
      RemoveDevice(static_cast<int>(device));
      break;
    case MSGID_WARN_CONFIRM:
      m_pWndSchedule->PutWarn(static_cast<int>(device), item.Get_int(), CWndSchedule::WARN_STOP);
      UpdateDefine(group);
      break;
    case MSGID_DEFINE_ENABLE:
      UpdateDefine(group);
      break;
    default:
      break;
  }
  if (IsWarnState(item))
    m_pWndSchedule->PutWarn(static_cast<int>(device), static_cast<int>(VxDataCode(id)), item.Get_int());
}

void CMsgEngine::PostQuit() {
  QObject* target = m_pUI ? m_pUI : QCoreApplication::instance();
  if (target) QMetaObject::invokeMethod(target, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void CMsgEngine::SetDevice(const CVxkDataGroup& group, UINT id) {
  tagWARN_DEVICE rec = ReadWarnDevice(group, id);
  std::lock_guard<std::mutex> l(m_csDevice);
  m_mapDevice[rec.ab_id] = std::move(rec);
}

void CMsgEngine::RemoveDevice(int device) {
  std::lock_guard<std::mutex> l(m_csDevice);
  m_mapDevice.erase(device);
}

// The edit carries neither the texts nor the sound files: an entry already cached
// keeps them, so the alarm still plays its own sound after the edit.
void CMsgEngine::UpdateDefine(const CVxkDataGroup& group) {
  auto item = [&](UINT code) -> const CVxkData* {
    const int i = group.GetIndex(VxSystemID(0, code));
    return i < 0 ? nullptr : &group.GetAt(i);
  };
  auto number = [&](UINT code) {
    const CVxkData* d = item(code);
    return d ? d->Get_int() : 0;
  };
  auto text = [&](UINT code) {
    const CVxkData* d = item(code);
    return d && d->Get_string() ? std::string(d->Get_string()) : std::string();
  };
  const CVxkData* wdId = item(MSGID_DEFINE_FIELD1);
  const CVxkData* type = item(MSGID_DEFINE_TYPE);
  if (!wdId || !type) return;
  const UINT key = WarnDefineKey(type->Get_int(), wdId->Get_int());
  std::lock_guard<std::mutex> l(m_csDefine);
  tagWARN_DEFINE& d = m_mapDefine[key];
  d.wd_id = wdId->Get_int();
  d.ab_t_id = type->Get_int();
  if (item(MSGID_DEFINE_ENABLE)) d.wd_index = number(MSGID_DEFINE_ENABLE);
  d.wd_enable = number(0x1092);
  d.wd_cancelenable = number(0x1093);
  d.wd_programenable = number(0x1094);
  d.wd_propath = text(0x1095);
  d.wd_cancelproenable = number(0x1096);
  d.wd_propath2 = text(0x1097);
  d.wd_bpwarn = number(0x1098);
  d.wd_bpcancelwarn = number(0x1099);
  d.wd_warntime = number(0x109A);
  d.wd_spacetime = number(0x109B);
}

int CMsgEngine::GetWarnRepeat(int device, int wdId, tagWARN_REPEAT* record) {
  int type;
  {
    std::lock_guard<std::mutex> l(m_csDevice);
    auto it = m_mapDevice.find(device);
    if (it == m_mapDevice.end()) return 0;
    type = it->second.ab_t_id;
  }
  std::lock_guard<std::mutex> l(m_csDefine);
  auto it = m_mapDefine.find(WarnDefineKey(type, wdId));
  if (it == m_mapDefine.end()) return 0;
  const tagWARN_DEFINE& d = it->second;
  *record = {device, wdId, type, d.wd_warntime, d.wd_spacetime, d.wd_spacetime, d.wd_warntime};
  return 1;
}

void CMsgEngine::ExecuteWarn(int device, int wdId, int status) {
  if (m_bIsWarnWnd) {
    if (HWND window = FindWindow(nullptr, m_strWarnWndTitle.c_str()))
      PostMessage(window, WM_WARN_NOTICE, static_cast<WPARAM>(device),
                  static_cast<LPARAM>(((static_cast<UINT>(status) & 0xFFFFu) << 16) | (static_cast<UINT>(wdId) & 0xFFFFu)));
    else
      SevWatch(WATCH_INFO, "\nNet device do not init!");
  }
  if (!m_bIsSound) return;
  tagWARN_DEVICE dev;
  {
    std::lock_guard<std::mutex> l(m_csDevice);
    auto it = m_mapDevice.find(device);
    if (it == m_mapDevice.end()) return;
    dev = it->second;
  }
  tagWARN_DEFINE def;
  {
    std::lock_guard<std::mutex> l(m_csDefine);
    auto it = m_mapDefine.find(WarnDefineKey(dev.ab_t_id, wdId));
    if (it == m_mapDefine.end()) return;
    def = it->second;
  }
  if (status == 1 ? !def.wd_enable : !def.wd_cancelenable) return;
  const std::string& soundFile = status == 1 ? def.wd_soundfile : def.wd_soundfile2;
  std::lock_guard<std::mutex> l(m_csSound);
  if (!m_pSoundThreadProc) return;
  for (const std::string& path : WarnSoundPaths(m_strFolder, dev.ab_code, soundFile))
    m_pSoundThreadProc->Enqueue(NewWarnMsgJob("", path));
}

void CMsgEngine::ResetSoundThread() {
  std::lock_guard<std::mutex> l(m_csSound);
  if (!m_bIsSound) {
    m_pSoundThreadProc.reset();  // stops its thread
    return;
  }
  if (m_pSoundThreadProc) return;
  auto worker = std::make_unique<CSoundThreadProc>(
      tagSOUND_WORKER{[this] { return m_bIsSound.load() != 0; }, kModule, "\nEMail device do not init!"});
  if (!worker->Init()) {
    SevWatch(WATCH_WARNING, "CSoundThreadProc instance init fail!");
    return;
  }
  m_pSoundThreadProc = std::move(worker);
}

}  // namespace sevui
