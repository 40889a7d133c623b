// The agent end to end against a simulated adapter on loopback, with a clock the test
// moves, so countdowns of minutes take a few passes.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "TendrelFixture.h"

namespace {

using ttest::AgentFixture;
using wtest::Bytes;
using wtest::SimItem;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

std::string Msg(int seconds) { return "AC FAIL:System Shutdown after " + std::to_string(seconds) + " Second"; }

class Agent : public AgentFixture {
 protected:
  void Mains(int failed) { sim.SetItems(NET_CMD_QUERY_DATA, {SimItem::Long(1, 23000), SimItem::Short(0x8007, failed)}); }
  // Turn-off commands the adapter received.
  std::vector<wtest::SimDatagram> TurnOffs() {
    std::vector<wtest::SimDatagram> out;
    for (const auto& d : sim.Received())
      if (d.Pdu().Head().CommandId == NET_CMD_CONTROL) out.push_back(d);
    return out;
  }
};

TEST_F(Agent, AdoptsTheHeadTheAdapterAnswers) {
  for (PduMark mark : {NET_HEAD_MARK_A5, NET_HEAD_MARK}) {
    SCOPED_TRACE(int(mark[3]));
    sim.ClearReceived();
    sim.SetAnswerOnlyMark(mark);
    Start();
    Passes(1);
    EXPECT_EQ(agent->m_Udp.gs_PHead, mark);
    sim.ClearReceived();
    Passes(1);
    // Linked: one data query per pass (besides the rating query still due), with the adopted mark.
    int data = 0;
    for (const auto& d : sim.Received()) {
      EXPECT_TRUE(d.Pdu().HasMark(mark));
      data += d.Pdu().Head().CommandId == NET_CMD_QUERY_DATA;
    }
    EXPECT_EQ(data, 1);
    agent.reset();
  }
}

TEST_F(Agent, MainsFailureCountsDownTurnsTheUpsOffAndShutsDown) {
  cfg.nTimeAcFailDelay = 30;
  cfg.nTurnOffUPS = 1;
  cfg.nTurnOffUPSTime = 2;
  Mains(1);
  Start();
  EXPECT_EQ(Passes(10), 4);  // the raise and two more steps reach 0; the next pass shuts down
  EXPECT_EQ(Calls("SendMSG"), (Strings{Msg(20), Msg(10), Msg(0)}));
  EXPECT_EQ(Calls("shutdown"), Strings{"0"}) << "shutdown.sh runs once, without arguments";
  EXPECT_EQ(clock.sleeps, (std::vector<long>{1000, 5000}));

  // The simulated adapter records datagrams on its own thread.
  ASSERT_TRUE(wtest::WaitFor([&] { return TurnOffs().size() >= 2; }));
  auto offs = TurnOffs();
  ASSERT_EQ(offs.size(), 2u);
  for (const auto& d : offs) {
    CVxPduReader r = d.Pdu();
    EXPECT_TRUE(r.HasMark(NET_HEAD_MARK)) << "the adopted head";
    EXPECT_EQ(d.data.size(), 88u);
    NET_PDU_DATA item;
    ASSERT_TRUE(r.Items().Next(item));
    int32_t seconds = 0;
    PduItemValue(item, seconds);
    EXPECT_EQ(item.ParaId, 2);
    EXPECT_EQ(seconds, 120);
  }
  std::string events = EventLog();
  EXPECT_NE(events.find("Received By Tendrel  -->  AC Fail\n"), std::string::npos);
  EXPECT_NE(events.find("./shutdown.sh \"AC Fail:System may be shutdown.\"\n"), std::string::npos);

  EXPECT_EQ(agent->Finish(), 1);
  EXPECT_EQ(folder_.ReadFile("Monitor.pid"), "0");
  EXPECT_LT(shmget(TendrelShmKey(), 0, 0), 0) << "the shared state is removed";
}

TEST_F(Agent, NoTurnOffUnlessConfigured) {
  cfg.nTimeAcFailDelay = 0;  // shuts down on the pass that sees the failure
  Mains(1);
  Start();
  EXPECT_EQ(Passes(3), 1);
  EXPECT_EQ(Calls("shutdown"), Strings{"0"});
  EXPECT_TRUE(TurnOffs().empty());
  EXPECT_EQ(clock.sleeps, std::vector<long>{5000});
}

TEST_F(Agent, MainsReturnBeforeZeroCancels) {
  cfg.nTimeAcFailDelay = 40;
  Mains(1);
  Start();
  Passes(2);
  Mains(0);
  EXPECT_EQ(Passes(10), 10);
  EXPECT_EQ(Calls("SendMSG"), (Strings{Msg(30), Msg(20)}));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("shutdown.calls")));
  EXPECT_EQ(agent->iShutDownCountDown[0], -1);
  EXPECT_NE(EventLog().find("AC NORMAL,Warnning Canceled"), std::string::npos);
}

