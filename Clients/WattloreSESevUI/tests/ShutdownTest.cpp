// The shutdown countdown: the crisis engine on the crisis channel and its dialog,
// driven by manual ticks and read by a peer on the channel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <variant>

#include "CrisisEngine.h"
#include "SevUITestSupport.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxCrisis/CrisisTesting.h"
#include "VxCrisis/VxCrisis.h"
#include "WattloreTesting/RecordingPower.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

constexpr UINT kMarker = 0xF10FF;  // an id nobody handles: what was sent before it has arrived

CVxkDataGroup Group(std::initializer_list<CVxkData> items) {
  CVxkDataGroup g;
  for (const auto& i : items) g.Add(i);
  return g;
}
// The forms the alarm action module sends: BYTE switches and triggers, UINT delays.
CVxkData Byte(UINT id, int v) { return CVxkData(static_cast<unsigned char>(v), id); }
CVxkData Delay(UINT id, unsigned v) { return CVxkData(v, id); }

class Countdown : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    crisis_.SetTimeOfDay([this] { return now_; });
    ASSERT_EQ(crisis_.CreateShutdownDlg(1), 1);
    Dlg().UseManualTimer();
    ASSERT_TRUE(peer_.Open(CRISIS_CHANNEL_SERVICE));
    ASSERT_TRUE(marker_.Open(CRISIS_CHANNEL_SERVICE));
  }
  void Start() {
    ASSERT_EQ(crisis_.StartEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE), 1);
    QCoreApplication::sendPostedEvents();
  }
  CShutdownDlg& Dlg() { return *crisis_.Dialog(); }

  // Sends the group from the peer and lets the dialog show what it changed.
  void Send(const CVxkDataGroup& g) {
    const int before = crisis_.Handled();
    ASSERT_EQ(peer_.SendMsg(g, 0), 1);
    ASSERT_TRUE(wtest::WaitFor([&] { return crisis_.Handled() > before; }));
    QCoreApplication::sendPostedEvents();
  }
  // The timer's ticks, while it runs.
  void Tick(int n) {
    for (int i = 0; i < n && Dlg().TimerActive(); ++i) Dlg().OnTimer();
  }
  // Everything sent on the channel before this call has reached the peer. The engine
  // takes the marker in too: it is waited for, or a late one would pass for the next
  // Send's message.
  void Flush() {
    ++flushes_;
    const int before = crisis_.Handled();
    ASSERT_EQ(marker_.SendMsg(Group({CVxkData(flushes_, kMarker)}), 0), 1);
    ASSERT_TRUE(peer_.WaitFor(kMarker, flushes_));
    ASSERT_TRUE(wtest::WaitFor([&] { return crisis_.Handled() > before; }));
  }
  QString Text(int id) { return Dlg().findChild<QLabel*>(QString::number(id))->text(); }

  int now_ = 12 * 3600;
  int flushes_ = 0;
  CCrisisEngine crisis_;
  sevtest::Peer peer_;
  sevtest::Peer marker_;
};

// One step of a case and what holds after it.
struct Msg {
  CVxkDataGroup group;
};
struct Ticks {
  int n;
};
struct Button {};
struct Keys {};
using Action = std::variant<Msg, Ticks, Button, Keys>;
constexpr int kAny = -2;
struct Step {
  Action action;
  int timeLeft = kAny;    // -1 hidden and no countdown
  bool shown = false;     // checked when timeLeft is given
  const char* reason = nullptr;
};
struct Case {
  const char* name;
  std::vector<Step> steps;
  int shutdowns;
  int cancels;
};

