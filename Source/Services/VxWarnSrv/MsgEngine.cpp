#include "MsgEngine.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>

#include "VxAPI.h"
#include "VxDB.h"
#include "VxPlatform/Profile.h"
#include "VxSettings/WriteTrace.h"
#include "WarnLog.h"

namespace warnsrv {

namespace {

constexpr int kAreaCountTries = 5;

std::string Text(const CVxkData& item) {
  const char* s = item.GetType() == RD_string ? item.Get_string() : nullptr;
  return s ? s : "";
}

// Environment limits: the definitions whose condition on a parameter takes the limit.
struct tagLimitTarget {
  UINT code;
  int wd_id1, p_id1, wd_id2, p_id2;
};
constexpr tagLimitTarget kLimitTargets[] = {
    {MSGID_ENVI_LIMIT1, 992, 127, 962, 125},
    {MSGID_ENVI_LIMIT2, 994, 127, 964, 125},
    {MSGID_ENVI_LIMIT3, 991, 128, 961, 126},
    {MSGID_ENVI_LIMIT4, 993, 128, 963, 126},
};

}  // namespace

CMsgEngine::CMsgEngine() = default;

CMsgEngine::~CMsgEngine() {
  StopEngine();  // no OnReceive while this part is destroyed
  // The channel thread keeps running until the base destructor; from here on it
  // handles nothing.
  std::lock_guard<std::mutex> g(m_lock);
  m_bActive = false;
}

void CMsgEngine::SetClock(std::function<WarnClock::time_point()> clock) {
  std::lock_guard<std::mutex> g(m_lock);
  m_fnClock = std::move(clock);
}

WarnClock::time_point CMsgEngine::Now() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_fnClock();
}

int CMsgEngine::Open(const char* lpName, int nSize) { return InitEngine(lpName, {}, nullptr, 0, nSize, 128); }

// --- loading

int CMsgEngine::Load(const char* lpDbName, const char* lpHost, const char* lpUser, const char* lpPassword) {
  std::lock_guard<std::mutex> g(m_lock);
  m_bActive = false;
  m_nPowerSwitchOption = int(GetPrivateProfileInt("SGINALENVI", "Power_Switch", 0, "WattloreSE.ini"));
  m_nSignalOption = int(GetPrivateProfileInt("envi_signal", "signal_exe", 0, "WattloreSE.ini"));

  m_pVxDB = std::make_unique<CVxDB>();
  if (!m_pVxDB->Connect(lpDbName, lpHost, lpUser, lpPassword)) {
    WarnWatch(WATCH_ERROR, "Connect DataBase Fail! DB_NAME:%s DB_HOST:%s DB_USER:%s\n\r", lpDbName, lpHost, lpUser);
    return 0;
  }
  if (!LoadAreas() || !LoadDefines() || !LoadDevices()) return 0;
  m_bActive = true;
  return 1;
}

int CMsgEngine::Query(const char* sql) {
  if (m_pVxDB && m_pVxDB->Open(sql)) return 1;
  WarnWatch(WATCH_ERROR, "m_pVxDB->Open(%s)------------->fail!\n\r", sql);
  return 0;
}

int CMsgEngine::LoadAreas() {
  Console("\r\n Initialize Area .");
  const char* sql = "select a_id,a_preid from t_area order by a_id";
  if (!Query(sql)) return 0;
  m_hAreaCount = CAreaWarnCount();
  for (; !m_pVxDB->IsEof(); m_pVxDB->MoveNext())
    m_hAreaCount.AddArea(m_pVxDB->GetIntValue("a_id"), m_pVxDB->GetIntValue("a_preid"));
  return 1;
}

