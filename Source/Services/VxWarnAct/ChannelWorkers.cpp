#include "ChannelWorkers.h"
#include "SoundThreadProc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VxTranslate/VxTranslate.h"
#include "WarnLog.h"

namespace {

// A port failure: a service has no desktop, so the box is a watch and stderr line.
void PortFailureBox(const char* text, const char* title, int port) {
  char line[512];
  std::snprintf(line, sizeof line, "%s: ", GetTranslateText(title));
  const size_t used = std::strlen(line);
  std::snprintf(line + used, sizeof line - used, GetTranslateText(text), port);
  WarnActMessageBox(line);
}

const char* const kBpInitFail = "Bp Communication port:COM%d initialization failed!\r\nPlease check the connect status!";
const char* const kSmsInitFail = "SMS Communication port:COM%d initialization failed!\r\nPlease check the connect status!";

// Pager and SMS: the modem port goes after FreeTimes idle passes, kIdlePassMs apart
// while the port is held; without a port there is nothing to count and the worker
// sleeps until a job comes.
constexpr int kIdlePassMs = 5;

template <class T>
int IdleWait(CWorkerSender<T>& modem) {
  return modem.Get() ? kIdlePassMs : -1;
}

template <class T>
void IdlePass(int& idle, const tagWARN_CONFIG& config, CWorkerSender<T>& modem) {
  if (idle != 0) --idle;
  if (idle == 0) {
    modem.Reset();
    idle = config.nFreeTimes;
  }
}

}  // namespace

// Pager.

CBpThreadProc::CBpThreadProc(const tagWARN_CONFIG& config, tagWORKER_TIMING timing)
    : m_config(config), m_timing(timing) {}

CBpThreadProc::~CBpThreadProc() {
  m_sender.Stop();
  StopWorker();
}

CVxBpMsg* CBpThreadProc::OpenPort() {
  m_sender.Reset();
  CVxBpMsg* sender = m_sender.Make();
  if (!sender) return nullptr;
  if (!sender->Init(static_cast<short>(m_config.nBpCom.load()))) {
    m_sender.Reset();
    return nullptr;
  }
  return sender;
}

int CBpThreadProc::Init() {
  WARNACT_WATCH(WATCH_INFO, "bp link COM:%d", m_config.nBpCom.load());
  if (!OpenPort()) {
    WARNACT_WATCH(WATCH_WARNING, "CVxBpMsg instence init fail!");
    PortFailureBox(kBpInitFail, "Bp Init Failed", m_config.nBpCom);
    return 0;
  }
  ResumeThread();
  return 1;
}

void CBpThreadProc::OnPass() { IdlePass(m_nIdle, m_config, m_sender); }
int CBpThreadProc::IdleWaitMs() { return IdleWait(m_sender); }

void CBpThreadProc::OnJob(std::unique_ptr<tagWARN_BP_JOB> job) {
  WARNACT_WATCH(WATCH_ERROR, "%s", job->szFrom);
  const size_t len = std::strlen(job->szFrom);
  const int n = std::atoi(job->szFrom + (len > 4 ? len - 4 : 0));
  char text[96];
  std::snprintf(text, sizeof text, "%s,%d,%s", job->szTarget, n, job->szMessage);

  if (!m_config.bIsBp) {
    WARNACT_WATCH(WATCH_INFO, "\nBP device do not init!");
  } else {
    m_nIdle = m_config.nFreeTimes;
    CVxBpMsg* sender = m_sender.Get();
    const bool opened = !sender;
    if (!sender && !(sender = OpenPort())) {
      PortFailureBox(kBpInitFail, "Bp Init Failed", m_config.nBpCom);
      return;
    }
    if (sender->SendMsg(text, 1, m_timing.nBpSendTimeoutMs)) {
      WARNACT_WATCH(WATCH_INFO, "\nsend bp alert succeed!");
    } else {
      WARNACT_WATCH(opened ? WATCH_WARNING : WATCH_INFO, "\nsend alert data fail");
      PortFailureBox("Bp Communication port:COM%d send the alert data failed!\r\nPlease check the connect status!",
                     "Bp send failed", m_config.nBpCom);
    }
  }
  WARNACT_WATCH(WATCH_INFO, "\nBP delete lpWarn!");
}

// E-mail.

CEmailThreadProc::CEmailThreadProc(const tagWARN_CONFIG& config) : m_config(config) {}

