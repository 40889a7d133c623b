#include "WattloreSESevUIDlg.h"

#include "VxAPI.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxSettings/DBSetting.h"
#include "VxSettings/RegSetting.h"

using sevui::SevWatch;

CWattloreSESevUIDlg::CWattloreSESevUIDlg(int retryMs) {
  m_retry.setInterval(retryMs);
  connect(&m_retry, &QTimer::timeout, this, [this] { RetryConnect(); });
}

CWattloreSESevUIDlg::~CWattloreSESevUIDlg() { DestroyWindow(); }

bool CWattloreSESevUIDlg::Connect() {
  m_bConnected = m_pDB->Connect(GetDBName().c_str(), GetDBHost().c_str(), GetDBUser().c_str(), GetDBPass().c_str());
  return m_bConnected;
}

BOOL CWattloreSESevUIDlg::OnInitDialog() {
  m_pDB = std::make_unique<CVxDB>();
  if (!Connect()) {
    SevWatch(WATCH_WARNING, "database connection refused, tried again every 10 s\n");
    m_retry.start();
  }

  m_pCrisis = std::make_unique<CCrisisEngine>();
  m_pCrisis->CreateShutdownDlg(1);
  if (!m_pCrisis->StartEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE)) {
    SevWatch(WATCH_INFO, "初始化消息引擎失败！");
    m_retry.stop();
    return TRUE;
  }
  if (m_bConnected) MakeAlarmParts();
  return TRUE;
}

bool CWattloreSESevUIDlg::RetryConnect() {
  if (m_bConnected || !m_pDB) return m_bConnected;
  if (!Connect()) return false;
  m_retry.stop();
  MakeAlarmParts();
  return true;
}

void CWattloreSESevUIDlg::MakeAlarmParts() {
  m_pWndMsg = std::make_unique<CWndWarn>(tagWNDWARN_PARAMS{m_pDB.get(), true});
  if (!m_pWndMsg->Create()) {
    SevWatch(WATCH_WARNING, "m_pWndMsg->Create( CWndWarn::IDD,NULL)-------------->fail!");
    return;
  }
  m_pWndMsg->hide();
  const std::string title = m_pWndMsg->windowTitle().toStdString();

  m_pMsg = std::make_unique<sevui::CMsgEngine>(title, m_pDB.get(), this);
  CRegSetting reg;
  const std::string channel = reg.GetServiceMsgName();
  if (!m_pMsg->StartEngine(channel.c_str(), {}, nullptr, 0, reg.GetChannelSize(), LMSG_MIN_DATA_SIZE))
    SevWatch(WATCH_WARNING, "初始化消息引擎失败！");
}

void CWattloreSESevUIDlg::DestroyWindow() {
  m_retry.stop();
  auto drop = [this](auto& part, const char* name) {
    if (!part) return;
    part.reset();
    if (m_onDelete) m_onDelete(name);
  };
  drop(m_pMsg, "m_pMsg");
  drop(m_pCrisis, "m_pCrisis");
  drop(m_pWndMsg, "m_pWndMsg");
  drop(m_pDB, "m_pDB");
}
