// The single-phase status page with the plug-in's pictures in a program folder.
#include <gtest/gtest.h>

#include <QLabel>
#include <filesystem>
#include <map>

#include "ControlKit/ControlRegistry.h"
#include "DevStatusDlg.h"
#include "PresenceWords.h"
#include "Instruments/Instruments.h"
#include "MonitorIds.h"
#include "PlugCore/PlugMsgClient.h"
#include "PlugCore/Presence.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"
#include "VxTranslate/VxTranslate.h"

namespace {

using namespace WtxUps;

using upstest::Words;

constexpr int kDev = 3;
const std::initializer_list<int> kAllWords = {1,   3,   4,      5,      6,      7,      8,      12,     125,
                                              126, 127, 128,    0x8001, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006,
                                              0x8007, 0x801F, 0x8F9F};

class StatusPageTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    std::filesystem::copy(WTXUPS_GIF_DIR, folder_.Path() + "Gif_one", std::filesystem::copy_options::recursive);
  }
  void TearDown() override { CVxControl::SetCallHook({}); }
  // A page in a 900 x 600 container, the settings file first.
  CDevStatusDlg* Make(const std::string& ini = "", plugcore::CPlugMsgClient* client = nullptr) {
    folder_.WriteFile("WattloreSE.ini", ini);
    ctx_.variant = Variant::SinglePhase;
    ctx_.scales = &scales_;
    ctx_.client = client;
    container_.resize(900, 600);
    StatusClock clock;
    clock.now = [] {
      std::tm t{};
      t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7;
      return t;
    };
    page_ = new CDevStatusDlg(&container_, ctx_, clock);
    page_->setGeometry(0, 40, 900, 570);
    return page_;
  }
  void Bind(std::initializer_list<int> params, int user = 1) {
    words_ = Words(params);
    page_->SetDevice(user, kDev, "机房 UPS", words_.data());
  }
  void Value(int para, long v, UINT kind = 6) { page_->OnDeviceData(para, CVxkData(v, VxMakeDataID(kDev, kind, UINT(para)))); }
  void Short(int para, short v, UINT kind = 6) {
    page_->OnDeviceData(para, CVxkData(v, VxMakeDataID(kDev, kind, UINT(para))));
  }
  bool Hidden(int id) const { return page_->findChild<QWidget*>(QString::number(id))->isHidden(); }
  QString Text(int id) const { return page_->findChild<QLabel*>(QString::number(id))->text(); }
  void Record(const char* id) {
    CVxControl::SetCallHook([this, id](const CVxControl& c, const tagDispCall& call) {
      if (c.objectName() == id) calls_.push_back(call.Describe());
    });
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
  }

  QWidget container_;
  PageContext ctx_;
  plugcore::CScaleTable scales_;
  CDevStatusDlg* page_ = nullptr;
  std::vector<DWORD> words_;
  std::vector<std::string> calls_;
};

TEST_F(StatusPageTest, ThePictureFollowsTheRulesInTheirOrder) {
  Make();
  struct Case {
    int type;
    std::map<int, int> flags;
    int state;
  } cases[] = {
      {0, {}, 0},  // every flag at its start: the link state 3 is neither offline nor unknown
      {0, {{0x1005, 2}}, 5},
      {0, {{0xF006, 1}}, 5},
      {0, {{0xF002, 1}}, 5},
      {0, {{0x801F, 1}}, 6},
      {0, {{0x1005, 1}}, 6},
      {0, {{0x1005, 2}, {0x801F, 1}}, 5},
      {1, {{0x801F, 1}, {0x8005, 1}}, 6},
      {1, {{0x8005, 1}, {0x8007, 1}}, 9},
      {1, {{0x8002, 1}}, 8},
      {1, {{0x8007, 1}, {0x8001, 1}}, 8},
      {1, {{0x8001, 1}, {0x8004, 1}}, 7},
      {1, {{0x8004, 1}}, 10},
      {1, {{0x9000, 1}}, 0},
      {1, {}, 0},
      {2, {{0x8005, 1}}, 9},
      {2, {{0x8004, 1}}, 10},
      {0, {{0x9000, 1}, {0x8007, 1}}, 4},
      {0, {{0x9000, 1}, {0x8005, 1}}, 12},
      {0, {{0x8005, 1}, {0x8007, 1}}, 11},
      {0, {{0x8005, 1}, {0x8002, 1}}, 1},
      {0, {{0x8002, 1}, {0x8001, 1}}, 2},
      {0, {{0x8007, 1}}, 2},
      {0, {{0x8001, 1}, {0x8004, 1}}, 4},
      {0, {{0x8004, 1}}, 3},
  };
  for (const Case& c : cases) {
    Bind(kAllWords);
    Short(0x8003, short(c.type));
    for (const auto& [id, v] : c.flags) page_->SetStatusFlag(id, v);
    page_->ChangStatus(0, 0, TRUE);
    EXPECT_EQ(page_->GifStatus(), c.state) << "type " << c.type << " case " << (&c - cases);
  }
}