TEST_F(Agent, DisconnectAfterFourteenSilentPasses) {
  sim.SetAnswerOnlyMark(NET_HEAD_MARK);
  Start();
  Passes(1);
  ASSERT_TRUE(agent->m_Udp.HeadAdopted());
  sim.SetSilent(true);
  agent->Timing().nReceiveWindow = 10ms;
  Passes(13);
  EXPECT_EQ(Shared().sDisConnState, 0);
  EXPECT_NE(log.Text().find("WaitReply fail m_nLinkIndex=13!"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("SendMSG.calls")));
  Passes(1);
  EXPECT_EQ(Shared().sDisConnState, 1);
  EXPECT_EQ(Calls("SendMSG"), Strings{"UPS Adapter No Response, please stop the process!!"});
  EXPECT_NE(EventLog().find("UPS Disconnection"), std::string::npos);

  // Searching again: the next query carries the second mark.
  sim.ClearReceived();
  sim.SetSilent(false);
  agent->Timing().nReceiveWindow = 150ms;
  Passes(1);
  ASSERT_FALSE(sim.Received().empty());
  EXPECT_TRUE(sim.Received()[0].Pdu().HasMark(NET_HEAD_MARK_A5));
  EXPECT_EQ(Shared().sDisConnState, 0);
  EXPECT_NE(EventLog().find("UPS Connection,Warnning Canceled"), std::string::npos);
}

TEST_F(Agent, RepliesFromAnotherAddressOrOutOfOrderAreDropped) {
  sim.SetSilent(true);
  sim.SetItems(NET_CMD_QUERY_DATA, {SimItem::Short(0x8007, 1)});
  Start(50ms);
  Passes(1);
  ASSERT_TRUE(sim.WaitReceived(1));
  auto replyToLast = [&] {
    auto got = sim.Received();
    auto it = std::find_if(got.rbegin(), got.rend(),
                           [](const auto& d) { return d.Pdu().Head().CommandId == NET_CMD_QUERY_DATA; });
    return sim.BuildReply(*it);
  };
  const uint16_t agentPort = sim.Received().back().fromPort;

  // The same reply from another address is not the adapter's and does not count.
  wtest::SimAdapter forger(sim.Address() == "127.0.0.3" ? "127.0.0.4" : "127.0.0.3");
  ASSERT_TRUE(forger.SendTo(replyToLast(), "127.0.0.1", agentPort));
  Passes(1);
  EXPECT_EQ(agent->UPS_Data_tmp.sAcFailState, 0);
  EXPECT_EQ(agent->m_Udp.m_nLinkIndex, 2u);

  // From the adapter but 11 orders behind: refused, though the adapter is alive.
  Bytes stale = replyToLast();
  WriteLE16(stale.data() + NET_OFS_ORDER, WORD(ReadLE16(stale.data() + NET_OFS_ORDER) - 11));
  ASSERT_TRUE(sim.SendTo(stale, "127.0.0.1", agentPort));
  Passes(1);
  EXPECT_EQ(agent->UPS_Data_tmp.sAcFailState, 0);
  EXPECT_FALSE(agent->m_Udp.HeadAdopted());
  EXPECT_EQ(agent->m_Udp.m_nLinkIndex, 0u);
  EXPECT_NE(log.Text().find("out of window"), std::string::npos);

  ASSERT_TRUE(sim.SendTo(replyToLast(), "127.0.0.1", agentPort));
  Passes(1);
  EXPECT_EQ(agent->UPS_Data_tmp.sAcFailState, 1) << "the adapter's reply within the window is taken";
}

