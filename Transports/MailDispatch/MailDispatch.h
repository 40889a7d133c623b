// Sends one e-mail through an SMTP server: greeting, HELO, optional AUTH LOGIN,
// MAIL FROM, RCPT TO, DATA with a generated header (and MIME parts for an attachment),
// QUIT. Each SendTo opens its own connection and closes it before returning.
//
// With a login, EHLO asks whether the server offers STARTTLS; when it does, the login
// goes only through a TLS session whose certificate was verified.
//
// Settings read from WattloreSE.ini [Email] at each call:
//   AllowPlainAuth  1 lets AUTH LOGIN go over a connection without TLS when the server
//                   offers no STARTTLS (default 0: such a send fails).
//   SmtpPort        SMTP port (default 25); DnsPort: DNS port of the look-up (default 53).
// The cause of a failure (step, server reply, TLS reason) is a level-400 watch line of
// "MailDispatch.dll"; it never holds the login.
#pragma once

#include <chrono>
#include <string>

class CMailDispatch {
 public:
  explicit CMailDispatch(const char* senderAddress);
  ~CMailDispatch();
  // Copies every setting; the copy has its own stop state.
  CMailDispatch(const CMailDispatch& other);
  CMailDispatch& operator=(const CMailDispatch& other);

  // The address of MAIL FROM and From.
  void SetLocaAddress(const char* address);
  // A non-null user turns AUTH LOGIN on (an empty one too). A server name of 128
  // characters or more is ignored and the previous one stays.
  void SetSmtpServer(const char* server, const char* user, const char* password);
  // One message to the one address `to`, with the file `attachmentPath` attached when it
  // is not null. 1 when the server accepted it, 0 on failure (see GetLastError).
  int SendTo(const char* to, const char* subject, const char* body, const char* attachmentPath);
  char* GetLastError();
  // Looks up the mail exchanger of the domain of `email` through `dnsServer` (DNS over
  // TCP); a found exchanger becomes the SMTP server. Returns the SMTP server.
  const char* QuarySmtpServer(const char* email, const char* dnsServer);

  // May be called from any thread: a dialogue or look-up in progress ends at once with
  // failure, and so does every later one.
  void Stop();
  // The silence allowed while connecting, sending and waiting for a reply (10 s).
  void SetReplyTimeout(std::chrono::milliseconds timeout);

 private:
  void SetError(const char* text);

  int m_bReturnReceipt = 0;  // asks for a disposition notification; nothing sets it
  char m_szLastError[256] = {};
  char m_szSmtpServer[128] = {};
  std::string m_strLocalAddress;
  std::string m_strUser;
  std::string m_strPassword;
  int m_bAuth = 0;
  std::chrono::milliseconds m_timeout{10000};
  int m_nStopFd = -1;  // eventfd, readable once Stop was called
};
