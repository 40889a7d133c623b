#include "EventFileThread.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "VxAPI.h"
#include "VxDB.h"
#include "VxPlatform/ProgramFolder.h"

namespace {

constexpr const char* kModule = "VxDBSrv.dll";
// The cancel time of an interval opened from an event file, and how it reads back.
constexpr const char* kFileOpenMarker = "0001-01-01 00:00:00";
constexpr WORD kFileOpenMarkerYear = 2001;

constexpr const char* kSelectAlarmMap = "select c.dt_id, a.p_id, c.wd_id             from t_param as a inner join t_warncond as b inner join t_warndefine as c             where a.p_index = b.p_index and b.wd_id = c.wd_id and c.dt_id = a.dt_id";
constexpr const char* kSelectDevices = "select ab_id, ab_ip, ab_t_id from t_ambrel where ab_delflag = 0 order by ab_id";
constexpr const char* kSelectLastEvent = "select wd_id, el_value, el_time from t_eventlist where ab_id = %d \t\t          order by el_time desc, el_id desc limit 1";
constexpr const char* kInsertEvent = "insert into t_eventlist(ab_id, wd_id, el_time, el_value) \t\t\t values(%d, %d,'%s',%d)";
constexpr const char* kInsertInterval = "insert into t_warnevent(wd_id, ab_id, we_occurtime, we_canceltime)  \t\t\t\t    values(%d, %d, '%s', '%s')";
constexpr const char* kSelectInterval = "select we_id,wd_id,we_occurtime,we_canceltime from t_warnevent                     where wd_id = %d and ab_id = %d order by we_occurtime desc limit 1";
constexpr const char* kUpdateInterval = "update t_warnevent set we_canceltime = '%s' \t\t\t\t\t\t\t   where wd_id =%d and ab_id =%d and we_id=%d";

void WatchError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WatchError(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  InitWatch(kModule, WATCH_ERROR);
  Watch("%s", text);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::time_t FromSystemTime(const SYSTEMTIME& st) {
  return MakeLocalTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

// Only a dotted IPv4 address names an adapter here: it becomes a file name and a URL.
bool IsIPv4Address(const std::string& text) {
  in_addr a{};
  return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

}  // namespace

CEventFileThread::CEventFileThread(CVxDB* pDB, std::recursive_mutex* pLock)
    : m_pDB(pDB), m_pLock(pLock), m_strFolder(vxp::ProgramFolder() + "WarnXml/") {
  mkdir(m_strFolder.c_str(), 0770);  // an existing folder, or none, is found out by the downloads
  // A stop request cuts a download short. Without a worker (a pass run by hand) there is none.
  m_HttpClient.SetCancel([this] { return GetThreadID() != 0 && Sleep(0) == 0; });
}

CEventFileThread::~CEventFileThread() { ShutdownThread(); }

void CEventFileThread::ThreadEntry() { LoadAlarmMap(); }

void CEventFileThread::ThreadExit() {}

std::unique_lock<std::recursive_mutex> CEventFileThread::Lock() {
  return m_pLock ? std::unique_lock<std::recursive_mutex>(*m_pLock) : std::unique_lock<std::recursive_mutex>();
}

void CEventFileThread::LoadAlarmMap() {
  if (!m_pDB) return;
  auto lock = Lock();
  if (!m_pDB->Open(kSelectAlarmMap) || !m_pDB->MoveFirst()) {
    WatchError("Open: (%s) --->failed! \r\n", kSelectAlarmMap);
    return;
  }
  for (; !m_pDB->IsEof(); m_pDB->MoveNext())
    m_alarmMap.push_back({m_pDB->GetIntValue("dt_id"), m_pDB->GetIntValue("p_id"), m_pDB->GetIntValue("wd_id")});
}

void CEventFileThread::LoadDevices() {
  m_devices.clear();
  if (!m_pDB) return;  // without a connection a pass has no adapters
  auto lock = Lock();
  if (!m_pDB->Open(kSelectDevices)) {
    WatchError("Open (%s) ---> failed! \r\n", kSelectDevices);
    return;
  }
  if (!m_pDB->MoveFirst()) {
    WatchError("MoveFirst ---> failed! \r\n");
    return;
  }
  for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
    auto d = std::make_unique<tagEVENTFILE_DEVICE>();
    d->nDevID = m_pDB->GetIntValue("ab_id");
    d->strAddress = m_pDB->GetStringValue("ab_ip");
    d->nTypeID = m_pDB->GetIntValue("ab_t_id");
    m_devices.push_back(std::move(d));
  }
}

int CEventFileThread::Run() {
  LoadDevices();
  // Adapters that have left t_ambrel leave the map of last events.
  std::erase_if(m_lastEvents, [this](const auto& entry) {
    return std::none_of(m_devices.begin(), m_devices.end(),
                        [&](const auto& d) { return d->strAddress == entry.first; });
  });
  for (auto& device : m_devices) {
    if (GetThreadID() != 0 && Sleep(0) == 0) break;  // stop requested
    if (!IsIPv4Address(device->strAddress)) {
      WatchError("DownloadWarnFile: %s failed ! \r\n", device->strAddress.c_str());
      continue;
    }
    const std::string path = m_strFolder + device->strAddress + ".xml";
    std::string url = "http://" + device->strAddress;
    if (m_nHttpPort != 80) url += ":" + std::to_string(m_nHttpPort);
    url += "/histevent.xml";
    if (!m_HttpClient.Download(url.c_str(), path.c_str())) {
      WatchError("DownloadWarnFile: %s failed ! \r\n", path.c_str());
      continue;
    }
    if (!ReadEventFile(*device, path)) {
      WatchError("ParseWarnFile: %s failed ! \r\n", path.c_str());
      continue;
    }
    RecordEvents(*device);
  }
  Sleep(m_nPassInterval);
  return 1;
}

bool CEventFileThread::ReadEventFile(tagEVENTFILE_DEVICE& device, const std::string& path) {
  if (!m_EventXml.Load(path.c_str())) return false;
  for (m_EventXml.First(); !m_EventXml.IsAtEnd(); m_EventXml.Next()) {
    const int parameter = m_EventXml.GetItemParameter();
    auto triple = std::find_if(m_alarmMap.begin(), m_alarmMap.end(), [&](const AlarmTriple& t) {
      return t.nTypeID == device.nTypeID && t.nParamID == parameter;
    });
    if (triple == m_alarmMap.end()) continue;
    tagADAPTER_EVENT event;
    event.tmTime = m_EventXml.GetItemTime();
    event.nAlarm = triple->nAlarm;
    event.nValue = m_EventXml.GetItemValue();
    device.events.push_back(event);
  }
  return true;
}

tagADAPTER_EVENT CEventFileThread::Baseline(const tagEVENTFILE_DEVICE& device) {
  if (auto it = m_lastEvents.find(device.strAddress); it != m_lastEvents.end()) return it->second;
  tagADAPTER_EVENT base;
  base.tmTime = ParseEventTime(nullptr);
  const std::string sql = Format(kSelectLastEvent, device.nDevID);
  auto lock = Lock();
  if (!m_pDB->Open(sql.c_str())) {
    WatchError("Open: (%s) -->failed! \r\n", sql.c_str());
  } else if (!m_pDB->IsEof()) {
    base.nAlarm = m_pDB->GetIntValue("wd_id");
    base.nValue = m_pDB->GetIntValue("el_value");
    base.tmTime = FromSystemTime(m_pDB->GetDateTimeValue("el_time"));
  }
  return base;
}

void CEventFileThread::RecordEvents(const tagEVENTFILE_DEVICE& device) {
  const auto& events = device.events;
  if (events.empty()) return;
  const tagADAPTER_EVENT base = Baseline(device);
  auto first = events.end();
  auto same = std::find_if(events.rbegin(), events.rend(), [&](const auto& e) { return e.tmTime == base.tmTime; });
  if (same != events.rend()) {
    first = std::prev(same.base());
    if (first->nAlarm == base.nAlarm && first->nValue == base.nValue) ++first;
  } else {
    first = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.tmTime > base.tmTime; });
    if (first == events.end()) first = events.begin();
  }
  m_lastEvents[device.strAddress] = events.back();
  for (auto it = first; it != events.end(); ++it) RecordEvent(device, *it);
}

