#include "MsgEngine.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "DBSrvLog.h"
#include "Pacer.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSecret/VxSecret.h"
#include "VxSettings/WriteTrace.h"

using vxdbsrv::Log;

namespace {

// Kind-0xF codes the engine acts on.
enum : UINT {
  kLinkState = 0x1005,
  kAddress = 0x1006,
  kType = 0x1007,
  kPort = 0x1008,
  kClock = 0x1009,
  kVerify = 0x100A,
  kMac = 0x100B,
  kArea = 0x100C,
  kSaveTime = 0x100D,
  kDiscovered = 0x1011,
  kDiscoveredAddress = 0x1012,
  kDiscoveredMac = 0x1013,
  kDeviceAdded = 0x1015,
  kDeviceChanged = 0x1016,
  kDeviceRemoved = 0x1017,
  kAreaAdded = 0x1018,
  kAreaChanged = 0x1019,
  kAreaRemoved = 0x101A,
  kAmmeterTime = 0x101E,
};
// Rating reply items that carry the adapter's identity; 0xF006 ends the group.
enum : UINT { kRatingMac = 0xF000, kRatingAddress = 0xF001, kRatingType = 0xF003, kRatingEnd = 0xF006 };

constexpr int kRootArea = 3000;

bool IsIPv4(const std::string& s) {
  int parts = 0;
  size_t i = 0;
  while (true) {
    size_t start = i;
    int value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 3) value = value * 10 + (s[i++] - '0');
    if (i == start || value > 255) return false;
    if (i - start > 1 && s[start] == '0') return false;
    ++parts;
    if (i == s.size()) return parts == 4;
    if (s[i] != '.' || parts == 4) return false;
    ++i;
  }
}

// Six upper-case hex pairs joined by '-', the form the suite stores.
bool IsMacText(const std::string& s) {
  if (s.size() != 17) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (i % 3 == 2) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

// The verify code as it travels on the channel: protected, never in clear. Empty when
// it cannot be protected (the reason goes to the watch log, the code never does).
std::string ProtectedVerifyCode(const std::string& stored, int device) {
  if (stored.empty()) return stored;
  std::string error;
  std::optional<std::string> sealed = ProtectSecret(stored, &error);
  if (sealed) return *sealed;
  Log(400, "verify code of ab_id=%d cannot be protected (%s); announced empty\r\n", device, error.c_str());
  return {};
}

}  // namespace

CMsgEngine::CMsgEngine() { WriteTrace(0, "%s[%d] CMsgEngine::CMsgEngine()!\r\n", __FILE__, __LINE__); }

CMsgEngine::~CMsgEngine() {
  StopEngine();  // no OnReceive while this part is destroyed
  // Groups that still arrive while the engine stops are dropped; one being handled
  // is finished first.
  {
    std::lock_guard<std::mutex> busy(m_ReceiveLock);
    std::lock_guard<std::mutex> g(m_ReadyLock);
    m_nReady = 0;
  }
  WriteTrace(0, "%s[%d] CMsgEngine::~CMsgEngine()!\r\n", __FILE__, __LINE__);
}

int CMsgEngine::Execute(const std::string& sql, int okLevel, int failLevel, const char* prefix) {
  bool lost;
  return RunStatement(sql, okLevel, failLevel, prefix, false, lost);
}

bool CMsgEngine::Statement(const std::string& sql, int okLevel, int failLevel, const char* prefix) {
  bool lost;
  RunStatement(sql, okLevel, failLevel, prefix, true, lost);
  return !lost;
}

int CMsgEngine::RunStatement(const std::string& sql, int okLevel, int failLevel, const char* prefix, bool quietWhenLost,
                             bool& lost) {
  int result;
  {
    std::lock_guard<std::recursive_mutex> g(m_DBLock);
    result = m_pVxDB ? m_pVxDB->ExecuteSQL(sql.c_str()) : 0;
    lost = !result && m_pVxDB && m_pVxDB->ConnectionLost();
  }
  if (result)
    Log(okLevel, "%sm_pVxDB->ExecuteSQL(%s)----------->success!\r\n", prefix, sql.c_str());
  else if (!(lost && quietWhenLost))
    Log(failLevel, "%sm_pVxDB->ExecuteSQL(%s)----------->fail!\r\n", prefix, sql.c_str());
  return result;
}

