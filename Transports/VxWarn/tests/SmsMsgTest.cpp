// The SMS sender: modem mode against the fake modem, gateway mode against a local web
// server, and the two modes kept apart.
#include <gtest/gtest.h>

#include "VxSMS.h"
#include "VxSMSMsg.h"
#include "VxSecret/VxSecret.h"
#include "WattloreTesting/FakeModem.h"
#include "WattloreTesting/LocalHttpServer.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class SmsMsgTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    setenv("no_proxy", "127.0.0.1", 1);
    folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM7=" + modem_.PortPath() + "\n");
  }
  std::string Url() { return "http://" + http_.Authority() + "/sms/post.asp"; }
  wtest::FakeModem modem_;
  wtest::LocalHttpServer http_{folder_.Path()};
  CVxSMSMsg sms_;
};

TEST_F(SmsMsgTest, ModemModeSendsThroughTheModem) {
  ASSERT_EQ(sms_.InitCom(7, 9600, ""), 1);
  EXPECT_EQ(sms_.InitCom(8, 115200, "+8613800100500"), 1);  // set up once
  EXPECT_EQ(sms_.SendMsg("123", "AB", 0), SMS_SENT);
  auto commands = modem_.Commands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back(), "00" "1100" "03" "81" "21F3" "00f5" "A7" "02" "4142" "\x1a\r");
  EXPECT_EQ(sms_.SendMsg("123", "\xe4\xb8\xad", 1), SMS_SENT);
  EXPECT_NE(modem_.Commands().back().find("0008"), std::string::npos);

  size_t before = modem_.Commands().size();
  EXPECT_EQ(sms_.SendMsg("123", "AB", 2), SMS_BAD_INPUT);
  EXPECT_EQ(modem_.Commands().size(), before) << "an unknown coding reached the modem";
  // A modem sender refuses the gateway.
  EXPECT_EQ(sms_.SendMsg(Url().c_str(), "ops", "pw", "123", "AB", ""), 0);
  EXPECT_TRUE(http_.Requests(0).empty());
}

TEST_F(SmsMsgTest, FailedInitComStillChoosesModemMode) {
  EXPECT_EQ(sms_.InitCom(3, 0, "centre"), 0);
  EXPECT_EQ(sms_.SendMsg(Url().c_str(), "ops", "pw", "123", "AB", ""), 0);
  EXPECT_TRUE(http_.Requests(0).empty());
  EXPECT_EQ(sms_.SendMsg("123", "AB", 0), SMS_PORT_CLOSED);
  CVxSMSMsg fresh;
  EXPECT_EQ(fresh.SendMsg("123", "AB", 0), SMS_PORT_CLOSED) << "a sender without a modem reported success";
}

TEST_F(SmsMsgTest, GatewayModePostsTheForm) {
  std::optional<std::string> stored = ProtectSecret("p&w 1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(sms_.SendMsg(Url().c_str(), "ops", stored->c_str(), "+86138", "UPS on battery & more", nullptr), 1);
  auto r = http_.Requests(1).at(0);
  EXPECT_EQ(r.line, "POST /sms/post.asp HTTP/1.0");
  EXPECT_EQ(r.body, "user=ops&psw=p%26w+1&phone=%2B86138&sms=UPS+on+battery+%26+more&Ext=");
  EXPECT_EQ(r.form, (Pairs{{"user", "ops"}, {"psw", "p&w 1"}, {"phone", "+86138"}, {"sms", "UPS on battery & more"},
                           {"Ext", ""}}));
  http_.Respond(500, "failed");
  EXPECT_EQ(sms_.SendMsg(Url().c_str(), "ops", "pw", "1", "t", "x"), 0);
}

}  // namespace