int CMsgEngine::LoadDefines() {
  Console("\r\n Initialize Warn Param ");
  const char* sql = "select wd_id,ab_t_id,wd_level ,wd_delay from t_warndefine order by wd_id";
  if (!Query(sql)) return 0;
  m_hDefines.clear();
  m_hLimits.clear();
  m_hWarnProcessArr.clear();
  for (; !m_pVxDB->IsEof(); m_pVxDB->MoveNext()) {
    m_hDefines.push_back({m_pVxDB->GetIntValue("wd_id"), m_pVxDB->GetIntValue("ab_t_id"),
                          m_pVxDB->GetIntValue("wd_level"), m_pVxDB->GetIntValue("wd_delay")});
  }
  for (size_t n = 0; n < m_hDefines.size(); ++n) {
    const tagDefineEntry& entry = m_hDefines[n];
    char cond[1024];
    std::snprintf(cond, sizeof cond,
                  "select t_warncond.wc_mask,t_warncond.wc_value1 ,t_warncond.wc_value2 ,t_param.p_id,t_param.p_cmdup,"
                  "t_warndefine.wd_index,t_warndefine.wd_continue \t\tFROM t_param INNER JOIN (t_warndefine INNER JOIN "
                  "t_warncond ON t_warndefine.wd_id = t_warncond.wd_id) \t\tON t_param.p_index = t_warncond.p_index "
                  "\t\twhere t_param.dt_id=t_warndefine.dt_id and t_warncond.wd_id = %d and t_warndefine.ab_t_id=%d",
                  entry.wd_id, entry.ab_t_id);
    if (!m_pVxDB->Open(cond)) {
      WarnWatch(WATCH_ERROR, "%s,%d,Open Data Fail ->%s", __FILE__, __LINE__, cond);
      continue;
    }
    if (m_pVxDB->IsEof()) {
      WarnWatch(WATCH_WARNING, "%s,%d,NO=%d,Add Fail ", __FILE__, __LINE__, int(n));
      continue;
    }
    auto process = std::make_unique<CWarnProcess>(this, entry.wd_id, m_pVxDB->GetIntValue("wd_continue"));
    int wd_index = 0;
    for (; !m_pVxDB->IsEof(); m_pVxDB->MoveNext()) {
      const int p_id = m_pVxDB->GetIntValue("p_id");
      wd_index = m_pVxDB->GetIntValue("wd_index");
      process->AddCond(p_id, m_pVxDB->GetIntValue("wc_mask"), m_pVxDB->GetFloatValue("wc_value1"),
                       m_pVxDB->GetFloatValue("wc_value2"), m_pVxDB->GetIntValue("p_cmdup"));
      if (p_id >= 125 && p_id <= 128) m_hLimits.push_back({entry.wd_id, entry.ab_t_id, wd_index});
    }
    m_hWarnProcessArr[wd_index] = std::move(process);
  }
  return 1;
}

int CMsgEngine::LoadDevices() {
  Console("\r\n Initialize Device Warn ");
  const char* sql = "select ab_id , ab_t_id ,a_id,ab_ip,ab_mac from t_ambrel where ab_delflag = 0 order by ab_id";
  if (!Query(sql)) return 0;
  m_hDevices.clear();
  for (; !m_pVxDB->IsEof(); m_pVxDB->MoveNext()) {
    // A text stays valid only until the next one is read.
    std::string ip = m_pVxDB->GetStringValue("ab_ip");
    std::string mac = m_pVxDB->GetStringValue("ab_mac");
    m_hDevices.push_back({m_pVxDB->GetIntValue("ab_t_id"), m_pVxDB->GetIntValue("a_id"), m_pVxDB->GetIntValue("ab_id"),
                          std::move(ip), std::move(mac)});
  }
  m_hDevProcessArr.clear();
  // One look at the channel's latest values serves every device.
  CVxkDataGroup current;
  GetData(current);
  for (const tagDeviceEntry& device : m_hDevices)
    BuildProcess(device.ab_id, device.ab_t_id, device.a_id, std::nullopt, current);
  return 1;
}