TEST_F(Agent, StateChangesAreLoggedInOrder) {
  sim.SetItems(NET_CMD_QUERY_DATA, {SimItem::Short(0x8007, 1), SimItem::Short(0x8005, 1), SimItem::Short(0x8002, 1),
                                    SimItem::Short(0x8004, 1), SimItem::Short(0x8006, 2)});
  cfg.nTimeAcFailDelay = cfg.nUPSFailedDelay = -1;
  Start();
  Passes(1);
  Strings lines = ttest::Lines(EventLog());
  ASSERT_EQ(lines.size(), 5u);
  const char* order[] = {"UPS Fault", "UPS TESTTING", "Battery OK,Warnning Canceled", "AC Fail", "UPS BYPASS"};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(order[i]), std::string::npos) << lines[i];
  EXPECT_FALSE(std::filesystem::exists(folder_.File("SendMSG.calls"))) << "delays of -1 never count down";
}

// Countdown rules, with the states set directly: each case raises causes at given passes.
TEST_F(Agent, CountdownRules) {
  struct Raise {
    int pass;
    short UPS_DATA_Status::*state;
    short value;
  };
  struct Case {
    const char* name;
    int acDelay, batDelay, interval;
    std::vector<Raise> raises;
    Strings messages;
    int shutdownPass;  // 0: none within 12 passes
    const char* reason;
  } cases[] = {
      {"delay 25 in steps of 10", 25, 60, 10, {{1, &UPS_DATA_Status::sAcFailState, 1}},
       {Msg(15), Msg(5), Msg(0)}, 4, "AC Fail"},
      {"delay 0", 0, 60, 10, {{1, &UPS_DATA_Status::sAcFailState, 1}}, {}, 1, "AC Fail"},
      {"battery low overtakes the mains countdown", 300, 20, 10,
       {{1, &UPS_DATA_Status::sAcFailState, 1}, {2, &UPS_DATA_Status::sBatLowState, 1}},
       {Msg(290), "LOW CELL:System Shutdown after 10 Second", "LOW CELL:System Shutdown after 0 Second"}, 4,
       "LOW CELL"},
      {"a word of 2 is normal", 20, 60, 10, {{1, &UPS_DATA_Status::sAcFailState, 2}}, {}, 0, nullptr},
      {"an interval below one second still counts down", 2, 60, 0, {{1, &UPS_DATA_Status::sAcFailState, 1}},
       {Msg(1), Msg(0)}, 3, "AC Fail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(folder_.File("SendMSG.calls").c_str());
    unlink(folder_.File(EventLogName(clock.t)).c_str());
    cfg.nTimeAcFailDelay = c.acDelay;
    cfg.nBatteryLowDelay = c.batDelay;
    cfg.nWarningInterval = c.interval;
    WriteCfg();
    CTendrel a(log.trace, Options());
    ReadConfiguration(&a.CurCfgData, folder_.File("TimeCfg.conf"));
    a.oldwarntime = clock.t;
    int shutdownPass = 0;
    for (int pass = 1; pass <= 12 && !shutdownPass; ++pass) {
      clock.t += std::max(c.interval, 1);
      for (const auto& r : c.raises)
        if (r.pass == pass) a.UPS_Data_tmp.*r.state = r.value;
      a.CompareStates();
      a.ProcessCountDown(&a.CurCfgData);
      if (a.m_bShutdownUps) shutdownPass = pass;
    }
    EXPECT_EQ(std::filesystem::exists(folder_.File("SendMSG.calls")) ? Calls("SendMSG") : Strings{}, c.messages);
    EXPECT_EQ(shutdownPass, c.shutdownPass);
    if (c.reason) {
      std::string want = std::string("./shutdown.sh \"") + c.reason + ":System may be shutdown.\"";
      EXPECT_NE(EventLog().find(want), std::string::npos);
    }
  }
}

TEST_F(Agent, StopEndsARunningAgent) {
  sim.SetSilent(true);
  WriteCfg();
  std::string pipe = folder_.File("run/") + TRACE_PIPE_NAME;
  pid_t child = wtest::ForkChild([&] {
    TendrelOptions o = Options(10ms);
    o.pClock = &SystemClock();
    o.strPipePath = pipe;
    CDezTrace t;
    CTendrel running(t, o);
    return running.Run({});
  });
  ASSERT_TRUE(wtest::WaitFor([&] { return folder_.ReadFile("Monitor.pid") == std::to_string(child); }));
  ASSERT_TRUE(sim.WaitReceived(2)) << "polling";
  struct stat before {};
  ASSERT_TRUE(wtest::WaitFor([&] { return lstat(pipe.c_str(), &before) == 0; }));

  // A second copy finds the first and leaves its pipe alone.
  TendrelOptions o = Options(10ms);
  o.strPipePath = pipe;
  CTendrel second(log.trace, o);
  EXPECT_EQ(second.Startup({}), 0);
  EXPECT_NE(log.Text().find("UPS Tendrel is Running in System Now!"), std::string::npos);
  struct stat after {};
  ASSERT_EQ(lstat(pipe.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  CShmSem shm;
  EXPECT_EQ(TendrelStop(shm), 0);
  EXPECT_EQ(wtest::WaitChild(child), 1);
  EXPECT_EQ(folder_.ReadFile("Monitor.pid"), "0");
  EXPECT_LT(shmget(TendrelShmKey(), 0, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("shutdown.calls")));
}

// A reload request that changes the delay of a counting cause arms it with the new delay.
TEST_F(Agent, ReloadArmsACountingCauseWithItsNewDelay) {
  cfg.nTimeAcFailDelay = -1;
  Mains(1);
  Start();
  Passes(1);
  EXPECT_EQ(agent->iShutDownCountDown[0], -1);
  cfg.nTimeAcFailDelay = 30;
  WriteCfg();
  CShmSem other;
  UPS_DATA_Status req{};
  other.read_shm(&req);
  req.nSet = 1;
  other.write_shm(&req);
  Passes(2);
  EXPECT_EQ(Calls("SendMSG"), (Strings{Msg(20), Msg(10)}));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("shutdown.calls")));
  EXPECT_EQ(Shared().nSet, 0) << "the request is acknowledged";
}

// A steady stream of replies cannot hold a pass: the countdown goes on under it.
TEST_F(Agent, StreamOfDatagramsDoesNotStallTheCountdown) {
  cfg.nTimeAcFailDelay = 20;
  Mains(1);
  Start(100ms);
  Passes(1);
  ASSERT_EQ(Calls("SendMSG"), Strings{Msg(10)});
  wtest::SimDatagram query = sim.Received().back();
  Bytes reply = sim.BuildReply(query);
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    while (flooding) {
      sim.SendTo(reply, "127.0.0.1", query.fromPort);
      std::this_thread::sleep_for(50us);
    }
  });
  std::atomic<int> ended{0};
  std::thread passes([&] { ended = Passes(5); });
  bool done = wtest::WaitFor([&] { return ended != 0; }, 60s);
  flooding = false;
  flood.join();
  passes.join();
  EXPECT_TRUE(done) << "a pass never ended under the stream";
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(Calls("SendMSG"), (Strings{Msg(10), Msg(0)}));
  EXPECT_EQ(Calls("shutdown"), Strings{"0"});
}

