// The curve page on a recording chart with manual ticks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <array>

#include "ControlKit/ControlRegistry.h"
#include "DevCurveDlg.h"
#include "Instruments/Instruments.h"
#include "WattloreTesting/Screenshot.h"

namespace WtxBattery {
namespace {

class BatteryCurveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurveClock clock;
    clock.manualTicks = true;
    clock.timeText = [this] { return time_; };
    container_.resize(900, 600);
    page_ = new CDevCurveDlg(&container_, nullptr, clock);
    page_->setGeometry(120, 60, 780, 540);
    container_.show();
    page_->ShowPage(5);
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
  void Present(int p) {
    const int k = p - 1;
    words_[k / 32] |= 1u << (k % 32);
  }
  static CVxkData Long(int p, long v, UINT kind = 6) { return CVxkData(v, VxMakeDataID(20, kind, UINT(p))); }

  QWidget container_;
  CDevCurveDlg* page_ = nullptr;
  std::array<DWORD, plugcore::kPresenceWords> words_{};
  std::vector<std::string> calls_;
  std::string time_ = "09:05:03";
};

TEST_F(BatteryCurveTest, SetDeviceResetsTheChart) {
  page_->SetDevice(7, 20, 0, words_.data());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"invoke 119", "put 24 double 0", "invoke 124"}));
}

TEST_F(BatteryCurveTest, OnlyTheSelectedGroupsTotalsAreStored) {
  struct Case {
    int group;
    CVxkData value;
    float voltage, current;
  } cases[] = {
      {2, Long(12, 436), 436, 0},     {2, Long(13, -6), 0, -6},   {2, Long(5, 436), 0, 0},
      {2, Long(6, 3), 0, 0},          {1, Long(5, 52), 52, 0},    {2, Long(12, 436, 5), 0, 0},
      {2, CVxkData(12.5f, VxMakeDataID(20, 6, 12)), 12.5f, 0}, {2, CVxkData(short(9), VxMakeDataID(20, 6, 12)), 0, 0},
  };
  // Before any group is selected nothing is stored.
  page_->SetData(5, Long(5, 52));
  EXPECT_EQ(page_->Total(0), 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.group) + " " + std::to_string(VxDataCode(c.value.GetID())));
    page_->SetDevice(7, 20, 0, words_.data());
    page_->SelectGroup(c.group);
    page_->SetData(static_cast<int>(VxDataCode(c.value.GetID())), c.value);
    EXPECT_EQ(page_->Total(0), c.voltage);
    EXPECT_EQ(page_->Total(1), c.current);
  }
  EXPECT_EQ(page_->findChild<QLabel*>("1127")->text(), "Bat group 2");
  EXPECT_EQ(page_->findChild<QLabel*>("3008")->text(), "Total Voltage(V)");
  EXPECT_EQ(page_->findChild<QLabel*>("3010")->text(), "Total Current(A)");
}

TEST_F(BatteryCurveTest, SamplesNeedTheBitOfParameterFiveAndLabelsComeEveryThirtyTicks) {
  page_->SetDevice(7, 20, 0, words_.data());
  page_->SelectGroup(1);
  for (int p : {3, 4, 6, 7, 129}) Present(p);
  Calls();
  page_->OnTimerTick();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"put 22 double 100"})) << "no bit of parameter 5: no samples";

  Present(5);
  page_->SetData(5, Long(5, 436));
  page_->SetData(6, Long(6, -6));
  page_->OnTimerTick();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"put 22 double 100", "invoke 118 short 0 double 436",
                                               "invoke 125 double 0.1 text 09:05:03",
                                               "invoke 118 short 1 double -6"}));
  std::vector<int> labelled;
  for (int tick = 2; tick <= 61; ++tick) {
    page_->OnTimerTick();
    for (const std::string& call : Calls())
      if (call.rfind("invoke 125", 0) == 0) labelled.push_back(tick);
  }
  EXPECT_EQ(labelled, (std::vector<int>{30, 60})) << "the counter counts both traces";

  // A hidden page adds nothing; shown again it goes on with the stored totals.
  page_->ShowPage(0);
  page_->OnTimerTick();
  EXPECT_TRUE(Calls().empty());
  page_->ShowPage(5);
  page_->OnTimerTick();
  const std::vector<std::string> again = Calls();
  ASSERT_GE(again.size(), 2u);
  EXPECT_EQ(again[1], "invoke 118 short 0 double 436");
}

TEST_F(BatteryCurveTest, Screenshot) {
  page_->SetDevice(7, 20, 0, words_.data());
  page_->SelectGroup(2);
  Present(5);
  for (int i = 0; i < 90; ++i) {
    page_->SetData(12, Long(12, 430 + (i % 20)));
    page_->SetData(13, Long(13, i < 45 ? 12 : -8));
    page_->OnTimerTick();
  }
  EXPECT_TRUE(wtest::SaveScreenshot(*page_, "Wtx_Battery_curve_page"));
}

}  // namespace
}  // namespace WtxBattery
