// SMS sender of the alarm actions: through a GSM modem (CVxSMS) once InitCom was called,
// otherwise by posting a form to a web gateway (CVxHTTP).
#pragma once

#include <memory>
#include <mutex>

#include "VxPlatform/WinTypes.h"

class CVxSMS;
class CVxHTTP;

class CVxSMSMsg {
 public:
  CVxSMSMsg();
  virtual ~CVxSMSMsg();
  // The object owns its modem sender and HTTP client: it is not copied.
  CVxSMSMsg(const CVxSMSMsg&) = delete;
  CVxSMSMsg& operator=(const CVxSMSMsg&) = delete;

  // Puts the object in modem mode for good and opens the modem once: a later call
  // returns 1 and changes nothing. 1 when the modem is ready.
  int InitCom(short comPort, int baud, const char* smsCentre);
  // Modem mode: coding 0 sends the text as 8-bit data, 1 as UCS2. The CVxSMS result
  // (SMS_SENT = 0 when sent); SMS_PORT_CLOSED when the object is not in modem mode or
  // has no modem sender, SMS_BAD_INPUT for any other coding.
  int SendMsg(const char* phone, const char* text, BYTE coding);
  // Gateway mode: posts user, psw, phone, sms and Ext as a form to `url`; the password
  // may be in its protected form. 1 when the gateway answered 2xx; 0 in modem mode.
  int SendMsg(const char* url, const char* user, const char* password, const char* phone, const char* text,
              const char* ext);
  // May be called from any thread: a gateway request in progress ends at once with
  // failure, and so does every later one.
  void Stop();

 private:
  int m_bInit = 0;
  std::unique_ptr<CVxSMS> m_pVxSMS;
  std::unique_ptr<CVxHTTP> m_pVxHTTP;
  int m_bIsCom = 0;
  std::mutex m_stopLock;  // Stop may come while the HTTP client is replaced
  bool m_bStopped = false;
};
