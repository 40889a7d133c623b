// A scripted SMTP server session for ScriptedPeer: standard replies that a test can
// override per command, a greeting sent in chosen segments, STARTTLS, and silence.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "WattloreTesting/ScriptedPeer.h"

namespace wtest {

struct TestCertificate;

struct SmtpScript {
  // Sent one segment at a time, with a short pause between them.
  std::vector<std::string> greeting = {"220 mail.test ready\r\n"};
  // Replies by upper-case command word, plus "USER" and "PASSWORD" for the two lines
  // of an AUTH LOGIN exchange and "MESSAGE" for the end of DATA. Missing: the defaults.
  std::map<std::string, std::string> replies;
  // Offers STARTTLS in the EHLO reply and does TLS with this certificate.
  const TestCertificate* tls = nullptr;
  // After this command (or "GREETING": from the start) the server only listens.
  std::string silentAfter;
};

// Serves one connection until QUIT, the client closing, or silence (then it waits for
// the client to close).
void ServeSmtp(PeerConnection& c, const SmtpScript& script);

}  // namespace wtest
