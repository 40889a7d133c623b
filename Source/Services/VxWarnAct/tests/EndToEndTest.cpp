// One alarm through the whole module with its real workers: from the service channel to
// the crisis channel, a local SMS gateway (with the administrator's template), a local
// mail server, a network-message listener, the sound player and the alarm window; then
// its cancel.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>

#include "ChannelWorkers.h"
#include "SoundPlayer.h"
#include "VxCrisis/CrisisChannel.h"
#include "WarnActTestSupport.h"
#include "WarnRowModel.h"
#include "WattloreTesting/LocalHttpServer.h"
#include "WattloreTesting/LocalSmtpServer.h"
#include "WattloreTesting/UdpInbox.h"

namespace warntest {
namespace {

using Texts = std::vector<std::string>;

class RecordingPlayer : public vxwarn::ISoundPlayer {
 public:
  bool Play(const std::string& path, const std::atomic<bool>&, std::string*) override {
    std::lock_guard<std::mutex> l(m_);
    played_.push_back(path);
    return true;
  }
  Texts Played() {
    std::lock_guard<std::mutex> l(m_);
    return played_;
  }

 private:
  std::mutex m_;
  Texts played_;
};

std::string MakeDir(const std::string& path) {
  mkdir(path.c_str(), 0700);
  return path;
}

std::string Param(const wtest::LocalHttpServer::Request& r, const std::string& name) {
  for (const auto& [k, v] : r.params)
    if (k == name) return v;
  return "<none>";
}

class EndToEnd : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("no_proxy", "127.0.0.1", 1);
    WarnActTestAccess::SetWorkerFactory(MakeChannelWorkerFactory());
    vxwarn::SetSoundPlayer(player_);
    const std::string ini = folder_.File("WattloreSE.ini");
    for (const auto& [section, key, value] : std::initializer_list<std::tuple<const char*, const char*, std::string>>{
             {"BASE", "IsWarnWnd", "1"},
             {"BASE", "IsSound", "1"},
             {"BASE", "IsNetSend", "1"},
             {"NetSend", "Host", "127.0.0.1"},
             {"NetSend", "Port", std::to_string(netSend_.Port())},
             {"SMS", "IsSms", "1"},
             {"SMS", "ByGSM", "1"},
             {"SMS", "GateWay", gateway_.Authority()},
             {"SMS", "LoginUser", "ops"},
             {"SMS", "bIsURL", "1"},
             {"SMS", "LoginExt", "sms/send?u=%s&p=%s&to=%s&t=%s"},
             {"Email", "IsEmail", "1"},
             {"Email", "Smtp", "127.0.0.1"},
             {"Email", "SmtpPort", std::to_string(smtp_.Port())},
             {"Email", "SendMailBox", "alarm@site.test"},
             {"ServiceCrisis", "bIsAC", "0"},  // the crisis library is told, the computer stays up
         })
      vxp::ini::WriteString(ini, section, key, value);
    ASSERT_EQ(Sql("UPDATE t_ambrel SET ab_crisis = 1 WHERE ab_id = 1;"
                  "UPDATE t_warndefine SET wd_cancelenable = 1, wd_soundfile = 'mains.wav', "
                  "wd_soundfile2 = 'restored.wav' WHERE wd_id = 6 AND ab_t_id = 1;"
                  "DELETE FROM t_userwarn;"
                  "INSERT INTO t_userwarn (uw_id, wt_id, uw_target) VALUES (1, 5, '13800001111'), "
                  "(2, 6, 'ops@site.test')"),
              "");
    ASSERT_EQ(crisis_.InitEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE),
              1);
  }
  void TearDown() override {
    ModuleTest::TearDown();
    vxwarn::SetSoundPlayer(nullptr);
  }

  // The alarm window's rows once `n` are there; the window runs on this thread.
  std::deque<tagWARN_ROW> Rows(size_t n) {
    CWarnListWindow* window = WarnActTestAccess::AlarmWindow(*act_);
    if (!window) return {};
    wtest::WaitFor([&] {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      return window->Model().Rows().size() >= n;
    });
    return window->Model().Rows();
  }

  wtest::LocalHttpServer gateway_{MakeDir(folder_.File("gateway/"))};
  wtest::LocalSmtpServer smtp_{MakeDir(folder_.File("smtp/"))};
  wtest::UdpInbox netSend_;
  std::shared_ptr<RecordingPlayer> player_ = std::make_shared<RecordingPlayer>();
  Listener crisis_{Listener::kWithoutStartTimes};
};

