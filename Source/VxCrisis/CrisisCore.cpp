#include "CrisisCore.h"

#include <ctime>
#include <string>

#include "VxAPI.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxPlatform/Power.h"

namespace {

constexpr const char* kModule = "VxCrisis.dll";
constexpr const char* kCauseName[3] = {"mains failure", "low battery", "UPS turn-off"};
constexpr UINT kStartId[3] = {MSGID_CRISIS_AC_START, MSGID_CRISIS_BATLOW_START, MSGID_CRISIS_UPSOFF_START};

int LocalTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

std::string Join(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

}  // namespace

CCrisisCore::CCrisisCore()
    : m_clock([] { return std::chrono::steady_clock::now(); }), m_timeOfDay(LocalTimeOfDay) {}

CVxkDataGroup CrisisNoneStarted() {
  CVxkDataGroup g;
  for (UINT id : kStartId) g.Add(-1, id);
  return g;
}

void CCrisisCore::LoadPowerCommands() {
  auto off = vxp::PowerCommand(vxp::PowerAction::PowerOff);
  auto hibernate = vxp::PowerCommand(vxp::PowerAction::Hibernate);
  std::lock_guard<std::mutex> l(m_cs);
  m_powerOff = std::move(off);
  m_hibernate = std::move(hibernate);
}

void CCrisisCore::SetClock(Clock clock) {
  std::lock_guard<std::mutex> l(m_cs);
  m_clock = std::move(clock);
}

void CCrisisCore::SetTimeOfDay(TimeOfDay timeOfDay) {
  std::lock_guard<std::mutex> l(m_cs);
  m_timeOfDay = std::move(timeOfDay);
}

void CCrisisCore::SetAnnounce(Announce announce) {
  std::lock_guard<std::mutex> l(m_cs);
  m_announce = std::move(announce);
}

// Called under the send lock, without m_cs.
void CCrisisCore::Send(const CVxkDataGroup& announce) {
  if (announce.GetSize() == 0) return;
  Announce send;
  {
    std::lock_guard<std::mutex> l(m_cs);
    send = m_announce;
  }
  if (send) send(announce);
}

void CCrisisCore::SetWake(std::function<void()> wake) {
  std::lock_guard<std::mutex> l(m_cs);
  m_wake = std::move(wake);
}

// Values are read by value whatever their item type: senders differ on int or byte.
bool CCrisisCore::TakeSetting(const CVxkData& item) {
  tagCRISIS_RULES& s = m_settings;
  switch (item.GetID()) {
    case MSGID_CRISIS_ACTTYPE: s.byActType = item.Get_BYTE(); break;
    case MSGID_CRISIS_IS_AC: s.byEnabled[CRISIS_CAUSE_AC] = item.Get_BYTE(); break;
    case MSGID_CRISIS_AC_DELAY: s.nDelay[CRISIS_CAUSE_AC] = item.Get_UINT(); break;
    case MSGID_CRISIS_IS_BATLOW: s.byEnabled[CRISIS_CAUSE_BATLOW] = item.Get_BYTE(); break;
    case MSGID_CRISIS_BATLOW_DELAY: s.nDelay[CRISIS_CAUSE_BATLOW] = item.Get_UINT(); break;
    case MSGID_CRISIS_IS_UPSOFF: s.byEnabled[CRISIS_CAUSE_UPSOFF] = item.Get_BYTE(); break;
    case MSGID_CRISIS_UPSOFF_DELAY: s.nDelay[CRISIS_CAUSE_UPSOFF] = item.Get_UINT(); break;
    case MSGID_CRISIS_MANAGED: s.byManaged = item.Get_BYTE(); break;
    case MSGID_CRISIS_AUTOSAVE: s.byAutoSave = item.Get_BYTE(); break;
    default: return false;
  }
  return true;
}

void CCrisisCore::TakeSettings(const CVxkDataGroup& group) {
  std::lock_guard<std::mutex> l(m_cs);
  for (int i = 0; i < group.GetSize(); ++i) TakeSetting(group.GetAt(i));
}

void CCrisisCore::Drop(int cause, const char* why, CVxkDataGroup& announce) {
  if (!m_due[cause]) return;
  m_due[cause].reset();
  announce.Add(-1, kStartId[cause]);
  InitWatch(kModule, WATCH_WARNING);
  Watch("crisis %s: pending shutdown dropped (%s)\n", kCauseName[cause], why);
}

void CCrisisCore::OnMessage(const CVxkDataGroup& group) {
  bool wake = false;
  std::function<void()> wakeFn;
  CVxkDataGroup announce;
  std::lock_guard<std::mutex> send(m_csSend);
  {
    std::lock_guard<std::mutex> l(m_cs);
    ++m_nReceived;
    for (int i = 0; i < group.GetSize(); ++i) {
      const CVxkData& item = group.GetAt(i);
      if (TakeSetting(item)) continue;
      const UINT id = item.GetID();
      if (id == MSGID_CRISIS_AC_FAIL || id == MSGID_CRISIS_BAT_LOW || id == MSGID_CRISIS_UPS_OFF) {
        const int cause = static_cast<int>(id - MSGID_CRISIS_AC_FAIL);
        // A repeated trigger of a running crisis keeps its countdown.
        if (item.Get_int() == 0 || !m_settings.byEnabled[cause] || m_due[cause]) continue;
        m_due[cause] = m_clock() + std::chrono::seconds(m_settings.nDelay[cause]);
        announce.Add(m_timeOfDay(), kStartId[cause]);
        wake = true;
        InitWatch(kModule, WATCH_WARNING);
        Watch("crisis %s: shutdown in %u s\n", kCauseName[cause], m_settings.nDelay[cause]);
      } else if (id == MSGID_CRISIS_CANCEL) {
        const int cause = item.Get_int();
        if (cause >= 0 && cause < 3) Drop(cause, "alarm ended", announce);
      } else if (id == MSGID_CRISIS_USER_CANCEL) {
        for (int cause = 0; cause < 3; ++cause) Drop(cause, "cancelled by the user", announce);
        m_bShutdownRequested = false;
      } else if (id == MSGID_CRISIS_SHUTDOWN && item.Get_int() != 0) {
        // Any program of the group may send this: it can only bring our own pending
        // shutdown forward, never start one.
        if (m_due[0] || m_due[1] || m_due[2]) {
          m_bShutdownRequested = true;
          wake = true;
        } else {
          InitWatch(kModule, WATCH_WARNING);
          Watch("crisis: shutdown request ignored, no countdown is pending\n");
        }
      }
    }
    if (wake) wakeFn = m_wake;
  }
  Send(announce);
  if (wakeFn) wakeFn();
}

void CCrisisCore::Evaluate() {
  std::lock_guard<std::mutex> run(m_csRun);
  std::vector<std::string> command;
  const char* why = "shutdown requested";
  BYTE kind = 0;
  CVxkDataGroup announce;
  {
    std::lock_guard<std::mutex> send(m_csSend);
    {
      std::lock_guard<std::mutex> l(m_cs);
      // A request counts only while a countdown it can bring forward still runs.
      const bool pending = m_due[0] || m_due[1] || m_due[2];
      if (!pending) m_bShutdownRequested = false;
      bool due = m_bShutdownRequested;
      const auto now = m_clock();
      for (int cause = 0; cause < 3; ++cause)
        if (m_due[cause] && now >= *m_due[cause]) {
          due = true;
          why = kCauseName[cause];
        }
      if (!due) return;
      m_bShutdownRequested = false;
      for (int cause = 0; cause < 3; ++cause)
        if (m_due[cause]) {
          m_due[cause].reset();
          announce.Add(-1, kStartId[cause]);
        }
      kind = m_settings.byActType;
      command = kind == 1 ? m_hibernate : m_powerOff;
    }
    Send(announce);
  }
  const int result = vxp::RunPowerCommand(command);
  InitWatch(kModule, WATCH_ERROR);
  Watch("crisis shutdown (%s), kind %d: \"%s\" gave %d\n", why, kind, Join(command).c_str(), result);
}

std::optional<std::chrono::milliseconds> CCrisisCore::TimeToNextDue() {
  std::lock_guard<std::mutex> l(m_cs);
  const auto now = m_clock();
  std::optional<std::chrono::milliseconds> wait;
  for (const auto& d : m_due) {
    if (!d) continue;
    const auto left = std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(*d - now));
    if (!wait || left < *wait) wait = left;
  }
  return wait;
}

tagCRISIS_RULES CCrisisCore::Settings() {
  std::lock_guard<std::mutex> l(m_cs);
  return m_settings;
}

bool CCrisisCore::Pending(int cause) {
  std::lock_guard<std::mutex> l(m_cs);
  return cause >= 0 && cause < 3 && m_due[cause].has_value();
}

int CCrisisCore::Received() const {
  std::lock_guard<std::mutex> l(m_cs);
  return m_nReceived;
}