// Ratings are asked for until they arrive, even when the adapter answered at once.
TEST_F(Agent, RatingsAreFetchedOnceLinked) {
  sim.SetAnswerOnlyMark(NET_HEAD_MARK_A5);
  sim.SetItems(NET_CMD_QUERY_RATING, {SimItem::Text(1, "Maker"), SimItem::Text(2, "Model"), SimItem::Text(6, "96")});
  sim.SetItems(NET_CMD_QUERY_DATA, {SimItem::Short(0x8003, 1), SimItem::Long(6, 9500)});
  Start();
  Passes(1, 3);
  ASSERT_TRUE(agent->m_Udp.HeadAdopted());
  Passes(3, 3);
  UPS_DATA_Status r = Shared();
  EXPECT_STREQ(r.cCompanyName, "Maker");
  EXPECT_STREQ(r.cUpsModel, "Model");
  EXPECT_EQ(agent->m_Udp.TaskVar.nBatRatVol, 96);
  EXPECT_EQ(r.fDcValue, 52) << "capacity of a type-1 UPS once its rating is known";
  size_t ratings = 0;
  for (const auto& d : sim.Received()) ratings += d.Pdu().Head().CommandId == NET_CMD_QUERY_RATING;
  EXPECT_EQ(ratings, 1u) << "asked until they came, then no more";
}

}  // namespace
