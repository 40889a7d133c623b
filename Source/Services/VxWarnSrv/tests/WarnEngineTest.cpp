// The alarm engine on a real channel against the test database: state changes and
// their counts, masks, limits, device and area notices, delayed definitions.
#include <atomic>

#include "WarnSrvTestSupport.h"

namespace {

using namespace warntest;
using namespace std::chrono_literals;

class WarnEngineTest : public WarnDbTest {
 protected:
  void Start(int power = 0, int signal = 0) {
    WriteOptions(power, signal);
    barrier_ = false;
    engine_ = std::make_unique<CMsgEngine>();
    engine_->SetClock([this] { return WarnClock::time_point(now_.load()); });
    ASSERT_EQ(engine_->Open(channel_.c_str(), 1000), 1);
    peer_ = std::make_unique<Peer>(channel_);
    ASSERT_TRUE(peer_->ok());
    ASSERT_EQ(LoadEngine(*engine_), 1);
  }
  void TearDown() override {
    engine_.reset();
    peer_.reset();
  }
  template <typename T = int>
  void Send(std::initializer_list<std::pair<UINT, T>> items) {
    ASSERT_EQ(peer_->Send(Group<T>(items)), 1);
  }
  void Send(const CVxkDataGroup& g) { ASSERT_EQ(peer_->Send(g), 1); }
  Items Take(size_t n) { return peer_->Take(n); }
  // Everything sent before now is in: alarm 2 of device 1 (information, not counted)
  // answers a toggle, and nothing may come before that answer.
  void ExpectNothingMore() {
    barrier_ = !barrier_;
    Send({{M(1, 0x8002), barrier_ ? 1 : 0}});
    EXPECT_EQ(Take(1), (Items{Status(1, 2, barrier_ ? 1 : 0)}));
  }
  void At(WarnClock::duration t) { now_ = t; }
  CVxkDataGroup DeviceRecord(int device, UINT command, std::initializer_list<std::pair<UINT, int>> ints,
                             const char* ip = nullptr) {
    CVxkDataGroup g;
    for (auto [code, v] : ints) {
      if (code == MSGID_DEV_SIGNALMASK)
        g.Add_DWORD(DWORD(v), F(device, code));
      else
        g.Add(v, F(device, code));
    }
    if (ip) g.Add(ip, F(device, MSGID_DEV_IP));
    g.Add(0, F(device, command));
    return g;
  }

