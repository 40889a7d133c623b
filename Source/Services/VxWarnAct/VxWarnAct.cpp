#include "VxWarnAct.h"

#include "VxSettings/RegSetting.h"
#include "WarnAgent.h"
#include "WarnLog.h"

namespace {

std::mutex g_csFactory;
std::shared_ptr<CWarnWorkerFactory> g_pFactoryOverride;

std::shared_ptr<CWarnWorkerFactory> WorkerFactory() {
  std::lock_guard<std::mutex> l(g_csFactory);
  return g_pFactoryOverride ? g_pFactoryOverride : DefaultWarnWorkerFactory();
}

}  // namespace

void SetWarnWorkerFactoryOverride(std::shared_ptr<CWarnWorkerFactory> factory) {
  std::lock_guard<std::mutex> l(g_csFactory);
  g_pFactoryOverride = std::move(factory);
}

namespace warnact {

CVxWarnAgent::CVxWarnAgent(std::shared_ptr<CWarnWorkerFactory> factory) : m_pFactory(std::move(factory)) {}

CVxWarnAgent::~CVxWarnAgent() {
  m_pMsgEngine.reset();
  m_pSender.reset();
  m_pCrisis.reset();
  m_pWndMsg.reset();
}

int CVxWarnAgent::Start() {
  m_pCrisis = std::make_unique<CVxCrisis>();
  if (!m_pCrisis->Initalize(0)) return 0;

  m_pWndMsg = std::make_unique<CWarnListWindow>();
  if (!m_pWndMsg->Create()) {
    WARNACT_WATCH(WATCH_WARNING, "m_pWndMsg->Create( CWndWarn::IDD,NULL)-------------->fail!");
    return 0;
  }

  m_pMsgEngine = std::make_unique<CMsgEngine>(CWarnList::Title(), m_pFactory);
  CRegSetting reg;
  const int size = reg.GetChannelSize();
  const std::string channel = reg.GetServiceMsgName();
  if (!m_pSender) m_pSender = std::make_unique<CVxLMsg>();
  // An engine never receives its own messages: what the sender sends reaches ours.
  if (!m_pMsgEngine->InitEngine(channel.c_str(), {}, nullptr, 0, size, 128) ||
      !m_pSender->InitEngine(channel.c_str(), {}, nullptr, 0, size, 128)) {
    WARNACT_WATCH(WATCH_WARNING, "初始化消息引擎失败！");
    return 0;
  }

  if (!m_pMsgEngine->ConnectDB()) {
    WARNACT_WATCH(WATCH_WARNING, "初始化数据失败！");
    WarnActMessageBox("DateBase Connect Fail!");
    return 0;
  }
  m_pMsgEngine->InitCrisis();
  if (!m_pMsgEngine->LoadConfig()) return 0;
  if (!m_pMsgEngine->CreateSchedule()) return 0;
  m_pMsgEngine->SetReady(true);

  // The engine takes these like any settings message; that creates the workers.
  m_pSender->SendMsg(ReadWarnSettings(), 0);
  return 1;
}

void CVxWarnAgent::Close() {
  if (m_pMsgEngine) m_pMsgEngine->SetReady(false);
}

}  // namespace warnact

CVxWarnAct::CVxWarnAct() = default;

CVxWarnAct::~CVxWarnAct() { delete m_pVxWarnAgent; }

int CVxWarnAct::InitWarnAct() {
  if (m_pVxWarnAgent) return 0;
  m_pVxWarnAgent = new (std::nothrow) warnact::CVxWarnAgent(WorkerFactory());
  if (!m_pVxWarnAgent) {
    WARNACT_REPORT("m_pVxWarnAgent");
    return 0;
  }
  return m_pVxWarnAgent->Start();
}

DWORD CVxWarnAct::CloseWarnAct() {
  if (m_pVxWarnAgent) m_pVxWarnAgent->Close();
  return 1;
}
