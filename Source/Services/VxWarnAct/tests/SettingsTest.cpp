#include <gtest/gtest.h>

#include "VxSecret/VxSecret.h"
#include "WarnActTestSupport.h"

namespace warntest {
namespace {

class Settings : public ModuleTest {
 protected:
  std::array<int, CHANNELS> Created() {
    std::array<int, CHANNELS> c{};
    for (int i = 0; i < CHANNELS; ++i) c[i] = rec_->created[i];
    return c;
  }
  std::array<bool, CHANNELS> Live() {
    return {WarnActTestAccess::HasBp(*engine_), WarnActTestAccess::HasEmail(*engine_),
            WarnActTestAccess::HasNet(*engine_), WarnActTestAccess::HasSms(*engine_),
            WarnActTestAccess::HasSound(*engine_)};
  }
};

TEST_F(Settings, StartUpMakesTheWorkersOfTheDefaultSwitches) {
  Start();
  // Defaults: network message, SMS and sound on; pager and e-mail off.
  EXPECT_EQ(Created(), (std::array<int, CHANNELS>{0, 0, 1, 1, 1}));
  EXPECT_EQ(Live(), (std::array<bool, CHANNELS>{false, false, true, true, true}));
  const tagWARN_CONFIG& c = WarnActTestAccess::Config(*engine_);
  EXPECT_EQ(c.nFreeTimes, 10);
  EXPECT_EQ(c.nBaud, 2400);
  EXPECT_EQ(c.nByGSM, 1);
  EXPECT_EQ(c.bIsWarnWnd, 1);
}

TEST_F(Settings, SwitchRules) {
  Start();
  struct Case {
    const char* what;
    UINT device, code;
    int value;
    std::array<int, CHANNELS> created;  // after the message, from the start-up's 0 0 1 1 1
    std::array<bool, CHANNELS> live;
  } cases[] = {
      {"value 2 is no switch", 0, MSGID_SET_ISSMS, 2, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}},
      {"the current value changes nothing", 0, MSGID_SET_ISSMS, 1, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}},
      {"network message on again keeps its worker", 0, MSGID_SET_ISNETSEND, 1, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}},
      {"0x103C re-creates the SMS worker", 0, MSGID_SET_SMS_RESET, 0, {0, 0, 1, 2, 1}, {0, 0, 1, 1, 1}},
      {"a device's settings item is not a setting", 5, MSGID_SET_ISBP, 1, {0, 0, 1, 2, 1}, {0, 0, 1, 1, 1}},
      {"pager on", 0, MSGID_SET_ISBP, 1, {1, 0, 1, 2, 1}, {1, 0, 1, 1, 1}},
      {"0x103D re-creates the pager worker", 0, MSGID_SET_BP_RESET, 0, {2, 0, 1, 2, 1}, {1, 0, 1, 1, 1}},
      {"e-mail on", 0, MSGID_SET_ISEMAIL, 1, {2, 1, 1, 2, 1}, {1, 1, 1, 1, 1}},
      {"0x103B re-creates the e-mail worker", 0, MSGID_SET_EMAIL_RESET, 0, {2, 2, 1, 2, 1}, {1, 1, 1, 1, 1}},
      {"SMS off", 0, MSGID_SET_ISSMS, 0, {2, 2, 1, 2, 1}, {1, 1, 1, 0, 1}},
      {"0x103C with SMS off makes none", 0, MSGID_SET_SMS_RESET, 0, {2, 2, 1, 2, 1}, {1, 1, 1, 0, 1}},
      {"sound off", 0, MSGID_SET_ISSOUND, 0, {2, 2, 1, 2, 1}, {1, 1, 1, 0, 0}},
      {"sound on", 0, MSGID_SET_ISSOUND, 1, {2, 2, 1, 2, 2}, {1, 1, 1, 0, 1}},
      {"network message off", 0, MSGID_SET_ISNETSEND, 0, {2, 2, 1, 2, 2}, {1, 1, 0, 0, 1}},
      {"voice is read by nothing", 0, MSGID_SET_ISVOICE, 1, {2, 2, 1, 2, 2}, {1, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Send(One(c.device, c.code, c.value));
    EXPECT_EQ(Created(), c.created);
    EXPECT_EQ(Live(), c.live);
  }
}

TEST_F(Settings, StoredValuesTakeEffectWhenTheWorkerIsMadeAnew) {
  Start();
  Send(One(0, MSGID_SET_ISBP, 1));
  EXPECT_EQ(rec_->bpPortAtInit, 1);
  Send(One(0, 0x1027, 3));  // BpCom: stored only
  EXPECT_EQ(rec_->bpPortAtInit, 1);
  Send(One(0, MSGID_SET_BP_RESET, 0));
  EXPECT_EQ(rec_->bpPortAtInit, 3);

  CVxkDataGroup texts;
  texts.Add(std::string(100, 's').c_str(), VxSystemID(0, 0x1034));  // Smtp: 79 bytes kept
  texts.Add("enc1:not-cut-though-it-is-long-enough-to-be-cut-at-seventy-nine-bytes-if-it-were-a-text",
            VxSystemID(0, 0x1038));
  Send(texts);
  const tagWARN_CONFIG& c = WarnActTestAccess::Config(*engine_);
  EXPECT_EQ(c.GetText(WARN_TEXT_SMTP), std::string(79, 's'));
  EXPECT_EQ(c.GetText(WARN_TEXT_EMAIL_PASS).size(), 87u);
}

TEST_F(Settings, WorkersThatFailAreNotKept) {
  rec_->initResult[EMAIL] = 0;
  rec_->constructFails[BP] = true;
  Start();
  Send(One(0, MSGID_SET_ISEMAIL, 1));
  EXPECT_FALSE(WarnActTestAccess::HasEmail(*engine_));
  EXPECT_TRUE(watch_.Contains("CEmailThreadProc instence init fail!"));
  Send(One(0, MSGID_SET_ISBP, 1));
  EXPECT_FALSE(WarnActTestAccess::HasBp(*engine_));
  EXPECT_TRUE(watch_.Contains("m_pBpThreadProc"));
  EXPECT_TRUE(watch_.Contains("CBpThreadProc instance construct fail!"));
}

// What the start-up sends, as another engine on the channel sees it.
using StartUpGroup = ModuleTest;

TEST_F(StartUpGroup, OrderGatewayTemplateAndProtectedPasswords) {
  const std::string ini = folder_.File("WattloreSE.ini");
  vxp::ini::WriteString(ini, "SMS", "bIsURL", "1");
  vxp::ini::WriteString(ini, "SMS", "LoginPass", "gate-pass");
  vxp::ini::WriteString(ini, "Email", "Pass", *ProtectSecret("mail-pass"));
  vxp::ini::WriteString(ini, "SMS", "SmsCenter", std::string(40, '8'));
  auto listener = std::make_unique<Listener>();
  ASSERT_EQ(listener->InitEngine(channel_.c_str(), {}, nullptr, 0, 1000, 128), 1);
  Start();
  ASSERT_TRUE(listener->WaitCount(1));
  CVxkDataGroup g = listener->Groups().front();
  listener.reset();
  std::vector<UINT> codes;
  for (int i = 0; i < g.GetSize(); ++i) codes.push_back(VxDataCode(g.GetID(i)));
  EXPECT_EQ(codes, (std::vector<UINT>{0x103A, 0x1020, 0x1022, 0x1021, 0x1027, 0x1023, 0x1033, 0x1028, 0x1029, 0x102A,
                                      0x102B, 0x102C, 0x102D, 0x102E, 0x102F, 0x1030, 0x1031, 0x1032, 0x103E, 0x1024,
                                      0x1038, 0x1034, 0x1035, 0x1036, 0x1037, 0x1025, 0x1039, 0x1026}));
  EXPECT_EQ(g[VxSystemID(0, 0x103E)].Get_int(), 1);
  EXPECT_EQ(std::string(g[VxSystemID(0, 0x102B)].Get_string()), std::string(29, '8'));
  for (auto [code, clear] : {std::pair<UINT, const char*>{0x1032, "gate-pass"}, {0x1038, "mail-pass"}}) {
    std::string sent = g[VxSystemID(0, code)].Get_string();
    EXPECT_TRUE(IsProtectedSecret(sent)) << code;
    EXPECT_EQ(UnprotectSecret(sent).value_or(""), clear);
  }
  EXPECT_EQ(std::string(g[VxSystemID(0, 0x102F)].Get_string()), "");  // none configured
  // The template switch reached the settings before the SMS worker was made.
  EXPECT_EQ(WarnActTestAccess::Config(*engine_).bIsURL, 1);
  for (const std::string& line : watch_.Lines()) {
    EXPECT_EQ(line.find("gate-pass"), std::string::npos) << line;
    EXPECT_EQ(line.find("mail-pass"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace warntest