  std::atomic<WarnClock::duration> now_{1h};
  std::unique_ptr<CMsgEngine> engine_;
  std::unique_ptr<Peer> peer_;
  wtest::WatchCapture watch_;
  bool barrier_ = false;
};

TEST_F(WarnEngineTest, ARaiseSendsTheStateThenTheAreaCountsThenTheDeviceCount) {
  Start();
  // Device 5 lies in 3002, under 3001, under the root; alarm 4 is level 3.
  Send({{M(5, 0x8005), 1}});
  EXPECT_EQ(Take(4), (Items{Status(5, 4, 1), Count(3002, 65536), Count(3001, 65536), Count(5, 65536)}));
  ExpectNothingMore();  // nothing for 3000

  // Information (level 1) sends its state only.
  Send({{M(5, 0x8002), 1}});
  EXPECT_EQ(Take(1), (Items{Status(5, 2, 1)}));
  ExpectNothingMore();

  // A level-4 alarm in the same area adds to byte 3.
  Send({{M(5, 0x8004), 1}});
  EXPECT_EQ(Take(4), (Items{Status(5, 3, 1), Count(3002, 0x01010000), Count(3001, 0x01010000), Count(5, 0x01010000)}));
  Send({{M(5, 0x8005), 0}, {M(5, 0x8004), 0}});
  EXPECT_EQ(Take(8), (Items{Status(5, 3, 0), Count(3002, 0x00010000), Count(3001, 0x00010000), Count(5, 0x00010000),
                            Status(5, 4, 0), Count(3002, 0), Count(3001, 0), Count(5, 0)}));
  // A device directly under the root: device 1 lies in 3001.
  Send({{M(1, 0x8005), 1}});
  EXPECT_EQ(Take(3), (Items{Status(1, 4, 1), Count(3001, 65536), Count(1, 65536)}));
}

TEST_F(WarnEngineTest, ConditionsFromSeparateMessagesAndAContinuedAlarm) {
  Start();
  // Alarm 12: battery voltage below 2000 while the mains has failed.
  Send({{M(5, 6), 1900}});
  ExpectNothingMore();
  Send({{M(5, 0x8007), 1}});
  EXPECT_EQ(Take(8), (Items{Status(5, 6, 1), Count(3002, 0x01000000), Count(3001, 0x01000000), Count(5, 0x01000000),
                            Status(5, 12, 1), Count(3002, 0x02000000), Count(3001, 0x02000000), Count(5, 0x02000000)}));
  Send({{M(5, 6), 2100}});
  EXPECT_EQ(Take(4), (Items{Status(5, 12, 0), Count(3002, 0x01000000), Count(3001, 0x01000000), Count(5, 0x01000000)}));

  // Alarm 17 (wd_continue 1) is raised once, counts nothing and is never cancelled.
  Send({{M(5, 0x801F), 1}});
  EXPECT_EQ(Take(1), (Items{Status(5, 17, 1)}));
  Send({{M(5, 0x801F), 0}});
  Send({{M(5, 0x801F), 1}});
  ExpectNothingMore();
}

TEST_F(WarnEngineTest, WhatIsNotJudged) {
  Start();
  // A rating (kind 5) never reaches a process.
  Send({{VxMakeDataID(5, DATA_KIND_RATING, 0x8005), 1}});
  ExpectNothingMore();
  // A value the adapter marked invalid in the same group does not hold.
  Send({{M(5, 0x7701), 0}, {M(5, 0x8005), 1}});
  ExpectNothingMore();
  Send({{M(5, 0x7701), 1 << 5}});
  EXPECT_EQ(Take(1), (Items{Status(5, 4, 1)}));
  Take(3);
  // An unknown device: a watch line and nothing else.
  Send({{M(77, 0x8005), 1}, {M(77, 0x8004), 1}});
  ExpectNothingMore();
  EXPECT_EQ(watch_.Count("Error not exist device! nDeviceID:77"), 1u);
  // A device whose type has no definition gets no process: device 3 (battery monitor).
  Send({{M(3, 0x8005), 1}});
  ExpectNothingMore();
  EXPECT_TRUE(watch_.Contains("Error not exist device! nDeviceID:3"));
}

TEST_F(WarnEngineTest, SwitchAndSignalMasksFromTheDeviceTables) {
  struct Case {
    int power, signal;
    std::vector<int> raised;  // of the values below, in wd_id order
  };
  // Device 5: switch 3 unused, switch 1 carries sensor 2; signal 2 in use.
  const Case cases[] = {
      {0, 0, {13, 14, 15, 991}},
      {1, 0, {15, 991}},
      {0, 1, {13, 14, 15, 991}},
      {1, 1, {15, 991}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("power " + std::to_string(c.power) + " signal " + std::to_string(c.signal));
    Start(c.power, c.signal);
    Send({{M(5, 217), 0}, {M(5, 0x8082), 1}, {M(5, 0x8F81), 1}, {M(5, 128), 1500}});
    Items got = Take(c.raised.size() * 4);
    std::vector<int> raised;
    for (const Item& i : got)
      if (VxDataCode(i.id) < 1000 && i.value == 1) raised.push_back(int(VxDataCode(i.id)));
    EXPECT_EQ(raised, c.raised);
    ExpectNothingMore();
    auto view = WarnSrvTestAccess::Device(*engine_, 5);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->dwPowerSwitchMask, c.power ? 0x0300000Bu : 0u);
    EXPECT_EQ(view->dwSignalMask, c.signal ? 0x3u : 0u);
    TearDown();
  }
}

TEST_F(WarnEngineTest, ALimitChangesExactlyItsConditions) {
  Start();
  std::map<int, std::vector<tagWarnCond>> before;
  for (int index = 0; index < 50; ++index)
    if (auto c = WarnSrvTestAccess::Conds(*engine_, index)) before[index] = *c;
  ASSERT_EQ(before.size(), 31u);

  Send<float>({{F(0, MSGID_ENVI_LIMIT3), 35.5f}});
  ExpectNothingMore();
  // 991 (humidity 2) and 961 (humidity 1) of types 1 and 10.
  const std::map<int, int> changed = {{27, 128}, {31, 126}, {40, 128}, {41, 126}};
  for (auto& [index, conds] : before) {
    auto now = WarnSrvTestAccess::Conds(*engine_, index);
    ASSERT_TRUE(now);
    auto it = changed.find(index);
    if (it == changed.end()) {
      EXPECT_EQ(now->size(), conds.size()) << index;
      for (size_t i = 0; i < conds.size() && i < now->size(); ++i)
        EXPECT_EQ((*now)[i].wc_value1, conds[i].wc_value1) << index;
      continue;
    }
    ASSERT_EQ(now->size(), 1u) << index;
    EXPECT_EQ((*now)[0].p_id, it->second);
    EXPECT_EQ((*now)[0].wc_value1, 35.5f) << index;
    EXPECT_EQ((*now)[0].wc_value2, 0.0f) << index;
  }
  // The next evaluation uses it: 40 < 35 no longer, 30 < 35 does.
  Send({{M(5, 128), 40}});
  ExpectNothingMore();
  Send({{M(5, 128), 30}});
  EXPECT_EQ(Take(4), (Items{Status(5, 991, 1), Count(3002, 0x100), Count(3001, 0x100), Count(5, 0x100)}));
}

TEST_F(WarnEngineTest, ADeviceMovedToAnotherAreaTakesItsCounts) {
  Start();
  Send({{M(5, 0x8005), 1}, {M(5, 0x8004), 1}});  // levels 3 and 4
  Take(8);
  // A new address and a new area in one record: both take effect.
  Send(DeviceRecord(5, MSGID_DEV_MODIFY, {{MSGID_DEV_AREA, 3003}, {MSGID_DEV_TYPE, 1}}, "127.0.0.25"));
  EXPECT_EQ(Take(3), (Items{Count(3002, 0), Count(3001, 0), Count(3003, 0x01010000)}));
  ExpectNothingMore();
  Send({{M(5, 0x8005), 0}});
  EXPECT_EQ(Take(3), (Items{Status(5, 4, 0), Count(3003, 0x01000000), Count(5, 0x01000000)}));

  // An area added under 3003 counts for the devices moved into it.
  Send({{F(3010, MSGID_AREA_PARENT), 3003}, {F(3010, MSGID_AREA_ADD), 0}});
  Send(DeviceRecord(5, MSGID_DEV_MODIFY, {{MSGID_DEV_AREA, 3010}}));
  EXPECT_EQ(Take(3), (Items{Count(3003, 0), Count(3010, 0x01000000), Count(3003, 0x01000000)}));
  // A removed area counts no more; the walk ends there.
  Send({{F(3010, MSGID_AREA_DELETE), 0}});
  Send({{M(5, 0x8004), 0}});
  EXPECT_EQ(Take(2), (Items{Status(5, 3, 0), Count(5, 0)}));
  ExpectNothingMore();
}

TEST_F(WarnEngineTest, ARemovedDeviceCancelsItsRaisedAlarms) {
  Start();
  Send({{M(5, 0x8005), 1}, {M(5, 0x8004), 1}, {M(5, 0x801F), 1}});
  Take(9);
  Send({{F(5, MSGID_DEV_DELETE), 0}});
  EXPECT_EQ(Take(9), (Items{Status(5, 3, 0), Count(3002, 0x00010000), Count(3001, 0x00010000), Count(5, 0x00010000),
                            Status(5, 4, 0), Count(3002, 0), Count(3001, 0), Count(5, 0), Status(5, 17, 0)}));
  Send({{M(5, 0x8005), 1}});
  ExpectNothingMore();
  EXPECT_TRUE(watch_.Contains("Error not exist device! nDeviceID:5"));

  // A later device with the number starts with nothing raised; it starts from the
  // latest values on the channel.
  Send(DeviceRecord(5, MSGID_DEV_ADD, {{MSGID_DEV_TYPE, 1}, {MSGID_DEV_AREA, 3003}}));
  EXPECT_EQ(Take(7), (Items{Status(5, 3, 1), Count(3003, 0x01000000), Count(5, 0x01000000), Status(5, 4, 1),
                            Count(3003, 0x01010000), Count(5, 0x01010000), Status(5, 17, 1)}));
  ExpectNothingMore();
}

TEST_F(WarnEngineTest, DeviceChangesTakeEffectAtOnce) {
  Start(1, 1);
  // A new signal mask drops signal 2 from now on; the switch mask follows it.
  Send(DeviceRecord(5, MSGID_DEV_MODIFY, {{MSGID_DEV_SIGNALMASK, 0x1}}));
  Send({{M(5, 0x8F81), 1}});
  ExpectNothingMore();
  auto view = WarnSrvTestAccess::Device(*engine_, 5);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->dwSignalMask, 0x1u);
  EXPECT_EQ(view->dwPowerSwitchMask, 0x1u);

