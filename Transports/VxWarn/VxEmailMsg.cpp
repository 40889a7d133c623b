#include "VxEmailMsg.h"

#include <new>
#include <optional>
#include <string>

#include "MailDispatch.h"
#include "VxSecret/VxSecret.h"
#include "WarnLog.h"

using vxwarn::Log;

CVxEmailMsg::CVxEmailMsg() = default;
CVxEmailMsg::~CVxEmailMsg() = default;

int CVxEmailMsg::Init(const char* smtpServer, const char* senderAddress, const char* user, const char* password) {
  if (m_bInit) return 1;
  {
    std::lock_guard<std::mutex> g(m_stopLock);
    m_pMailDispatch.reset();
  }
  if (!smtpServer) {
    VXWARN_REPORT("lpSmtpAddr");
    smtpServer = "";
  }
  if (!*smtpServer) {
    Log(WATCH_WARNING, "smtp address do not empty!");
    return 0;
  }
  std::string error;
  std::optional<std::string> clear = UnprotectSecret(password ? password : "", &error);
  if (!clear) {
    Log(WATCH_ERROR, ("the mail password cannot be read: " + error).c_str());
    return 0;
  }
  std::unique_ptr<CMailDispatch> dispatch(new (std::nothrow) CMailDispatch(senderAddress ? senderAddress : ""));
  if (!dispatch) {
    VXWARN_REPORT("m_pMailDispatch");
    Log(WATCH_ERROR, "CMailDispatch instence create fail!");
    return 0;
  }
  dispatch->SetSmtpServer(smtpServer, user, user ? clear->c_str() : nullptr);
  {
    std::lock_guard<std::mutex> g(m_stopLock);
    if (m_bStopped) dispatch->Stop();
    m_pMailDispatch = std::move(dispatch);
  }
  m_bInit = 1;
  return 1;
}

int CVxEmailMsg::SendMsg(const char* mailBox, const char* topic, const char* content) {
  if (!m_pMailDispatch) {
    VXWARN_REPORT("m_pMailDispatch");
    Log(WATCH_WARNING, "CMailDispatch instence do not init!");
    return 0;
  }
  if (!mailBox || !*mailBox || !topic || !*topic) {
    Log(WATCH_WARNING, "GetMialBox and email Topic do not empty!");
    return 0;
  }
  if (!content) content = "";
  InitWatch(vxwarn::kModule, WATCH_INFO);
  Watch("send email message: GetMailBox:%s Topic:%s content:%s", mailBox, topic, content);
  return m_pMailDispatch->SendTo(mailBox, topic, content, nullptr);
}

void CVxEmailMsg::Stop() {
  std::lock_guard<std::mutex> g(m_stopLock);
  m_bStopped = true;
  if (m_pMailDispatch) m_pMailDispatch->Stop();
}