void CMsgEngine::WriteOrKeep(CPendingWrites::Kind kind, CPendingWrites::Write write) {
  std::lock_guard<std::recursive_mutex> g(m_DBLock);
  m_Pending.Run(kind, std::move(write));
}

void CMsgEngine::FlushPending() {
  std::lock_guard<std::recursive_mutex> g(m_DBLock);
  if (m_pVxDB) m_Pending.Flush();
}

int CMsgEngine::Initialize(const char* dbName, const char* host, const char* user, const char* password) {
  {
    std::lock_guard<std::mutex> g(m_CacheLock);
    GetData(m_Cache);
  }
  std::lock_guard<std::recursive_mutex> db(m_DBLock);
  m_pVxDB = std::make_unique<CVxDB>();
  if (!m_pVxDB->Connect(dbName, host, user, password)) {
    Log(400, "数据库连接失败！DBName:%s Host:%s User:%s\r\n", dbName, host, user);
    return 0;
  }

  const char* sql =
      "select ab_id ,a_id,ab_t_id, ab_ip, ab_port,ab_clock, ab_pwd, ab_savetime,ab_mac from t_ambrel where "
      "ab_enable =1 and ab_delflag = 0 order by ab_id";
  if (!m_pVxDB->Open(sql)) {
    Log(400, "打开t_ambrel失败！,SQL:%s", sql);
    return 0;
  }
  {
    std::lock_guard<std::mutex> g(m_DeviceLock);
    m_Devices.clear();
  }
  int count = m_pVxDB->GetRecordCount();
  // The announcements are spaced 10 ms apart, counted from the first, so the spacing
  // does not grow by the time each send takes.
  CPacer spacing(std::chrono::milliseconds(10));
  for (int row = 0; row < count && !m_pVxDB->IsEof(); ++row) {
    if (m_Cancel && m_Cancel()) {
      Log(300, "device announcements stopped after %d of %d: the service is stopping", row, count);
      break;
    }
    tagHISTORY_DEVICE dev;
    dev.a_id = m_pVxDB->GetIntValue("a_id");
    dev.ab_id = m_pVxDB->GetIntValue("ab_id");
    dev.ab_t_id = m_pVxDB->GetIntValue("ab_t_id");
    dev.nSaveTime = m_pVxDB->GetIntValue("ab_savetime");
    dev.ab_ip = m_pVxDB->GetStringValue("ab_ip");
    dev.ab_mac = m_pVxDB->GetStringValue("ab_mac");
    {
      std::lock_guard<std::mutex> g(m_DeviceLock);
      m_Devices[dev.ab_id] = dev;
    }
    UINT g = VxMakeDataID(UINT(dev.ab_id), DATA_KIND_SYSTEM, 0);
    m_Announce.RemoveAll();
    m_Announce.Add(100, g | kDeviceAdded);
    m_Announce.Add(dev.ab_ip.c_str(), g | kAddress);
    m_Announce.Add(dev.ab_t_id, g | kType);
    m_Announce.Add(static_cast<UINT>(m_pVxDB->GetIntValue("ab_port")), g | kPort);
    m_Announce.Add(m_pVxDB->GetIntValue("ab_clock"), g | kClock);
    m_Announce.Add(ProtectedVerifyCode(m_pVxDB->GetStringValue("ab_pwd"), dev.ab_id).c_str(), g | kVerify);
    m_Announce.Add(dev.ab_mac.c_str(), g | kMac);
    m_Announce.Add(dev.a_id, g | kArea);
    m_pVxDB->MoveNext();
    SendMsg(m_Announce, 0);
    spacing.Next();
  }

  sql = "select p_id ,p_cmdup, dt_id, p_fieldname from t_param where p_cmdup=6 order by p_id";
  if (!m_pVxDB->Open(sql)) {
    Log(400, "打开t_param失败！,SQL:%s", sql);
    return 0;
  }
  m_Columns.clear();
  for (; !m_pVxDB->IsEof(); m_pVxDB->MoveNext()) {
    m_Columns.push_back({m_pVxDB->GetIntValue("p_id"), m_pVxDB->GetIntValue("p_cmdup"), m_pVxDB->GetIntValue("dt_id"),
                         m_pVxDB->GetStringValue("p_fieldname")});
  }

  sql =
      "select a.dt_id ,a.ab_t_id, b.dt_historytable from t_ambrel_manage \t\tas a left join t_devtype as b on "
      "a.dt_id = b.dt_id order by a.abm_index";
  if (!m_pVxDB->Open(sql)) {
    Log(400, "打开t_devtype失败！,SQL:%s", sql);
    return 0;
  }
  m_Tables.clear();
  for (; !m_pVxDB->IsEof(); m_pVxDB->MoveNext()) {
    m_Tables.push_back(
        {m_pVxDB->GetIntValue("dt_id"), m_pVxDB->GetIntValue("ab_t_id"), m_pVxDB->GetStringValue("dt_historytable")});
  }

  if (!LoadWarnLevels()) return 0;

  std::string folder = vxp::ProgramFolder();
  m_nPowerSwitch = vxp::ini::ReadInt(folder + "WattloreSE.ini", "SGINALENVI", "Power_Switch", 0);
  std::string warnIni = folder + "warnevent.ini";
  m_nRepeat = vxp::ini::ReadInt(warnIni, "warnevent", "isrepeat", 0);
  int isDelete = vxp::ini::ReadInt(warnIni, "warnevent", "isdelete", 0);
  int isACDelete = vxp::ini::ReadInt(warnIni, "warnevent", "isACdelete", 0);
  m_nACRepeat = vxp::ini::ReadInt(warnIni, "warnevent", "isACrepeat", 0);
  int bound = vxp::ini::ReadInt(folder + "WattloreSE.ini", "DATABASE", "OutageQueueSize",
                                static_cast<int>(CPendingWrites::kDefaultBound));
  m_Pending.SetBound(bound > 0 ? static_cast<size_t>(bound) : CPendingWrites::kDefaultBound);
  CleanOpenIntervals(isDelete, isACDelete);

  std::lock_guard<std::mutex> g(m_ReadyLock);
  m_nReady = 1;
  return 1;
}

