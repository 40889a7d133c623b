// The three-phase status page: the picture and line rules, the lamps, the displays
// and what the phase settings and presence words show.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <filesystem>

#include "Instruments/Instruments.h"
#include "PlugCore/Presence.h"
#include "UpsStatusDlg.h"
#include "VxGUI/PPToolTip.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace upstest {
namespace {

using WtxUps::StatusFlags;

StatusFlags With(std::initializer_list<std::pair<int, int>> set) {
  StatusFlags f = WtxUps::StartFlags();
  for (auto [id, v] : set)
    for (auto& [fid, fv] : f)
      if (fid == id) fv = v;
  return f;
}

TEST(ThreeStatusRules, PictureStateFollowsTheFirstRuleThatHolds) {
  struct {
    std::initializer_list<std::pair<int, int>> flags;
    int state;
  } cases[] = {
      {{}, 5},                                          // link not known yet
      {{{0x1005, 0}}, 1},                               // online
      {{{0x1005, 0}, {0xF006, 1}, {0x801F, 1}}, 5},     // verify code refused before lost UPS
      {{{0x1005, 0}, {0xF002, 1}}, 5},
      {{{0x1005, 1}}, 7},
      {{{0x1005, 0}, {0x801F, 1}, {0x8003, 1}}, 7},     // lost UPS before fault
      {{{0x1005, 0}, {0x8018, 1}, {0x8006, 1}}, 2},     // system off before imminent shutdown
      {{{0x1005, 0}, {0x8016, 1}}, 2},
      {{{0x1005, 0}, {0x8006, 1}, {0x8000, 1}}, 6},
      {{{0x1005, 0}, {0x8024, 1}, {0x8022, 1}}, 3},     // test running before bypass
      {{{0x1005, 0}, {46, 1}}, 3},
      {{{0x1005, 0}, {46, 2}}, 4},
      {{{0x1005, 0}, {0x8022, 1}}, 4},
      {{{0x1005, 0}, {46, 3}, {0x8012, 1}}, 1},
  };
  for (const auto& c : cases) {
    StatusFlags f = With(c.flags);
    EXPECT_EQ(WtxUps::PictureState(f), c.state) << ::testing::PrintToString(f);
  }
}

TEST(ThreeStatusRules, LinesFollowTheFlags) {
  using L = std::array<int, 6>;
  struct {
    std::initializer_list<std::pair<int, int>> flags;
    L lines;
  } cases[] = {
      {{}, {1, 1, 1, 1, 1, 1}},
      {{{0x1005, 1}}, {1, 1, 1, 1, 1, 1}},
      {{{0x1005, 0}}, {0, 0, 0, 0, 0, 0}},
      {{{0x1005, 0}, {0x8003, 1}}, {1, 1, 1, 1, 1, 1}},
      {{{0x1005, 0}, {0xF006, 1}}, {1, 1, 1, 1, 1, 1}},
      {{{0x1005, 0}, {0x8000, 1}}, {1, 1, 1, 0, 0, 0}},
      {{{0x1005, 0}, {46, 1}, {0x8015, 1}}, {1, 1, 1, 1, 1, 1}},
      {{{0x1005, 0}, {39, 1}, {0x8012, 1}}, {0, 1, 0, 1, 1, 1}},
      {{{0x1005, 0}, {35, 1}, {43, 1}, {0x8006, 1}}, {1, 0, 1, 1, 1, 1}},
      {{{0x1005, 0}, {46, 2}}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(WtxUps::LineStates(With(c.flags)), c.lines) << ::testing::PrintToString(c.flags);
}

TEST(ThreeStatusRules, SourceAndSynchronisationLamps) {
  struct {
    long raw;
    float factor;
    int rounded;
    WtxUps::LampState source;
    const char* sourceText;
    WtxUps::LampState sync;
    const char* syncText;
  } cases[] = {
      {0, 1.0f, 0, WtxUps::kLampNormal, "Inverter", WtxUps::kLampNormal, "Synchronous"},
      {1, 1.0f, 1, WtxUps::kLampFault, "On Battery", WtxUps::kLampFault, "Asynchronous"},
      {20, 0.1f, 2, WtxUps::kLampFault, "On Bypass", WtxUps::kLampUnknown, "UnKnown"},
      {296, 0.01f, 3, WtxUps::kLampFault, "Reducing", WtxUps::kLampUnknown, "UnKnown"},  // 2.96 + 0.05
      {394, 0.01f, 3, WtxUps::kLampFault, "Reducing", WtxUps::kLampUnknown, "UnKnown"},  // 3.94 + 0.05 cut
      {4, 1.0f, 4, WtxUps::kLampFault, "Boosting", WtxUps::kLampUnknown, "UnKnown"},
      {5, 1.0f, 5, WtxUps::kLampFault, "Repose", WtxUps::kLampUnknown, "UnKnown"},
      {7, 1.0f, 7, WtxUps::kLampUnknown, "Other", WtxUps::kLampUnknown, "UnKnown"},
      {-1, 1.0f, -0, WtxUps::kLampNormal, "Inverter", WtxUps::kLampNormal, "Synchronous"},  // -0.95 cut to 0
  };
  for (const auto& c : cases) {
    const int r = WtxUps::RoundedState(c.raw, c.factor);
    EXPECT_EQ(r, c.rounded) << c.raw;
    auto src = WtxUps::SourceLamp(r), sync = WtxUps::SyncLamp(r);
    EXPECT_EQ(std::make_pair(src.first, std::string(src.second)), std::make_pair(c.source, std::string(c.sourceText)))
        << c.raw;
    EXPECT_EQ(std::make_pair(sync.first, std::string(sync.second)), std::make_pair(c.sync, std::string(c.syncText)))
        << c.raw;
  }
}

// A page in a program folder with the state pictures, the given [CONTROL] keys and
// board switch, every parameter present.
class ThreeStatusPageTest : public ::testing::Test {
 protected:
  void Make(const std::string& ini, int phaseIn = 3, int phaseOut = 3, bool pictures = true) {
    folder_.WriteFile("WattloreSE.ini", ini);
    // The delivered pictures.
    for (const char* dir : {"Gif_three", "Image"})
      if (pictures)
      std::filesystem::copy(std::string(WTXUPS_SOURCE_DIR) + "/" + dir, folder_.Path() + dir,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    presence_.fill(0xFFFFFFFF);
    std::vector<plugcore::CScaleTable::Row> rows{{46, 6, 1.0f}};
    for (int p : {29, 30, 31, 35, 36, 39, 40, 43, 44, 47, 49, 53, 57, 125, 126, 127, 128}) rows.push_back({p, 6, 0.1f});
    scales_.SetRows(rows);
    WtxUps::PageContext ctx;
    ctx.scales = &scales_;
    parent_.resize(900, 640);
    page_ = new WtxUps::UPSStatusDlg(&parent_, ctx);
    page_->ShowPage(5);
    page_->ShowPage(0);
    page_->UpdatePresence(phaseIn, phaseOut, presence_.data());
    page_->SetDevice(0, 2, "UPS-B", nullptr);
  }
  void TearDown() override { delete page_; }
  void Measure(int para, long v) { page_->OnDeviceData(para, CVxkData(v, VxMakeDataID(2, 6, para))); }
  void State(int para, short v) {
    CVxkData d;
    d.SetID(VxMakeDataID(2, 6, para));
    d.Set_int(v);
    page_->OnDeviceData(para, d);
  }
  void Link(short v) {
    CVxkData d;
    d.SetID(VxMakeDataID(2, 0xF, 0x1005));
    d.Set_int(v);
    page_->OnDeviceData(0x1005, d);
  }
  std::string Text(int id) { return page_->findChild<CNumLED*>(QString::number(id))->GetText(); }
  bool Shown(int id) { return !page_->findChild<QWidget*>(QString::number(id))->isHidden(); }
  bool Enabled(int id) { return page_->findChild<QWidget*>(QString::number(id))->isEnabled(); }
  std::string Label(int id) { return page_->findChild<QLabel*>(QString::number(id))->text().toStdString(); }
  void Online() {
    Link(0);
    const std::pair<int, long> values[] = {{35, 2201}, {39, 2198}, {43, 2203}, {36, 125}, {40, 118}, {44, 131},
                                           {49, 2200}, {53, 2199}, {57, 2201}, {52, 35},  {56, 41},  {60, 38},
                                           {47, 500},  {29, 4080}, {30, 20},   {31, 270}, {127, 243}, {128, 452},
                                           {125, 231}, {126, 487}};
    for (auto [p, v] : values) Measure(p, v);
    for (int p : {0x8010, 0x8011, 0x8012, 0x8013, 0x8014, 0x8015, 0x8016, 0x8017, 0x8018, 0x801B, 0x801D, 0x801E,
                  0x801F, 0x8020, 0x8021, 0x8022, 0x8024, 0x8F9F})
      State(p, 0);
    Measure(46, 0);
    Measure(77, 0);
  }

  wtest::TempProgramFolder folder_;
  std::array<DWORD, plugcore::kPresenceWords> presence_{};
  plugcore::CScaleTable scales_;
  QWidget parent_;
  WtxUps::UPSStatusDlg* page_ = nullptr;
};

const char* kKeys = "[CONTROL]\r\nControl_shut_three=1\r\nControl_test_three=1\r\n";

TEST_F(ThreeStatusPageTest, LinkLostUnknownAndOnline) {
  Make(kKeys);
  EXPECT_EQ(page_->CurrentState(), 5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(page_->Line(i), 1);
  EXPECT_EQ(Text(1168), "-- ");
  ASSERT_TRUE(wtest::SaveScreenshot(*page_, "UPSStatusDlg_unknown"));
  Online();
  EXPECT_EQ(page_->CurrentState(), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(page_->Line(i), 0);
  EXPECT_EQ(page_->LampOf(7003), WtxUps::kLampNormal);
  EXPECT_EQ(page_->LampOf(7004), WtxUps::kLampNormal);
  EXPECT_EQ(Text(1168), "220.1");
  EXPECT_EQ(Text(1121), "35");
  EXPECT_EQ(Label(9010), "Inverter");
  ASSERT_TRUE(wtest::SaveScreenshot(*page_, "UPSStatusDlg_online"));
  Link(1);
  EXPECT_EQ(page_->CurrentState(), 7);
  EXPECT_EQ(page_->LampOf(7003), WtxUps::kLampFault);
  for (int id : {7001, 7004, 7020, 9001, 9005, 9006}) EXPECT_EQ(page_->LampOf(id), WtxUps::kLampUnknown) << id;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(page_->Line(i), 1);
  EXPECT_EQ(Label(9011), "UnKnown");
  ASSERT_TRUE(wtest::SaveScreenshot(*page_, "UPSStatusDlg_linklost"));
  Link(0);
  EXPECT_EQ(page_->LampOf(7003), WtxUps::kLampNormal);
  EXPECT_EQ(page_->LampOf(7004), WtxUps::kLampUnknown);
  // The input values held: the lines run again.
  EXPECT_EQ(page_->CurrentState(), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(page_->Line(i), 0);
}

TEST_F(ThreeStatusPageTest, LowInputAndAlarms) {
  Make(kKeys);
  Online();
  struct {
    int para;
    long raw;
    int flag, value;
  } low[] = {{35, 1700, 35, 0}, {35, 1699, 35, 1}, {39, 1699, 39, 1}, {39, 1700, 39, 0}, {43, 1500, 43, 1}};
  for (const auto& c : low) {
    Measure(c.para, c.raw);
    EXPECT_EQ(WtxUps::FlagValue(page_->Flags(), c.flag), c.value) << c.para << " " << c.raw;
  }
  EXPECT_EQ(std::vector<int>({page_->Line(0), page_->Line(1), page_->Line(2), page_->Line(3)}),
            std::vector<int>({1, 0, 1, 0}));
  State(0x8011, 1);  // input bad
  EXPECT_EQ(page_->LampOf(7004), WtxUps::kLampFault);
  EXPECT_EQ(page_->CurrentState(), 3);
  State(0x8011, 0);
  Measure(46, 2);
  EXPECT_EQ(page_->CurrentState(), 4);
  EXPECT_EQ(Label(9010), "On Bypass");
  Measure(46, 7);
  EXPECT_EQ(Label(9010), "Other");
  EXPECT_EQ(page_->LampOf(9005), WtxUps::kLampUnknown);
  State(0x8020, 2);
  EXPECT_EQ(page_->LampOf(9001), WtxUps::kLampUnknown);
  State(0x8F9F, 1);
  State(0x8024, 1);
  EXPECT_EQ(page_->findChild<CLED*>("1174")->GetBackColor(), 0xFF00FFu);
  ASSERT_TRUE(wtest::SaveScreenshot(*page_, "UPSStatusDlg_alarm"));
}

TEST_F(ThreeStatusPageTest, SinglePhaseInputGoesToTheMiddleDisplay) {
  Make(kKeys, 1, 1);
  Link(0);
  Measure(35, 1650);
  Measure(49, 2190);
  Measure(52, 44);
  EXPECT_EQ(Text(1169), "165.0");
  EXPECT_EQ(Text(1168), "-- ");
  EXPECT_EQ(WtxUps::FlagValue(page_->Flags(), 39), 1);
  EXPECT_EQ(WtxUps::FlagValue(page_->Flags(), 35), 0);
  EXPECT_EQ(Text(1119), "219.0");
  EXPECT_EQ(Text(1122), "44");
  ASSERT_TRUE(wtest::SaveScreenshot(*page_, "UPSStatusDlg_phase1"));
}

TEST_F(ThreeStatusPageTest, PhaseCountsAndPresenceChooseWhatIsShown) {
  struct {
    int in, out;
    std::vector<int> shown, hidden;
  } cases[] = {
      {3, 3, {1168, 1169, 1114, 1173, 1179, 1209, 1115, 1119, 1120, 1180, 1182, 1214, 1197, 1198}, {}},
      {1, 3, {1169, 1117, 1178, 1120}, {1168, 1114, 1170, 1118, 1173, 1179, 1209, 1210, 1211}},
      {3, 1, {1119, 1122, 1181}, {1115, 1120, 1121, 1123, 1180, 1182, 1212, 1213, 1214}},
      {3, 2, {1115, 1119, 1121, 1122, 1180, 1212, 1213}, {1120, 1123, 1182, 1214, 16047}},
  };
  Make(kKeys);
  for (const auto& c : cases) {
    page_->UpdatePresence(c.in, c.out, presence_.data());
    for (int id : c.shown) EXPECT_TRUE(Shown(id)) << c.in << c.out << " " << id;
    for (int id : c.hidden) EXPECT_FALSE(Shown(id)) << c.in << c.out << " " << id;
  }
  page_->UpdatePresence(2, 2, presence_.data());
  ASSERT_TRUE(wtest::SaveScreenshot(*page_, "UPSStatusDlg_phase2"));
  // Support bits: 47 frequency, 127 environment temperature 1, 0x8F9F the board.
  struct {
    int para, display;
  } bits[] = {{47, 1130}, {29, 1126}, {127, 1111}, {126, 1127}, {0x8F9F, 3037}, {53, 1119}};
  for (const auto& b : bits) {
    presence_.fill(0xFFFFFFFF);
    const int k = b.para < 0x8000 ? b.para - 1 : b.para;
    presence_[size_t(k / 32)] &= ~(1u << (k % 32));
    page_->UpdatePresence(3, 3, presence_.data());
    EXPECT_FALSE(Shown(b.display)) << b.para;
    Measure(b.para, 99);
    if (b.display != 3037) {
      EXPECT_EQ(Text(b.display), "-- ") << b.para;
    }
    presence_.fill(0xFFFFFFFF);
    page_->UpdatePresence(3, 3, presence_.data());
    EXPECT_TRUE(Shown(b.display)) << b.para;
  }
}

TEST_F(ThreeStatusPageTest, BoardPictureOnlyWithoutTheLampPage) {
  for (int exe : {0, 1}) {
    delete page_;
    page_ = nullptr;
    Make(std::string(kKeys) + "[envi_signal]\r\nsignal_exe=" + std::to_string(exe) + "\r\n");
    EXPECT_EQ(Shown(3037), exe == 0) << exe;
    EXPECT_EQ(Shown(1194), exe == 0) << exe;
    EXPECT_EQ(page_->TooltipText().empty(), exe == 1) << exe;
  }
}

TEST_F(ThreeStatusPageTest, LedsNeedTheKeysAndALoggedInUser) {
  Make("");
  for (int id : {1174, 1175, 1176, 1177}) EXPECT_FALSE(Shown(id)) << id;
  delete page_;
  page_ = nullptr;
  Make(kKeys);
  for (int id : {1174, 1175, 1176, 1177}) EXPECT_TRUE(Shown(id)) << id;
  EXPECT_FALSE(Enabled(1174));
  EXPECT_FALSE(Enabled(1176));
  ASSERT_TRUE(wtest::SaveScreenshot(*page_, "UPSStatusDlg_leds_disabled"));
  EXPECT_EQ(SendMessage(page_->Handle(), 9104, 1, 1), 0);
  EXPECT_TRUE(Enabled(1174));
  EXPECT_TRUE(Enabled(1176));
  Online();
  ASSERT_TRUE(wtest::SaveScreenshot(*page_, "UPSStatusDlg_leds_enabled"));
  SendMessage(page_->Handle(), 9104, 1, 0);
  EXPECT_FALSE(Enabled(1174));
  // A click with nobody logged in opens no dialog.
  int runs = 0;
  page_->Commander().runDialog = [&](QDialog&) { return ++runs, 0; };
  page_->findChild<CLED*>("1174")->Click();
  SendMessage(page_->Handle(), 9114, 0, 0);
  EXPECT_EQ(runs, 0);
  SendMessage(page_->Handle(), 9104, 1, 4);
  emit page_->findChild<CLED*>("1174")->Click();
  emit page_->findChild<CLED*>("1176")->Click();
  SendMessage(page_->Handle(), 9094, 0, 0);
  EXPECT_EQ(runs, 3);
  // The page cannot be closed.
  wtest::WatchCapture watch;
  SendMessage(page_->Handle(), 0x0010, 0, 0);
  EXPECT_TRUE(IsWindow(page_->Handle()));
  EXPECT_TRUE(watch.Contains("refuses to close"));
}

TEST_F(ThreeStatusPageTest, AMissingPictureKeepsTheStateAndSaysSo) {
  wtest::WatchCapture watch;
  Make(kKeys, 3, 3, false);
  EXPECT_EQ(page_->CurrentState(), 0);
  EXPECT_TRUE(watch.Contains("Load gif file error"));
  EXPECT_TRUE(watch.Contains("m_nCurStatus:0,nStatusID:5"));
  // The next evaluation that asks for a state tries again.
  std::filesystem::copy(std::string(WTXUPS_SOURCE_DIR) + "/Gif_three", folder_.Path() + "Gif_three");
  Link(0);
  EXPECT_EQ(page_->CurrentState(), 1);
}

TEST_F(ThreeStatusPageTest, TooltipText) {
  Make(kKeys);
  page_->clock = [](int& h, int& m, int& s) { h = 9, m = 5, s = 7; };
  CVxkData v;
  v.SetID(VxMakeDataID(2, 6, 36767));
  v.Set_int(0);
  page_->OnDeviceData(36767, v);
  std::string rows;
  plugcore::CBoardValues board;
  board.Reset(2);
  board.SetValue(2, 36767, v, 1.0f);
  board.BuildHtml(rows);
  EXPECT_EQ(page_->TooltipText(),
            "<table> <tr><td colspan=\"2\"> <center><h2>signal collecting board information</h2></center><br><hr "
            "color=green><br><font color=blue size=12pt style=b>Time: 9: 5: 7</font> </td></tr></table><table "
            "border=\"1\" cellspacing=\"0\" cellpadding=\"2\" align=\"CENTER\" bordercolor=\"#8B8A8A\"> " +
                rows + " </table>");
  // The tip over the board picture.
  QWidget* picture = page_->findChild<QWidget*>("3037");
  page_->ToolTip()->OnHover(picture->geometry().center());
  page_->ToolTip()->OnShowTimer();
  EXPECT_FALSE(page_->ToolTip()->Html().isEmpty());
  ASSERT_TRUE(wtest::SaveScreenshot(*page_->ToolTip(), "UPSStatusDlg_tooltip"));
  const auto& p = page_->ToolTip()->Parameters();
  EXPECT_EQ(std::make_tuple(p.displayMs, p.showDelayMs, p.begin, p.middle, p.end, p.border),
            std::make_tuple(20000, 100, 0xFFFFFFu, 0xFFF7F0u, 0xD0C0C0u, 0xD0C0C0u));
}

}  // namespace
}  // namespace upstest
