// The pager sender against a scripted modem on a pseudo-terminal.
#include <gtest/gtest.h>

#include <thread>

#include "VxBpMsg.h"
#include "WattloreTesting/FakeModem.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using Commands = std::vector<std::string>;

// An answer ends a wait at once, so waits are long where the modem answers and short
// only where a test wants silence.
constexpr DWORD kAnswered = 10000, kSilent = 300;

// No pause before dialling.
class QuickBp : public CVxBpMsg {
 public:
  explicit QuickBp(DWORD hangUp = kAnswered) {
    m_timings.hangUp = hangUp;
    m_timings.settle = 0;
  }
};

constexpr int kPort = 7;
constexpr const char* kDial = "ATDT123,4,567\r";

class BpMsgTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM7=" + modem_.PortPath() + "\nCOM9=" + folder_.File("none") + "\n");
  }
  wtest::FakeModem modem_;
  QuickBp bp_;
};

TEST_F(BpMsgTest, ModemAnswers) {
  struct Case {
    const char* name;
    const char* hangUpReply;  // null: the modem's own "OK"
    const char* dialReply;    // "": silence
    int attempts;
    DWORD hangUpWait, dialWait;
    int result;
    Commands commands;
  } cases[] = {
      {"no carrier", nullptr, "\r\nNO CARRIER\r\n", 1, kAnswered, kAnswered, 1, {"ATH\r", kDial}},
      {"silence after the dial", nullptr, "", 1, kAnswered, kSilent, 1, {"ATH\r", kDial}},
      {"busy every time", nullptr, "\r\nBUSY\r\n", 3, kAnswered, kAnswered, 0, {"ATH\r", kDial, kDial, kDial}},
      {"error", nullptr, "\r\nERROR\r\n", 3, kAnswered, kAnswered, 0, {"ATH\r", kDial}},
      {"no dial tone", nullptr, "\r\nNO DIALTONE\r\n", 3, kAnswered, kAnswered, 0, {"ATH\r", kDial}},
      {"no modem", "", "\r\nOK\r\n", 1, kSilent, kAnswered, 0, {"ATH\r"}},
      {"no attempts", nullptr, "\r\nOK\r\n", 0, kAnswered, kAnswered, 0, {"ATH\r"}},
  };
  for (const Case& c : cases) {
    wtest::FakeModem modem(true);
    folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM7=" + modem.PortPath() + "\n");
    if (c.hangUpReply) modem.Answer("ATH", c.hangUpReply);
    modem.Answer("ATDT", c.dialReply);
    QuickBp bp(c.hangUpWait);
    ASSERT_EQ(bp.Init(kPort), 1) << c.name;
    EXPECT_EQ(bp.SendMsg("123,4,567", c.attempts, static_cast<int>(c.dialWait)), c.result) << c.name;
    EXPECT_EQ(modem.Commands(), c.commands) << c.name;
  }
}

TEST_F(BpMsgTest, OnlyDialCharactersAreSent) {
  ASSERT_EQ(bp_.Init(kPort), 1);
  wtest::WatchCapture watch;
  const std::string refused[] = {"123;ATZ", "12\r34", "+123", std::string(507, '1'), ""};
  for (const std::string& text : refused) EXPECT_EQ(bp_.SendMsg(text.c_str(), 1, kAnswered), 0) << text;
  EXPECT_EQ(bp_.SendMsg(nullptr, 1, kAnswered), 0);
  EXPECT_TRUE(watch.Contains("BP message is empty!"));
  EXPECT_TRUE(modem_.Commands().empty());
  EXPECT_EQ(bp_.SendMsg("*#0,9", 1, kAnswered), 1);
}

TEST_F(BpMsgTest, InitOpensThePortOnce) {
  wtest::WatchCapture watch;
  EXPECT_EQ(bp_.Init(0), 0);
  EXPECT_TRUE(watch.Contains("COM config error!"));
  EXPECT_EQ(bp_.Init(9), 0);
  EXPECT_TRUE(watch.Contains("init CVxComm instence fail!"));
  EXPECT_EQ(bp_.SendMsg("123", 1, kAnswered), 0);
  ASSERT_EQ(bp_.Init(kPort), 1);
  EXPECT_EQ(bp_.Init(9), 1);  // already open: the new port is not looked at
  EXPECT_EQ(bp_.SendMsg("123", 1, kAnswered), 1);
}

TEST_F(BpMsgTest, StopEndsTheCall) {
  ASSERT_EQ(bp_.Init(kPort), 1);
  modem_.Answer("ATDT", "");
  std::thread stopper([&] {
    modem_.WaitReceived([](const std::string& r) { return r.find("ATDT") != std::string::npos; });
    bp_.Stop();
  });
  EXPECT_EQ(bp_.SendMsg("123", 1, 600000), 0);
  stopper.join();
  EXPECT_EQ(bp_.SendMsg("123", 1, kAnswered), 0);
}

// A stop during the pause between the hang-up and the dial ends the call at once.
TEST_F(BpMsgTest, StopEndsThePauseBeforeTheDial) {
  class SlowSettle : public CVxBpMsg {
   public:
    SlowSettle() { m_timings.settle = 600000; }
  } bp;
  wtest::WatchCapture watch;
  ASSERT_EQ(bp.Init(kPort), 1);
  std::thread stopper([&] {
    // Written just before the pause begins.
    wtest::WaitFor([&] { return watch.Contains("ATDT123\r"); });
    bp.Stop();
  });
  EXPECT_EQ(bp.SendMsg("123", 1, kAnswered), 0);
  stopper.join();
  EXPECT_EQ(modem_.Commands(), Commands{"ATH\r"}) << "dialled after the stop";
}

}  // namespace