CEmailThreadProc::~CEmailThreadProc() {
  m_sender.Stop();
  StopWorker();
}

int CEmailThreadProc::InitSender(CVxEmailMsg& sender) {
  const std::string smtp = m_config.GetText(WARN_TEXT_SMTP);
  const std::string box = m_config.GetText(WARN_TEXT_SENDMAILBOX);
  if (m_config.bIsConfirn)
    return sender.Init(smtp.c_str(), box.c_str(), m_config.GetText(WARN_TEXT_EMAIL_USER).c_str(),
                       m_config.GetText(WARN_TEXT_EMAIL_PASS).c_str());
  return sender.Init(smtp.c_str(), box.c_str(), nullptr, nullptr);
}

int CEmailThreadProc::Init() {
  CVxEmailMsg* sender = m_sender.Make();
  if (!sender) return 0;
  // Never the password.
  WARNACT_WATCH(WATCH_INFO, "smtp:%s mailbox:%s user:%s", m_config.GetText(WARN_TEXT_SMTP).c_str(),
                m_config.GetText(WARN_TEXT_SENDMAILBOX).c_str(), m_config.GetText(WARN_TEXT_EMAIL_USER).c_str());
  if (!InitSender(*sender)) {
    WARNACT_WATCH(WATCH_WARNING, m_config.bIsConfirn ? "CVxEmailMsg instance init fail!" : "CVxEmailMsg instence int fail!");
    return 0;
  }
  return 1;
}

void CEmailThreadProc::OnJob(std::unique_ptr<tagWARN_EMAIL_JOB> job) {
  if (!m_config.bIsEmail) {
    WARNACT_WATCH(WATCH_INFO, "\nEMail device do not init!");
    return;
  }
  std::string subject = std::string(job->szFrom) + ":" + job->szSubject;
  CVxEmailMsg* sender = m_sender.Get();
  if (!sender && (sender = m_sender.Make())) InitSender(*sender);
  if (sender && sender->SendMsg(job->szTarget, subject.c_str(), job->szBody))
    WARNACT_WATCH(WATCH_INFO, "\nsend email alert succeed!");
  else
    WARNACT_WATCH(WATCH_INFO, "\nsend email alert data fail");
}

// Network message.

CNetThreadProc::CNetThreadProc(const tagWARN_CONFIG& config) : m_config(config) {}

CNetThreadProc::~CNetThreadProc() {
  m_sender.Stop();
  StopWorker();
}

int CNetThreadProc::Init() { return m_sender.Make() ? 1 : 0; }

void CNetThreadProc::OnJob(std::unique_ptr<tagWARN_MSG_JOB> job) {
  if (!m_config.bIsNetSend) {
    WARNACT_WATCH(WATCH_INFO, "\nNet device do not init!");
    return;
  }
  CVxNetMsg* sender = m_sender.Get();
  if (!sender && !(sender = m_sender.Make())) {
    WARNACT_WATCH(WATCH_WARNING, "初始化广播告警组件失败");
    return;
  }
  if (sender->SendMsg(job->szFrom, job->szText, "*", job->byCount) >= 1)
    WARNACT_WATCH(WATCH_INFO, "\nsend net alert succeed!");
  else
    WARNACT_WATCH(WATCH_INFO, "\nsend net alert data fail");
}

// SMS.

CSMSThreadProc::CSMSThreadProc(const tagWARN_CONFIG& config) : m_config(config) {}

CSMSThreadProc::~CSMSThreadProc() {
  m_modem.Stop();
  m_gateway.Stop();
  StopWorker();
}

int CSMSThreadProc::InitModem(CVxSMSMsg& modem) {
  return modem.InitCom(static_cast<short>(m_config.nGsmModemCom.load()), m_config.nBaud,
                       m_config.GetText(WARN_TEXT_SMSCENTER).c_str());
}

int CSMSThreadProc::InitGateway(CTextGateway& gateway) {
  const std::string ext = m_config.GetText(WARN_TEXT_LOGINEXT);
  return gateway.InitGateway(m_config.GetText(WARN_TEXT_GATEWAY).c_str(), m_config.GetText(WARN_TEXT_LOGINUSER).c_str(),
                             m_config.GetText(WARN_TEXT_LOGINPASS).c_str(), m_config.bIsURL ? ext.c_str() : nullptr);
}

