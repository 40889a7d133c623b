// The instrument controls: their class ids, their dispatch rows, the members the
// pages call, the animated picture, and how each looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <clocale>
#include <filesystem>

#include "ControlKit/ControlRegistry.h"
#include "Instruments/Instruments.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using V = CVxValue;

template <class T>
bool Is(CVxControl* c) {
  return dynamic_cast<T*>(c) != nullptr;
}

TEST(InstrumentsTest, EveryClassIdMakesItsControlWithoutKeys) {
  wtest::TempProgramFolder folder;  // an empty registry store
  QWidget parent;
  struct Case {
    const char* clsid;
    bool (*is)(CVxControl*);
  } cases[] = {
      {CLSID_LED, Is<CLED>},       {CLSID_NUMLED, Is<CNumLED>}, {CLSID_STRIP, Is<CStrip>},
      {CLSID_AGAUGE, Is<CAGauge>}, {CLSID_SLIDER, Is<CSlider>}, {CLSID_PERCENT, Is<CPercent>},
  };
  int id = 1000;
  for (const Case& c : cases) {
    CVxControl* ctl = CControlRegistry::Instance().CreateControl(c.clsid, &parent, ++id);
    ASSERT_NE(ctl, nullptr) << c.clsid;
    EXPECT_TRUE(c.is(ctl)) << c.clsid;
    EXPECT_EQ(ctl->objectName().toInt(), id);
  }
}

struct StripCase {
  const char* what;
  bool invoke;
  DISPID dispid;
  std::vector<V> args;
  HRESULT expected;
};

TEST(InstrumentsTest, StripRowsRefuseWhatTheyCannotTake) {
  CStrip s;
  ASSERT_EQ(s.PutProperty(12, V::Short(4)), S_OK);
  ASSERT_EQ(s.PutProperty(29, V::Short(3)), S_OK);
  const StripCase cases[] = {
      {"select the last curve", false, 13, {V::Short(3)}, S_OK},
      {"select a curve past the count", false, 13, {V::Short(4)}, S_FALSE},
      {"no curves", false, 12, {V::Short(0)}, S_FALSE},
      {"too many curves", false, 12, {V::Short(33)}, S_FALSE},
      {"colour as text", false, 14, {V::Text("red")}, DISP_E_TYPEMISMATCH},
      {"colour out of range", false, 14, {V::Color(0x80000001u)}, S_FALSE},
      {"band past the count", false, 30, {V::Short(3)}, S_FALSE},
      {"curve on a band", false, 37, {V::Short(2)}, S_OK},
      {"margin above one", false, 6, {V::Double(1.5)}, S_FALSE},
      {"sample", true, 118, {V::Short(3), V::Double(1)}, S_OK},
      {"sample of no curve", true, 118, {V::Short(4), V::Double(1)}, S_FALSE},
      {"sample without its value", true, 118, {V::Short(0)}, DISP_E_BADPARAMCOUNT},
      {"mark", true, 125, {V::Double(0.1), V::Text("13:05:09")}, S_OK},
      {"mark without text", true, 125, {V::Double(0.1), V::Double(2)}, DISP_E_TYPEMISMATCH},
      {"unknown method", true, 126, {}, DISP_E_MEMBERNOTFOUND},
  };
  for (const StripCase& c : cases) {
    HRESULT hr = c.invoke ? s.Invoke(c.dispid, c.args) : s.PutProperty(c.dispid, c.args.at(0));
    EXPECT_EQ(hr, c.expected) << c.what;
  }
  EXPECT_EQ(s.Curves()[3].band, 2);
  EXPECT_EQ(s.Curves()[3].samples.size(), 1u);
  EXPECT_EQ(s.Marks().size(), 1u);
  // Fewer curves: the selection stays inside.
  ASSERT_EQ(s.PutProperty(12, V::Short(2)), S_OK);
  V sel;
  ASSERT_EQ(s.GetProperty(13, sel), S_OK);
  EXPECT_EQ(sel, V::Short(1));
}

