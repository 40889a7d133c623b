// The companion's receiver on the service channel: alarm notices and sounds, the two
// switches, the caches and the quit command.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "MsgEngine.h"
#include "SevUITestSupport.h"
#include "SoundPlayer.h"
#include "VxDB.h"
#include "VxPlatform/Profile.h"
#include "WarnRowModel.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"

namespace {

using Texts = std::vector<std::string>;
constexpr const char* kChannel = "Wattlore2004";
constexpr const char* kTitle = "Window Warning Message";

// Keeps the paths it is asked to play; holds the first play while `hold` is set.
class Player : public vxwarn::ISoundPlayer {
 public:
  bool Play(const std::string& path, const std::atomic<bool>& stop, std::string*) override {
    {
      std::lock_guard<std::mutex> l(m_);
      played_.push_back(path);
    }
    while (hold && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !stop;
  }
  Texts Played() {
    std::lock_guard<std::mutex> l(m_);
    return played_;
  }
  std::atomic<bool> hold{false};

 private:
  std::mutex m_;
  Texts played_;
};

class Engine : public sevui::CMsgEngine {
 public:
  using CMsgEngine::CMsgEngine;
  std::atomic<int> quits{0};

 protected:
  void PostQuit() override { ++quits; }
};

struct Notice {
  WPARAM device;
  LPARAM code;
  bool operator==(const Notice&) const = default;
};

UINT WarnId(UINT device, UINT wdId) { return VxSystemID(device, wdId); }

class Receiver : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    vxwarn::SetSoundPlayer(player_);
    db_ = wtest::FindTestDatabase();
    if (!db_) {
      if (wtest::RunningInCI()) FAIL() << "test database missing";
      GTEST_SKIP() << "no test database";
    }
    schema_ = std::make_unique<wtest::SchemaDatabase>(*db_);
    ASSERT_EQ(schema_->Error(), "");
    // Device 5 has the code 12; alarm 6 of its type plays alarm.wav when raised and
    // restored.wav when it ends, and repeats three times.
    ASSERT_EQ(schema_->Execute("INSERT INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_delflag) VALUES "
                               "(5, 'UPS-12', 12, 1, 3001, 0); "
                               "UPDATE t_warndefine SET wd_soundfile = 'alarm.wav', wd_cancelenable = 1, "
                               "wd_soundfile2 = 'restored.wav' WHERE wd_id = 6 AND ab_t_id = 1"),
              "");
    ASSERT_TRUE(conn_.Connect(schema_->Name().c_str(), db_->Server().c_str(), db_->user.c_str(), db_->password.c_str()));
    SetSwitches(1, 1);
    window_ = vxp::CreateMessageWindow(nullptr, kTitle, [this](HWND h, UINT msg, WPARAM w, LPARAM l) {
      if (msg != WM_WARN_NOTICE) return DefWindowProc(h, msg, w, l);
      notices_.push_back({w, l});
      return LRESULT{0};
    });
    ASSERT_TRUE(window_);
    ASSERT_TRUE(peer_.Open(kChannel));
  }
  void TearDown() override {
    engine_.reset();
    if (window_) DestroyWindow(window_);
    vxwarn::SetSoundPlayer(nullptr);
  }