TEST_F(StatusPageTest, OutputVoltageAtOneHundredthIsNotZeroAndTheSameStateLoadsNoFile) {
  Make();
  Bind(kAllWords);
  EXPECT_EQ(page_->GifStatus(), 5);
  Value(3, 1);  // 0.01 V
  EXPECT_EQ(page_->GetStatusFlag(0x9000), 0);
  EXPECT_EQ(page_->GifStatus(), 0);
  Value(3, 0);
  EXPECT_EQ(page_->GetStatusFlag(0x9000), 1);
  EXPECT_EQ(page_->GifStatus(), 12);
  const int loads = page_->GifLoads();
  page_->ChangStatus(0, 0, TRUE);
  Short(0x8004, 0);
  EXPECT_EQ(page_->GifLoads(), loads);
  // A missing file keeps the state, and the next evaluation tries again.
  std::filesystem::remove(folder_.Path() + "Gif_one/ups_ac_fail.gif");
  Value(3, 22000);
  Short(0x8007, 1);
  EXPECT_EQ(page_->GifStatus(), 0);
  EXPECT_EQ(page_->GifLoads(), loads + 2);
}

TEST_F(StatusPageTest, BatteryCapacity) {
  Make();
  struct Case {
    int type;
    float v, rating;
    int percent;
  } cases[] = {
      {0, 1.667f, 12, 0},  {0, 2.0f, 12, 55},  {0, 2.3f, 12, 100}, {0, 1.2f, 12, 0},   {1, 10.0f, 12, 0},
      {1, 12.0f, 12, 55},  {1, 13.6f, 12, 100}, {1, 20.0f, 12, 100}, {1, 9.0f, 12, 0},   {1, 13.0f, 0, 0},
      {2, 13.0f, 12, 0},   {5, 2.0f, 12, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(page_->CalcBatCapacity(c.v, c.rating, c.type), c.percent) << c.type << " " << c.v << " " << c.rating;
}

TEST_F(StatusPageTest, BypassTextByTypeAndVoltages) {
  Make();
  struct Case {
    int type;
    long in, out;
    const char* text;
  } cases[] = {{1, 22000, 23000, "Rise Voltage"}, {1, 22000, 21000, "Lower Voltage"}, {1, 22000, 22000, "UPS Bypass"},
               {0, 22000, 23000, "UPS Bypass"}};
  for (const Case& c : cases) {
    Bind(kAllWords);
    Short(0x8003, short(c.type));
    Value(1, c.in);
    Value(3, c.out);
    Short(0x8005, 1);
    EXPECT_EQ(Text(9020).toStdString(), c.text) << c.type << " " << c.out;
    Short(0x8005, 0);
    EXPECT_EQ(Text(9020).toStdString(), "Inverter Normal");
  }
}

TEST_F(StatusPageTest, InstrumentsFollowTheSupportBits) {
  Make("[CONTROL]\r\nControl_test_UPS=1\r\nControl_shut_UPS=1\r\n");
  struct Case {
    int param;
    std::vector<int> shown;
  } cases[] = {
      {1, {3034, 1187, 16039, 1125}}, {3, {3033, 1189, 16040, 1126}}, {4, {3039, 1121}},
      {5, {3038, 1188}},              {7, {1110, 3007, 16045}},        {12, {1119, 1210, 16048}},
      {127, {1111, 1135, 16046}},     {128, {1114, 1128, 16047}},      {125, {1112, 16049, 1136}},
      {126, {1115, 16050, 1129}},     {0x8F9F, {3040, 3037}},          {8, {1122}},
      {6, {1122}},
  };
  std::vector<int> all;
  for (const Case& c : cases) all.insert(all.end(), c.shown.begin(), c.shown.end());
  for (const Case& c : cases) {
    Bind({c.param});
    for (int id : all) {
      const bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
      EXPECT_EQ(!Hidden(id), expected) << "param " << c.param << " control " << id;
    }
  }
}

TEST_F(StatusPageTest, ButtonsAndBoardNeedTheirSettings) {
  struct Case {
    const char* ini;
    std::initializer_list<int> params;
    int id;
    bool shown;
  } cases[] = {
      {"[CONTROL]\r\nControl_test_UPS=1\r\n", {3, 4}, 16039, false},
      {"[CONTROL]\r\nControl_test_UPS=1\r\n", {1}, 16039, true},
      {"", {1}, 16039, false},
      {"[CONTROL]\r\nControl_shut_UPS=1\r\n", {3}, 16040, true},
      {"", {3}, 16040, false},
      {"[envi_signal]\r\nsignal_exe=1\r\n", {0x8F9F}, 3037, false},
      {"[envi_signal]\r\nsignal_exe=0\r\n", {0x8F9F}, 3037, true},
  };
  for (const Case& c : cases) {
    Make(c.ini);
    Bind(c.params);
    EXPECT_EQ(!Hidden(c.id), c.shown) << c.ini << " " << c.id;
    delete page_;
  }
}

TEST_F(StatusPageTest, CapacityBarColourAndSource) {
  Make();
  struct Case {
    std::initializer_list<int> params;
    const char* colour;
    int source;
    bool caption;
  } cases[] = {{{8, 6}, "0000FF", 1, true}, {{6}, "0000FF", 0, true}, {{1}, "D4D4D4", 0, false}};
  for (const Case& c : cases) {
    Record("1093");
    Bind(c.params);
    const std::string colour = std::string("colour ") + c.colour;
    std::vector<std::string> calls = Calls();
    std::vector<std::string> tail(calls.end() - 3, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"put 21 " + colour, "put 60 short 1", "put 2 " + colour}));
    EXPECT_EQ(page_->CapacitySource(), c.source);
    EXPECT_EQ(!Hidden(1122), c.caption);
  }
  // The adapter's own capacity, and the computed one ignored while it reports one.
  Bind({8, 6});
  Calls();
  Value(8, 8700);
  Value(6, 1300);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"put 0 double 87"}));
  Bind({6, 0x8003});
  Short(0x8003, 1);
  Calls();
  Value(6, 1300);
  page_->SetBatteryRating(24.0f);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"put 0 double 83", "put 0 double 0"}));
}