TEST(InstrumentsTest, StripKeepsSixHundredSamplesAndScrollsItsMarks) {
  CStrip s;
  s.SetProperty12(2);
  for (int i = 0; i < 700; ++i) {
    s.AddSample(0, i);
    if (i == 0 || i == 300) s.AddSample2(0.1, "t" + std::to_string(i));
  }
  s.AddSample(1, 5);
  ASSERT_EQ(s.Curves()[0].samples.size(), 600u);
  EXPECT_EQ(s.Curves()[0].samples.front(), 100);
  EXPECT_EQ(s.Curves()[0].samples.back(), 699);
  EXPECT_EQ(s.Position(), 700);
  // The first mark scrolled out with its samples once the next one came.
  ASSERT_EQ(s.Marks().size(), 2u);
  s.AddSample2(0.1, "t700");
  ASSERT_EQ(s.Marks().size(), 2u);
  EXPECT_EQ(s.Marks()[0].text, "t300");
  EXPECT_EQ(s.Marks()[0].step, 301);
  s.Method119();
  EXPECT_TRUE(s.Curves()[0].samples.empty());
  EXPECT_TRUE(s.Marks().empty());
  EXPECT_EQ(s.Position(), 0);
}

TEST(InstrumentsTest, StripCaptionNamesTheSelectedLabel) {
  CStrip s;
  s.SetCaption("Time");
  s.SetProperty59(5);
  s.SetProperty58(2);
  s.SetProperty60(0.03);
  s.SetProperty61(0.36);
  s.SetCaption("B");
  EXPECT_EQ(s.GetCaption(), "Time");
  ASSERT_EQ(s.Labels().size(), 5u);
  EXPECT_EQ(s.Labels()[0].text, "Time");
  EXPECT_EQ(s.Labels()[2].text, "B");
  EXPECT_DOUBLE_EQ(s.Labels()[2].y, 0.36);
}

TEST(InstrumentsTest, MembersPutTheirDispidWithTheirType) {
  CStrip s;
  CNumLED n;
  std::vector<std::string> calls;
  CVxControl::SetCallHook([&](const CVxControl&, const tagDispCall& c) { calls.push_back(c.Describe()); });
  s.SetProperty3(1);
  s.SetProperty6(0.04);
  s.SetProperty14(RGB(255, 0, 0));
  s.SetProperty31(RGB(210, 210, 200));
  s.SetProperty56(RGB(1, 2, 3));
  s.SetBackColor(RGB(255, 255, 255));
  s.SetCaption("Time");
  s.AddSample(0, 220.5);
  s.Method119();
  s.Method124();
  s.AddSample2(0.1, "13:05:09");
  n.SetProperty2(1);
  n.SetProperty19(1);
  n.SetProperty23("-- ");
  CVxControl::SetCallHook({});
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "put 3 short 1", "put 6 double 0.04", "put 14 colour 0000FF", "put 31 colour C8D2D2",
                       "put 56 colour 030201", "put -501 colour FFFFFF", "put -518 text Time",
                       "invoke 118 short 0 double 220.5", "invoke 119", "invoke 124",
                       "invoke 125 double 0.1 text 13:05:09", "put 2 short 1", "put 19 long 1", "put 23 text -- "}));
  EXPECT_EQ(n.GetText(), "-- ");
}

TEST(InstrumentsTest, GaugeScaleAndBarRange) {
  CAGauge g;
  struct {
    double v, top;
  } scales[] = {{0, 100}, {100, 100}, {150, 300}, {301, 500}, {900, 1000}, {2100, 4000}};
  for (auto c : scales) {
    g.SetValue(c.v);
    EXPECT_DOUBLE_EQ(g.ScaleTop(), c.top) << c.v;
  }
  EXPECT_EQ(g.PutProperty(77, V::Double(std::nan(""))), S_FALSE);
  CSlider b;
  EXPECT_EQ(b.PutProperty(0, V::Double(55)), S_OK);
  EXPECT_EQ(b.PutProperty(0, V::Double(101)), S_FALSE);
  EXPECT_DOUBLE_EQ(b.GetValue(), 55);
  b.resize(200, 20);
  b.SetProperty(26, 0.02);
  b.SetProperty(27, 0.98);
  b.SetProperty(48, 0.0);
  b.SetProperty(49, 0.99);
  EXPECT_EQ(b.Track(), QRectF(4, 0, 192, 19.8));
}