void CEventFileThread::RecordEvent(const tagEVENTFILE_DEVICE& device, const tagADAPTER_EVENT& event) {
  const std::string time = FormatEventTime(event.tmTime);
  const std::string insert = Format(kInsertEvent, device.nDevID, event.nAlarm, time.c_str(), event.nValue);
  {
    auto lock = Lock();
    if (!m_pDB->ExecuteSQL(insert.c_str())) WatchError("ExecuteSQL:(%s)--->failed! \r\n", insert.c_str());
  }
  if (event.nValue == 1) {
    const std::string open = Format(kInsertInterval, event.nAlarm, device.nDevID, time.c_str(), kFileOpenMarker);
    auto lock = Lock();
    if (!m_pDB->ExecuteSQL(open.c_str())) WatchError("ExecuteSQL:(%s)--->failed! \r\n", open.c_str());
    return;
  }
  const std::string select = Format(kSelectInterval, event.nAlarm, device.nDevID);
  auto lock = Lock();
  if (!m_pDB->Open(select.c_str())) {
    WatchError("Open:(%s)--->failed! \r\n", select.c_str());
    return;
  }
  if (m_pDB->IsEof()) return;
  // Only an interval this reader opened is closed here; one opened from a message
  // ("0000-01-01", read back as 2000-01-01) or already closed stays as it is.
  const SYSTEMTIME cancel = m_pDB->GetDateTimeValue("we_canceltime");
  if (cancel.wYear != kFileOpenMarkerYear || cancel.wMonth != 1 || cancel.wDay != 1 || cancel.wHour != 0 ||
      cancel.wMinute != 0 || cancel.wSecond != 0)
    return;
  const std::string close =
      Format(kUpdateInterval, time.c_str(), event.nAlarm, device.nDevID, m_pDB->GetIntValue("we_id"));
  if (!m_pDB->ExecuteSQL(close.c_str())) WatchError("ExecuteSQL:(%s)--->failed! \r\n", close.c_str());
}