int CSMSThreadProc::Init() {
  m_modem.Reset();
  m_gateway.Reset();
  CTextGateway* gateway = m_gateway.Make();
  CVxSMSMsg* modem = m_modem.Make();
  if (!gateway || !modem) return 0;
  switch (m_config.nByGSM) {
    case 0:
      WARNACT_WATCH(WATCH_ERROR, "link COM:%d baud:%d sms center:%s", m_config.nGsmModemCom.load(),
                    m_config.nBaud.load(), m_config.GetText(WARN_TEXT_SMSCENTER).c_str());
      if (!InitModem(*modem)) {
        WARNACT_WATCH(WATCH_ERROR, "CVxSMSMsg instence init fail!");
        PortFailureBox(kSmsInitFail, "SMS Init Comm Failed", m_config.nGsmModemCom);
        return 0;
      }
      break;
    case 1:
      WARNACT_WATCH(WATCH_INFO, "\n通过网络发送短信息！");
      if (!InitGateway(*gateway)) {
        WARNACT_WATCH(WATCH_ERROR, "CTextGateway instence init fail!");
        return 0;
      }
      break;
    default:
      break;
  }
  ResumeThread();
  return 1;
}

void CSMSThreadProc::OnPass() { IdlePass(m_nIdle, m_config, m_modem); }
int CSMSThreadProc::IdleWaitMs() { return IdleWait(m_modem); }

void CSMSThreadProc::OnJob(std::unique_ptr<tagWARN_SMS_JOB> job) {
  const std::string text = std::string(job->szFrom) + ":" + job->szText;
  if (!m_config.bIsSms) {
    WARNACT_WATCH(WATCH_INFO, "\nGSM device do not init!");
  } else {
    m_nIdle = m_config.nFreeTimes;
    bool sent = false, tried = true;
    if (m_config.nByGSM == 0) {
      CVxSMSMsg* modem = m_modem.Get();
      if (!modem && (modem = m_modem.Make())) InitModem(*modem);
      sent = modem && modem->SendMsg(job->szTarget, text.c_str(), job->byCoding) == 0;
    } else if (m_config.nByGSM == 1) {
      CTextGateway* gateway = m_gateway.Get();
      if (!gateway && (gateway = m_gateway.Make())) InitGateway(*gateway);
      sent = gateway && gateway->SendMsg(job->szTarget, text.c_str(), 0, 120, 1) == 1;
    } else {
      tried = false;
    }
    // Logged after the send, with what it gave.
    if (tried) WARNACT_WATCH(WATCH_ERROR, sent ? "*******************Send SMS Succes!" : "*******************Send SMS Fail!");
  }
  WARNACT_WATCH(WATCH_INFO, "\nSMS delete lpWarn!");
}

// The module's factory.

namespace {

class CChannelWorkerFactory : public CWarnWorkerFactory {
 public:
  explicit CChannelWorkerFactory(tagWORKER_TIMING timing) : m_timing(timing) {}
  std::unique_ptr<CBpWorker> CreateBp(const tagWARN_CONFIG& c) override {
    return std::make_unique<CBpThreadProc>(c, m_timing);
  }
  std::unique_ptr<CEmailWorker> CreateEmail(const tagWARN_CONFIG& c) override {
    return std::make_unique<CEmailThreadProc>(c);
  }
  std::unique_ptr<CNetWorker> CreateNet(const tagWARN_CONFIG& c) override { return std::make_unique<CNetThreadProc>(c); }
  std::unique_ptr<CSmsWorker> CreateSms(const tagWARN_CONFIG& c) override { return std::make_unique<CSMSThreadProc>(c); }
  std::unique_ptr<CSoundWorker> CreateSound(const tagWARN_CONFIG& c) override {
    return std::make_unique<CSoundThreadProc>(
        tagSOUND_WORKER{[&c] { return c.bIsSound != 0; }, kWarnActModule, nullptr});
  }

 private:
  tagWORKER_TIMING m_timing;
};

}  // namespace

std::shared_ptr<CWarnWorkerFactory> MakeChannelWorkerFactory(tagWORKER_TIMING timing) {
  return std::make_shared<CChannelWorkerFactory>(timing);
}

std::shared_ptr<CWarnWorkerFactory> DefaultWarnWorkerFactory() { return MakeChannelWorkerFactory(); }