TEST(InstrumentsTest, PictureLoadsDrawsStopsAndUnloads) {
  wtest::TempProgramFolder folder;
  std::filesystem::create_directories(folder.File("Gif_one"));
  std::filesystem::copy_file(std::string(INSTRUMENTS_TEST_DATA) + "lamp.gif", folder.File("Gif_one/red.gif"));
  CPictureEx pic;
  EXPECT_FALSE(pic.Load("Gif_one\\missing.gif"));
  EXPECT_FALSE(pic.IsLoaded());
  ASSERT_TRUE(pic.Load("Gif_one\\red.gif"));  // from the program folder, '\' as '/'
  EXPECT_FALSE(pic.IsPlaying());
  ASSERT_TRUE(pic.Draw());
  EXPECT_TRUE(pic.IsPlaying());
  pic.Stop();
  EXPECT_FALSE(pic.IsPlaying());
  pic.UnLoad();
  EXPECT_FALSE(pic.IsLoaded());
  EXPECT_FALSE(pic.Draw());
}

// A row of controls under their captions.
QWidget* Row(QWidget* parent, const std::vector<std::pair<QWidget*, QString>>& items, QSize size) {
  auto* row = new QWidget(parent);
  auto* lay = new QHBoxLayout(row);
  for (auto [w, text] : items) {
    auto* cell = new QWidget(row);
    auto* v = new QVBoxLayout(cell);
    w->setParent(cell);
    w->setFixedSize(size);
    v->addWidget(w);
    auto* l = new QLabel(text, cell);
    l->setAlignment(Qt::AlignCenter);
    v->addWidget(l);
    lay->addWidget(cell);
  }
  return row;
}

QWidget* Panel() {
  auto* w = new QWidget;
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Qt::white);
  w->setPalette(pal);
  new QVBoxLayout(w);
  return w;
}

