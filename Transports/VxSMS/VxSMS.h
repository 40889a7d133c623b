// Short messages through a GSM modem on a serial port, in PDU mode. One caller thread
// at a time per object.
#pragma once

#include <memory>

#include "VxPlatform/WinTypes.h"

class CVxComm;

// Results of SendEnSms and SendCnSms.
enum : int {
  SMS_SENT = 0,
  SMS_PORT_CLOSED = -1,    // InitVxSMS has not succeeded
  SMS_NO_MODEM = -2,       // no "OK" to echo-off in three tries
  SMS_MODE_REFUSED = -3,   // PDU mode refused, or no prompt for the message
  SMS_NOT_CONFIRMED = -4,  // the modem did not confirm the message
  SMS_BAD_INPUT = -5,      // bad phone or centre number, empty or unconvertible text
  SMS_TOO_LONG = 6,        // text too long and trimming is off
};

class CVxSMS {
 public:
  CVxSMS();
  CVxSMS(int port, int baud);
  virtual ~CVxSMS();
  // The object owns its port: it is not copied.
  CVxSMS(const CVxSMS&) = delete;
  CVxSMS& operator=(const CVxSMS&) = delete;

  // Opens COM `port` at `baud` (closing a port opened before). 1 on success.
  int InitVxSMS(int port, int baud);
  // Service centre number, at most 31 characters; empty: the modem's own centre.
  void SetSmsCenter(const char* number);
  // 1 (default): a text that is too long is cut; 0: it is refused.
  void SetTrimEnd(int trim);
  // 1: ask the network for a status report.
  void SetResponse(int response);
  const char* GetLastError() const { return m_szLastError; }

  // `length` text bytes (0: the whole NUL-terminated text). SendEnSms sends the bytes
  // as 8-bit data (at most 140); SendCnSms takes UTF-8 and sends UCS2 (at most 70
  // UTF-16 code units). Results above.
  int SendEnSms(const char* phone, const char* text, int length);
  int SendCnSms(const char* phone, const char* text, int length);

 protected:
  // Waits of the modem dialogue and its pauses, in milliseconds.
  struct Timings {
    DWORD echoOff = 1500;
    DWORD pduMode = 3000;
    DWORD prompt = 3000;
    DWORD sent = 15000;
    DWORD confirm = 15000;
    DWORD pause = 100;
  };
  Timings m_timings;

 private:
  int Send(bool ucs2, const char* phone, const char* text, int length);
  int SendData(const char* pdu, int tpduLength);
  void SendText(const char* text);
  bool WaitFor(const char* expected, DWORD timeoutMs, char* reply);
  void Fail(const char* prefix, const char* reply, const char* suffix = "");
  void SetLastError(const char* text);

  int m_nTrimEnd = 1;
  int m_nResponse = 0;
  int m_bReady = 0;
  char m_szSmsCenter[32] = {};
  char m_szLastError[128] = {};
  int m_nBaud = 0;
  int m_nPort = 0;
  std::unique_ptr<CVxComm> m_pComm;
};