int CMsgEngine::LoadWarnLevels() {
  std::lock_guard<std::recursive_mutex> db(m_DBLock);
  if (!m_pVxDB) return 0;
  const char* sql = "select wd_id ,wd_level from t_warndefine order by wd_id";
  if (!m_pVxDB->Open(sql)) {
    Log(400, "打开t_warndefine失败！,SQL:%s", sql);
    return 0;
  }
  m_WarnLevels.RemoveAll();
  for (; !m_pVxDB->IsEof(); m_pVxDB->MoveNext())
    m_WarnLevels.Add(m_pVxDB->GetIntValue("wd_level"), static_cast<UINT>(m_pVxDB->GetIntValue("wd_id")));
  return 1;
}

void CMsgEngine::OnReceive(CVxkDataGroup* group, UINT /*param*/) {
  std::lock_guard<std::mutex> busy(m_ReceiveLock);
  {
    std::lock_guard<std::mutex> g(m_ReadyLock);
    if (!m_nReady) return;
  }
  for (int i = 0; i < group->GetSize(); ++i) {
    const CVxkData& item = group->GetAt(i);
    {
      std::lock_guard<std::mutex> g(m_CacheLock);
      m_Cache.Add(item);
    }
    UINT id = item.GetID();
    int device = static_cast<int>(VxDataDevice(id));
    UINT kind = VxDataKind(id), code = VxDataCode(id);
    if (kind == DATA_KIND_SYSTEM) {
      switch (code) {
        case kDiscovered:
          UpdateAddress(group, device);
          break;
        case kDeviceAdded:
        case kDeviceChanged:
          UpdateDevice(group, device);
          break;
        case kDeviceRemoved:
          RemoveDevice(device);
          break;
        case kAreaAdded:
        case kAreaChanged:
          break;
        case kAreaRemoved:
          RemoveArea(device);
          break;
        default:
          RecordWarnEvent(item);
          break;
      }
    } else if (kind == DATA_KIND_RATING && code == kRatingEnd) {
      RatingWriteBack(*group, device);
      return;
    }
  }
}