TEST_F(StatusPageTest, WithoutSupportWordsOnlyTheLinkCodesMoveThePicture) {
  Make();
  Bind({});
  EXPECT_EQ(page_->Flags(), (std::vector<std::pair<int, int>>{{0x9000, 2}, {0x1005, 3}, {0xF006, 0}, {0xF002, 0}}));
  Short(0x8007, 1);
  Value(3, 0);
  EXPECT_EQ(page_->GifStatus(), 5);
  struct Step {
    int code;
    short v;
    int state;
  } steps[] = {{0x1005, 1, 6}, {0x1005, 2, 5}, {0x1005, 0, 0}, {0xF006, 1, 5}, {0xF006, 0, 0}, {0xF002, 1, 5}};
  for (const Step& s : steps) {
    Short(s.code, s.v, 15);
    EXPECT_EQ(page_->GifStatus(), s.state) << std::hex << s.code << " " << s.v;
  }
  Short(0x1234, 1, 15);
  Short(0xF002, 0, 4);
  EXPECT_EQ(page_->GifStatus(), 5);
}

TEST_F(StatusPageTest, ASupportWordKeepsTheStateOfTheShownDevice) {
  plugcore::CPlugMsgClient client("Wtx_UPS.dll");
  Make("", &client);
  Bind({3, 0x8007, 0x8004});
  Short(0x8007, 1);
  EXPECT_EQ(page_->GifStatus(), 2);
  page_->UpdatePresence(words_.data());
  EXPECT_EQ(page_->GifStatus(), 2);
  EXPECT_EQ(page_->GetStatusFlag(0x8007), 1);
  // A status word that came before its support word counts when the word arrives.
  Short(0x8007, 0);
  EXPECT_EQ(page_->GifStatus(), 0);
  CVxkDataGroup cached;
  cached.Add(static_cast<short>(1), VxMakeDataID(kDev, 6, 0x8002));
  client.SetData(cached);
  words_ = Words({3, 0x8007, 0x8004, 0x8002});
  page_->UpdatePresence(words_.data());
  EXPECT_EQ(page_->GetStatusFlag(0x8002), 1);
  EXPECT_EQ(page_->GifStatus(), 2);
  // A new device starts from the start values.
  Bind({3, 0x8007, 0x8004, 0x8002});
  EXPECT_EQ(page_->GetStatusFlag(0x8002), 2);
}