  // Another type: the old type's raised alarms end, the new type's definitions judge
  // the values the device already has.
  Send({{M(5, 0x8005), 1}, {M(5, 0x8004), 1}});
  Take(8);
  Send(DeviceRecord(5, MSGID_DEV_MODIFY, {{MSGID_DEV_TYPE, 10}}));
  EXPECT_EQ(Take(12), (Items{Status(5, 3, 0), Count(3002, 0x00010000), Count(3001, 0x00010000), Count(5, 0x00010000),
                             Status(5, 4, 0), Count(3002, 0), Count(3001, 0), Count(5, 0),  //
                             Status(5, 4, 1), Count(3002, 65536), Count(3001, 65536), Count(5, 65536)}));
  view = WarnSrvTestAccess::Device(*engine_, 5);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->nType, 10);
  EXPECT_EQ(view->warnIDs, (std::vector<int>{4, 961, 991, 992}));
  EXPECT_EQ(view->dwSignalMask, 0u) << "type 10 has no signal rows";
  EXPECT_EQ(view->dwPowerSwitchMask, 0u) << "switches only on type 1";

  // A device added at run time takes the record's mask.
  Send(DeviceRecord(9, MSGID_DEV_ADD, {{MSGID_DEV_TYPE, 1}, {MSGID_DEV_AREA, 3003}, {MSGID_DEV_SIGNALMASK, 0x2}}));
  Send({{M(9, 0x8F81), 1}, {M(9, 217), 0}});
  EXPECT_EQ(Take(3), (Items{Status(9, 15, 1), Count(3003, 65536), Count(9, 65536)}));
  ExpectNothingMore();
}