TEST(InstrumentsTest, Screenshots) {
  wtest::TempProgramFolder folder;
  {
    std::unique_ptr<QWidget> panel(Panel());
    std::vector<std::pair<QWidget*, QString>> leds;
    for (auto [c, t] : std::vector<std::pair<COLORREF, QString>>{{RGB(0, 255, 0), "正常"},
                                                                  {RGB(255, 0, 0), "故障"},
                                                                  {0x74FEFC, "自检"},
                                                                  {RGB(160, 160, 160), "未知"}}) {
      auto* led = new CLED;
      led->SetBackColor(c);
      leds.emplace_back(led, t);
    }
    panel->layout()->addWidget(Row(panel.get(), leds, QSize(32, 32)));
    EXPECT_TRUE(wtest::SaveScreenshot(*panel, "instrument_led"));
  }
  {
    std::unique_ptr<QWidget> panel(Panel());
    auto* none = new CNumLED;
    none->SetProperty2(1);
    none->SetProperty19(1);
    none->SetProperty23("-- ");
    auto* value = new CNumLED;
    value->SetProperty23("220.5");
    panel->layout()->addWidget(Row(panel.get(), {{none, "无数据"}, {value, "电池总电压 V"}}, QSize(110, 34)));
    EXPECT_TRUE(wtest::SaveScreenshot(*panel, "instrument_numled"));
  }
  {
    std::unique_ptr<QWidget> panel(Panel());
    std::vector<std::pair<QWidget*, QString>> gauges;
    for (auto [v, t] : std::vector<std::pair<double, QString>>{{0, "输出负载(%)"}, {219.6, "输入电压(V)"}, {49.9, "频率(Hz)"}}) {
      auto* g = new CAGauge;
      g->SetValue(v);
      g->SetCaption(QString::number(v, 'f', 1).toStdString());
      g->SetBackColor(RGB(255, 255, 255));
      gauges.emplace_back(g, t);
    }
    panel->layout()->addWidget(Row(panel.get(), gauges, QSize(150, 100)));
    EXPECT_TRUE(wtest::SaveScreenshot(*panel, "instrument_gauge"));
  }
  {
    std::unique_ptr<QWidget> panel(Panel());
    auto bar = [](COLORREF c, double v) {
      auto* b = new CSlider;
      b->SetBackColor(0xFFFFFF);
      b->SetProperty(37, COLORREF(0xD4D4D4));
      b->SetProperty(26, 0.02);
      b->SetProperty(27, 0.98);
      b->SetProperty(48, 0.0);
      b->SetProperty(49, 0.99);
      b->SetProperty(21, c);
      b->SetProperty(60, short(1));
      b->SetProperty(2, c);
      b->SetValue(v);
      return b;
    };
    auto* percent = new CPercent;
    percent->SetBackColor(0xFFFFFF);
    panel->layout()->addWidget(Row(
        panel.get(), {{bar(255, 76), "电池容量 76%"}, {bar(0xD4D4D4, 0), "无容量数据"}, {percent, "CPercent"}},
        QSize(180, 22)));
    EXPECT_TRUE(wtest::SaveScreenshot(*panel, "instrument_bar"));
  }
  {
    // The three-phase curve page's settings, with an hour of samples and two marks.
    CStrip s;
    s.resize(760, 420);
    s.SetProperty6(0.04);
    s.SetProperty7(0.1);
    s.SetProperty8(0.96);
    s.Method119();
    s.SetProperty29(4);
    for (short b = 0; b < 4; ++b) {
      s.SetProperty30(b);
      s.SetProperty31(RGB(210, 210, 200));
      s.SetProperty81(16);
      s.SetProperty64(b < 3 ? 500.0 : 800.0);
      s.SetProperty65(0.0);
      s.SetProperty33(b < 3 ? 500.0 : 800.0);
      s.SetProperty32(0.0);
      s.SetProperty35(b < 3 ? 4 : 3);
      s.SetProperty36(b < 3 ? 5 : 4);
    }
    s.SetBackColor(RGB(255, 255, 255));
    s.SetProperty25(RGB(0, 153, 77));
    s.SetProperty53(0.06);
    s.SetCaption("时间");
    s.SetProperty59(5);
    const char* names[] = {"A", "B", "C", "Batt"};
    for (short l = 1; l <= 4; ++l) {
      s.SetProperty58(l);
      s.SetProperty60(0.03);
      s.SetProperty61(0.16 + 0.2 * (l - 1));
      s.SetCaption(names[l - 1]);
    }
    s.SetProperty12(10);
    COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 255)};
    for (short b = 0; b < 3; ++b)
      for (short k = 0; k < 3; ++k) {
        s.SetProperty13(short(b + 3 * k));
        s.SetProperty37(b);
        s.SetProperty14(colours[k]);
      }
    s.SetProperty13(9);
    s.SetProperty37(3);
    s.SetProperty14(RGB(255, 255, 0));
    for (int i = 0; i < 450; ++i) {
      for (short b = 0; b < 3; ++b) {
        s.AddSample(b, 220 + 8 * std::sin(i / 30.0 + b));
        s.AddSample(short(b + 3), 230 + 2 * std::sin(i / 50.0));
        s.AddSample(short(b + 6), 40 + 15 * std::sin(i / 80.0 + b));
      }
      s.AddSample(9, 540 + 30 * std::cos(i / 90.0));
      if (i == 0 || i == 300) s.AddSample2(0.1, i == 0 ? "13:00:00" : "13:05:00");
    }
    EXPECT_TRUE(wtest::SaveScreenshot(s, "instrument_strip"));
  }
  {
    std::filesystem::copy_file(std::string(INSTRUMENTS_TEST_DATA) + "lamp.gif", folder.File("lamp.gif"));
    std::unique_ptr<QWidget> panel(Panel());
    auto* first = new CPictureEx;
    first->SetBkColor(RGB(255, 255, 255));
    EXPECT_TRUE(first->Load("lamp.gif"));
    auto* empty = new CPictureEx;
    empty->SetBkColor(RGB(240, 240, 240));
    panel->layout()->addWidget(Row(panel.get(), {{first, "GIF 第一帧"}, {empty, "未载入"}}, QSize(40, 40)));
    EXPECT_TRUE(wtest::SaveScreenshot(*panel, "instrument_picture"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