CDevProcess* CMsgEngine::BuildProcess(int nDevice, int nType, int nArea, std::optional<DWORD> mask,
                                      const CVxkDataGroup& values) {
  char sql[256];
  std::snprintf(sql, sizeof sql,
                "select wd_id,wd_level ,wd_delay,wd_index from t_warndefine  \t\twhere ab_t_id = %d or ab_t_id=-1 "
                "order by wd_id",
                nType);
  if (!Query(sql)) return nullptr;
  if (m_pVxDB->IsEof()) return nullptr;
  auto process = std::make_unique<CDevProcess>(nDevice, nArea, nType, m_nPowerSwitchOption, m_nSignalOption);
  for (; !m_pVxDB->IsEof(); m_pVxDB->MoveNext()) {
    auto it = m_hWarnProcessArr.find(m_pVxDB->GetIntValue("wd_index"));
    if (it == m_hWarnProcessArr.end()) continue;
    process->AddDefine(m_pVxDB->GetIntValue("wd_level"), m_pVxDB->GetIntValue("wd_delay"), it->second.get());
  }
  if (mask) {
    if (m_nPowerSwitchOption && nType == 1) process->m_dwPowerSwitchMask = *mask;
    if (m_nSignalOption && (nType == 1 || nType == 10)) process->m_dwSignalMask = *mask;
  } else {
    SetMasksFromDB(*process);
  }
  // The masks apply to the values the process starts from, too.
  for (int i = 0; i < values.GetSize(); ++i) {
    const CVxkData& item = values.GetAt(i);
    if (int(VxDataDevice(item.GetID())) == nDevice && VxDataKind(item.GetID()) == DATA_KIND_MEASURE)
      process->Store(item);
  }
  CDevProcess* p = process.get();
  m_hDevProcessArr[nDevice] = std::move(process);
  return p;
}

void CMsgEngine::SetMasksFromDB(CDevProcess& process) {
  char sql[256];
  const int device = process.m_nDevice, type = process.m_nType;
  if (m_nPowerSwitchOption && type == 1) {
    std::snprintf(sql, sizeof sql,
                  "select p_way,p_id,p_use,p_fielddesc,p_type,th_id,p_command \t\t\tfrom t_devPowerSwitch where "
                  "ab_id=%d and ab_t_id=%d order by p_way",
                  device, type);
    DWORD mask = 0;
    for (int ok = Query(sql); ok && !m_pVxDB->IsEof(); m_pVxDB->MoveNext()) {
      if (m_pVxDB->GetIntValue("p_use") != 1) continue;
      const int way = m_pVxDB->GetIntValue("p_way"), th = m_pVxDB->GetIntValue("th_id");
      if (way >= 1 && way <= 32) mask |= 1u << (way - 1);
      if (th > 0 && th + 23 < 32) mask |= 1u << (th + 23);
    }
    process.m_dwPowerSwitchMask = mask;
  }
  if (m_nSignalOption && (type == 1 || type == 10)) {
    std::snprintf(sql, sizeof sql,
                  "select s_way,s_use from t_devsignalparam where s_type=0 and ab_id=%d and ab_t_id=%d order by s_way",
                  device, type);
    DWORD mask = 0;
    for (int ok = Query(sql); ok && !m_pVxDB->IsEof(); m_pVxDB->MoveNext()) {
      const int way = m_pVxDB->GetIntValue("s_way");
      if (m_pVxDB->GetIntValue("s_use") == 1 && way >= 1 && way <= 32) mask |= 1u << (way - 1);
    }
    process.m_dwSignalMask = mask;
  }
}

// --- messages

void CMsgEngine::OnReceive(CVxkDataGroup* group, UINT) {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_bActive || !group) return;
  for (int i = 0; i < group->GetSize(); ++i) {
    const UINT id = group->GetID(i);
    if (VxDataKind(id) == DATA_KIND_SYSTEM) HandleCommand(*group, id);
  }
  // All values of the group are in place before any definition is judged, so a
  // group is one moment of the device and no alarm flickers halfway through it.
  std::vector<CDevProcess*> touched;
  std::vector<int> missing;
  CDevProcess* process = nullptr;
  for (int i = 0; i < group->GetSize(); ++i) {
    const CVxkData& item = group->GetAt(i);
    // States, measurements and kind 8 reach the processes; ratings and commands do not.
    const UINT kind = VxDataKind(item.GetID());
    if (kind != DATA_KIND_SYSTEM && kind != DATA_KIND_MEASURE && kind != 8) continue;
    const int device = int(VxDataDevice(item.GetID()));
    if (!process || process->m_nDevice != device) {
      auto it = m_hDevProcessArr.find(device);
      process = it == m_hDevProcessArr.end() ? nullptr : it->second.get();
      if (!process) {
        if (std::find(missing.begin(), missing.end(), device) == missing.end()) {
          missing.push_back(device);
          WarnWatch(WATCH_INFO, "\n\rError not exist device! nDeviceID:%d", device);
        }
        continue;
      }
      if (std::find(touched.begin(), touched.end(), process) == touched.end()) touched.push_back(process);
    }
    process->Store(item);
  }
  for (CDevProcess* p : touched) Evaluate(*p);
}

