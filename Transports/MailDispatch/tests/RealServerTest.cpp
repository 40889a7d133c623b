// Messages through a real SMTP server, read back by a real mail parser.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MailDispatch.h"
#include "MailTestSupport.h"
#include "WattloreTesting/LocalSmtpServer.h"
#include "WattloreTesting/TestCertificate.h"
#include "WattloreTesting/TestSupport.h"

namespace {

class RealServerTest : public wtest::ProgramFolderTest {
 protected:
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }
  void Start(const wtest::LocalSmtpServer::Options& options = {}) {
    server_ = std::make_unique<wtest::LocalSmtpServer>(folder_.Path(), options);
    folder_.WriteFile("WattloreSE.ini", "[Email]\r\nSmtpPort=" + std::to_string(server_->Port()) + "\r\n");
    mail_.SetSmtpServer("127.0.0.1", nullptr, nullptr);
  }
  wtest::LocalSmtpServer::Message Only() {
    auto messages = server_->Messages(1);
    if (messages.size() != 1) {
      ADD_FAILURE() << messages.size() << " messages";
      return {};
    }
    return messages[0];
  }

  std::unique_ptr<wtest::LocalSmtpServer> server_;
  CMailDispatch mail_{"alarm@site.test"};
};

TEST_F(RealServerTest, PlainMessageArrivesWithItsHeaderAndBody) {
  Start();
  const char* body = ".first line\r\nsecond\r\n.\r\n..third";
  ASSERT_EQ(mail_.SendTo("ops@site.test", "UPS 1 on battery", body, nullptr), 1) << mail_.GetLastError();
  auto m = Only();
  EXPECT_EQ(m.mailFrom, "alarm@site.test");
  EXPECT_EQ(m.rcptTo, std::vector<std::string>{"ops@site.test"});
  EXPECT_FALSE(m.tls);
  EXPECT_EQ(mailtest::WithoutDate(m.content),
            "From: alarm@site.test\r\n"
            "To: ops@site.test\r\n"
            "Subject: UPS 1 on battery\r\n"
            "Date: *\r\n"
            "X-Mailer: Smtp v1.21 By Quillon\r\n"
            "\r\n" +
                std::string(body) + "\r\n");
}

TEST_F(RealServerTest, Utf8SubjectAndBodyAreDecodedByTheReader) {
  Start();
  std::string subject = "\xe5\x91\x8a\xe8\xad\xa6: UPS \xe2\x80\x94 Netzausfall \xc3\xbc\xc3\xa4 ";
  for (int i = 0; i < 6; ++i) subject += subject;  // long enough for several encoded words
  const std::string body = "\xe5\xb8\x82\xe7\x94\xb5\xe4\xb8\xad\xe6\x96\xad = mains failure\n.\nline " +
                           std::string(120, 'x') + " end";
  ASSERT_EQ(mail_.SendTo("ops@site.test", subject.c_str(), body.c_str(), nullptr), 1) << mail_.GetLastError();
  auto m = Only();
  EXPECT_EQ(m.subject, subject);
  EXPECT_EQ(m.text, "\xe5\xb8\x82\xe7\x94\xb5\xe4\xb8\xad\xe6\x96\xad = mains failure\r\n.\r\nline " +
                        std::string(120, 'x') + " end\r\n");
  EXPECT_NE(m.content.find("\r\nContent-Type: text/plain; charset=UTF-8\r\n"), std::string::npos) << m.content;
}

TEST_F(RealServerTest, AttachmentArrivesWhole) {
  Start();
  std::string data;
  for (int i = 0; i < 3 * 256; ++i) data += static_cast<char>(i & 0xFF);
  folder_.WriteFile("ups-log.bin", data);
  const std::string body = "See the log.\r\nAmount=100%  \r\n.";
  ASSERT_EQ(mail_.SendTo("ops@site.test", "log", body.c_str(), folder_.File("ups-log.bin").c_str()), 1);
  auto m = Only();
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].first, "ups-log.bin");
  EXPECT_EQ(m.attachments[0].second, data);
  EXPECT_EQ(m.text, body + "\r\n");
}

TEST_F(RealServerTest, LoginOverStartTls) {
  wtest::TestCertificate cert = wtest::MakeTestCertificate(folder_.Path());
  setenv("SSL_CERT_FILE", cert.certFile.c_str(), 1);
  Start({&cert, "alarm-user", "s3cret pass"});
  mail_.SetSmtpServer(nullptr, "alarm-user", "wrong");
  EXPECT_EQ(mail_.SendTo("ops@site.test", "s", "b", nullptr), 0);
  EXPECT_STREQ(mail_.GetLastError(), "Failed to send the SMTP message\n");

  mail_.SetSmtpServer(nullptr, "alarm-user", "s3cret pass");
  ASSERT_EQ(mail_.SendTo("ops@site.test", "s", "b", nullptr), 1) << mail_.GetLastError();
  auto m = Only();
  EXPECT_TRUE(m.tls);
  EXPECT_EQ(m.login, "alarm-user");
}

}  // namespace
