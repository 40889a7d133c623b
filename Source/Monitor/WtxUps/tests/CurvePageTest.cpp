// The curve page on a recording chart with manual ticks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <cmath>

#include "ControlKit/ControlRegistry.h"
#include "DevCurveDlg.h"
#include "PresenceWords.h"
#include "Instruments/Instruments.h"
#include "PlugCore/Presence.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using namespace WtxUps;

using upstest::Words;

class CurvePageTest : public ::testing::Test {
 protected:
  // A shown page of the variant in a 900 x 600 container.
  CDevCurveDlg* Make(Variant v) {
    ctx_.variant = v;
    ctx_.scales = &scales_;
    CurveClock clock;
    clock.manualTicks = true;
    clock.timeText = [this] { return time_; };
    container_.resize(900, 600);
    page_ = new CDevCurveDlg(&container_, ctx_, clock);
    container_.show();
    page_->ShowPage(5);
    return page_;
  }
  void Record() {
    CVxControl::SetCallHook([this](const CVxControl& c, const tagDispCall& call) {
      if (c.objectName() == "1032") calls_.push_back(call.Describe());
    });
  }
  void TearDown() override { CVxControl::SetCallHook({}); }
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
  }
  static CVxkData Long(int para, long v, UINT kind = 6) { return CVxkData(v, VxMakeDataID(2, kind, UINT(para))); }
  static CVxkData Float(int para, float v) { return CVxkData(v, VxMakeDataID(2, 6, UINT(para))); }

  QWidget container_;
  PageContext ctx_;
  plugcore::CScaleTable scales_;
  CDevCurveDlg* page_ = nullptr;
  std::vector<std::string> calls_;
  std::string time_ = "13:05:09";
};

std::vector<std::string> Band(int b, const char* top, int major, int minor) {
  return {"put 30 short " + std::to_string(b), "put 31 colour C8D2D2", "put 81 short 16",
          std::string("put 64 double ") + top, "put 65 double 0", std::string("put 33 double ") + top,
          "put 32 double 0", "put 35 short " + std::to_string(major), "put 36 short " + std::to_string(minor)};
}
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(CurvePageTest, ThreePhaseInitialisation) {
  Record();
  Make(Variant::ThreePhase);
  EXPECT_EQ(Calls(), Join({{"put 6 double 0.04", "put 7 double 0.1", "put 8 double 0.96", "invoke 119",
                            "put 24 double 0", "put 29 short 4"},
                           Band(0, "500", 4, 5), Band(1, "500", 4, 5), Band(2, "500", 4, 5), Band(3, "800", 3, 4),
                           {"put -501 colour FFFFFF", "put 25 colour 4D9900", "put 53 double 0.06", "put 3 short 1",
                            "put 4 short 1", "put 59 short 5", "put -518 text Time",
                            "put 58 short 1", "put 60 double 0.03", "put 61 double 0.16", "put -518 text A",
                            "put 58 short 2", "put 60 double 0.03", "put 61 double 0.36", "put -518 text B",
                            "put 58 short 3", "put 60 double 0.03", "put 61 double 0.56", "put -518 text C",
                            "put 58 short 4", "put 60 double 0.03", "put 61 double 0.76", "put -518 text Batt",
                            "put 12 short 10",
                            "put 13 short 0", "put 37 short 0", "put 14 colour 0000FF",
                            "put 13 short 3", "put 37 short 0", "put 14 colour FF0000",
                            "put 13 short 6", "put 37 short 0", "put 14 colour FFFF00",
                            "put 13 short 1", "put 37 short 1", "put 14 colour 0000FF",
                            "put 13 short 4", "put 37 short 1", "put 14 colour FF0000",
                            "put 13 short 7", "put 37 short 1", "put 14 colour FFFF00",
                            "put 13 short 2", "put 37 short 2", "put 14 colour 0000FF",
                            "put 13 short 5", "put 37 short 2", "put 14 colour FF0000",
                            "put 13 short 8", "put 37 short 2", "put 14 colour FFFF00",
                            "put 13 short 9", "put 37 short 3", "put 14 colour 00FFFF"}}));
  EXPECT_EQ(page_->findChild<QLabel*>("3008")->text(), "Input Voltage(V)");
  EXPECT_EQ(page_->findChild<QLabel*>("1127")->text(), "Output Load(%)");
}

TEST_F(CurvePageTest, SinglePhaseInitialisation) {
  Record();
  Make(Variant::SinglePhase);
  EXPECT_EQ(Calls(), Join({{"invoke 119", "put 24 double 0", "put 29 short 3"}, Band(0, "300", 5, 4),
                           Band(1, "300", 5, 4), Band(2, "200", 4, 4),
                           {"put -501 colour FFFFFF", "put 25 colour 4D9900", "put 53 double 0.06", "put 3 short 1",
                            "put 4 short 1", "put -518 text Time", "put 12 short 4",
                            "put 13 short 0", "put 37 short 0", "put 14 colour 0000FF",
                            "put 13 short 1", "put 37 short 1", "put 14 colour 7DFF00",
                            "put 13 short 2", "put 37 short 2", "put 14 colour 00FFFF",
                            "put 13 short 3", "put 37 short 2", "put 14 colour FFFF00",
                            "put 6 double 0.04", "put 7 double 0.07", "put 8 double 0.96"}}));
  EXPECT_EQ(page_->findChild<QLabel*>("3010")->text(), "Battery Capability(%)");
}

