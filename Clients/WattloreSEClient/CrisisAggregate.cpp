#include "CrisisAggregate.h"

#include <cstdio>

#include "StatusParser.h"
#include "VxCrisis/CrisisChannel.h"

void CCrisisAggregate::SetAdapterCount(size_t count) {
  if (count > 8) count = 8;
  m_byAll = BYTE((1u << count) - 1);
}

std::vector<CrisisMessage> CCrisisAggregate::OnPowerEvent(int index, BYTE flags, const Switches& on,
                                                          std::vector<std::string>* watchLines) {
  if (index >= 0 && index < 8) {
    const BYTE bit = BYTE(1u << index);
    auto set = [&](BYTE& mask, bool v) { mask = v ? BYTE(mask | bit) : BYTE(mask & ~bit); };
    set(m_byAcMask, flags & UPS_EVENT_AC_FAIL);
    set(m_byBatMask, flags & UPS_EVENT_BAT_LOW);
    set(m_byOffMask, flags & UPS_EVENT_UPS_OFF);
  }
  const BYTE rest = BYTE(~m_byAll);
  const BYTE off = BYTE(m_byOffMask | rest);
  const BYTE low = BYTE(m_byBatMask | m_byOffMask | rest);
  const BYTE ac = BYTE(m_byAcMask | m_byBatMask | m_byOffMask | rest);

  std::vector<CrisisMessage> out;
  auto step = [&](bool enabled, BYTE value, BYTE& last, UINT trigger, int cause, const char* format) {
    if (!enabled || value == last) return;
    last = value;
    CrisisMessage m = value == 0xFF ? CrisisMessage{trigger, 1} : CrisisMessage{MSGID_CRISIS_CANCEL, cause};
    out.push_back(m);
    if (watchLines) {
      char line[96];
      std::snprintf(line, sizeof line, format, m.id, unsigned(value));
      watchLines->push_back(line);
    }
  };
  step(on.upsOff, off, m_byLastOff, MSGID_CRISIS_UPS_OFF, CRISIS_CAUSE_UPSOFF, "Send UpsOff:%X nUpsOffMask:%X\r\n");
  step(on.batLow, low, m_byLastLow, MSGID_CRISIS_BAT_LOW, CRISIS_CAUSE_BATLOW, "Send BatLow:%X nBatLowMask:%X\r\n");
  step(on.acFail, ac, m_byLastAc, MSGID_CRISIS_AC_FAIL, CRISIS_CAUSE_AC, "Send ACFail:%X nACFailMask:%X\r\n");
  return out;
}
