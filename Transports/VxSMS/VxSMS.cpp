#include "VxSMS.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "SmsPdu.h"
#include "VxAPI.h"
#include "VxComm.h"
#include "VxPlatform/ProgramFolder.h"

namespace {

constexpr char kModule[] = "VxSMS.exe";
constexpr DWORD kReplySize = 36;

void Pause(DWORD ms) {
  if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Modem replies and error texts are data: never a format.
void Log(int level, const char* text) {
  InitWatch(kModule, level);
  size_t n = std::strlen(text);
  Watch(n && text[n - 1] == '\n' ? "%s" : "%s\n", text);
}

}  // namespace

CVxSMS::CVxSMS() = default;

CVxSMS::CVxSMS(int port, int baud) { InitVxSMS(port, baud); }

CVxSMS::~CVxSMS() = default;

int CVxSMS::InitVxSMS(int port, int baud) {
  // The old port goes first: it may be the one asked for.
  m_pComm.reset();
  m_bReady = 0;
  auto comm = std::make_unique<CVxComm>();
  if (!comm->Initialize(port, baud, CVxComm::ReadBuffered)) return 0;
  m_pComm = std::move(comm);
  m_nPort = port;
  m_nBaud = baud;
  m_bReady = 1;
  return 1;
}

void CVxSMS::SetSmsCenter(const char* number) {
  std::string_view cut = vxp::Utf8Prefix(number ? number : "", sizeof m_szSmsCenter - 1);
  std::memcpy(m_szSmsCenter, cut.data(), cut.size());
  m_szSmsCenter[cut.size()] = 0;
}

void CVxSMS::SetTrimEnd(int trim) { m_nTrimEnd = trim; }

void CVxSMS::SetResponse(int response) { m_nResponse = response; }

void CVxSMS::SetLastError(const char* text) {
  std::string_view cut = vxp::Utf8Prefix(text, sizeof m_szLastError - 1);
  std::memcpy(m_szLastError, cut.data(), cut.size());
  m_szLastError[cut.size()] = 0;
}

int CVxSMS::SendEnSms(const char* phone, const char* text, int length) { return Send(false, phone, text, length); }

int CVxSMS::SendCnSms(const char* phone, const char* text, int length) { return Send(true, phone, text, length); }

int CVxSMS::Send(bool ucs2, const char* phone, const char* text, int length) {
  if (!phone || !text || length < 0) {
    SetLastError("invalid argument");
    Log(WATCH_ERROR, m_szLastError);
    return SMS_BAD_INPUT;
  }
  vxsms::SmsPduRequest request;
  request.centre = m_szSmsCenter;
  request.phone = phone;
  request.text = std::string_view(text, length == 0 ? std::strlen(text) : static_cast<size_t>(length));
  request.coding = ucs2 ? vxsms::SmsCoding::Ucs2 : vxsms::SmsCoding::Data8;
  request.statusReport = m_nResponse != 0;
  request.trimEnd = m_nTrimEnd != 0;
  vxsms::SmsPdu pdu = vxsms::BuildSmsPdu(request);
  if (pdu.result != 0) {
    SetLastError(pdu.error.c_str());
    Log(WATCH_ERROR, m_szLastError);
    return pdu.result;
  }
  InitWatch(kModule, WATCH_INFO);
  Watch("encode:%s\n", pdu.text.substr(0, pdu.headerLength).c_str());
  if (ucs2) {
    InitWatch(kModule, WATCH_INFO);
    Watch("The Data Content Len:%d\n", pdu.userDataOctets);
  }
  InitWatch(kModule, WATCH_INFO);
  Watch("All Send Data:%s\n", pdu.text.c_str());
  return SendData(pdu.text.c_str(), pdu.tpduLength);
}

void CVxSMS::SendText(const char* text) {
  InitWatch(kModule, WATCH_INFO);
  Watch("send:%s\n", text);
  m_pComm->SendData(reinterpret_cast<const BYTE*>(text), 0);
}

// `reply` (kReplySize bytes) receives what came during the wait, cut to fit.
bool CVxSMS::WaitFor(const char* expected, DWORD timeoutMs, char* reply) {
  DWORD length = 0;
  DWORD seen = m_pComm->WaitForStr(reinterpret_cast<BYTE*>(reply), kReplySize - 1, &length,
                                    reinterpret_cast<const BYTE*>(expected), std::strlen(expected), timeoutMs);
  reply[length] = 0;
  return seen == 1;
}

void CVxSMS::Fail(const char* prefix, const char* reply, const char* suffix) {
  Log(WATCH_INFO, reply);
  SetLastError((std::string(prefix) + reply + suffix).c_str());
  Log(WATCH_ERROR, m_szLastError);
}

int CVxSMS::SendData(const char* pdu, int tpduLength) {
  InitWatch(kModule, WATCH_INFO);
  Watch("Now Send:%d->%s\n", tpduLength, pdu);
  if (!m_pComm || !m_bReady) {
    SetLastError("port not open");
    Log(WATCH_ERROR, m_szLastError);
    return SMS_PORT_CLOSED;
  }
  char reply[kReplySize] = {};
  SendText("\r");
  Pause(m_timings.pause);

  bool ready = false;
  for (int attempt = 0; attempt < 3 && !ready; ++attempt) {
    SendText("ATE0\r");
    if (WaitFor("OK", m_timings.echoOff, reply)) {
      SetLastError("");
      ready = true;
    } else {
      Log(WATCH_INFO, reply);
      SetLastError((std::string("初始化MODEM 错误!Info:") + reply).c_str());
    }
  }
  if (!ready) {
    Log(WATCH_ERROR, m_szLastError);
    return SMS_NO_MODEM;
  }

  SendText("AT+CMGF=0\r");
  if (!WaitFor("OK", m_timings.pduMode, reply)) {
    Fail("GSM MODEM ECHO ERROR!Info:", reply);
    return SMS_MODE_REFUSED;
  }

  Pause(m_timings.pause);
  char command[32];
  std::snprintf(command, sizeof command, "AT+CMGS=%d\r", tpduLength);
  SendText(command);
  if (!WaitFor(">", m_timings.prompt, reply)) {
    Fail("GSM MODEM NOT SUPPORT THE METHOD!Info:", reply);
    return SMS_MODE_REFUSED;
  }

  SendText(pdu);
  if (!WaitFor("CMGS:", m_timings.sent, reply)) {
    Fail("发送失败:", reply, "\n");
    return SMS_NOT_CONFIRMED;
  }
  if (!WaitFor("OK", m_timings.confirm, reply)) {
    SetLastError("未知错误");
    Log(WATCH_ERROR, m_szLastError);
    return SMS_NOT_CONFIRMED;
  }
  return SMS_SENT;
}