void CMsgEngine::HandleCommand(const CVxkDataGroup& group, UINT id) {
  const int number = int(VxDataDevice(id));
  switch (VxDataCode(id)) {
    case MSGID_DEV_ADD:
    case MSGID_DEV_MODIFY:
      AddOrChangeDevice(number, group);
      break;
    case MSGID_DEV_DELETE:
      RemoveDevice(number);
      break;
    case MSGID_AREA_ADD: {
      int parent = WARN_ROOT_AREA;
      int at = group.GetIndex(VxMakeDataID(UINT(number), DATA_KIND_SYSTEM, MSGID_AREA_PARENT));
      if (at >= 0) parent = group.GetAt(at).Get_int();
      m_hAreaCount.AddArea(number, parent);
      break;
    }
    case MSGID_AREA_DELETE:
      m_hAreaCount.RemoveArea(number);
      break;
    case MSGID_ENVI_LIMIT1:
    case MSGID_ENVI_LIMIT2:
    case MSGID_ENVI_LIMIT3:
    case MSGID_ENVI_LIMIT4:
      SetLimit(VxDataCode(id), group[id].Get_float());
      break;
    default:
      break;
  }
}

CMsgEngineData::tagDeviceEntry& CMsgEngine::DeviceEntry(int nDevice) {
  for (tagDeviceEntry& e : m_hDevices)
    if (e.ab_id == nDevice) return e;
  m_hDevices.push_back({-1, -1, nDevice, "", ""});
  return m_hDevices.back();
}

void CMsgEngine::AddOrChangeDevice(int nDevice, const CVxkDataGroup& group) {
  tagDeviceRecord record;
  auto field = [&](UINT code) -> const CVxkData* {
    int at = group.GetIndex(VxMakeDataID(UINT(nDevice), DATA_KIND_SYSTEM, code));
    return at < 0 ? nullptr : &group.GetAt(at);
  };
  if (const CVxkData* f = field(MSGID_DEV_TYPE)) record.nType = f->Get_int();
  if (const CVxkData* f = field(MSGID_DEV_AREA)) record.nArea = f->Get_int();
  if (const CVxkData* f = field(MSGID_DEV_IP)) record.strIP = Text(*f);
  if (const CVxkData* f = field(MSGID_DEV_MAC)) record.strMAC = Text(*f);
  if (const CVxkData* f = field(MSGID_DEV_SIGNALMASK)) record.dwMask = f->Get_DWORD();

  tagDeviceEntry& entry = DeviceEntry(nDevice);
  if (record.strIP) entry.ab_ip = *record.strIP;
  if (record.strMAC) entry.ab_mac = *record.strMAC;

  auto it = m_hDevProcessArr.find(nDevice);
  if (it == m_hDevProcessArr.end()) {
    // A device known without a process (its type had no definitions) keeps what the
    // record leaves out.
    if (record.nType != -1) entry.ab_t_id = record.nType;
    if (record.nArea != -1) entry.a_id = record.nArea;
    CVxkDataGroup current;
    GetData(current);
    BuildProcess(nDevice, entry.ab_t_id, entry.a_id, record.dwMask, current);
    return;
  }

  CDevProcess& process = *it->second;
  // Every field the record carries takes effect; a field it leaves out stays.
  if (record.nArea != -1 && record.nArea != process.m_nArea) MoveArea(process, record.nArea);
  entry.a_id = process.m_nArea;
  if (record.nType != -1 && record.nType != process.m_nType) {
    // Another type has other definitions: the old states end here.
    CancelAll(process);
    const int area = process.m_nArea;
    CVxkDataGroup values = std::move(process.m_hData);
    m_hDevProcessArr.erase(it);
    entry.ab_t_id = record.nType;
    BuildProcess(nDevice, record.nType, area, record.dwMask, values);
    return;
  }
  if (record.dwMask) {
    if (process.m_nPowerSwitchOption && process.m_nType == 1) process.m_dwPowerSwitchMask = *record.dwMask;
    if (process.m_nSignalOption && (process.m_nType == 1 || process.m_nType == 10))
      process.m_dwSignalMask = *record.dwMask;
  }
}