TEST_F(WarnEngineTest, ThreeHundredAlarmsOfOneLevelInOneAreaReport255) {
  // Devices 100 to 399 of type 20 in 3003, each with one level-2 definition.
  std::string sql =
      "INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id) VALUES (100, 1, 6, 20, 20);"
      "INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, dt_id, wd_level) VALUES (100, 1, 20, 20, 2);"
      "INSERT INTO t_warncond (wd_id, p_index, wc_mask, wc_value1) VALUES (1, 100, 5, 1);"
      "INSERT INTO t_ambrel (ab_id, ab_code, ab_t_id, a_id, ab_ip) VALUES ";
  for (int d = 100; d < 400; ++d)
    sql += "(" + std::to_string(d) + "," + std::to_string(d) + ",20,3003,'127.0.1.1')" + (d < 399 ? "," : ";");
  ASSERT_EQ(db_->Execute(sql), "");
  Start();
  for (int k = 1; k <= 300; ++k) {
    const int device = 99 + k;
    Send({{M(device, 1), 1}});
    ASSERT_EQ(Take(3), (Items{Status(device, 1, 1), Count(3003, DWORD(std::min(k, 255)) << 8), Count(device, 0x100)}))
        << k;
  }
  // 255 stays until fewer than 255 are raised.
  for (int k = 1; k <= 300; ++k) {
    const int device = 99 + k;
    Send({{M(device, 1), 0}});
    ASSERT_EQ(Take(3), (Items{Status(device, 1, 0), Count(3003, DWORD(std::min(300 - k, 255)) << 8), Count(device, 0)}))
        << k;
  }
}

TEST_F(WarnEngineTest, ADelayedDefinitionIsRaisedAfterItsDelayAndNotBefore) {
  Start();
  At(1h);
  Send({{M(5, 0x8007), 1}});
  EXPECT_EQ(Take(4), (Items{Status(5, 6, 1), Count(3002, 0x01000000), Count(3001, 0x01000000), Count(5, 0x01000000)}));
  At(1h + 29s);
  engine_->CheckDelayed();
  ExpectNothingMore();
  At(1h + 30s);
  engine_->CheckDelayed();
  EXPECT_EQ(Take(4), (Items{Status(5, 20, 1), Count(3002, 0x02000000), Count(3001, 0x02000000), Count(5, 0x02000000)}));
  engine_->CheckDelayed();
  ExpectNothingMore();
  Send({{M(5, 0x8007), 0}});
  EXPECT_EQ(Take(8), (Items{Status(5, 6, 0), Count(3002, 0x01000000), Count(3001, 0x01000000), Count(5, 0x01000000),
                            Status(5, 20, 0), Count(3002, 0), Count(3001, 0), Count(5, 0)}));
  // A break in between starts the delay again.
  At(2h);
  Send({{M(5, 0x8007), 1}});
  Take(4);
  At(2h + 20s);
  Send({{M(5, 0x8007), 0}});
  Take(4);
  At(2h + 25s);
  Send({{M(5, 0x8007), 1}});
  Take(4);
  At(2h + 40s);
  engine_->CheckDelayed();
  ExpectNothingMore();
  At(2h + 55s);
  engine_->CheckDelayed();
  EXPECT_EQ(Take(1), (Items{Status(5, 20, 1)}));
}