TEST_F(Countdown, Table) {
  const CVxkDataGroup ac = Group({Byte(MSGID_CRISIS_AC_FAIL, 1)});
  const CVxkDataGroup bat = Group({Byte(MSGID_CRISIS_BAT_LOW, 1)});
  const CVxkDataGroup delays = Group({Delay(MSGID_CRISIS_AC_DELAY, 60), Delay(MSGID_CRISIS_BATLOW_DELAY, 30)});
  const std::vector<Case> cases = {
      {"mains failure counts 60 ticks down to one request",
       {{Msg{delays}}, {Msg{ac}, 60, true, "AC Failure"}, {Ticks{59}, 1, true}, {Ticks{1}, 0, false}, {Ticks{3}, 0}},
       1, 0},
      {"low battery 20 s later shows its 30 s and its reason",
       {{Msg{delays}}, {Msg{ac}}, {Ticks{20}, 40, true, "AC Failure"}, {Msg{bat}, 30, true, "Battery Voltage Low"},
        {Ticks{29}, 1, true}, {Ticks{1}, 0, false}},
       1, 0},
      {"the end of the mains failure hides it at the next tick",
       {{Msg{ac}}, {Ticks{5}, 55, true}, {Msg{Group({Byte(MSGID_CRISIS_CANCEL, 0)})}}, {Ticks{1}, -1, false},
        {Ticks{100}, -1, false}},
       0, 0},
      {"a cancel of another cause keeps the count",
       {{Msg{ac}}, {Msg{Group({Byte(MSGID_CRISIS_CANCEL, 1)})}}, {Ticks{1}, 59, true}}, 0, 0},
      {"delay 0 stays hidden and asks at the first tick",
       {{Msg{Group({Delay(MSGID_CRISIS_AC_DELAY, 0)})}}, {Msg{ac}, 0, false}, {Ticks{1}, 0, false}}, 1, 0},
      {"a negative delay changes nothing",
       {{Msg{Group({CVxkData(-5, MSGID_CRISIS_AC_DELAY)})}}, {Msg{ac}, -1, false}, {Ticks{10}, -1, false}}, 0, 0},
      {"the button cancels and the dialog goes at the next tick",
       {{Msg{ac}}, {Ticks{3}, 57, true}, {Button{}}, {Ticks{1}, -1, false}, {Ticks{100}, -1, false}}, 0, 1},
      {"Enter and Escape do nothing",
       {{Msg{ac}}, {Ticks{2}, 58, true}, {Keys{}, 58, true}, {Ticks{1}, 57, true}}, 0, 0},
      {"a repeated trigger keeps the running count",
       {{Msg{ac}}, {Ticks{10}, 50, true}, {Msg{ac}, 50, true}, {Ticks{1}, 49, true}}, 0, 0},
      {"after the request a new trigger counts the full delay again",
       {{Msg{Group({Delay(MSGID_CRISIS_AC_DELAY, 5)})}}, {Msg{ac}}, {Ticks{5}, 0, false}, {Msg{ac}, 5, true},
        {Ticks{5}, 0, false}},
       2, 0},
      {"a cause switched off shows nothing",
       {{Msg{Group({Byte(MSGID_CRISIS_IS_AC, 0)})}}, {Msg{ac}, -1, false}, {Ticks{70}, -1, false},
        {Msg{Group({Byte(MSGID_CRISIS_IS_AC, 1)})}}, {Msg{ac}, 60, true}},
       0, 0},
      {"a trigger value other than 1 starts nothing", {{Msg{Group({Byte(MSGID_CRISIS_AC_FAIL, 0)})}, -1, false}}, 0, 0},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a quiet dialog and default settings.
    for (int cause : {0, 1, 2}) Send(Group({Byte(MSGID_CRISIS_CANCEL, cause)}));
    Send(Group({Delay(MSGID_CRISIS_AC_DELAY, 60), Delay(MSGID_CRISIS_BATLOW_DELAY, 60), Byte(MSGID_CRISIS_IS_AC, 1)}));
    Tick(1);
    ASSERT_EQ(Dlg().TimeLeft(), -1);
    Flush();
    const int shutdowns = peer_.Count(MSGID_CRISIS_SHUTDOWN);
    const int cancels = peer_.Count(MSGID_CRISIS_USER_CANCEL);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << i);
      const Step& s = c.steps[i];
      if (auto* send = std::get_if<Msg>(&s.action)) Send(send->group);
      if (auto* tick = std::get_if<Ticks>(&s.action)) Tick(tick->n);
      if (std::holds_alternative<Button>(s.action))
        Dlg().findChild<QPushButton*>(QString::number(CShutdownDlg::IDC_DONT))->click();
      if (std::holds_alternative<Keys>(s.action))
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
          QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
          QApplication::sendEvent(&Dlg(), &press);
        }
      if (s.timeLeft != kAny) {
        EXPECT_EQ(Dlg().TimeLeft(), s.timeLeft);
        EXPECT_EQ(Dlg().isVisible(), s.shown);
        if (s.shown) {
          EXPECT_EQ(Text(CShutdownDlg::IDC_TIME), QString("Time left: %1 s").arg(s.timeLeft));
        }
      }
      if (s.reason) {
        EXPECT_EQ(Text(CShutdownDlg::IDC_REASON), s.reason);
      }
    }
    Flush();
    EXPECT_EQ(peer_.Count(MSGID_CRISIS_SHUTDOWN) - shutdowns, c.shutdowns);
    EXPECT_EQ(peer_.Count(MSGID_CRISIS_USER_CANCEL) - cancels, c.cancels);
  }
}

TEST_F(Countdown, ScreenshotWithTheBatteryReason) {
  Start();
  Send(Group({Delay(MSGID_CRISIS_BATLOW_DELAY, 45)}));
  Send(Group({Byte(MSGID_CRISIS_BAT_LOW, 1)}));
  Tick(3);
  ASSERT_EQ(Text(CShutdownDlg::IDC_TIME), "Time left: 42 s");
  ASSERT_EQ(Text(CShutdownDlg::IDC_REASON), "Battery Voltage Low");
  sevtest::SaveScreenshot(Dlg(), "ShutdownDlg");
}