void CMsgEngine::MoveArea(CDevProcess& process, int nArea) {
  if (!process.m_hCount.IsZero()) {
    SendAreaCounts(process.m_nDevice, m_hAreaCount.Subtract(process.m_nArea, process.m_hCount),
                   "\n\rDelete Device Send Area Warn Count  m_nDevice = %d,Value = %d");
    SendAreaCounts(process.m_nDevice, m_hAreaCount.Add(nArea, process.m_hCount),
                   "\n\rAdd Device Send Area Warn Count  m_nDevice = %d,Value = %d");
  }
  process.m_nArea = nArea;
}

void CMsgEngine::RemoveDevice(int nDevice) {
  std::erase_if(m_hDevices, [&](const tagDeviceEntry& e) { return e.ab_id == nDevice; });
  auto it = m_hDevProcessArr.find(nDevice);
  if (it == m_hDevProcessArr.end()) return;
  // Listeners hold the device's raised alarms until they hear otherwise, and a later
  // device with the same number must not inherit them.
  CancelAll(*it->second);
  Console("\n\r%s(%d): delete device %d", __FILE__, __LINE__, nDevice);
  m_hDevProcessArr.erase(it);
}

void CMsgEngine::CancelAll(CDevProcess& process) {
  for (tagDevWarnDef& def : process.m_hWarnDefs) {
    def.tHoldSince.reset();
    if (def.bOldStatus != 1) continue;
    def.nNewStatus = 0;
    SendStatus(process.m_nDevice, def.pWarnProcess->GetWarnID(), 0, kAreaCountTries);
    CDevProcess::Commit(def);
    if (CDevProcess::Counted(def)) SendCounts(process, def.wd_level, false);
  }
  // Whatever count is left (none, normally) leaves the areas with the device.
  m_hAreaCount.Subtract(process.m_nArea, process.m_hCount);
  process.m_hCount = tagWarnCount{};
}

void CMsgEngine::SetLimit(UINT code, float value) {
  for (const tagLimitTarget& target : kLimitTargets) {
    if (target.code != code) continue;
    for (const tagLimitEntry& limit : m_hLimits) {
      if (limit.ab_t_id != 1 && limit.ab_t_id != 10) continue;
      int p_id = limit.wd_id == target.wd_id1 ? target.p_id1 : limit.wd_id == target.wd_id2 ? target.p_id2 : 0;
      if (!p_id) continue;
      auto it = m_hWarnProcessArr.find(limit.wd_index);
      if (it != m_hWarnProcessArr.end()) it->second->SetCondValue(p_id, value);
    }
  }
}

// --- evaluation and sending

void CMsgEngine::Evaluate(CDevProcess& process) {
  m_hDue.clear();
  const WarnClock::time_point now = m_fnClock();
  process.Evaluate(now, m_hDue);
  SendDue(process, m_hDue);
  if (!m_fnDelayStarted) return;
  for (const tagDevWarnDef& def : process.m_hWarnDefs) {
    if (def.tHoldSince == now) {  // started by this evaluation
      m_fnDelayStarted();
      return;
    }
  }
}

std::optional<WarnClock::time_point> CMsgEngine::NextDelayed() {
  std::lock_guard<std::mutex> g(m_lock);
  std::optional<WarnClock::time_point> next;
  if (!m_bActive) return next;
  for (const auto& [device, process] : m_hDevProcessArr) {
    const auto due = process->NextDelayed();
    if (due && (!next || *due < *next)) next = due;
  }
  return next;
}

int DelayedCheckWaitMs(std::optional<WarnClock::time_point> next, WarnClock::time_point now, int interval,
                       bool injectedClock) {
  if (!next) return injectedClock ? interval : -1;
  if (*next <= now) return interval;  // due already: its send failed, try again later
  const long long left = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
  const long long wait = injectedClock ? std::min<long long>(left, interval) : left;
  return int(std::min<long long>(wait, std::numeric_limits<int>::max()));
}

void CMsgEngine::SetDelayStarted(std::function<void()> started) {
  std::lock_guard<std::mutex> g(m_lock);
  m_fnDelayStarted = std::move(started);
}

void CMsgEngine::CheckDelayed() {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_bActive) return;
  const WarnClock::time_point now = m_fnClock();
  for (auto& [device, process] : m_hDevProcessArr) {
    m_hDue.clear();
    process->DueDelayed(now, m_hDue);
    SendDue(*process, m_hDue);
  }
}