  void SetSwitches(int warnWnd, int sound) {
    vxp::ini::WriteInt(folder_.File("WattloreSE.ini"), "BASE", "IsWarnWnd", warnWnd);
    vxp::ini::WriteInt(folder_.File("WattloreSE.ini"), "BASE", "IsSound", sound);
  }
  Engine& Start() {
    engine_ = std::make_unique<Engine>(kTitle, &conn_, nullptr);
    EXPECT_EQ(engine_->StartEngine(kChannel, {}, nullptr, 0, 1024, 128), 1);
    return *engine_;
  }
  // Sends the group and waits until the engine has handled it.
  void Send(const CVxkDataGroup& group) {
    const int before = SevUITestAccess::Handled(*engine_);
    ASSERT_EQ(peer_.SendMsg(group, 0), 1);
    ASSERT_TRUE(wtest::WaitFor([&] { return SevUITestAccess::Handled(*engine_) > before; }));
  }
  void SendOne(UINT id, int value) {
    CVxkDataGroup g;
    g.Add(value, id);
    Send(g);
  }
  bool WaitPlayed(size_t n) {
    return wtest::WaitFor([&] { return player_->Played().size() >= n; });
  }
  bool WaitNotices(size_t n) {
    return wtest::SpinUntil([&] { return notices_.size() >= n; });
  }
  Texts PlayedFrom(size_t first) {
    Texts all = player_->Played();
    return Texts(all.begin() + static_cast<long>(std::min(first, all.size())), all.end());
  }
  Texts Sounds(const std::string& code, const std::string& file) {
    Texts t{folder_.File("Number/device.wav")};
    for (char c : code) t.push_back(folder_.File(std::string("Number/") + c + ".wav"));
    t.push_back(folder_.File("sound/" + file));
    return t;
  }