TEST_F(EndToEnd, AlarmAndItsCancelReachEveryChannel) {
  Start();
  ASSERT_TRUE(crisis_.WaitCount(1));  // the crisis settings
  const std::string sounds = folder_.Path() + "sound/";
  struct Step {
    int status;
    UINT crisisId;
    int crisisValue;
    const char* text;
    std::string sound;
  } steps[] = {
      {1, MSGID_CRISIS_AC_FAIL, 1, "Mains failure", sounds + "mains.wav"},
      {0, MSGID_CRISIS_CANCEL, 0, "Mains restored", sounds + "restored.wav"},
  };
  size_t n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    ++n;
    Send(One(1, 6, s.status));

    ASSERT_TRUE(crisis_.WaitCount(n + 1));
    const CVxkDataGroup trigger = crisis_.Groups()[n];
    ASSERT_EQ(trigger.GetSize(), 1);
    EXPECT_EQ(trigger.GetID(0), s.crisisId);
    EXPECT_EQ(trigger.GetAt(0).Get_int(), s.crisisValue);

    const std::string text = std::string("Device name:UPS-A(Device code:101) ") + s.text;
    auto requests = gateway_.Requests(n);
    ASSERT_EQ(requests.size(), n);
    EXPECT_EQ(requests[n - 1].line.substr(0, 14), "GET /sms/send?") << "the gateway template was not used";
    EXPECT_EQ(Param(requests[n - 1], "t"), ":" + text);
    EXPECT_EQ(Param(requests[n - 1], "to"), "13800001111");

    // The messenger record: sender (cut to its job field), "*" for every computer, the
    // text, each with its zero byte; the worker names "*" as its host, which adds the
    // zero byte of a named host.
    const std::string sender = ("HostName:" + HostName()).substr(0, sizeof(tagWARN_MSG_JOB::szFrom) - 1);
    EXPECT_EQ(netSend_.Received(1), Texts{sender + std::string(1, '\0') + "*" + std::string(1, '\0') + text +
                                          std::string(2, '\0')});

    auto mails = smtp_.Messages(n);
    ASSERT_EQ(mails.size(), n);
    EXPECT_EQ(mails[n - 1].rcptTo, Texts{"ops@site.test"});
    EXPECT_EQ(mails[n - 1].subject, std::string(":") + s.text);
    EXPECT_EQ(mails[n - 1].text.substr(0, text.size()), text);

    ASSERT_TRUE(wtest::WaitFor([&] {
      Texts p = player_->Played();
      return !p.empty() && p.back() == s.sound;
    })) << "last sound: " << (player_->Played().empty() ? "none" : player_->Played().back());

    auto rows = Rows(n);
    ASSERT_EQ(rows.size(), n);
    EXPECT_EQ(rows.front().text[WARN_COL_CODE], "101");
    EXPECT_EQ(rows.front().text[WARN_COL_NAME], "UPS-A");
    EXPECT_EQ(rows.front().text[WARN_COL_TEXT], s.text);
  }
  // The SMS worker made anew, as after the settings dialog, keeps using the template.
  Send(One(0, MSGID_SET_SMS_RESET, 0));
  Send(One(1, 6, 1));
  auto requests = gateway_.Requests(3);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].line.substr(0, 14), "GET /sms/send?") << "the gateway template was lost";
  EXPECT_TRUE(watch_.Contains("*******************Send SMS Succes!"));
  EXPECT_TRUE(watch_.Contains("send email alert succeed!"));
  EXPECT_TRUE(watch_.Contains("send net alert succeed!"));
}

}  // namespace
}  // namespace warntest