// The delayed check sleeps until the deadline the engine names; an evaluation that
// starts a delayed raise tells it so, and a raise sent leaves nothing to wait for.
TEST_F(WarnEngineTest, AStartedDelayNamesItsDeadlineAndWakesTheCheck) {
  Start();
  std::atomic<int> started{0};
  engine_->SetDelayStarted([&] { ++started; });
  At(1h);
  EXPECT_EQ(engine_->NextDelayed(), std::nullopt);
  Send({{M(5, 0x8007), 1}});
  Take(4);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(engine_->NextDelayed(), WarnClock::time_point(1h + 30s));
  At(1h + 10s);
  Send({{M(5, 0x8007), 1}});  // still held: the raise under way goes on
  ExpectNothingMore();
  EXPECT_EQ(started, 1);
  At(1h + 30s);
  engine_->CheckDelayed();
  Take(4);
  EXPECT_EQ(engine_->NextDelayed(), std::nullopt);
}

TEST(DelayedCheckWait, SleepsUntilTheDeadline) {
  const WarnClock::time_point now(1h);
  struct Case {
    const char* name;
    std::optional<WarnClock::time_point> next;
    bool injectedClock;
    int waitMs;
  } cases[] = {
      {"nothing under way: until woken", std::nullopt, false, -1},
      {"nothing under way, injected clock: looks again", std::nullopt, true, 1000},
      {"deadline ahead", now + 90s, false, 90000},
      {"never wakes before the deadline", now + 1500us, false, 2},
      {"deadline ahead, injected clock: at most the interval", now + 90s, true, 1000},
      {"deadline within the interval, injected clock", now + 200ms, true, 200},
      {"overdue, its send failed: again after the interval", now - 1s, false, 1000},
      {"due now", now, false, 1000},
  };
  for (const Case& c : cases) EXPECT_EQ(warnsrv::DelayedCheckWaitMs(c.next, now, 1000, c.injectedClock), c.waitMs) << c.name;
}

TEST_F(WarnEngineTest, AStateThatCouldNotBeSentGoesOutWithTheNextValue) {
  Start();
  std::atomic<int> refuse{1};
  WarnSrvTestAccess::SetSendGate(*engine_, [&refuse](const CVxkDataGroup& g) {
    return !(VxDataCode(g.GetID(0)) < 1000 && refuse.fetch_sub(1) > 0);
  });
  Send({{M(5, 0x8005), 1}});
  ExpectNothingMore();  // the refused status, and no counts without it
  Send({{M(5, 4), 10}});
  EXPECT_EQ(Take(4), (Items{Status(5, 4, 1), Count(3002, 65536), Count(3001, 65536), Count(5, 65536)}));
  WarnSrvTestAccess::SetSendGate(*engine_, nullptr);
}

TEST_F(WarnEngineTest, AProcessStartsFromTheChannelsLatestValues) {
  // Values sent before the engine is there: a measurement of device 5.
  Peer early(channel_);
  ASSERT_TRUE(early.ok());
  ASSERT_EQ(early.Send(Group<int>({{M(5, 0x8005), 1}, {F(5, 0x1005), 1}})), 1);
  Start();
  Send({{M(5, 4), 10}});
  // The measurement is there; the kind-15 link state is not taken from the table.
  EXPECT_EQ(Take(4), (Items{Status(5, 4, 1), Count(3002, 65536), Count(3001, 65536), Count(5, 65536)}));
  ExpectNothingMore();
}

TEST_F(WarnEngineTest, LoadingReportsDefinitionsWithoutConditions) {
  Start();
  // wd_index 36 (alarm 30) has no condition: the 20th definition in wd_id order.
  EXPECT_TRUE(watch_.Contains(",NO=19,Add Fail"));
  EXPECT_FALSE(WarnSrvTestAccess::Conds(*engine_, 36));
}

TEST_F(WarnEngineTest, AFailedConnectionFailsTheLoadAndNamesNoPassword) {
  CMsgEngine engine;
  ASSERT_EQ(engine.Open(channel_.c_str(), 1000), 1);
  EXPECT_EQ(engine.Load(db_->Name().c_str(), server_.Server().c_str(), server_.user.c_str(), "wrong-secret"), 0);
  EXPECT_TRUE(watch_.Contains("DB_NAME:" + db_->Name()));
  for (const std::string& line : watch_.Lines()) EXPECT_EQ(line.find("wrong-secret"), std::string::npos) << line;
}

}  // namespace