TEST_F(CurvePageTest, ThreePhaseBatteryQuantity) {
  struct Case {
    std::initializer_list<int> present;
    int para;
    bool on;
    const char* legend;
  } cases[] = {
      {{30, 28}, 30, true, "Battery Current(A)"},
      {{29, 28}, 29, true, "All Batt Vol(V)"},
      {{28}, 28, true, "Battery Capability(%)"},
      {{35}, 30, false, "Battery Capability(%)"},  // keeps the text it had
  };
  Make(Variant::ThreePhase);
  Record();
  std::vector<std::vector<DWORD>> keep;
  for (const Case& c : cases) {
    keep.push_back(Words(c.present));
    page_->SetDevice(keep.back().data());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"invoke 119", "put 24 double 0", "invoke 124"}));
    EXPECT_EQ(page_->BatteryParaId(), c.para);
    EXPECT_EQ(page_->BatteryCurveOn(), c.on);
    EXPECT_EQ(page_->findChild<QLabel*>("3010")->text(), c.legend);
  }
}

TEST_F(CurvePageTest, ThreePhaseTakesPresentScaledValues) {
  scales_.SetRows({{35, 6, 0.1f}, {52, 5, 0.5f}});
  Make(Variant::ThreePhase);
  auto words = Words({35, 39, 52, 30, 28});
  page_->SetDevice(words.data());
  page_->OnDeviceData(35, Long(35, 2205));
  page_->OnDeviceData(39, Float(39, 221.5f));
  page_->OnDeviceData(43, Long(43, 230));                                 // not present
  page_->OnDeviceData(52, Long(52, 40));                                  // a rating row: factor 1.0
  page_->OnDeviceData(39, CVxkData(short(7), VxMakeDataID(2, 6, 39)));    // a type it does not plot
  page_->OnDeviceData(35, Long(35, 999, 5));                              // a rating
  page_->OnDeviceData(28, Long(28, 80));
  page_->OnDeviceData(30, Long(30, 12));
  EXPECT_FLOAT_EQ(page_->Latest(0), 220.5f);
  EXPECT_FLOAT_EQ(page_->Latest(1), 221.5f);
  EXPECT_FLOAT_EQ(page_->Latest(2), 0.0f);
  EXPECT_FLOAT_EQ(page_->Latest(6), 40.0f);
  EXPECT_FLOAT_EQ(page_->Latest(9), 12.0f) << "30 is chosen over 28";
}

struct LabelCase {
  Variant variant;
  std::initializer_list<int> present;
  int ticks;
  std::vector<long long> marks;  // chart positions of the time marks
};

TEST_F(CurvePageTest, TimeMarksAtTheFirstSampleAndEveryIntervalAfter) {
  const LabelCase cases[] = {
      {Variant::ThreePhase, {35}, 601, {1, 300, 600}},
      {Variant::SinglePhase, {3}, 241, {1, 120, 240}},
      // Three curves (ParaId 1 also plots the capacity): every added sample counts, so
      // the 120th comes with the 40th step.
      {Variant::SinglePhase, {1, 3}, 61, {1, 40}},
  };
  for (const LabelCase& c : cases) {
    delete page_;
    Make(c.variant);
    auto words = Words(c.present);
    page_->SetDevice(words.data());
    for (int i = 0; i < c.ticks; ++i) page_->OnTimer();
    std::vector<long long> marks;
    for (const auto& m : page_->Chart()->Marks()) {
      marks.push_back(m.step);
      EXPECT_EQ(m.text, "13:05:09");
      EXPECT_DOUBLE_EQ(m.position, 0.1);
    }
    EXPECT_EQ(marks, c.marks) << c.ticks;
  }
}

TEST_F(CurvePageTest, AHiddenPageAddsNothing) {
  Make(Variant::ThreePhase);
  auto words = Words({35});
  page_->SetDevice(words.data());
  page_->ShowPage(0);
  Record();
  page_->OnTimer();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(page_->Chart()->Position(), 0);
  page_->ShowPage(5);
  page_->OnTimer();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"put 22 double 100", "invoke 118 short 0 double 0",
                                               "invoke 125 double 0.1 text 13:05:09"}));
}

TEST_F(CurvePageTest, WithoutItsChartThePageStaysEmpty) {
  CControlRegistry::Instance().Unregister(CLSID_STRIP);
  wtest::WatchCapture watch;
  Make(Variant::ThreePhase);
  CVxAutoRegister<CStrip> again(CLSID_STRIP, "");
  EXPECT_EQ(page_->Chart(), nullptr);
  EXPECT_EQ(watch.Count("CreateControl"), 1u);
  auto words = Words({35, 30});
  page_->SetDevice(words.data());
  page_->OnDeviceData(35, Long(35, 220));
  page_->OnTimer();
  EXPECT_FLOAT_EQ(page_->Latest(0), 220.0f);
}