TEST_F(StatusPageTest, UserRightsCloseAndTheTooltip) {
  Make("[CONTROL]\r\nControl_test_UPS=1\r\nControl_shut_UPS=1\r\n");
  Bind({1, 3, 0x8F9F, 3969}, 0);
  QWidget* test = page_->findChild<QWidget*>("16039");
  QWidget* shut = page_->findChild<QWidget*>("16040");
  EXPECT_FALSE(test->isEnabled());
  EXPECT_FALSE(shut->isEnabled());
  SendMessage(page_->Handle(), WM_PLUG_SELFTEST, 1, 2);
  EXPECT_TRUE(test->isEnabled());
  EXPECT_TRUE(shut->isEnabled());
  EXPECT_EQ(page_->UserID(), 2);
  SendMessage(page_->Handle(), WM_PLUG_SELFTEST, 1, 0);
  EXPECT_FALSE(test->isEnabled());
  {
    wtest::WatchCapture watch;
    EXPECT_EQ(SendMessage(page_->Handle(), WM_CLOSE, 0, 0), 1);
    EXPECT_FALSE(page_->close());
    EXPECT_EQ(watch.Count("退出DevStatusDlg"), 2u);
  }
  // The tooltip: only while the board picture is visible.
  EXPECT_EQ(page_->TooltipText(), "");
  container_.show();
  page_->ShowPage(5);
  page_->OnDeviceData(3969, CVxkData(2350L, VxMakeDataID(kDev, 6, 3969)));
  plugcore::CBoardValues board;
  board.Reset(kDev);
  board.SetValue(kDev, 3969, CVxkData(2350L, VxMakeDataID(kDev, 6, 3969)), 0.01f);
  std::string rows;
  board.BuildHtml(rows);
  EXPECT_EQ(page_->TooltipText(),
            "<table> <tr><td colspan=\"2\"> <center><h2>signal collecting board information</h2></center><br><hr "
            "color=green><br><font color=blue size=12pt style=b>Time: 9: 5: 7</font> </td></tr></table><table "
            "border=\"1\" cellspacing=\"0\" align=\"CENTER\" bordercolor=\"#8B8A8A\" valign=middle> " +
                rows + " </table>");
}

