#include "VxSMSMsg.h"

#include <new>
#include <optional>
#include <string>

#include "VxHTTP.h"
#include "VxPlatform/Internet.h"
#include "VxSMS.h"
#include "VxSecret/VxSecret.h"
#include "WarnLog.h"

using vxwarn::Log;

CVxSMSMsg::CVxSMSMsg() = default;
CVxSMSMsg::~CVxSMSMsg() = default;

int CVxSMSMsg::InitCom(short comPort, int baud, const char* smsCentre) {
  m_bIsCom = 1;
  if (m_bInit) return 1;
  if (comPort <= 0 || baud <= 0) {
    m_bInit = 0;
    Log(WATCH_WARNING, "com or baud or SMS content can not empty!");
    return 0;
  }
  m_pVxSMS.reset(new (std::nothrow) CVxSMS);
  if (!m_pVxSMS) {
    VXWARN_REPORT("m_pVxSMS");
    Log(WATCH_ERROR, "CVxSMS instence construct fail!");
    return 0;
  }
  if (!m_pVxSMS->InitVxSMS(comPort, baud)) {
    Log(WATCH_ERROR, "CVxSMS instence init fail!");
    return 0;  // the sender stays, not ready
  }
  m_pVxSMS->SetSmsCenter(smsCentre ? smsCentre : "");
  m_bInit = 1;
  return 1;
}

int CVxSMSMsg::SendMsg(const char* phone, const char* text, BYTE coding) {
  if (!m_bIsCom || !m_pVxSMS) return SMS_PORT_CLOSED;
  switch (coding) {
    case 0: return m_pVxSMS->SendEnSms(phone, text, 0);
    case 1: return m_pVxSMS->SendCnSms(phone, text, 0);
    default: return SMS_BAD_INPUT;
  }
}

int CVxSMSMsg::SendMsg(const char* url, const char* user, const char* password, const char* phone, const char* text,
                       const char* ext) {
  if (m_bIsCom) return 0;
  std::unique_ptr<CVxHTTP> client(new (std::nothrow) CVxHTTP);
  {
    std::lock_guard<std::mutex> g(m_stopLock);
    m_pVxHTTP.reset();
    if (client && m_bStopped) client->Stop();
  }
  if (!client) {
    VXWARN_REPORT("m_pVxHTTP");
    Log(WATCH_ERROR, "HTTP 操作组件还没有初始化");
    return 0;
  }
  std::string error;
  std::optional<std::string> clear = UnprotectSecret(password ? password : "", &error);
  if (!clear) {
    Log(WATCH_ERROR, ("the gateway password cannot be read: " + error).c_str());
    return 0;
  }
  auto value = [](const char* s) { return vxp::http::PercentEncode(s ? s : "", true); };
  std::string form = "user=" + value(user) + "&psw=" + value(clear->c_str()) + "&phone=" + value(phone) +
                     "&sms=" + value(text) + "&Ext=" + value(ext);
  CVxHTTP* http = client.get();
  {
    std::lock_guard<std::mutex> g(m_stopLock);
    m_pVxHTTP = std::move(client);
  }
  return http->PostHttp(url, form.c_str());
}

void CVxSMSMsg::Stop() {
  std::lock_guard<std::mutex> g(m_stopLock);
  m_bStopped = true;
  if (m_pVxHTTP) m_pVxHTTP->Stop();
}
