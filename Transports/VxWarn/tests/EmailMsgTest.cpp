// The e-mail sender through a real SMTP server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "VxEmailMsg.h"
#include "VxSecret/VxSecret.h"
#include "WattloreTesting/LocalSmtpServer.h"
#include "WattloreTesting/TestCertificate.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

[[maybe_unused]] auto* const kWatchEnv =
    ::testing::AddGlobalTestEnvironment(new wtest::WatchLevelEnvironment({"VXWARND.dll"}, WATCH_INFO));

class EmailMsgTest : public wtest::ProgramFolderTest {
 protected:
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }
  void Start(const wtest::LocalSmtpServer::Options& options = {}) {
    server_ = std::make_unique<wtest::LocalSmtpServer>(folder_.Path(), options);
    folder_.WriteFile("WattloreSE.ini", "[Email]\r\nSmtpPort=" + std::to_string(server_->Port()) + "\r\n");
  }
  std::unique_ptr<wtest::LocalSmtpServer> server_;
  CVxEmailMsg mail_;
  wtest::WatchCapture watch_;
};

TEST_F(EmailMsgTest, SendsThroughTheServerOfTheFirstInit) {
  Start();
  ASSERT_EQ(mail_.Init("127.0.0.1", "alarm@site.test", nullptr, nullptr), 1);
  // Set up once: other settings are ignored.
  EXPECT_EQ(mail_.Init("127.0.0.2", "other@site.test", "u", "p"), 1);
  EXPECT_EQ(mail_.SendMsg("ops@site.test", "UPS alarm", "Mains failed."), 1);
  auto m = server_->Messages(1);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].mailFrom, "alarm@site.test");
  EXPECT_EQ(m[0].rcptTo, std::vector<std::string>{"ops@site.test"});
  EXPECT_EQ(m[0].subject, "UPS alarm");
  EXPECT_EQ(m[0].text, "Mains failed.\r\n");
  EXPECT_TRUE(m[0].attachments.empty());
  EXPECT_TRUE(watch_.Contains("send email message: GetMailBox:ops@site.test Topic:UPS alarm content:Mains failed."));
}

TEST_F(EmailMsgTest, ProtectedPasswordLogsIn) {
  wtest::TestCertificate cert = wtest::MakeTestCertificate(folder_.Path());
  setenv("SSL_CERT_FILE", cert.certFile.c_str(), 1);
  Start({&cert, "alarm-user", "s3cret pass"});
  std::optional<std::string> stored = ProtectSecret("s3cret pass");
  ASSERT_TRUE(stored);
  ASSERT_EQ(mail_.Init("localhost", "alarm@site.test", "alarm-user", stored->c_str()), 1);
  EXPECT_EQ(mail_.SendMsg("ops@site.test", "UPS alarm", "Mains failed."), 1);
  auto m = server_->Messages(1);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].login, "alarm-user");
  EXPECT_FALSE(watch_.Contains("s3cret"));

  CVxEmailMsg damaged;
  std::string bad = "enc1:" + std::string(40, 'A');
  EXPECT_EQ(damaged.Init("localhost", "alarm@site.test", "alarm-user", bad.c_str()), 0);
  EXPECT_TRUE(watch_.Contains("the mail password cannot be read"));
}

TEST_F(EmailMsgTest, RefusesMissingSettingsAndAddresses) {
  EXPECT_EQ(mail_.SendMsg("ops@site.test", "UPS alarm", "text"), 0);
  EXPECT_TRUE(watch_.Contains("CMailDispatch instence do not init!"));
  EXPECT_TRUE(watch_.Reported());

  EXPECT_EQ(mail_.Init("", "alarm@site.test", nullptr, nullptr), 0);
  EXPECT_TRUE(watch_.Contains("smtp address do not empty!"));
  watch_.Clear();
  EXPECT_EQ(mail_.Init(nullptr, "alarm@site.test", nullptr, nullptr), 0);
  EXPECT_TRUE(watch_.Reported());
  EXPECT_TRUE(watch_.Contains("lpSmtpAddr"));

  ASSERT_EQ(mail_.Init("127.0.0.1", "alarm@site.test", nullptr, nullptr), 1);
  const char* cases[][2] = {{"", "topic"}, {"ops@site.test", ""}, {nullptr, "topic"}, {"ops@site.test", nullptr}};
  for (auto& c : cases) {
    watch_.Clear();
    EXPECT_EQ(mail_.SendMsg(c[0], c[1], "text"), 0);
    EXPECT_TRUE(watch_.Contains("GetMialBox and email Topic do not empty!"));
  }
}

}  // namespace