  std::shared_ptr<Player> player_ = std::make_shared<Player>();
  std::optional<wtest::TestDatabase> db_;
  std::unique_ptr<wtest::SchemaDatabase> schema_;
  CVxDB conn_;
  HWND window_ = nullptr;
  std::vector<Notice> notices_;
  sevtest::Peer peer_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(Receiver, RaisedAlarmNotifiesTheWindowAndPlaysDeviceCodeAndAlarmSounds) {
  Start();
  SendOne(WarnId(5, 6), 1);
  ASSERT_TRUE(WaitPlayed(4));
  EXPECT_EQ(player_->Played(), Sounds("12", "alarm.wav"));
  ASSERT_TRUE(WaitNotices(1));
  EXPECT_EQ(notices_.front(), (Notice{5, (1 << 16) | 6}));

  SendOne(WarnId(5, 6), 0);  // the end plays the definition's second sound
  ASSERT_TRUE(WaitPlayed(8));
  EXPECT_EQ(PlayedFrom(4), Sounds("12", "restored.wav"));
  ASSERT_TRUE(WaitNotices(2));
  EXPECT_EQ(notices_.back(), (Notice{5, 6}));
}

TEST_F(Receiver, DisabledDefinitionStillNotifiesButPlaysNothing) {
  ASSERT_EQ(schema_->Execute("UPDATE t_warndefine SET wd_enable = 0 WHERE wd_id = 6"), "");
  Start();
  SendOne(WarnId(5, 6), 1);
  ASSERT_TRUE(WaitNotices(1));
  SendOne(WarnId(5, 6), 0);  // the end is enabled: its sounds are the only ones
  ASSERT_TRUE(WaitPlayed(4));
  ASSERT_TRUE(WaitNotices(2));
  EXPECT_EQ(player_->Played(), Sounds("12", "restored.wav"));
}

TEST_F(Receiver, SoundFileOutsideTheSoundFolderIsRefused) {
  ASSERT_EQ(schema_->Execute("UPDATE t_warndefine SET wd_soundfile = '../../secret.wav' WHERE wd_id = 6"), "");
  Start();
  SendOne(WarnId(5, 6), 1);
  SendOne(WarnId(5, 6), 0);
  ASSERT_TRUE(WaitPlayed(7));
  const Texts end = Sounds("12", "restored.wav");
  Texts expected(end.begin(), end.end() - 1);  // the raised alarm has no third part
  expected.insert(expected.end(), end.begin(), end.end());
  EXPECT_EQ(player_->Played(), expected);
}

TEST_F(Receiver, BusySoundWorkerKeepsTheNewestTwentyJobs) {
  Engine& engine = Start();
  player_->hold = true;
  engine.ExecuteWarn(5, 6, 1);  // four jobs; the worker holds the first
  ASSERT_TRUE(WaitPlayed(1));
  for (int i = 0; i < 6; ++i) engine.ExecuteWarn(5, 6, 1);  // 3 + 24 jobs wait for room
  EXPECT_EQ(SevUITestAccess::SoundsWaiting(engine), 20u);
  player_->hold = false;
  ASSERT_TRUE(WaitPlayed(21));
  Texts queued;
  const Texts step = Sounds("12", "alarm.wav");
  queued.insert(queued.end(), step.begin() + 1, step.end());
  for (int i = 0; i < 6; ++i) queued.insert(queued.end(), step.begin(), step.end());
  Texts expected{step.front()};
  expected.insert(expected.end(), queued.end() - 20, queued.end());
  EXPECT_EQ(player_->Played(), expected);
}

TEST_F(Receiver, SoundSwitchStartsAndStopsTheWorker) {
  struct Case {
    int initial;
    int value;
    bool worker;
  };
  const Case cases[] = {{0, 1, true}, {1, 0, false}, {0, 2, false}, {1, 2, true}, {1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "IsSound " << c.initial << ", message " << c.value);
    SetSwitches(1, c.initial);
    Engine& engine = Start();
    EXPECT_EQ(SevUITestAccess::HasSoundWorker(engine), c.initial == 1);
    SendOne(VxSystemID(0, MSGID_SET_SOUND), c.value);
    EXPECT_EQ(SevUITestAccess::HasSoundWorker(engine), c.worker);
  }
}

TEST_F(Receiver, WindowSwitchGatesTheNotice) {
  Start();
  SendOne(VxSystemID(0, MSGID_SET_WARNWND), 0);
  SendOne(WarnId(5, 6), 1);
  ASSERT_TRUE(WaitPlayed(4));
  SendOne(VxSystemID(0, MSGID_SET_WARNWND), 1);
  SendOne(WarnId(5, 6), 0);
  ASSERT_TRUE(WaitNotices(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(notices_, (std::vector<Notice>{{5, 6}}));  // only the end, after the switch came back
}

TEST_F(Receiver, QuitNeedsLongZeroOfDeviceZero) {
  Engine& engine = Start();
  struct Case {
    const char* what;
    CVxkData item;
    int quits;
  };
  const Case cases[] = {
      {"int 0", CVxkData(0, VxSystemID(0, 0x1080)), 0},
      {"long 1", CVxkData(1L, VxSystemID(0, 0x1080)), 0},
      {"long 0 of device 3", CVxkData(0L, VxSystemID(3, 0x1080)), 0},
      {"long 0", CVxkData(0L, VxSystemID(0, 0x1080)), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVxkDataGroup g;
    g.Add(c.item);
    Send(g);
    EXPECT_EQ(engine.quits.load(), c.quits);
  }
}

TEST_F(Receiver, DeviceAddedAfterTheStartPlaysItsCode) {
  Start();
  CVxkDataGroup added;
  added.Add(7, VxSystemID(7, MSGID_DEV_ADD));
  added.Add(1, VxSystemID(7, MSGID_DEV_TYPE));
  added.Add(3001, VxSystemID(7, MSGID_DEV_AREA));
  added.Add(34, VxSystemID(7, MSGID_DEV_CODE));
  added.Add("UPS-34", VxSystemID(7, MSGID_DEV_NAME));
  Send(added);
  SendOne(WarnId(7, 6), 1);
  ASSERT_TRUE(WaitPlayed(4));
  EXPECT_EQ(player_->Played(), Sounds("34", "alarm.wav"));

  SendOne(VxSystemID(7, MSGID_DEV_DELETE), 7);
  SendOne(WarnId(7, 6), 0);  // a removed device has no sounds; the next alarm's come alone
  SendOne(WarnId(5, 6), 0);
  ASSERT_TRUE(WaitPlayed(8));
  EXPECT_EQ(PlayedFrom(4), Sounds("12", "restored.wav"));
}

TEST_F(Receiver, ConfirmStopsTheRepeatsAndKeepsTheDefinition) {
  Engine& engine = Start();
  SendOne(WarnId(5, 6), 1);
  ASSERT_TRUE(WaitPlayed(4));
  ASSERT_TRUE(engine.Scheduler()->GetEntry(5, 6).has_value());
  SendOne(VxSystemID(5, MSGID_WARN_CONFIRM), 6);
  EXPECT_FALSE(engine.Scheduler()->GetEntry(5, 6).has_value());
  tagWARN_REPEAT rec;
  ASSERT_EQ(engine.GetWarnRepeat(5, 6, &rec), 1);
  EXPECT_EQ(rec.nRepeat, 3);
  EXPECT_EQ(rec.nInterval, 5);
  for (int minute = 0; minute < 6; ++minute) engine.Scheduler()->RepeatPass();
  SendOne(WarnId(5, 6), 0);  // its sounds follow the first four directly
  ASSERT_TRUE(WaitPlayed(8));
  EXPECT_EQ(PlayedFrom(4), Sounds("12", "restored.wav"));
}

TEST_F(Receiver, DefinitionEditKeepsTheSoundFiles) {
  struct Case {
    int enable;
    Texts sounds;
  };
  const Case cases[] = {{1, Sounds("12", "alarm.wav")}, {0, {}}};
  Engine& engine = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enable);
    CVxkDataGroup edit;
    edit.Add(6, VxSystemID(0, MSGID_DEFINE_FIELD1));
    edit.Add(1, VxSystemID(0, MSGID_DEFINE_TYPE));
    edit.Add(c.enable, VxSystemID(0, 0x1092));
    edit.Add(1, VxSystemID(0, 0x1093));
    edit.Add(2, VxSystemID(0, 0x109A));
    edit.Add(10, VxSystemID(0, 0x109B));
    edit.Add(1, VxSystemID(0, MSGID_DEFINE_ENABLE));
    Send(edit);
    tagWARN_REPEAT rec;
    ASSERT_EQ(engine.GetWarnRepeat(5, 6, &rec), 1);
    EXPECT_EQ(rec.nRepeat, 2);
    EXPECT_EQ(rec.nInterval, 10);
    const size_t before = player_->Played().size();
    SendOne(WarnId(5, 6), 1);
    SendOne(WarnId(5, 6), 0);
    ASSERT_TRUE(WaitPlayed(before + c.sounds.size() + 4));
    Texts played = PlayedFrom(before);
    Texts expected = c.sounds;
    for (const auto& s : Sounds("12", "restored.wav")) expected.push_back(s);
    EXPECT_EQ(played, expected);
  }
}

TEST_F(Receiver, OnlyIntStatesOfKindFifteenAreAlarms) {
  Start();
  CVxkDataGroup g;
  g.Add(1, VxMakeDataID(5, 6, 6));            // a measurement of kind 6 with code 6
  g.Add(1L, WarnId(5, 6));                    // a long is no alarm state
  Send(g);
  SendOne(WarnId(5, 6), 0);
  ASSERT_TRUE(WaitPlayed(4));
  ASSERT_TRUE(WaitNotices(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(player_->Played(), Sounds("12", "restored.wav"));
  EXPECT_EQ(notices_, (std::vector<Notice>{{5, 6}}));
}

TEST_F(Receiver, StartAnnouncesTheStatesTheChannelHoldsOnce) {
  CVxkDataGroup states;
  states.Add(1, WarnId(5, 6));
  states.Add(0, WarnId(1, 6));
  states.Add(1, VxMakeDataID(5, 6, 7));  // an adapter value, no state
  ASSERT_EQ(peer_.SendMsg(states, 0), 1);
  Start();
  ASSERT_TRUE(WaitNotices(2));
  QCoreApplication::processEvents();
  std::vector<Notice> got = notices_;
  std::sort(got.begin(), got.end(), [](const Notice& a, const Notice& b) { return a.device < b.device; });
  EXPECT_EQ(got, (std::vector<Notice>{{1, 6}, {5, (1 << 16) | 6}}));
}

}  // namespace
