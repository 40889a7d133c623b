#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VxSMS.h"
#include "WattloreTesting/FakeModem.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using Commands = std::vector<std::string>;

constexpr int kPort = 7;

// Short waits, so a modem that never answers costs little time.
class QuickSms : public CVxSMS {
 public:
  QuickSms() {
    m_timings.echoOff = m_timings.pduMode = m_timings.prompt = m_timings.sent = m_timings.confirm = 150;
    m_timings.pause = 0;
  }
};

class SmsDialogue : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM7=" + modem_.PortPath() + "\nCOM9=" + folder_.File("none") + "\n");
  }
  wtest::FakeModem modem_;
};

const std::string kPdu = "00" "1100" "03" "81" "21F3" "00f5" "A7" "02" "4142" "\x1a\r";
const Commands kFullDialogue = {"\r", "ATE0\r", "AT+CMGF=0\r", "AT+CMGS=12\r", kPdu};

TEST_F(SmsDialogue, SendsTheMessage) {
  QuickSms sms;
  ASSERT_EQ(sms.InitVxSMS(kPort, 9600), 1);
  EXPECT_EQ(sms.SendEnSms("123", "AB", 0), SMS_SENT);
  EXPECT_STREQ(sms.GetLastError(), "");
  EXPECT_EQ(modem_.Commands(), kFullDialogue);
  // Each send runs the whole dialogue again.
  EXPECT_EQ(sms.SendEnSms("123", "AB", 2), SMS_SENT);
  EXPECT_EQ(modem_.Commands().size(), 2 * kFullDialogue.size());
}

TEST_F(SmsDialogue, SendsChineseAsUcs2) {
  QuickSms sms;
  ASSERT_EQ(sms.InitVxSMS(kPort, 115200), 1);
  sms.SetSmsCenter("+8613800100500");
  EXPECT_EQ(sms.SendCnSms("+8613912345678", "\xe4\xb8\xad\xe6\x96\x87", 0), SMS_SENT);
  Commands got = modem_.Commands();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[3], "AT+CMGS=19\r");
  EXPECT_EQ(got[4], "08" "91" "683108100005F0" "1100" "0d" "91" "683119325476F8" "0008" "A7" "04" "4e2d6587" "\x1a\r");
}

struct FailureCase {
  const char* name;
  std::string prefix, reply;  // the modem's answer to commands that start with prefix
  int result;
  std::string lastError;
  Commands commands;
};

TEST_F(SmsDialogue, ReportsEachFailingStep) {
  const std::string burst(200, 'x');
  const FailureCase cases[] = {
      {"silence", "ATE0", "", SMS_NO_MODEM, "初始化MODEM 错误!Info:", {"\r", "ATE0\r", "ATE0\r", "ATE0\r"}},
      {"echo off refused", "ATE0", "\r\nERROR\r\n", SMS_NO_MODEM, "初始化MODEM 错误!Info:\r\nERROR\r\n",
       {"\r", "ATE0\r", "ATE0\r", "ATE0\r"}},
      // The reply buffer keeps its first 35 bytes of a long answer.
      {"long answer without OK", "ATE0", burst, SMS_NO_MODEM, "初始化MODEM 错误!Info:" + burst.substr(0, 35),
       {"\r", "ATE0\r", "ATE0\r", "ATE0\r"}},
      // The K of the previous OK is still in the receive buffer.
      {"PDU mode refused", "AT+CMGF", "\r\nERROR\r\n", SMS_MODE_REFUSED, "GSM MODEM ECHO ERROR!Info:K\r\n\r\nERROR\r\n",
       {"\r", "ATE0\r", "AT+CMGF=0\r"}},
      {"no prompt", "AT+CMGS", "\r\nERROR\r\n", SMS_MODE_REFUSED,
       "GSM MODEM NOT SUPPORT THE METHOD!Info:K\r\n\r\nERROR\r\n", {"\r", "ATE0\r", "AT+CMGF=0\r", "AT+CMGS=12\r"}},
      // C and M arrive, G never does.
      {"network error", "0011", "\r\n+CMS ERROR: 500\r\n", SMS_NOT_CONFIRMED, "发送失败:> \r\n+CMS ERROR: 500\r\n\n",
       kFullDialogue},
      {"no final OK", "0011", "\r\n+CMGS: 7\r\n", SMS_NOT_CONFIRMED, "未知错误", kFullDialogue},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    wtest::FakeModem modem;
    modem.Answer(c.prefix, c.reply);
    folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM7=" + modem.PortPath() + "\n");
    QuickSms sms;
    ASSERT_EQ(sms.InitVxSMS(kPort, 9600), 1);
    EXPECT_EQ(sms.SendEnSms("123", "AB", 0), c.result);
    EXPECT_EQ(std::string(sms.GetLastError()), c.lastError);
    EXPECT_EQ(modem.Commands(), c.commands);
  }
}

TEST_F(SmsDialogue, LongAnswerBeforeOkStillMatches) {
  modem_.Answer("ATE0", std::string(200, 'x') + "\r\nOK\r\n");
  QuickSms sms;
  ASSERT_EQ(sms.InitVxSMS(kPort, 9600), 1);
  EXPECT_EQ(sms.SendEnSms("123", "AB", 0), SMS_SENT);
  EXPECT_EQ(modem_.Commands(), kFullDialogue);
}

TEST_F(SmsDialogue, RefusesWithoutTalkingToTheModem) {
  QuickSms closed;
  EXPECT_EQ(closed.SendEnSms("123", "AB", 0), SMS_PORT_CLOSED);
  EXPECT_EQ(closed.InitVxSMS(9, 9600), 0);  // mapped to a device that is not there
  EXPECT_EQ(closed.SendCnSms("123", "AB", 0), SMS_PORT_CLOSED);
  EXPECT_STRNE(closed.GetLastError(), "");

  QuickSms sms;
  ASSERT_EQ(sms.InitVxSMS(kPort, 9600), 1);
  EXPECT_EQ(sms.SendEnSms("123\r\x1a" "ATD112;\r", "AB", 0), SMS_BAD_INPUT);
  EXPECT_EQ(sms.SendEnSms("123", "", 0), SMS_BAD_INPUT);
  EXPECT_EQ(sms.SendCnSms("123", "\xff\xfe", 0), SMS_BAD_INPUT);
  EXPECT_EQ(sms.SendEnSms("123", "AB", -1), SMS_BAD_INPUT);
  sms.SetSmsCenter("+86\r");
  EXPECT_EQ(sms.SendEnSms("123", "AB", 0), SMS_BAD_INPUT);
  sms.SetSmsCenter("");
  sms.SetTrimEnd(0);
  EXPECT_EQ(sms.SendEnSms("123", std::string(141, 'a').c_str(), 0), SMS_TOO_LONG);
  EXPECT_STREQ(sms.GetLastError(), "长度超过有效长度");
  EXPECT_EQ(modem_.Received(), "");
}

TEST_F(SmsDialogue, ReopeningTakesThePortAgain) {
  QuickSms sms;
  ASSERT_EQ(sms.InitVxSMS(kPort, 9600), 1);
  QuickSms other;
  EXPECT_EQ(other.InitVxSMS(kPort, 9600), 0);  // the port is not shared
  EXPECT_EQ(sms.InitVxSMS(kPort, 19200), 1);   // the old port is closed first
  EXPECT_EQ(sms.SendEnSms("123", "AB", 0), SMS_SENT);
}

}  // namespace
