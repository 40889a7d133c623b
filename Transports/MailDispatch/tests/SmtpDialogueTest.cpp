// The SMTP dialogue against a scripted server: exact bytes, replies the client must
// refuse, time-outs, stop requests and STARTTLS.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "MailDispatch.h"
#include "MailTestSupport.h"
#include "VxAPI.h"
#include "WattloreTesting/ScriptedSmtp.h"
#include "WattloreTesting/TestCertificate.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace std::chrono_literals;

const char* const kConnectFailed = "Failed to connect to SMTP server\n";
const char* const kSendFailed = "Failed to send the SMTP message\n";

std::string HostName() {
  char name[101] = {};
  gethostname(name, 100);
  return name;
}

std::string Base64(const std::string& s) {
  // Small fixed values: the codec has its own tests.
  if (s == "alarm-user") return "YWxhcm0tdXNlcg==";
  if (s == "s3cret pass") return "czNjcmV0IHBhc3M=";
  return "?";
}

class SmtpDialogueTest : public wtest::ProgramFolderTest {
 protected:
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }

  // A scripted server and a dispatcher pointed at it.
  void Serve(wtest::SmtpScript script, const std::string& address = "127.0.0.1", std::string server = "") {
    peer_.reset();  // its session may still read the old script
    script_ = std::move(script);
    peer_ = std::make_unique<wtest::ScriptedPeer>([this](wtest::PeerConnection& c) { wtest::ServeSmtp(c, script_); },
                                                  address);
    Settings("");
    mail_.SetSmtpServer((server.empty() ? address : server).c_str(), nullptr, nullptr);
  }
  void Settings(const std::string& extra) {
    folder_.WriteFile("WattloreSE.ini", "[Email]\r\nSmtpPort=" + std::to_string(peer_->Port()) + "\r\n" + extra);
  }
  void Login() { mail_.SetSmtpServer(nullptr, "alarm-user", "s3cret pass"); }
  int Send(const char* to = "ops@site.test", const char* body = "Mains failed.") {
    return mail_.SendTo(to, "UPS alarm", body, nullptr);
  }
  std::string Transcript() {
    auto t = peer_->Transcripts(1);
    return t.empty() ? std::string("<no session>") : t.back();
  }
  wtest::SmtpScript script_;
  std::unique_ptr<wtest::ScriptedPeer> peer_;
  CMailDispatch mail_{"alarm@site.test"};
};

TEST_F(SmtpDialogueTest, PlainMessageIsSentByteForByte) {
  Serve({});
  // A first line of "." and a lone "." line must not end DATA; bare LF becomes CRLF.
  ASSERT_EQ(Send("ops@site.test", ".first\nsecond\r\n.\r\nthird"), 1);
  EXPECT_EQ(mailtest::WithoutDate(Transcript()),
            "HELO " + HostName() +
                "\r\n"
                "MAIL FROM:<alarm@site.test>\r\n"
                "RCPT TO:<ops@site.test>\r\n"
                "DATA\r\n"
                "From: alarm@site.test\r\n"
                "To: ops@site.test\r\n"
                "Subject: UPS alarm\r\n"
                "Date: *\r\n"
                "X-Mailer: Smtp v1.21 By Quillon\r\n"
                "\r\n"
                "..first\r\nsecond\r\n..\r\nthird\r\n.\r\n"
                "QUIT\r\n");
  EXPECT_STREQ(mail_.GetLastError(), "");
}

TEST_F(SmtpDialogueTest, RecipientTextIsOneRecipient) {
  Serve({});
  ASSERT_EQ(Send("a@site.test;b@site.test"), 1);
  std::string t = Transcript();
  EXPECT_NE(t.find("\r\nRCPT TO:<a@site.test;b@site.test>\r\nDATA\r\n"), std::string::npos) << t;
}