void CMsgEngine::SendDue(CDevProcess& process, const std::vector<tagDevWarnDef*>& due) {
  for (tagDevWarnDef* def : due) ChangeState(process, *def);
}

bool CMsgEngine::ChangeState(CDevProcess& process, tagDevWarnDef& def) {
  // A failed send leaves the old status: the change goes out again next time.
  if (!SendStatus(process.m_nDevice, def.pWarnProcess->GetWarnID(), def.nNewStatus, 1)) return false;
  CDevProcess::Commit(def);
  WriteTrace(4, "data pWarnDef->bOldStatus=%d \r\n", def.bOldStatus);
  if (CDevProcess::Counted(def)) SendCounts(process, def.wd_level, def.bOldStatus == 1);
  return true;
}

int CMsgEngine::SendStatus(int nDevice, int wd_id, int nStatus, int nTries) {
  const UINT id = MSGID_WARN_STATUS(UINT(nDevice), UINT(wd_id));
  CVxkDataGroup group;
  group.Add(nStatus, id);
  int sent = 0;
  for (int n = 0; n < nTries && !sent; ++n) {
    if (n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sent = Send(group);
  }
  Console("\n\rSend Warn Device=%d;Warnid=%d;Status=%d;nMsgID=%d", nDevice, wd_id, nStatus, int(id));
  WriteTrace(4, "Send Warn Device=%d;Warnid=%d;Status=%d;nMsgID=%d;bSend = %d \r\n", nDevice, wd_id, nStatus, int(id),
             sent);
  if (!sent) WarnWatch(WATCH_WARNING, "Send Warn Device=%d;Warnid=%d;Status=%d fail", nDevice, wd_id, nStatus);
  return sent;
}

void CMsgEngine::SendCounts(CDevProcess& process, int nLevel, bool bRaise) {
  if (nLevel < 1 || nLevel > 4) return;
  SendAreaCounts(process.m_nDevice, m_hAreaCount.Change(process.m_nArea, nLevel, bRaise),
                 "\nSend Area Warn Count  m_nDevice = %d,Value = %d");
  process.m_hCount.Change(nLevel, bRaise);
  SendDeviceCount(process);
}

void CMsgEngine::SendAreaCounts(int nDevice, const CAreaWarnCount::Changes& changes, const char* lpConsole) {
  for (const auto& [area, packed] : changes) {
    CVxkDataGroup group;
    group.Add_DWORD(packed, VxMakeDataID(UINT(area), DATA_KIND_SYSTEM, MSGID_WARN_COUNT));
    int sent = 0;
    for (int n = 0; n < kAreaCountTries && !sent; ++n) {
      if (n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      sent = Send(group);
    }
    Console(lpConsole, nDevice, int(packed));
    if (!sent) WarnWatch(WATCH_WARNING, "Send Area Warn Count fail: area %d, value %u", area, packed);
  }
}

void CMsgEngine::SendDeviceCount(CDevProcess& process) {
  const DWORD packed = process.m_hCount.Pack();
  CVxkDataGroup group;
  group.Add_DWORD(packed, VxMakeDataID(UINT(process.m_nDevice), DATA_KIND_SYSTEM, MSGID_WARN_COUNT));
  const int sent = Send(group);
  WriteTrace(4, "Send Device Warn Count  m_nDevice = %d,Value = %d \r\n", process.m_nDevice, int(packed));
  Console("\nSend Device Warn Count  m_nDevice = %d,Value = %d", process.m_nDevice, int(packed));
  if (!sent) WarnWatch(WATCH_WARNING, "Send Device Warn Count fail: device %d", process.m_nDevice);
}

int CMsgEngine::Send(const CVxkDataGroup& group) {
  if (m_fnSendGate && !m_fnSendGate(group)) return 0;
  return SendMsg(group, 0);
}

int CMsgEngine::GetMapCount() {
  std::lock_guard<std::mutex> g(m_lock);
  std::printf("\nm_hDevProcessArr = %d;m_hWarnProcessArr = %d", int(m_hDevProcessArr.size()),
              int(m_hWarnProcessArr.size()));
  for (const auto& [device, process] : m_hDevProcessArr) std::printf("\nnDeviceID = %d", device);
  std::fflush(stdout);
  return 1;
}

}  // namespace warnsrv