void CMsgEngine::UpdateDevice(CVxkDataGroup* group, int device) {
  auto get = [&](UINT code) -> const CVxkData* {
    int i = group->GetIndex(VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, code));
    return i < 0 ? nullptr : &group->GetAt(i);
  };
  std::lock_guard<std::mutex> g(m_DeviceLock);
  auto found = m_Devices.find(device);
  tagHISTORY_DEVICE dev;
  dev.ab_id = device;
  // A record without type or area keeps what was known; a new one lies under the
  // root and, of no known type, gets no history.
  dev.ab_t_id = found != m_Devices.end() ? found->second.ab_t_id : 0;
  dev.a_id = found != m_Devices.end() ? found->second.a_id : kRootArea;
  if (auto* p = get(kType)) dev.ab_t_id = p->Get_int();
  if (auto* p = get(kArea)) dev.a_id = p->Get_int();
  if (auto* p = get(kSaveTime)) dev.nSaveTime = p->Get_int();
  if (auto* p = get(kAmmeterTime)) dev.nAmmeterTime = p->Get_int();
  if (auto* p = get(kAddress); p && p->GetType() == RD_string) dev.ab_ip = p->Get_string();
  m_Devices[device] = dev;
}

void CMsgEngine::RemoveDevice(int device) {
  std::lock_guard<std::mutex> g(m_DeviceLock);
  m_Devices.erase(device);
}

void CMsgEngine::RemoveArea(int area) {
  std::lock_guard<std::mutex> g(m_DeviceLock);
  std::erase_if(m_Devices, [area](const auto& d) { return d.second.a_id == area; });
}

bool CMsgEngine::GetDevice(int device, tagHISTORY_DEVICE& out) {
  std::lock_guard<std::mutex> g(m_DeviceLock);
  auto it = m_Devices.find(device);
  if (it == m_Devices.end()) return false;
  out = it->second;
  return true;
}

void CMsgEngine::UpdateAddress(CVxkDataGroup* group, int device) {
  if (!m_pVxDB) return;
  int ia = group->GetIndex(VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, kDiscoveredAddress));
  int im = group->GetIndex(VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, kDiscoveredMac));
  if (ia < 0 || im < 0) return;
  const CVxkData& address = group->GetAt(ia);
  const CVxkData& mac = group->GetAt(im);
  if (address.GetType() != RD_string || mac.GetType() != RD_string) return;
  std::string ip = address.Get_string(), macText = mac.Get_string();
  // The texts come from the network: only a real address and MAC reach the table.
  if (!IsIPv4(ip) || !IsMacText(macText)) {
    Log(300, "UpdateAddress: ab_id=%d ignored, address or MAC is malformed\r\n", device);
    return;
  }
  char sql[256];
  std::snprintf(sql, sizeof sql, "update t_ambrel set ab_mac='%s', ab_ip='%s' where ab_id=%d ", macText.c_str(),
                ip.c_str(), device);
  Execute(sql, 100, 100);
}

void CMsgEngine::RatingWriteBack(const CVxkDataGroup& group, int device) {
  auto get = [&](UINT code) -> const CVxkData* {
    int i = group.GetIndex(VxMakeDataID(UINT(device), DATA_KIND_RATING, code));
    return i < 0 ? nullptr : &group.GetAt(i);
  };
  // Only what the reply carries is written: an absent MAC, address or type must not
  // overwrite what discovery stored.
  std::string sets;
  auto add = [&](const std::string& s) { sets += (sets.empty() ? "" : " ,") + s; };
  if (auto* p = get(kRatingAddress)) {
    DWORD v = p->Get_DWORD();
    if (v != 0) {
      char ip[32];
      std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF);
      add(std::string("ab_ip='") + ip + "'");
    }
  }
  if (auto* p = get(kRatingMac); p && p->GetType() == RD_Buffer && p->GetLength() >= 6) {
    const auto* b = reinterpret_cast<const BYTE*>(p->Get_string());
    if (b[0] | b[1] | b[2] | b[3] | b[4] | b[5]) {
      char mac[32];
      std::snprintf(mac, sizeof mac, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
      add(std::string("ab_mac='") + mac + "'");
    }
  }
  if (auto* p = get(kRatingType)) add("ab_t_id=" + std::to_string(p->Get_int()));
  if (sets.empty()) return;
  Execute("update t_ambrel set " + sets + " where ab_id=" + std::to_string(device) + " ", 200, 400);
}

CHistoryThread::~CHistoryThread() { ShutdownThread(); }

int CHistoryThread::Run() {
  if (m_pEngine) m_pEngine->SaveHistory();
  Sleep(m_nPeriod);
  return 1;
}
