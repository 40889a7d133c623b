#include "WattloreTesting/ScriptedSmtp.h"

#include <cctype>
#include <thread>

namespace wtest {
namespace {

std::string Reply(const SmtpScript& s, const std::string& key, const std::string& def) {
  auto it = s.replies.find(key);
  return it == s.replies.end() ? def : it->second;
}

std::string Verb(const std::string& line) {
  std::string v;
  for (char c : line) {
    if (c == ' ' || c == '\r' || c == '\n') break;
    v += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return v;
}

}  // namespace

void ServeSmtp(PeerConnection& c, const SmtpScript& s) {
  if (s.silentAfter == "GREETING") {
    c.WaitClosed();
    return;
  }
  for (size_t i = 0; i < s.greeting.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    c.Send(s.greeting[i]);
  }
  int authLines = 0;  // lines of an AUTH LOGIN exchange still to come
  for (;;) {
    std::optional<std::string> line = c.ReadLine();
    if (!line) return;
    std::string verb = authLines == 2 ? "USER" : authLines == 1 ? "PASSWORD" : Verb(*line);
    if (authLines > 0) --authLines;
    if (verb == s.silentAfter) {
      c.WaitClosed();
      return;
    }
    std::string reply;
    if (verb == "HELO") {
      reply = Reply(s, verb, "250 mail.test\r\n");
    } else if (verb == "EHLO") {
      reply = Reply(s, verb, std::string("250-mail.test\r\n") + (s.tls ? "250-STARTTLS\r\n" : "") + "250 AUTH LOGIN\r\n");
    } else if (verb == "STARTTLS" && s.tls) {
      reply = Reply(s, verb, "220 go ahead\r\n");
      c.Send(reply);
      if (reply.rfind("220", 0) != 0) continue;
      if (!c.StartTls(*s.tls)) return;
      continue;
    } else if (verb == "AUTH") {
      reply = Reply(s, verb, "334 VXNlcm5hbWU6\r\n");
      if (reply.rfind("334", 0) == 0) authLines = 2;
    } else if (verb == "USER") {
      reply = Reply(s, verb, "334 UGFzc3dvcmQ6\r\n");
      if (reply.rfind("334", 0) != 0) authLines = 0;
    } else if (verb == "PASSWORD") {
      reply = Reply(s, verb, "235 authenticated\r\n");
    } else if (verb == "MAIL" || verb == "RCPT") {
      reply = Reply(s, verb, "250 ok\r\n");
    } else if (verb == "DATA") {
      reply = Reply(s, verb, "354 end with .\r\n");
      c.Send(reply);
      if (reply.rfind("354", 0) != 0) continue;
      for (;;) {
        std::optional<std::string> data = c.ReadLine();
        if (!data) return;
        if (*data == ".\r\n") break;
      }
      if (s.silentAfter == "MESSAGE") {
        c.WaitClosed();
        return;
      }
      reply = Reply(s, "MESSAGE", "250 queued\r\n");
    } else if (verb == "QUIT") {
      c.Send(Reply(s, verb, "221 bye\r\n"));
      c.WaitClosed();
      return;
    } else {
      reply = "502 command not recognised\r\n";
    }
    c.Send(reply);
  }
}

}  // namespace wtest