TEST(BatteryPercentTest, Table) {
  struct Case {
    float v, r;
    int mode;
    float expected;
  } cases[] = {
      {11.8f, 12.0f, 1, 50}, {2.0f, 12.0f, 0, 55},    {9.0f, 12.0f, 1, 0},    {14.0f, 12.0f, 1, 100},
      {1.5f, 12.0f, 0, 0},   {2.4f, 12.0f, 0, 100},   {11.8f, 0.0f, 1, 0},    {11.8f, -12.0f, 1, 0},
      {11.8f, 12.0f, 2, 0},  {std::nanf(""), 12, 1, 0}, {12.0f, std::nanf(""), 1, 0}, {2.0f, 0.0f, 0, 55},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(BatteryPercent(c.v, c.r, c.mode), c.expected) << c.v << " " << c.r;
}

TEST_F(CurvePageTest, SinglePhaseCapacityFromTheBatteryVoltage) {
  Make(Variant::SinglePhase);
  auto words = Words({1, 3, 4, 6, 32771});
  page_->SetDevice(words.data());
  page_->OnDeviceData(32771, CVxkData(short(1), VxMakeDataID(2, 6, 32771)));
  page_->OnDeviceData(6, Float(6, 11.8f));
  EXPECT_FLOAT_EQ(page_->Latest(2), 50);
  page_->OnDeviceData(6, CVxkData("24", VxMakeDataID(2, 5, 6)));  // a new rating: 11.8 V of 24 V
  EXPECT_FLOAT_EQ(page_->Latest(2), 0);
  page_->OnDeviceData(6, CVxkData("12", VxMakeDataID(2, 5, 6)));
  EXPECT_FLOAT_EQ(page_->Latest(2), 50);
  page_->OnDeviceData(32771, CVxkData(short(0), VxMakeDataID(2, 6, 32771)));  // cell mode: 11.8 V is full
  EXPECT_FLOAT_EQ(page_->Latest(2), 100);
  page_->OnDeviceData(4, Long(4, 37));
  EXPECT_FLOAT_EQ(page_->Latest(3), 37);
  page_->OnDeviceData(8, Long(8, 77));  // no direct capacity: ignored
  EXPECT_FLOAT_EQ(page_->Latest(2), 100);
}

TEST_F(CurvePageTest, SinglePhaseDirectCapacityIgnoresVoltageModeAndRating) {
  Make(Variant::SinglePhase);
  auto words = Words({1, 6, 8, 32771});
  page_->SetDevice(words.data());
  page_->OnDeviceData(8, Long(8, 77));
  page_->OnDeviceData(6, Float(6, 11.8f));
  page_->OnDeviceData(32771, CVxkData(short(1), VxMakeDataID(2, 6, 32771)));
  page_->OnDeviceData(6, CVxkData("24", VxMakeDataID(2, 5, 6)));
  EXPECT_FLOAT_EQ(page_->Latest(2), 77);
}

TEST_F(CurvePageTest, Screenshots) {
  for (Variant v : {Variant::ThreePhase, Variant::SinglePhase}) {
    delete page_;
    Make(v);
    const bool three = v == Variant::ThreePhase;
    auto words = three ? Words({35, 39, 43, 49, 53, 57, 52, 56, 60, 29}) : Words({1, 3, 4, 6, 32771});
    page_->SetDevice(words.data());
    int minute = 0;
    for (int i = 0; i < 420; ++i) {
      time_ = "13:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00";
      if (i % 60 == 0) ++minute;
      if (three) {
        for (int k = 0; k < 3; ++k) {
          page_->OnDeviceData(35 + 4 * k, Float(35 + 4 * k, float(220 + 6 * std::sin(i / 25.0 + k))));
          page_->OnDeviceData(49 + 4 * k, Float(49 + 4 * k, float(230 + 1.5 * std::sin(i / 40.0))));
          page_->OnDeviceData(52 + 4 * k, Float(52 + 4 * k, float(45 + 12 * std::sin(i / 70.0 + k))));
        }
        page_->OnDeviceData(29, Float(29, float(540 + 20 * std::cos(i / 80.0))));
      } else {
        page_->OnDeviceData(32771, CVxkData(short(1), VxMakeDataID(2, 6, 32771)));
        page_->OnDeviceData(1, Float(1, float(221 + 5 * std::sin(i / 25.0))));
        page_->OnDeviceData(3, Float(3, float(220 + std::sin(i / 40.0))));
        page_->OnDeviceData(4, Float(4, float(42 + 10 * std::sin(i / 60.0))));
        page_->OnDeviceData(6, Float(6, float(12.6 + 0.6 * std::cos(i / 90.0))));
      }
      page_->OnTimer();
    }
    EXPECT_TRUE(wtest::SaveScreenshot(*page_, three ? "Wtx_ThreeUPS_curve" : "Wtx_UPS_curve"));
  }
}

}  // namespace
