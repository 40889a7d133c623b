// The crisis channel as the alarm action module uses it: the crisis adapter and its
// crisis definitions from the database, and the crisis settings it sends.
#include <cstdio>

#include "CrisisSettings.h"
#include "MsgEngine.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxPlatform/ProgramFolder.h"
#include "WarnLog.h"

namespace warnact {

int CMsgEngine::InitCrisis() {
  {
    auto sender = std::make_unique<CVxLMsg>();
    if (!sender->InitEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE)) {
      WARNACT_WATCH(WATCH_INFO, "初始化消息引擎失败！");
      return 0;
    }
    std::lock_guard<std::mutex> l(m_csCrisis);
    m_pCrisisSender = std::move(sender);
  }

  std::lock_guard<std::mutex> q(m_csQuery);
  if (!m_pDB) return 0;
  // The first live crisis adapter by number.
  const char* sql = "select ab_id, ab_ip from t_ambrel where ab_crisis = 1 and ab_delflag = 0 order by ab_id";
  if (!m_pDB->Open(sql)) {
    WARNACT_WATCH(WATCH_ERROR, "Open t_ambrel Fail!,SQL:%s", sql);
    return 0;
  }
  if (!m_pDB->IsEof()) {
    std::lock_guard<std::mutex> l(m_csCrisis);
    m_nCrisisDevice = m_pDB->GetIntValue("ab_id");
    m_strCrisisAddr = m_pDB->GetStringValue("ab_ip");
  }

  const CVxkDataGroup settings =
      CrisisSettingsGroup(ReadCrisisSettings(vxp::ProgramFolder() + "WattloreSE.ini"));
  {
    std::lock_guard<std::mutex> l(m_csCrisis);
    m_pCrisisSender->SendMsg(settings, 0);
  }

  const char* defines =
      "select wd_id, ab_t_id, wd_index from t_warndefine where (ab_t_id = 1 and wd_id in (1, 5, 6)) or "
      "(ab_t_id = 10 and wd_id in (2, 18, 7)) order by wd_index";
  if (!m_pDB->Open(defines)) return 0;
  m_crisisDefines.clear();
  for (; !m_pDB->IsEof(); m_pDB->MoveNext())
    m_crisisDefines[WarnDefineKey(m_pDB->GetIntValue("ab_t_id"), m_pDB->GetIntValue("wd_id"))] =
        m_pDB->GetIntValue("wd_index");
  return 1;
}

// The monitor's crisis dialog chose an adapter (the message's device, 0 for none) and
// its settings, which go on to the crisis channel.
void CMsgEngine::OnCrisisSet(const CVxkDataGroup& group, UINT device) {
  std::lock_guard<std::mutex> l(m_csCrisis);
  m_nCrisisDevice = static_cast<int>(device);
  const int addr = group.GetIndex(VxSystemID(device, MSGID_CRISIS_SET));
  if (addr >= 0 && group.GetAt(addr).GetType() == RD_string) m_strCrisisAddr = group.GetAt(addr).Get_string();
  if (m_pCrisisSender) m_pCrisisSender->SendMsg(CrisisSettingsGroup(CrisisSettingsFromMonitor(group)), 0);
}

}  // namespace warnact