// The channel's latest values at the companion's start: what the crisis library still
// counts is shown with the time it has left; a trigger left over from an ended crisis
// is not.
TEST_F(Countdown, StartReplaysOnlyRunningCrises) {
  struct Case {
    const char* name;
    int now;
    std::optional<int> start;  // the library's start time of the mains-failure countdown
    int timeLeft;
  };
  const Case cases[] = {
      {"started 100 s ago", 12 * 3600, 12 * 3600 - 100, 500},
      {"started before midnight", 30, 86400 - 70, 500},
      {"none running", 12 * 3600, -1, -1},
      {"none running, just after midnight", 100, -1, -1},
      {"no start time on the channel", 12 * 3600, std::nullopt, -1},
      {"longer ago than the delay", 12 * 3600, 12 * 3600 - 700, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wtest::TempProgramFolder folder;  // a fresh channel
    sevtest::Peer service;
    ASSERT_TRUE(service.Open(CRISIS_CHANNEL_SERVICE));
    // The trigger comes before its delay in the table; the delay still counts.
    CVxkDataGroup latest = Group({Byte(MSGID_CRISIS_AC_FAIL, 1), Delay(MSGID_CRISIS_AC_DELAY, 600)});
    if (c.start) latest.Add(*c.start, MSGID_CRISIS_AC_START);
    ASSERT_EQ(service.SendMsg(latest, 0), 1);

    CCrisisEngine crisis;
    crisis.SetTimeOfDay([&] { return c.now; });
    crisis.CreateShutdownDlg(1);
    crisis.Dialog()->UseManualTimer();
    ASSERT_EQ(crisis.StartEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE), 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(crisis.Dialog()->TimeLeft(), c.timeLeft);
    EXPECT_EQ(crisis.Dialog()->isVisible(), c.timeLeft > 0);

    // A later mains failure counts the full delay again.
    const int before = crisis.Handled();
    ASSERT_EQ(service.SendMsg(Group({Byte(MSGID_CRISIS_CANCEL, 0)}), 0), 1);
    ASSERT_EQ(service.SendMsg(Group({Byte(MSGID_CRISIS_AC_FAIL, 1)}), 0), 1);
    ASSERT_TRUE(wtest::WaitFor([&] { return crisis.Handled() >= before + 2; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(crisis.Dialog()->TimeLeft(), 600);
  }
}

TEST_F(Countdown, RequestWithoutRoomOnTheChannelIsReportedInABox) {
  Start();
  Send(Group({Delay(MSGID_CRISIS_AC_DELAY, 2), Byte(MSGID_CRISIS_AC_FAIL, 1)}));
  // Every reader place of the channel taken: the request's engine cannot open it.
  std::vector<std::unique_ptr<sevtest::Peer>> crowd;
  for (;;) {
    auto p = std::make_unique<sevtest::Peer>();
    if (!p->Open(CRISIS_CHANNEL_SERVICE)) break;
    crowd.push_back(std::move(p));
    ASSERT_LT(crowd.size(), 64u);
  }
  wtest::WatchCapture watch;
  std::vector<QString> boxes;
  Dlg().SetMessageBox([&](const QString& text) { boxes.push_back(text); });
  Tick(5);
  EXPECT_EQ(boxes, std::vector<QString>{"local message engine init fail!"});
  EXPECT_TRUE(watch.Contains("local message engine init fail!"));
  EXPECT_FALSE(Dlg().TimerActive());
  EXPECT_EQ(Dlg().Countdown(CShutdownDlg::TYPE_AC), 0);
  crowd.clear();
  Flush();
  EXPECT_EQ(peer_.Count(MSGID_CRISIS_SHUTDOWN), 0);
}

// With the crisis library on the same channel: the companion's zero brings the
// library's pending shutdown forward; without one pending nothing runs.
TEST_F(Countdown, ZeroBringsThePendingShutdownOfTheCrisisLibraryForward) {
  wtest::RecordingPower power(folder_);
  CVxCrisis library;
  ASSERT_NE(library.Initalize(0), 0);
  Start();

  const int before = CrisisTestAccess::Received(library);
  Send(Group({Delay(MSGID_CRISIS_AC_DELAY, 60), Byte(MSGID_CRISIS_AC_FAIL, 1)}));
  ASSERT_TRUE(wtest::WaitFor([&] { return CrisisTestAccess::Pending(library, CRISIS_CAUSE_AC); }));
  ASSERT_GT(CrisisTestAccess::Received(library), before);
  Tick(60);
  ASSERT_TRUE(wtest::WaitFor([&] { return power.Calls().size() == 1; }));
  EXPECT_EQ(power.Calls(), std::vector<std::string>{"PowerOff"});

  // A countdown the library does not run: the request changes nothing.
  Dlg().SetCountdown(0, CShutdownDlg::TYPE_BATLOW, 1, "Battery Voltage Low");
  QCoreApplication::sendPostedEvents();
  const int received = CrisisTestAccess::Received(library);
  Tick(1);
  ASSERT_TRUE(wtest::WaitFor([&] { return CrisisTestAccess::Received(library) > received; }));
  CrisisTestAccess::Tick(library);
  EXPECT_EQ(power.Calls().size(), 1u);
}

}  // namespace
