#include "WarnStates.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "IDeviceTree.h"
#include "IMonitorView.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxTranslate/VxTranslate.h"

namespace {

constexpr const char* kModule = "WattloreSE.exe";
constexpr UINT kKindState = 0xF;

void WatchLine(int level, const char* format, auto... args) {
  InitWatch(kModule, level);
  Watch(format, args...);
}

std::string LocalText(time_t t, const char* format) {
  struct tm local {};
  localtime_r(&t, &local);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// A database time (local time fields) as seconds.
time_t FromLocal(const SYSTEMTIME& st) {
  struct tm local {};
  local.tm_year = st.wYear - 1900;
  local.tm_mon = st.wMonth - 1;
  local.tm_mday = st.wDay;
  local.tm_hour = st.wHour;
  local.tm_min = st.wMinute;
  local.tm_sec = st.wSecond;
  local.tm_isdst = -1;
  return mktime(&local);
}

}  // namespace

std::string FormatWarnTime(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// ---- CWarnDefineTable ------------------------------------------------------------

const CWarnDefineTable::Define* CWarnDefineTable::Find(int wd_id) const {
  auto it = m_defines.find(wd_id);
  return it == m_defines.end() ? nullptr : &it->second;
}

void CWarnDefineTable::Lookup(int wd_id, int& level, int& first, std::string& name) const {
  const Define* d = Find(wd_id);
  level = d ? d->wd_level : 0;
  first = d ? d->wd_warnfirst : 0;
  name = d ? d->wd_name : std::string();
}

// ---- CDevWarnState ---------------------------------------------------------------

void CDevWarnState::AddWarn(int wd_id) {
  if (std::find(m_active.begin(), m_active.end(), wd_id) == m_active.end()) m_active.push_back(wd_id);
}

void CDevWarnState::RemoveWarn(int wd_id) { std::erase(m_active, wd_id); }

void CDevWarnState::SetDefine(int nTypeID, const CWarnDefineTable* table) {
  m_nTypeID = nTypeID;
  m_pTable = table;
  if (nTypeID != kBatteryMonitorType || !table) return;
  for (int kind = 1; kind <= 7; ++kind) {
    int level = 0, first = 0;
    table->Lookup(kind, level, first, m_kindFormats[kind - 1]);
  }
}

std::string CDevWarnState::FormatKind(const std::string& name, const std::string& batteries) {
  std::string out;
  for (char c : name)
    if (c == '1')
      out += batteries;
    else
      out += c;
  return out;
}

int CDevWarnState::BuildWarnText(std::string& text, int& level, int& first, CVxDB* db, int nDevID, std::string& time,
                                 int bMode, const std::function<time_t()>& now) {
  m_groupTexts.clear();
  time_t latest = 0;
  auto current = [&] { return now ? now() : ::time(nullptr); };
  char sql[512];
  for (int id : m_active) {
    int L = 0, W = 0;
    std::string N;
    if (m_pTable) m_pTable->Lookup(id, L, W, N);
    if (db) {
      std::snprintf(sql, sizeof sql,
                    "select p_id,s_use,s_name,s_warn, s_cancelwarn from t_devsignalparam \t\twhere ab_id=%d and "
                    "ab_t_id=%d and s_use=1 and s_type=0 and wd_id=%d order by p_id",
                    nDevID, m_nTypeID, id);
      if (db->Open(sql) && !db->IsEof()) {
        std::string warn = db->GetStringValue("s_warn");
        if (!warn.empty()) N = warn;
      }
    }
    level = std::max(level, L);
    auto intervalStart = [&] {
      std::snprintf(sql, sizeof sql,
                    "select we_occurtime,we_canceltime from t_warnevent where ab_id=%d and wd_id = %d and "
                    "we_canceltime='%s' order by we_id desc limit 1",
                    nDevID, id, "0000-01-01 00:00:00");
      if (!db || !db->Open(sql)) return std::optional<time_t>(current());
      if (db->IsEof()) return std::optional<time_t>();
      return std::optional<time_t>(FromLocal(db->GetDateTimeValue("we_occurtime")));
    };
    if (id == 999 || id == 990) {
      text = N + "; ";
      first = W;
      if (bMode == 0)
        if (auto start = intervalStart()) latest = *start;
      m_groupTexts.clear();
      break;
    }
    if (!N.empty()) {
      if (m_nTypeID == kBatteryMonitorType && id <= 700) {
        int kind = (id + 6) % 7 + 1;
        int battery = (id + 6) / 7;
        m_groupTexts[kind] += std::to_string(battery) + ",";
      } else {
        text += N + "; ";
      }
    }
    first = std::max(first, W);
    if (bMode == 0)
      if (auto start = intervalStart()) latest = std::max(latest, *start);
  }
  if (m_nTypeID == kBatteryMonitorType)
    for (auto& [kind, batteries] : m_groupTexts) {
      if (batteries.empty()) continue;
      std::string line = FormatKind(m_kindFormats[kind - 1], batteries.substr(0, batteries.size() - 1));
      if (!line.empty()) text += line + "; ";
    }
  time = FormatWarnTime(latest);
  return m_active.empty() ? 0 : 1;
}

// ---- CWarnStates -----------------------------------------------------------------

CWarnStates::CWarnStates(Links links) : m_links(std::move(links)) {}

CWarnStates::~CWarnStates() { Release(); }

void CWarnStates::Release() {
  {
    std::lock_guard<std::recursive_mutex> g(m_mapLock);
    m_states.clear();
  }
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  m_tables.clear();
}

CDevWarnState* CWarnStates::State(int nDevID) {
  auto it = m_states.find(nDevID);
  return it == m_states.end() ? nullptr : it->second.get();
}

const CWarnDefineTable* CWarnStates::Table(int nTypeID) const {
  auto it = m_tables.find(nTypeID);
  return it == m_tables.end() ? nullptr : it->second.get();
}

void CWarnStates::OnEngineData(CVxkDataGroup* group, LPARAM) {
  if (!group) return;
  for (int i = 0; i < group->GetSize(); ++i) {
    const CVxkData& item = group->GetAt(i);
    UINT id = item.GetID();
    if (((id >> 16) & 0xF) != kKindState) continue;
    int dev = static_cast<int>(id >> 20);
    WORD code = static_cast<WORD>(id & 0xFFFF);
    if (code >= 1 && code <= MSGID_WARN_STATUS_MAX) {
      OnWarnStatus(dev, code, item.Get_short(), 0);
    } else if (code == MSGID_SERVICE_LINK) {
      if (item.Get_int() != 1 || m_bLinkBoxOpen || !m_links.showLinkLost) continue;
      // Not modal: the engine thread waits for this dispatch, never for the operator.
      m_bLinkBoxOpen = true;
      m_links.showLinkLost(
          GetTranslateText("Communication disconnection between the client side and the service end!\r\nplease check "
                           "the network between the the client side and the service end or the network and programme "
                           "in the service end"),
          GetTranslateText("system information"));
    } else if (code == MSGID_LINK_STATE) {
      OnLinkState(dev, item, 0);
    }
  }
}

void CWarnStates::ApplyStartValues(const CVxkDataGroup& group, int bStart) {
  for (int i = 0; i < group.GetSize(); ++i) {
    const CVxkData& item = group.GetAt(i);
    UINT id = item.GetID();
    if (((id >> 16) & 0xF) != kKindState) continue;
    int dev = static_cast<int>(id >> 20);
    WORD code = static_cast<WORD>(id & 0xFFFF);
    if (code >= 1 && code <= MSGID_WARN_STATUS_MAX)
      OnWarnStatus(dev, code, item.Get_int(), bStart);
    else if (code == MSGID_LINK_STATE)
      OnLinkState(dev, item, bStart);
  }
}

void CWarnStates::OnWarnStatus(int nDevID, int wd_id, int nValue, int bStart) {
  auto& types = *m_links.idTypes;
  auto it = types.find(nDevID);
  if (it == types.end()) {
    WatchLine(WATCH_ERROR, "can't get ambrel type ID and return,ambrelID:%d", nDevID);
    return;
  }
  int type = it->second;
  for (const ContinueDefine& c : m_continue)
    if (c.wd_continue == 1 && c.wd_id == wd_id && c.ab_t_id == type) return;
  OnWarnChange(nDevID, wd_id, nValue, bStart);
}

void CWarnStates::OnWarnChange(int nDevID, int wd_id, int nValue, int bStart) {
  std::string text, timeText;
  int level = 0, first = 0, result = 0;
  if (nValue == 1) {
    std::lock_guard<std::recursive_mutex> g(m_stateLock);
    if (CDevWarnState* state = State(nDevID)) {
      state->AddWarn(wd_id);
      std::string ignored;
      result = state->BuildWarnText(text, level, first, DB(), nDevID, ignored, 1, m_links.now);
    }
    timeText = LocalText(Now(), "%Y-%m-%d %H:%M:%S");
  } else if (nValue == 0) {
    std::lock_guard<std::recursive_mutex> g(m_stateLock);
    if (CDevWarnState* state = State(nDevID)) {
      state->RemoveWarn(wd_id);
      result = state->BuildWarnText(text, level, first, DB(), nDevID, timeText, 0, m_links.now);
    }
  }
  if (result == 0)
    SetDeviceState(-2, -2, nDevID, text, bStart);
  else
    SetDeviceState(level, first, nDevID, text, bStart);
  if (IAlarmBar* bar = m_links.bar ? m_links.bar() : nullptr) bar->AddAlarmInfo(nDevID, wd_id, level, text, timeText);
}

void CWarnStates::SetDeviceState(int nLevel, int nState, int nDevID, const std::string& text, int bStart) {
  SetDevInfo(nDevID, nState, nLevel);
  IDeviceTree* tree = m_links.tree ? m_links.tree() : nullptr;
  if (!bStart) {
    if (tree) tree->UpdateTreeItem(nState, 11, nDevID, nLevel, text);
    if (IMonitorView* view = m_links.view ? m_links.view() : nullptr) view->UpdateStatusItem(nDevID, nLevel);
  }
  if ((bStart || !tree) && nDevID < 3000 && m_links.treePoints) {
    tag_treepoint& point = (*m_links.treePoints)[nDevID];
    point = tag_treepoint{nDevID, 0, text, -3};
  }
}

void CWarnStates::OnLinkState(int nDevID, const CVxkData& value, int bStart) {
  std::lock_guard<std::recursive_mutex> g(m_valueLock);
  if (value.Get_int() == 1) return;
  int level = GetDevInfo(nDevID, 0) >> 16;
  if (level == 0) {
    SetDeviceState(-2, -2, nDevID, {}, bStart);
    return;
  }
  std::string text, time;
  int newLevel = 0, first = 0, result = 0;
  {
    std::lock_guard<std::recursive_mutex> s(m_stateLock);
    if (CDevWarnState* state = State(nDevID))
      result = state->BuildWarnText(text, newLevel, first, DB(), nDevID, time, 1, m_links.now);
  }
  if (result == 0)
    SetDeviceState(-2, -2, nDevID, {}, bStart);
  else
    SetDeviceState(newLevel, first, nDevID, text, bStart);
}

void CWarnStates::LoadContinueDefine() {
  m_continue.clear();
  CVxDB* db = DB();
  if (!db || !db->Open("select ab_t_id,wd_continue,wd_id from t_warndefine where wd_continue=1 order by wd_id")) return;
  for (bool row = !db->IsEof(); row; row = db->MoveNext())
    m_continue.push_back({db->GetIntValue("wd_id"), db->GetIntValue("wd_continue"), db->GetIntValue("ab_t_id")});
}

void CWarnStates::LoadWarnDefine() {
  CVxDB* db = DB();
  if (!db) {
    VX_WATCH_ERROR(kModule, "m_pDB");
    WatchLine(WATCH_ERROR, "%s", "数据库逻辑组件没有初始化！　");
    return;
  }
  const char* typesSql = "select ab_t_id from t_ambrel_type where ab_t_enable=1 order by ab_t_id";
  if (!db->Open(typesSql)) {
    WatchLine(WATCH_ERROR, "m_pDB->Open(%s) -------------------------->fail!", typesSql);
    return;
  }
  std::vector<int> types;
  for (bool row = !db->IsEof(); row; row = db->MoveNext()) types.push_back(db->GetIntValue("ab_t_id"));
  {
    std::lock_guard<std::recursive_mutex> g(m_stateLock);
    for (int type : types) {
      char sql[256];
      std::snprintf(sql, sizeof sql,
                    "select wd_warnfirst,wd_id,ab_t_id,dt_id,wd_name,wd_level\t\t\tFROM  t_warndefine \twhere "
                    "ab_t_id=%d order by wd_index",
                    type);
      if (!db->Open(sql)) {
        WatchLine(WATCH_ERROR, "m_pDB->Open(%s) -------------------------->fail!", sql);
        return;
      }
      auto table = std::make_unique<CWarnDefineTable>();
      for (bool row = !db->IsEof(); row; row = db->MoveNext())
        table->SetDefine({db->GetIntValue("ab_t_id"), db->GetIntValue("wd_id"), db->GetIntValue("wd_level"),
                          db->GetIntValue("wd_warnfirst"), db->GetStringValue("wd_name")});
      m_tables[type] = std::move(table);
    }
  }
  std::lock_guard<std::recursive_mutex> g(m_mapLock);
  for (const tag_simdev_info& dev : *m_links.devices) {
    auto state = std::make_unique<CDevWarnState>();
    if (const CWarnDefineTable* table = Table(dev.ab_t_id)) state->SetDefine(dev.ab_t_id, table);
    m_states[dev.ab_id] = std::move(state);
  }
}

void CWarnStates::UpdateDevWarnState(int nDevID, int nTypeID, int nChange) {
  if (nChange == 0) {
    std::lock_guard<std::recursive_mutex> g(m_mapLock);
    auto state = std::make_unique<CDevWarnState>();
    if (const CWarnDefineTable* table = Table(nTypeID)) state->SetDefine(nTypeID, table);
    m_states[nDevID] = std::move(state);
  } else if (nChange == 2) {
    std::lock_guard<std::recursive_mutex> g(m_mapLock);
    m_states.erase(nDevID);
  }
  if (IAlarmBar* bar = m_links.bar ? m_links.bar() : nullptr) bar->OnDeviceNotify(nDevID, nTypeID, nChange);
}

int CWarnStates::SetDevInfo(int nDevID, int nState, int nLevel) {
  for (tag_simdev_info& dev : *m_links.devices)
    if (dev.ab_id == nDevID) {
      dev.dev_state = nState;
      dev.warn_level = nLevel;
      return 1;
    }
  return 0;
}

int CWarnStates::GetDevInfo(int nDevID, int nWhat) const {
  for (const tag_simdev_info& dev : *m_links.devices) {
    if (dev.ab_id != nDevID) continue;
    switch (nWhat) {
      case 0: return (dev.warn_level << 16) | (dev.dev_state & 0xFFFF);
      case 1: return dev.a_id;
      case 2: return (dev.ab_t_id << 16) | (dev.a_id & 0xFFFF);
      default: return 0;
    }
  }
  return 0;
}