TEST_F(SmtpDialogueTest, LoginWithoutTlsOnlyWhenAllowed) {
  struct Row {
    const char* name;
    std::string ehloReply;  // empty: the default EHLO reply
    const char* setting;
    int result;
    std::string hello;  // expected lines up to the first MAIL FROM or QUIT
  };
  const std::string h = HostName();
  const std::string login = "auth login\r\n" + Base64("alarm-user") + "\r\n" + Base64("s3cret pass") + "\r\n";
  const Row rows[] = {
      {"allowed", "", "AllowPlainAuth=1\r\n", 1, "EHLO " + h + "\r\n" + login + "MAIL FROM:<alarm@site.test>\r\n"},
      {"server without EHLO", "502 what?\r\n", "AllowPlainAuth=1\r\n", 1,
       "EHLO " + h + "\r\nHELO " + h + "\r\n" + login + "MAIL FROM:<alarm@site.test>\r\n"},
      {"not allowed", "", "", 0, "EHLO " + h + "\r\nQUIT\r\n"},
      {"switched off", "", "AllowPlainAuth=0\r\n", 0, "EHLO " + h + "\r\nQUIT\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    wtest::SmtpScript script;
    if (!row.ehloReply.empty()) script.replies["EHLO"] = row.ehloReply;
    Serve(script);
    Settings(row.setting);
    Login();
    EXPECT_EQ(Send(), row.result);
    std::string t = Transcript();
    EXPECT_EQ(t.substr(0, row.hello.size()), row.hello) << t;
    if (row.result == 0) {
      EXPECT_EQ(t.find(Base64("s3cret pass")), std::string::npos);
      EXPECT_EQ(std::string(mail_.GetLastError()),
                "The SMTP server offers no STARTTLS: the login is not sent in clear unless WattloreSE.ini [Email] "
                "AllowPlainAuth=1\n");
    }
  }
}

TEST_F(SmtpDialogueTest, UnexpectedRepliesFailTheStepAndEndWithQuit) {
  struct Row {
    const char* command;
    const char* reply;
    const char* error;
    const char* lastSent;  // the command that got the reply
  };
  const Row rows[] = {
      {"HELO", "501 bad name\r\n", kConnectFailed, "HELO"},
      {"EHLO", "421 closing\r\n", kConnectFailed, "EHLO"},
      {"AUTH", "504 no such mechanism\r\n", kSendFailed, "auth login"},
      {"PASSWORD", "535 wrong\r\n", kSendFailed, "czNjcmV0IHBhc3M="},
      {"MAIL", "550 sender refused\r\n", kSendFailed, "MAIL FROM"},
      {"RCPT", "550 no such user\r\n", kSendFailed, "RCPT TO"},
      {"DATA", "554 no\r\n", kSendFailed, "DATA"},
      {"MESSAGE", "552 too big\r\n", kSendFailed, "."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    wtest::SmtpScript script;
    script.replies[row.command] = row.reply;
    Serve(script);
    Settings("AllowPlainAuth=1\r\n");
    std::string cmd = row.command;
    if (cmd == "EHLO" || cmd == "AUTH" || cmd == "PASSWORD") Login();
    EXPECT_EQ(Send(), 0);
    EXPECT_STREQ(mail_.GetLastError(), row.error);
    std::string t = "\r\n" + Transcript();
    std::string tail = std::string("\r\n") + row.lastSent;
    size_t at = t.rfind(tail);
    ASSERT_NE(at, std::string::npos) << t;
    size_t next = t.find("\r\n", at + tail.size());
    ASSERT_NE(next, std::string::npos) << t;
    EXPECT_EQ(t.substr(next + 2), "QUIT\r\n") << t;
    mail_ = CMailDispatch("alarm@site.test");
  }
}

TEST_F(SmtpDialogueTest, FailureCauseIsLoggedWithoutTheLogin) {
  std::string log;
  std::mutex lock;
  vxapi::SetDebugOutputSink([&](std::string_view line) {
    std::lock_guard<std::mutex> g(lock);
    log += line;
  });
  wtest::SmtpScript script;
  script.replies["PASSWORD"] = "535 5.7.8 credentials invalid\r\n";
  Serve(script);
  Settings("AllowPlainAuth=1\r\n");
  Login();
  EXPECT_EQ(Send(), 0);
  vxapi::SetDebugOutputSink({});
  EXPECT_NE(log.find("SMTP AUTH LOGIN password failed: unexpected reply: 535 5.7.8 credentials invalid\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
  EXPECT_EQ(log.find(Base64("s3cret pass")), std::string::npos) << log;
}

TEST_F(SmtpDialogueTest, GreetingIsReadToItsLastLine) {
  struct Row {
    const char* name;
    std::vector<std::string> segments;
    int result;
  };
  std::string manyLines;
  for (int i = 0; i < 150; ++i) manyLines += "220-welcome\r\n";
  const Row rows[] = {
      {"one line", {"220 ready\r\n"}, 1},
      {"two lines in two segments", {"220-mail.test\r\n", "220 ready\r\n"}, 1},
      {"two lines in one segment", {"220-mail.test\r\n220 ready\r\n"}, 1},
      {"code split across segments", {"22", "0 ready\r\n"}, 1},
      {"bare line feed", {"220 ready\n"}, 1},
      {"code alone", {"220\r\n"}, 1},
      {"refusal", {"554 go away\r\n"}, 0},
      {"not a reply", {"hello there\r\n"}, 0},
      {"line longer than the buffer", {"220-" + std::string(2000, 'x') + "\r\n220 ready\r\n"}, 0},
      {"endless continuation", {manyLines + "220 ready\r\n"}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    wtest::SmtpScript script;
    script.greeting = row.segments;
    Serve(script);
    EXPECT_EQ(Send(), row.result);
    EXPECT_STREQ(mail_.GetLastError(), row.result ? "" : kConnectFailed);
    mail_ = CMailDispatch("alarm@site.test");
  }
}

TEST_F(SmtpDialogueTest, SilentServerFailsAfterTheTimeout) {
  for (const char* silentAfter : {"GREETING", "DATA", "MESSAGE"}) {
    SCOPED_TRACE(silentAfter);
    wtest::SmtpScript script;
    script.silentAfter = silentAfter;
    Serve(script);
    mail_.SetReplyTimeout(200ms);
    EXPECT_EQ(Send(), 0);
    EXPECT_STREQ(mail_.GetLastError(), std::string(silentAfter) == "GREETING" ? kConnectFailed : kSendFailed);
  }
}

TEST_F(SmtpDialogueTest, StopEndsABlockedDialogueAndEveryLaterOne) {
  wtest::SmtpScript script;
  script.silentAfter = "GREETING";
  Serve(script);
  mail_.SetReplyTimeout(std::chrono::minutes(10));
  std::thread stopper([&] {
    wtest::WaitFor([&] { return peer_->Accepted() == 1; });
    mail_.Stop();
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Send(), 0);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(5));
  EXPECT_EQ(Send(), 0);
  EXPECT_EQ(peer_->Accepted(), 1u);
}

TEST_F(SmtpDialogueTest, UnsafeAddressesAreRefusedBeforeConnecting) {
  Serve({});
  for (const char* to : {"ops@site.test\r\nRCPT TO:<all@site.test>", "ops@site.test>", "a b@site.test"}) {
    EXPECT_EQ(Send(to), 0) << to;
    EXPECT_STREQ(mail_.GetLastError(),
                 "Invalid mail address: it must not hold spaces, line breaks, \"<\" or \">\"\n");
  }
  mail_.SetLocaAddress("alarm@site.test\r\nRSET");
  EXPECT_EQ(Send(), 0);
  EXPECT_EQ(peer_->Accepted(), 0u);
}

TEST_F(SmtpDialogueTest, ServerNameSettings) {
  Serve({});
  EXPECT_EQ(CMailDispatch("alarm@site.test").SendTo("ops@site.test", "s", "b", nullptr), 0);  // no server
  mail_.SetSmtpServer(std::string(128, 'x').c_str(), nullptr, nullptr);  // too long: ignored
  EXPECT_EQ(Send(), 1);
  const std::string longest(127, 'x');
  mail_.SetSmtpServer(longest.c_str(), nullptr, nullptr);
  EXPECT_EQ(mail_.QuarySmtpServer(nullptr, nullptr), longest);  // the look-up returns the server it keeps
}

TEST_F(SmtpDialogueTest, CopyTakesTheSettingsButNotTheStop) {
  Serve({});
  Settings("AllowPlainAuth=1\r\n");
  Login();
  CMailDispatch copy(nullptr);
  copy = mail_;
  mail_.Stop();
  EXPECT_EQ(copy.SendTo("ops@site.test", "s", "b", nullptr), 1);
  std::string t = Transcript();
  EXPECT_NE(t.find("auth login\r\n" + Base64("alarm-user")), std::string::npos) << t;
  EXPECT_NE(t.find("MAIL FROM:<alarm@site.test>"), std::string::npos) << t;
}

TEST_F(SmtpDialogueTest, UnreadableAttachmentIsSentEmpty) {
  Serve({});
  ASSERT_EQ(mail_.SendTo("ops@site.test", "s", "body", folder_.File("missing.bin").c_str()), 1);
  std::string t = Transcript();
  EXPECT_NE(t.find("\r\n--#BOUNDARY#\r\nContent-Type: application/octet-stream; name=\r\n"
                   "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\r\n\r\n"
                   "\r\n--#BOUNDARY#--\r\n.\r\n"),
            std::string::npos)
      << t;
}

class StartTlsTest : public SmtpDialogueTest {
 protected:
  void SetUp() override {
    cert_ = wtest::MakeTestCertificate(folder_.Path());
    // Only the system's store: the test certificate is unknown to it.
    unsetenv("SSL_CERT_FILE");
  }
  void Trust() { setenv("SSL_CERT_FILE", cert_.certFile.c_str(), 1); }
  wtest::TestCertificate cert_;
};

TEST_F(StartTlsTest, LoginGoesOnlyThroughAVerifiedTlsSession) {
  struct Row {
    const char* name;
    bool trusted;
    const char* address;        // listening address; the certificate is for localhost and 127.0.0.1
    const char* server;         // the server name the dispatcher is given
    const char* startTlsReply;  // empty: the default
    int result;
    const char* error;  // prefix of the last error
  };
  const Row rows[] = {
      {"trusted", true, "127.0.0.1", "127.0.0.1", "", 1, ""},
      {"trusted, by name", true, "127.0.0.1", "localhost", "", 1, ""},
      {"self-signed", false, "127.0.0.1", "127.0.0.1", "", 0,
       "TLS with the SMTP server failed: TLS failed: self-signed certificate"},
      {"other address", true, "127.0.0.2", "127.0.0.2", "", 0,
       "TLS with the SMTP server failed: TLS failed: IP address mismatch"},
      {"input ahead of TLS", true, "127.0.0.1", "127.0.0.1", "220 go ahead\r\n250 injected\r\n", 0,
       "TLS with the SMTP server failed: data sent ahead of TLS"},
      {"refused", true, "127.0.0.1", "127.0.0.1", "454 not now\r\n", 0, kSendFailed},
  };
  const std::string h = HostName();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.trusted) Trust(); else unsetenv("SSL_CERT_FILE");
    wtest::SmtpScript script;
    script.tls = &cert_;
    if (*row.startTlsReply) script.replies["STARTTLS"] = row.startTlsReply;
    Serve(script, row.address, row.server);
    Login();  // plain login would be allowed, yet TLS must be used when offered
    Settings("AllowPlainAuth=1\r\n");
    EXPECT_EQ(Send(), row.result);
    EXPECT_EQ(std::string(mail_.GetLastError()).substr(0, strlen(row.error)), row.error) << mail_.GetLastError();
    std::string t = Transcript();
    std::string start = "EHLO " + h + "\r\nSTARTTLS\r\n";
    EXPECT_EQ(t.substr(0, start.size()), start) << t;
    if (row.result) {
      std::string again = "EHLO " + h + "\r\nauth login\r\n";
      EXPECT_EQ(t.substr(start.size(), again.size()), again) << t;
    } else {
      EXPECT_EQ(t.find("auth login"), std::string::npos) << t;
    }
    mail_ = CMailDispatch("alarm@site.test");
  }
}

}  // namespace