// The pictures the operator meets, with realistic values.
TEST_F(StatusPageTest, Screenshots) {
  struct Shot {
    const char* name;
    const char* ini;
    std::vector<std::pair<int, long>> values;
  } shots[] = {
      {"ups_status_online", "[CONTROL]\r\nControl_test_UPS=1\r\nControl_shut_UPS=1\r\n",
       {{1, 22030}, {3, 22010}, {4, 3700}, {5, 5000}, {6, 1320}, {7, 3150}, {8, 9600}, {12, 4080}, {125, 2430},
        {126, 5210}, {127, 2480}, {128, 4930}, {0x8007, 0}, {0x8004, 0}, {0x8002, 0}, {0x8005, 0}, {0x8006, 0},
        {0x801F, 0}, {0x8001, 0}, {0x8F9F, 0}}},
      {"ups_status_bypass", "",
       {{1, 22030}, {3, 22900}, {4, 4100}, {5, 5000}, {6, 1340}, {7, 3300}, {12, 4080}, {0x8003, 1}, {0x8005, 1},
        {0x8007, 0}, {0x8004, 0}, {0x8F9F, 1}}},
      {"ups_status_mains_failure", "[CONTROL]\r\nControl_test_UPS=1\r\nControl_shut_UPS=1\r\n",
       {{1, 0}, {3, 22000}, {4, 3500}, {5, 5000}, {6, 1190}, {7, 3400}, {8, 4500}, {0x8007, 1}, {0x8006, 1},
        {0x8004, 0}, {0x8001, 1}}},
      {"ups_status_stopped", "", {{1, 22000}, {3, 22000}, {0x8004, 1}, {0x8007, 0}, {0x8F9F, 1}}},
      {"ups_status_unknown", "", {}},
      {"ups_status_offline", "", {{1, 22000}, {0x801F, 1}}},
  };
  // The texts as the Chinese installation shows them, and back afterwards.
  const std::pair<const char*, const char*> zh[] = {
      {"In Voltage(V)", "输入电压(V)"}, {"Frequency(Hz)", "频率(Hz)"}, {"Out Voltage(V)", "输出电压(V)"},
      {"Out Load(%)", "输出负载(%)"}, {"Total Batt Vol", "电池总电压"}, {"Temperature", "UPS温度"},
      {"Batt Capability", "电池容量"}, {"Testing", "自检"}, {"Turn off", "关机"}, {"signal board", "信号板"},
      {"Environment Temperature", "环境温度"}, {"Environment Humidity", "环境湿度"}, {"Device Status", "设备状态"},
      {"AC Status", "市电状态"}, {"Batt Voltage", "电池电压"}, {"UPS Failure", "UPS故障"}, {"Bypass", "旁路"},
      {"Device Connect", "设备连接"}, {"Disconnect", "通讯中断"}, {"AC Resume", "市电正常"}, {"AC Failure", "市电故障"},
      {"Batt Vol Normal", "电压正常"}, {"Batt Vol Low", "电池电压低"}, {"UPS Normal", "UPS正常"},
      {"Testing Passed", "自检通过"}, {"Testing In Progress", "正在自检"}, {"Inverter Normal", "逆变正常"},
      {"UPS Bypass", "UPS旁路"}, {"Rise Voltage", "升压"}, {"Lower Voltage", "降压"}};
  std::string there, back;
  for (const auto& [en, cn] : zh) there += std::string("|") + en + "||" + cn + "|", back += std::string("|") + en + "||" + en + "|";
  folder_.WriteFile("zh.lng", there);
  folder_.WriteFile("en.lng", back);
  ASSERT_EQ(SetLocalLang("zh"), 1);
  for (const Shot& s : shots) {
    Make(s.ini);
    scales_.SetRows({{6, 6, 0.01f}, {0x8003, 6, 1.0f}});
    container_.show();
    page_->ShowPage(5);
    std::vector<int> params;
    if (std::string(s.name) == "ups_status_online" || std::string(s.name) == "ups_status_mains_failure")
      words_ = Words(kAllWords);
    else if (std::string(s.name) == "ups_status_unknown")
      words_ = Words({1, 3});
    else
      words_ = Words({1, 3, 4, 5, 6, 7, 12, 0x8003, 0x8004, 0x8005, 0x8006, 0x8007, 0x801F, 0x8F9F});
    page_->SetDevice(1, kDev, "机房 UPS", words_.data());
    for (const auto& [p, v] : s.values) {
      if (p >= 0x8000) Short(p, short(v));
      else Value(p, v);
    }
    wtest::SaveScreenshot(container_, s.name);
    delete page_;
  }
  SetLocalLang("en");
}

}  // namespace
