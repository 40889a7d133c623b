#include <gtest/gtest.h>
#include <sys/stat.h>

#include "VxCrisis/CrisisChannel.h"
#include "VxPlatform/NamedObject.h"
#include "WarnActTestSupport.h"

namespace warntest {
namespace {

using StartFailure = WarnActTest;

TEST_F(StartFailure, CrisisLibraryThatCannotStartStopsTheModule) {
  WarnActTestAccess::SetWorkerFactory(std::make_shared<RecordingFactory>(rec_));
  ASSERT_EQ(mkdir(vxp::ObjectPath(CRISIS_CHANNEL_SERVICE).c_str(), 0700), 0);
  {
    CVxWarnAct act;
    EXPECT_EQ(act.InitWarnAct(), 0);
    EXPECT_EQ(WarnActTestAccess::Engine(act), nullptr);
  }
  rmdir(vxp::ObjectPath(CRISIS_CHANNEL_SERVICE).c_str());
  EXPECT_EQ(rec_->created[SMS], 0);
  WarnActTestAccess::SetWorkerFactory(nullptr);
}

TEST_F(StartFailure, DatabaseThatCannotBeReached) {
  WarnActTestAccess::SetWorkerFactory(std::make_shared<RecordingFactory>(rec_));
  {
    CVxWarnAct act;  // no [DATABASE] settings at all
    EXPECT_EQ(act.InitWarnAct(), 0);
  }
  EXPECT_TRUE(watch_.Contains("初始化数据失败！"));
  EXPECT_TRUE(watch_.Contains("DateBase Connect Fail!"));
  EXPECT_EQ(rec_->created[SMS], 0);
  WarnActTestAccess::SetWorkerFactory(nullptr);
}

using Caches = ModuleTest;

TEST_F(Caches, LoadedAtStartWithTheFirstLiveCrisisAdapter) {
  ASSERT_EQ(Sql("UPDATE t_ambrel SET ab_crisis = 1 WHERE ab_id IN (2, 3, 4)"), "");  // 4 is removed
  Listener crisis{Listener::kWithoutStartTimes};
  ASSERT_EQ(crisis.InitEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE), 1);
  Start();
  auto dev = WarnActTestAccess::Device(*engine_, 1);
  ASSERT_TRUE(dev);
  EXPECT_EQ(dev->ab_name, "UPS-A");
  EXPECT_EQ(dev->ab_code, "101");
  EXPECT_EQ(dev->ab_ip, "127.0.0.11");
  EXPECT_EQ(dev->ab_t_id, 1);
  EXPECT_TRUE(WarnActTestAccess::Device(*engine_, 3));
  EXPECT_FALSE(WarnActTestAccess::Device(*engine_, 4));
  auto def = WarnActTestAccess::Define(*engine_, 1, 6);
  ASSERT_TRUE(def);
  EXPECT_EQ(def->wd_warncontent, "Mains failure");
  EXPECT_EQ(def->wd_warntime, 3);
  EXPECT_EQ(def->wd_spacetime, 5);
  auto receivers = WarnActTestAccess::Receivers(*engine_);
  ASSERT_EQ(receivers.size(), 1u);
  EXPECT_EQ(receivers[1].wt_id, 6);
  EXPECT_EQ(receivers[1].uw_target, "duty@example.invalid");
  EXPECT_EQ(WarnActTestAccess::CrisisDevice(*engine_), 2);
  EXPECT_EQ(WarnActTestAccess::CrisisDefines(*engine_), (std::map<UINT, int>{{WarnDefineKey(1, 6), 1}}));

