#include "CrisisEngine.h"

#include "VxCrisis/CrisisChannel.h"
#include "VxPlatform/SystemTime.h"
#include "VxTranslate/VxTranslate.h"

namespace {

constexpr int kDaySeconds = 86400;
constexpr UINT kStartId[3] = {MSGID_CRISIS_AC_START, MSGID_CRISIS_BATLOW_START, MSGID_CRISIS_UPSOFF_START};
const char* const kReason[3] = {"AC Failure", "Battery Voltage Low", "UPS Turn Off"};

int LocalTimeOfDay() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
}

}  // namespace

CCrisisEngine::CCrisisEngine() : m_timeOfDay(LocalTimeOfDay) {}

CCrisisEngine::~CCrisisEngine() {
  StopEngine();  // no OnReceive while this part is destroyed
  m_pShutdownDlg.reset();
}

int CCrisisEngine::CreateShutdownDlg(int show) {
  m_bShowUI = show;
  if (!m_pShutdownDlg) {
    m_pShutdownDlg = std::make_unique<CShutdownDlg>();
    m_pShutdownDlg->SetEngine(this, m_bShowUI);
    m_pShutdownDlg->OnInitDialog();
  }
  std::lock_guard<std::mutex> l(m_cs);
  m_bRunning = true;
  return 1;
}

int CCrisisEngine::StartEngine(const char* name, const std::vector<UINT>& ids, HWND window, UINT message, int slotCount,
                               int slotSize) {
  const int result = InitEngine(name, ids, window, message, slotCount, slotSize);
  if (!result) return 0;
  CVxkDataGroup current;
  if (GetData(current) && current.GetSize() > 0) HandleCrisis(current, true);
  std::lock_guard<std::mutex> l(m_cs);
  m_bStarted = true;
  return result;
}

void CCrisisEngine::OnReceive(CVxkDataGroup* group, UINT) {
  bool ready;
  {
    std::lock_guard<std::mutex> l(m_cs);
    ready = m_bRunning && m_bStarted;
  }
  if (ready && group) HandleCrisis(*group, false);
  ++m_nHandled;
}

bool CCrisisEngine::ApplySetting(const CVxkData& item) {
  // Values are read by value: senders differ in the item types they use.
  const int value = item.Get_int();
  switch (item.GetID()) {
    case MSGID_CRISIS_ACTTYPE: m_byActType = value & 0xFF; return true;
    case MSGID_CRISIS_IS_AC: m_bEnabled[0] = value != 0; return true;
    case MSGID_CRISIS_IS_BATLOW: m_bEnabled[1] = value != 0; return true;
    case MSGID_CRISIS_IS_UPSOFF: m_bEnabled[2] = value != 0; return true;
    case MSGID_CRISIS_AC_DELAY: m_nDelay[0] = value; return true;
    case MSGID_CRISIS_BATLOW_DELAY: m_nDelay[1] = value; return true;
    case MSGID_CRISIS_UPSOFF_DELAY: m_nDelay[2] = value; return true;
    case MSGID_CRISIS_MANAGED: return true;
    case MSGID_CRISIS_AUTOSAVE:
      if (m_pShutdownDlg) m_pShutdownDlg->SetAutoSave(value);
      return true;
    default: return false;
  }
}

void CCrisisEngine::HandleCrisis(const CVxkDataGroup& group, bool startup) {
  CVxkDataGroup startTimes;
  if (startup) {
    GetData(startTimes);
    // The latest values come in table order: settings first, so a replayed trigger
    // counts with the configured delay.
    for (int i = 0; i < group.GetSize(); ++i) ApplySetting(group.GetAt(i));
  }
  for (int i = 0; i < group.GetSize(); ++i) {
    const CVxkData& item = group.GetAt(i);
    if (ApplySetting(item)) continue;
    const UINT id = item.GetID();
    const int value = item.Get_int();
    switch (id) {
      case MSGID_CRISIS_CANCEL:
        // At start-up the start times tell which crises still run.
        if (startup || !m_pShutdownDlg) break;
        if (value == CRISIS_CAUSE_AC) m_pShutdownDlg->SetAcDelay(-1);
        if (value == CRISIS_CAUSE_BATLOW) m_pShutdownDlg->SetBatLowDelay(-1);
        if (value == CRISIS_CAUSE_UPSOFF) m_pShutdownDlg->SetUpsOffDelay(-1);
        break;
      case MSGID_CRISIS_AC_FAIL:
      case MSGID_CRISIS_BAT_LOW:
      case MSGID_CRISIS_UPS_OFF:
        if (value == 1) Trigger(static_cast<int>(id - MSGID_CRISIS_AC_FAIL), startup ? &startTimes : nullptr);
        break;
      default:
        break;
    }
  }
}

void CCrisisEngine::Trigger(int cause, const CVxkDataGroup* startTimes) {
  // The crisis library counts only for causes that are switched on.
  if (!m_pShutdownDlg || !m_bEnabled[cause]) return;
  int delay = m_nDelay[cause];
  if (startTimes) {
    // A trigger stays in the latest values after its crisis ended: only a countdown
    // the crisis library still runs is shown again, with the time it has left (the
    // start is a time of day, so a count across midnight wraps).
    const int i = startTimes->GetIndex(kStartId[cause]);
    if (i < 0) return;
    const int start = startTimes->GetAt(i).Get_int();
    if (start < 0 || start >= kDaySeconds) return;
    delay -= ((m_timeOfDay() - start) % kDaySeconds + kDaySeconds) % kDaySeconds;
  }
  m_pShutdownDlg->SetCountdown(static_cast<BYTE>(m_byActType), cause + 1, delay, GetTranslateText(kReason[cause]));
}