  // The crisis settings, without a [ServiceCrisis] section.
  ASSERT_TRUE(crisis.WaitCount(1));
  const CVxkDataGroup g = crisis.Groups()[0];
  const std::vector<std::tuple<UINT, BYTE, int>> expected = {
      {MSGID_CRISIS_MANAGED, RD_BYTE, 0},      {MSGID_CRISIS_ACTTYPE, RD_BYTE, 0},
      {MSGID_CRISIS_IS_AC, RD_BYTE, 1},        {MSGID_CRISIS_IS_BATLOW, RD_BYTE, 1},
      {MSGID_CRISIS_IS_UPSOFF, RD_BYTE, 1},    {MSGID_CRISIS_AC_DELAY, RD_UINT, 60},
      {MSGID_CRISIS_BATLOW_DELAY, RD_UINT, 60}, {MSGID_CRISIS_UPSOFF_DELAY, RD_UINT, 60},
      {MSGID_CRISIS_AUTOSAVE, RD_BYTE, 1}};
  ASSERT_EQ(g.GetSize(), static_cast<int>(expected.size()));
  for (int i = 0; i < g.GetSize(); ++i) {
    EXPECT_EQ(g.GetID(i), std::get<0>(expected[i])) << i;
    EXPECT_EQ(g.GetAt(i).GetType(), std::get<1>(expected[i])) << i;
    EXPECT_EQ(g.GetAt(i).Get_int(), std::get<2>(expected[i])) << i;
  }
}

TEST_F(Caches, FollowDeviceAndReceiverMessages) {
  Start();
  // A device never loaded is created; without code and name they stay empty.
  CVxkDataGroup add;
  add.Add(12, VxSystemID(9, MSGID_DEV_TYPE));
  add.Add("127.0.0.19", VxSystemID(9, MSGID_DEV_IP));
  add.Add(0, VxSystemID(9, MSGID_DEV_MODIFY));
  Send(add);
  auto dev = WarnActTestAccess::Device(*engine_, 9);
  ASSERT_TRUE(dev);
  EXPECT_EQ(dev->ab_t_id, 12);
  EXPECT_EQ(dev->ab_code, "");
  Send(One(9, MSGID_DEV_DELETE, 0));
  EXPECT_FALSE(WarnActTestAccess::Device(*engine_, 9));

  struct Case {
    const char* what;
    UINT code;
    int uwId;
    int wtId;            // -1: no 0x1041 item
    const char* target;  // null: no 0x1042 item
    std::map<int, std::string> expected;  // uw_id -> target
  } cases[] = {
      {"added", MSGID_RECEIVER_ADD, 5, 5, "13900000000", {{1, "duty@example.invalid"}, {5, "13900000000"}}},
      {"changed", MSGID_RECEIVER_MODIFY, 5, 4, "555", {{1, "duty@example.invalid"}, {5, "555"}}},
      {"without its target", MSGID_RECEIVER_ADD, 6, 5, nullptr, {{1, "duty@example.invalid"}, {5, "555"}}},
      {"without its channel", MSGID_RECEIVER_ADD, 7, -1, "x", {{1, "duty@example.invalid"}, {5, "555"}}},
      {"removed", MSGID_RECEIVER_DELETE, 1, -1, nullptr, {{5, "555"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVxkDataGroup g;
    if (c.wtId >= 0) g.Add(c.wtId, VxSystemID(0, MSGID_RECEIVER_TYPE));
    if (c.target) g.Add(c.target, VxSystemID(0, MSGID_RECEIVER_TARGET));
    g.Add("memo", VxSystemID(0, MSGID_RECEIVER_MEMO));
    g.Add(c.uwId, VxSystemID(0, c.code));
    Send(g);
    std::map<int, std::string> got;
    for (const auto& [id, r] : WarnActTestAccess::Receivers(*engine_)) got[id] = r.uw_target;
    EXPECT_EQ(got, c.expected);
  }
  EXPECT_EQ(WarnActTestAccess::Receivers(*engine_)[5].wt_id, 4);
}

TEST_F(Caches, DefinitionEditsAreReadFromTheDatabase) {
  Start();
  ASSERT_EQ(Sql("UPDATE t_warndefine SET wd_enable = 0, wd_warncontent = 'Mains lost', wd_soundfile = 'lost.wav', "
                "wd_warntime = 2, wd_spacetime = 9 WHERE wd_index = 1"),
            "");
  // The editor's group: its fields, then 0x1048 with the row's wd_index. The texts and
  // sound files come from the row.
  CVxkDataGroup edit;
  edit.Add(6, VxSystemID(0, 0x1090));
  edit.Add(1, VxSystemID(0, 0x1091));
  edit.Add(1, VxSystemID(0, 0x1092));  // stale: the row says 0
  edit.Add(2, VxSystemID(0, 0x109A));
  edit.Add(9, VxSystemID(0, 0x109B));
  edit.Add(1, VxSystemID(0, MSGID_DEFINE_ENABLE));
  Send(edit);
  auto def = WarnActTestAccess::Define(*engine_, 1, 6);
  ASSERT_TRUE(def);
  EXPECT_EQ(def->wd_enable, 0);
  EXPECT_EQ(def->wd_warncontent, "Mains lost");
  EXPECT_EQ(def->wd_soundfile, "lost.wav");
  EXPECT_EQ(def->wd_warntime, 2);
  EXPECT_EQ(def->wd_spacetime, 9);

  // Switched on in the list: the group holds 0x1048 alone.
  ASSERT_EQ(Sql("UPDATE t_warndefine SET wd_enable = 1 WHERE wd_index = 1"), "");
  Send(One(0, MSGID_DEFINE_ENABLE, 1));
  EXPECT_EQ(WarnActTestAccess::Define(*engine_, 1, 6)->wd_enable, 1);
}

TEST_F(Caches, AcknowledgementStopsTheRepeatsAndUpdatesTheDefinition) {
  Start();
  Send(One(1, 6, 1));
  ASSERT_TRUE(engine_->Scheduler()->GetEntry(1, 6));
  Send(One(1, MSGID_WARN_CONFIRM, 6));
  EXPECT_FALSE(engine_->Scheduler()->GetEntry(1, 6));
  EXPECT_EQ(WarnActTestAccess::Define(*engine_, 1, 6)->wd_warncontent, "Mains failure");

  // An acknowledgement that carries the definition's fields updates it from its row.
  ASSERT_EQ(Sql("UPDATE t_warndefine SET wd_warncontent = 'Mains lost', wd_warntime = 4 WHERE wd_index = 1"), "");
  Send(One(1, 6, 1));
  CVxkDataGroup ack;
  ack.Add(6, VxSystemID(0, 0x1090));
  ack.Add(1, VxSystemID(0, 0x1091));
  ack.Add(6, VxSystemID(1, MSGID_WARN_CONFIRM));
  Send(ack);
  EXPECT_FALSE(engine_->Scheduler()->GetEntry(1, 6));
  auto def = WarnActTestAccess::Define(*engine_, 1, 6);
  ASSERT_TRUE(def);
  EXPECT_EQ(def->wd_warncontent, "Mains lost");
  EXPECT_EQ(def->wd_warntime, 4);
}

TEST_F(Caches, AlarmStatesThatAreNotTaken) {
  Start();
  struct Case {
    const char* what;
    std::function<void()> send;
  } cases[] = {
      {"a text item", [&] {
         CVxkDataGroup g;
         g.Add("1", VxSystemID(1, 6));
         Send(g);
       }},
      {"code 0", [&] { Send(One(1, 0, 1)); }},
      {"code 1000", [&] { Send(One(1, 1000, 1)); }},
      {"another kind", [&] {
         CVxkDataGroup g;
         g.Add(1, VxMakeDataID(1, DATA_KIND_MEASURE, 6));
         Send(g);
       }},
      {"before the module is ready", [&] {
         WarnActTestAccess::SetReady(*engine_, false);
         Send(One(1, 6, 1));
         WarnActTestAccess::SetReady(*engine_, true);
       }},
      {"after CloseWarnAct", [&] {
         act_->CloseWarnAct();
         Send(One(1, 6, 1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.send();
    EXPECT_EQ(rec_->Jobs(), 0u);
    EXPECT_FALSE(engine_->Scheduler()->GetEntry(1, 6));
  }
}

// An adapter's reply holds nothing for the engine: it is passed over, never handled.
TEST_F(Caches, AdapterRepliesAreNotTaken) {
  Start();
  const int before = WarnActTestAccess::Handled(*engine_);
  CVxkDataGroup reply;
  for (UINT code = 1; code <= 20; ++code) reply.Add(int(code), VxMakeDataID(1, DATA_KIND_MEASURE, code));
  reply.Add(0, VxSystemID(1, 0x1005));  // the link state
  Send(reply);
  Send(One(0, MSGID_SET_ISSMS, 2));  // taken: no switch value, so no effect
  EXPECT_EQ(WarnActTestAccess::Handled(*engine_), before + 1);
}

}  // namespace
}  // namespace warntest
