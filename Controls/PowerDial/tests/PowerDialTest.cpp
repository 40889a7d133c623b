// The battery and caption boxes: puts, painting, pages, stored streams and the library.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <filesystem>

#include "ControlKit/Registration.h"
#include "PowerDial.h"
#include "PowerDialIds.h"
#include "RunRegSvr.h"
#include "SavedBytes.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using V = CVxValue;

const COLORREF kGreen = RGB(0, 255, 0);

QImage Picture(CVxOleControl& c, QSize size) {
  c.resize(size);
  c.SetAmbientBackColor(kGreen);
  return c.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(BatteryBox, NewBoxHasPolesAtOneAndTwoThirds) {
  CUpsBatteryCtrlCtrl box;
  box.SetFirstText("");
  box.SetSecondText("");
  const QImage img = Picture(box, {120, 80});
  // a = (120 - 32) / 3 = 29: poles at 29..44 and 74..89, the body from y 16.
  struct Probe {
    QPoint at;
    QRgb colour;
    const char* what;
  };
  for (const Probe& p : std::vector<Probe>{{{10, 5}, qRgb(0, 255, 0), "left of the first pole"},
                                           {{50, 5}, qRgb(0, 255, 0), "between the poles"},
                                           {{100, 5}, qRgb(0, 255, 0), "right of the second pole"},
                                           {{29, 5}, qRgb(0, 0, 0), "first pole's left edge"},
                                           {{44, 5}, qRgb(0, 0, 0), "first pole's right edge"},
                                           {{35, 0}, qRgb(0, 0, 0), "first pole's top"},
                                           {{35, 5}, qRgb(255, 255, 255), "inside the first pole"},
                                           {{74, 5}, qRgb(0, 0, 0), "second pole's left edge"},
                                           {{80, 5}, qRgb(255, 255, 255), "inside the second pole"},
                                           {{10, 16}, qRgb(0, 0, 0), "the body's top"},
                                           {{35, 16}, qRgb(255, 255, 255), "the pole opens into the body"},
                                           {{60, 40}, qRgb(255, 255, 255), "the white body"},
                                           {{119, 79}, qRgb(0, 0, 0), "the body's corner"}})
    EXPECT_EQ(img.pixel(p.at), p.colour) << p.what;
}

TEST(BatteryBox, CaptionsAreKeptInTheBody) {
  struct Case {
    const char* what;
    std::string text;
    int height;
    int32_t y;
    std::function<int32_t(const CUpsBatteryCtrlCtrl&)> expect;
  };
  for (const Case& c : std::vector<Case>{
           {"y 0 moves to the body's top", "Battery", 80, 0, [](const CUpsBatteryCtrlCtrl&) { return 16; }},
           {"inside stays", "Battery", 80, 30, [](const CUpsBatteryCtrlCtrl&) { return 30; }},
           {"too low meets the bottom", "Battery", 80, 79,
            [](const CUpsBatteryCtrlCtrl& b) { return 80 - b.FirstTextSize().height(); }},
           {"too tall goes above the body's top", "Battery", 25, 16,
            [](const CUpsBatteryCtrlCtrl& b) { return 25 - b.FirstTextSize().height(); }},
           {"an empty caption still moves", "", 80, 0, [](const CUpsBatteryCtrlCtrl&) { return 16; }}}) {
    CUpsBatteryCtrlCtrl box;
    box.SetFirstText(c.text);
    box.SetFirstTextY(c.y);
    box.SetModifiedFlag(false);
    Picture(box, {120, c.height});
    V got;
    ASSERT_EQ(box.GetProperty(6, got), S_OK);
    EXPECT_EQ(got.num, c.expect(box)) << c.what;
    EXPECT_FALSE(box.IsModified()) << c.what;
    if (c.text.empty()) {
      EXPECT_EQ(box.FirstTextSize(), QSize(0, 0));
    } else {
      EXPECT_GT(box.FirstTextSize().height(), 10) << c.what;
    }
  }
}

TEST(CaptionBox, TextsStayWhereTheyAre) {
  CUpsGenericCtrlCtrl box;
  box.SetFirstTextY(0);
  box.SetSecondTextX(500);
  const QImage img = Picture(box, {100, 30});
  EXPECT_EQ(box.GetFirstTextY(), 0);
  EXPECT_EQ(box.GetSecondTextX(), 500);
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0)) << "the frame";
  EXPECT_EQ(img.pixel(99, 29), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(90, 25), qRgb(255, 255, 255)) << "the fill, not the ambient colour";
}

TEST(PowerDial, PutsStoreOnlyAChange) {
  struct Case {
    const char* what;
    bool battery;
    DISPID dispid;
    V value;
    bool modified;
    int bound;  // the dispid told to the sinks, 0 none
  };
  for (const Case& c : std::vector<Case>{{"battery pole width", true, 1, V::Short(20), true, 0},
                                         {"battery pole width unchanged", true, 1, V::Short(16), false, 0},
                                         {"battery caption", true, 8, V::Text("85%"), true, 0},
                                         {"battery caption unchanged", true, 8, V::Text("Capacity"), false, 0},
                                         {"battery fill", true, 3, V::Color(RGB(1, 2, 3)), true, 0},
                                         {"box fill is bound", false, 9, V::Color(RGB(1, 2, 3)), true, 9},
                                         {"box first colour is bound", false, 7, V::Color(RGB(1, 2, 3)), true, 7},
                                         {"box second colour is bound", false, 8, V::Color(RGB(1, 2, 3)), true, 8},
                                         {"box unchanged fill", false, 9, V::Color(0x00FFFFFF), false, 0},
                                         {"box x is not bound", false, 3, V::Long(40), true, 0}}) {
    std::unique_ptr<CPowerDialCtrl> box;
    if (c.battery) box = std::make_unique<CUpsBatteryCtrlCtrl>();
    else box = std::make_unique<CUpsGenericCtrlCtrl>();
    std::vector<int> told;
    QObject::connect(box.get(), &CVxControl::changed, [&](int id) { told.push_back(id); });
    EXPECT_EQ(box->PutProperty(c.dispid, c.value), S_OK) << c.what;
    V got;
    box->GetProperty(c.dispid, got);
    EXPECT_EQ(got, c.value) << c.what;
    EXPECT_EQ(box->IsModified(), c.modified) << c.what;
    EXPECT_EQ(told, c.bound ? std::vector<int>{c.bound} : std::vector<int>{}) << c.what;
  }
}

TEST(PowerDial, ControlPointerIsAHandleAndReadOnly) {
  for (bool battery : {true, false}) {
    std::unique_ptr<CPowerDialCtrl> box;
    if (battery) box = std::make_unique<CUpsBatteryCtrlCtrl>();
    else box = std::make_unique<CUpsGenericCtrlCtrl>();
    const DISPID id = box->ControlPointerId();
    V a, b;
    ASSERT_EQ(box->GetProperty(id, a), S_OK);
    ASSERT_EQ(box->GetProperty(id, b), S_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(CVxControl::FromHandle(int32_t(a.num)), box.get());
    EXPECT_EQ(box->PutProperty(id, V::Long(5)), CTL_E_SETNOTSUPPORTED);
    EXPECT_FALSE(box->IsModified());
  }
}

TEST(PowerDial, ScrollCodes) {
  struct Case {
    ScrollCode code;
    int pos, min, max, page, dragged;
    bool horizontal;
    int expect;
  };
  using S = ScrollCode;
  for (const Case& c : std::vector<Case>{{S::LineUp, 5, 0, 100, 20, 0, true, 4},
                                         {S::LineUp, 0, 0, 100, 20, 0, true, 0},
                                         {S::LineDown, 99, 0, 100, 20, 0, true, 100},
                                         {S::LineDown, 100, 0, 100, 20, 0, true, 100},
                                         {S::PageUp, 30, 0, 100, 20, 0, true, 10},
                                         {S::PageUp, 10, 0, 100, 20, 0, true, 0},
                                         {S::PageDown, 10, 0, 100, 20, 0, true, 30},
                                         {S::PageDown, 70, 0, 100, 20, 0, true, 81},
                                         {S::PageDown, 100, 0, 100, 20, 0, true, 100},
                                         {S::PageDown, 99, 0, 100, 1, 0, true, 100},
                                         {S::PageDown, 99, 0, 100, 0, 0, true, 99},
                                         {S::ThumbPosition, 10, 0, 100, 20, 42, true, 42},
                                         {S::ThumbTrack, 10, 0, 100, 20, 42, true, -1},
                                         {S::ThumbTrack, 10, 0, 100, 20, 42, false, 42},
                                         {S::EndScroll, 10, 0, 100, 20, 0, false, -1},
                                         {S::Top, 10, 0, 100, 20, 0, false, 10},
                                         {S::Bottom, 10, 0, 100, 20, 0, false, 10}})
    EXPECT_EQ(ScrollPosition(c.code, c.pos, c.min, c.max, c.page, c.dragged, c.horizontal), c.expect)
        << int(c.code) << " from " << c.pos << " page " << c.page;
}

TEST(PowerDial, GeneralPageMovesTheCaptions) {
  QWidget host;
  auto* box = new CUpsBatteryCtrlCtrl(&host);
  box->resize(100, 116);  // vertical range 16..100, page 20
  auto* page = new CUpsBatteryCtrlPropPage(box);
  EXPECT_EQ(page->Edit(201)->text(), "Battery");
  EXPECT_EQ(page->Edit(210)->text(), "16");
  EXPECT_FALSE(box->IsModified()) << "opening puts nothing";
  page->Scroll(209, ScrollCode::PageDown);
  EXPECT_EQ(box->GetFirstTextY(), 36);
  page->Scroll(209, ScrollCode::ThumbTrack, 60);
  EXPECT_EQ(box->GetFirstTextY(), 60) << "vertical bars follow the thumb";
  page->Scroll(209, ScrollCode::PageDown);
  page->Scroll(209, ScrollCode::PageDown);
  EXPECT_EQ(box->GetFirstTextY(), 81) << "page down stops a page before the end";
  page->Scroll(206, ScrollCode::ThumbTrack, 30);
  EXPECT_EQ(box->GetFirstTextX(), 0) << "horizontal bars wait for the release";
  page->Scroll(206, ScrollCode::ThumbPosition, 30);
  EXPECT_EQ(box->GetFirstTextX(), 30);
  EXPECT_EQ(page->Edit(207)->text(), "30");
  page->Edit(211)->setText("容量 85%");
  EXPECT_EQ(box->GetSecondText(), "容量 85%");
  page->Edit(215)->setText("42px");
  EXPECT_EQ(box->GetSecondTextY(), 42) << "the leading number";
  page->Edit(215)->setText("px");
  EXPECT_EQ(box->GetSecondTextY(), 0);
  // Qt's own bar actions go through the same table.
  page->Bar(214)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(box->GetSecondTextY(), page->Bar(214)->value());
  delete page;
}

TEST(PowerDial, CaptionBoxBarsSpanTheHeight) {
  CUpsGenericCtrlCtrl box;
  box.resize(100, 50);
  CUpsGenericCtrlPropPage page(&box);
  EXPECT_EQ(page.Bar(209)->minimum(), 0);
  EXPECT_EQ(page.Bar(209)->pageStep(), 10);
  EXPECT_EQ(page.Bar(209)->maximum(), 50 - 9);
}

// Answers dispid 12 with a handle, as another object edited for a control would.
class CProxy : public CVxControl {
 public:
  int32_t handle = 0;
  int32_t Get() const { return handle; }
  const CVxDispMap& GetDispMap() const override {
    static const CVxDispMap map(nullptr, {DispProperty<CProxy, int32_t>(12, "ControlPointer", VxKind::Long, &CProxy::Get)});
    return map;
  }
};

TEST(PowerDial, PagesReachTheControlByItsHandleOnly) {
  auto box = std::make_unique<CUpsBatteryCtrlCtrl>();
  CProxy proxy;
  proxy.handle = box->Handle();
  {
    CUpsBatteryCtrlPropPage page(&proxy);
    page.Edit(201)->setText("Akku");
    EXPECT_EQ(box->GetFirstText(), "Akku");
  }
  box.reset();
  CUpsBatteryCtrlPropPage gone(&proxy);
  EXPECT_EQ(gone.Edit(201)->text(), "") << "a handle of no live control opens nothing";
  gone.Edit(201)->setText("x");  // and changes nothing
  CProxy stranger;
  stranger.handle = proxy.Handle();  // a live control, but not of this library
  CUpsBatteryCtrlPropPage other(&stranger);
  EXPECT_EQ(other.Edit(201)->text(), "");
}

TEST(PowerDial, PolePageSteps) {
  CUpsBatteryCtrlCtrl box;
  box.resize(90, 60);
  CUpsBatteryCtrlPolePropPage before(&box);
  int lo = 0, hi = 0;
  before.Spin(245)->GetRange(lo, hi);
  EXPECT_EQ(hi, 60) << "never painted: the whole height";
  Picture(box, {90, 60});
  CUpsBatteryCtrlPolePropPage page(&box);
  page.Spin(245)->GetRange(lo, hi);
  EXPECT_EQ(hi, 60 - box.FirstTextSize().height());
  page.Spin(244)->GetRange(lo, hi);
  EXPECT_EQ(hi, 90);
  EXPECT_FALSE(box.IsModified());
  page.Spin(244)->UpButton()->click();
  EXPECT_EQ(box.GetPoleWidth(), 17);
  page.Spin(245)->DownButton()->click();
  EXPECT_EQ(box.GetPoleHeight(), 15);
}

TEST(PowerDial, ColourPagePutsWhatIsChosen) {
  CUpsGenericCtrlCtrl box;
  CUpsGenericCtrlColorPropPage page(&box);
  EXPECT_EQ(page.Edit(227)->text(), "RGB(255, 255, 255)");
  std::optional<COLORREF> answer = RGB(239, 26, 26);
  CVxColorButton::SetChooseHook([&] { return answer; });
  page.Button(235)->click();
  EXPECT_EQ(box.GetFirstTextColor(), RGB(239, 26, 26));
  EXPECT_EQ(page.Edit(233)->text(), "RGB(239, 26, 26)");
  answer.reset();  // Cancel
  page.Button(237)->click();
  EXPECT_EQ(box.GetBkColor(), 0x00FFFFFFu);
  EXPECT_EQ(page.Edit(227)->text(), "RGB(255, 255, 255)");
  CVxColorButton::SetChooseHook({});
}

TEST(PowerDial, StylePageChangesNothing) {
  CUpsGenericCtrlCtrl box;
  CUpsGenericCtrlStylePropPage page(&box);
  auto* border = page.findChild<QCheckBox*>("219");
  ASSERT_NE(border, nullptr);
  border->click();
  EXPECT_TRUE(border->isChecked());
  EXPECT_FALSE(box.IsModified());
  EXPECT_FALSE(page.IsModified());
}

TEST(PowerDial, StockFontPageWritesOnApply) {
  CUpsBatteryCtrlCtrl box;
  CVxStockFontPage page(&box);
  ASSERT_EQ(page.Property()->count(), 2);
  EXPECT_EQ(page.Family()->text(), "MS Sans Serif");
  page.Property()->setCurrentIndex(1);
  page.Family()->setText("Tahoma");
  emit page.Family()->textEdited("Tahoma");
  page.Points()->setValue(9);
  EXPECT_EQ(box.GetSecondTextFont(), CPowerDialCtrl::DefaultFont()) << "not before Apply";
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(box.GetSecondTextFont(), tagVxFont::Make("Tahoma", 9, 700));
  EXPECT_EQ(box.GetFirstTextFont(), CPowerDialCtrl::DefaultFont());
}

TEST(CaptionBox, ShowPropertyPageListsFourPages) {
  QWidget host;
  auto* box = new CUpsGenericCtrlCtrl(&host);
  QString title;
  QStringList tabs;
  CVxPropertyFrame::SetRunHook([&](CVxPropertyFrame& f) {
    title = f.windowTitle();
    for (int i = 0; i < f.Tabs()->count(); ++i) tabs << f.Tabs()->tabText(i);
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(box->Invoke(13, {}), S_OK);
  CVxPropertyFrame::SetRunHook({});
  EXPECT_EQ(title, "Ups control");
  EXPECT_EQ(tabs, QStringList({"General", "Style", "Color", "Fonts"}));
}

TEST(CaptionBox, DoubleClickFiresOnce) {
  CUpsGenericCtrlCtrl box;
  int fired = 0;
  QObject::connect(&box, &CVxControl::DblClick, [&] { ++fired; });
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(&box, &dbl);
  EXPECT_EQ(fired, 1);
}

// ---- stored streams ----

// The stored form written out by hand: counted texts below 255 bytes and fonts.
struct Writer {
  CArchive ar;
  Writer(uint32_t cx, uint32_t cy) { ar << uint32_t(0x00010000) << cx << cy << uint32_t(0); }
  Writer& Text(const std::string& s) {
    ar << uint8_t(s.size());
    ar.Write(s.data(), s.size());
    return *this;
  }
  Writer& Font(const std::string& name, uint32_t size, uint16_t weight) {
    const uint8_t clsid[16] = {0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                               0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
    ar << uint8_t(0);
    ar.Write(clsid, 16);
    ar << uint8_t(1) << uint16_t(0) << uint8_t(0) << weight << size << uint8_t(name.size());
    ar.Write(name.data(), name.size());
    return *this;
  }
  template <class T>
  Writer& operator()(T v) {
    ar << v;
    return *this;
  }
  std::vector<BYTE> Bytes() { return ar.Detach(); }
};

std::vector<BYTE> DiagramBattery() {
  Writer w(1958, 1535);
  w(short(16))(short(14))(int32_t(17))(int32_t(15))(int32_t(26))(int32_t(38));
  w.Text("Battery").Text("Capacity");
  w(uint32_t(RGB(214, 223, 247)))(uint32_t(0))(uint32_t(RGB(239, 26, 26)));
  w.Font("Tahoma", 90000, 700).Font("Tahoma", 90000, 700);
  return w.Bytes();
}

std::vector<BYTE> DiagramCaption(const std::string& first, const std::string& second, int32_t x1, int32_t y1,
                                 int32_t x2, int32_t y2, COLORREF secondColor, uint32_t secondFontSize) {
  Writer w(2672, 820);
  w(uint32_t(RGB(214, 223, 247)))(uint32_t(0))(uint32_t(secondColor));
  w.Text(first).Text(second);
  w(x1)(y1)(x2)(y2);
  w.Font("Tahoma", 90000, 700).Font("MS Sans Serif", secondFontSize, 700);
  return w.Bytes();
}

TEST(PowerDial, DiagramStreamsRoundTrip) {
  {
    const std::vector<BYTE> bytes = DiagramBattery();
    CUpsBatteryCtrlCtrl box;
    CArchive ar(bytes.data(), bytes.size());
    ASSERT_TRUE(box.LoadStream(ar));
    EXPECT_EQ(box.GetPoleHeight(), 14);
    EXPECT_EQ(box.GetSecondTextX(), 26);
    EXPECT_EQ(box.GetSecondTextColor(), RGB(239, 26, 26));
    EXPECT_EQ(box.GetFirstTextFont(), tagVxFont::Make("Tahoma", 9, 700));
    EXPECT_EQ(box.size(), QSize(74, 58));
    EXPECT_EQ(SavedBytes(box), bytes);
  }
  for (const std::vector<BYTE>& bytes :
       {DiagramCaption("AC LINE", "", 18, 6, 1, 1, 0, 120000), DiagramCaption("Load", "Second", 5, 5, 48, 5,
                                                                               RGB(239, 26, 26), 117500)}) {
    CUpsGenericCtrlCtrl box;
    CArchive ar(bytes.data(), bytes.size());
    ASSERT_TRUE(box.LoadStream(ar));
    EXPECT_EQ(box.GetBkColor(), RGB(214, 223, 247));
    EXPECT_EQ(SavedBytes(box), bytes);
  }
  // Without stored data: the defaults, in the same form.
  CUpsGenericCtrlCtrl fresh;
  fresh.resize(101, 31);
  const std::vector<BYTE> saved = SavedBytes(fresh);
  CUpsGenericCtrlCtrl back;
  back.SetFirstText("changed");
  CArchive in(saved.data(), saved.size());
  ASSERT_TRUE(back.LoadStream(in));
  EXPECT_EQ(back.GetFirstText(), "First");
  EXPECT_EQ(back.GetSecondTextFont(), CPowerDialCtrl::DefaultFont());
}

TEST(PowerDial, EveryCutStreamIsRefused) {
  const std::vector<BYTE> battery = DiagramBattery();
  for (size_t n = 0; n < battery.size(); ++n) {
    CUpsBatteryCtrlCtrl box;
    CArchive ar(battery.data(), n);
    EXPECT_FALSE(box.LoadStream(ar)) << n;
    EXPECT_EQ(box.GetPoleHeight(), 16) << n;
    EXPECT_EQ(box.GetFirstTextFont(), CPowerDialCtrl::DefaultFont()) << n;
    EXPECT_EQ(box.GetSecondTextX(), 0) << n;
  }
  const std::vector<BYTE> load = DiagramCaption("Load", "Second", 5, 5, 48, 5, RGB(239, 26, 26), 117500);
  for (size_t n = 0; n < load.size(); ++n) {
    CUpsGenericCtrlCtrl box;
    CArchive ar(load.data(), n);
    EXPECT_FALSE(box.LoadStream(ar)) << n;
    EXPECT_EQ(box.GetFirstText(), "First") << n;
    EXPECT_EQ(box.GetBkColor(), 0x00FFFFFFu) << n;
  }
}

// ---- screenshots ----

TEST(PowerDial, Screenshots) {
  auto shoot = [](CVxOleControl* c, QSize size, const std::string& name) {
    QWidget host;
    host.resize(size + QSize(20, 20));
    host.setAutoFillBackground(true);
    c->setParent(&host);
    c->setGeometry(10, 10, size.width(), size.height());
    EXPECT_TRUE(wtest::SaveScreenshot(host, name));
    c->setParent(nullptr);
  };
  CUpsBatteryCtrlCtrl battery;
  shoot(&battery, {150, 90}, "powerdial-battery-default");
  const std::vector<BYTE> b = DiagramBattery();
  CUpsBatteryCtrlCtrl diagram;
  CArchive ar(b.data(), b.size());
  ASSERT_TRUE(diagram.LoadStream(ar));
  diagram.SetSecondText("85%");
  shoot(&diagram, diagram.size(), "powerdial-battery-diagram");
  CUpsGenericCtrlCtrl caption;
  shoot(&caption, {120, 40}, "powerdial-caption-default");
  const std::vector<BYTE> ac = DiagramCaption("AC LINE", "", 18, 6, 1, 1, 0, 120000);
  CUpsGenericCtrlCtrl acLine;
  CArchive a2(ac.data(), ac.size());
  ASSERT_TRUE(acLine.LoadStream(a2));
  shoot(&acLine, acLine.size(), "powerdial-caption-acline");
  const std::vector<BYTE> ld = DiagramCaption("Load", "32%", 5, 5, 48, 5, RGB(239, 26, 26), 117500);
  CUpsGenericCtrlCtrl load;
  CArchive a3(ld.data(), ld.size());
  ASSERT_TRUE(load.LoadStream(a3));
  shoot(&load, load.size(), "powerdial-caption-load");

  struct Frame {
    CPowerDialCtrl* control;
    std::string name;
  };
  battery.resize(150, 90);
  caption.resize(120, 40);
  for (const Frame& f : {Frame{&battery, "battery"}, Frame{&caption, "caption"}}) {
    const int count = int(f.control->CreatePropertyPages().size());
    for (int i = 0; i < count; ++i) {
      CVxPropertyFrame frame(f.control->GetUserTypeName(), f.control->CreatePropertyPages());
      frame.Tabs()->setCurrentIndex(i);
      frame.show();
      EXPECT_TRUE(wtest::SaveScreenshot(frame, "powerdial-" + f.name + "-page" + std::to_string(i + 1)));
    }
  }
  CVxPropertyFrame unlisted(caption.GetUserTypeName(), {new CUpsGenericCtrlFontPropPage(&caption)});
  unlisted.show();
  EXPECT_TRUE(wtest::SaveScreenshot(unlisted, "powerdial-caption-fontpage"));
}

// ---- the library ----

const std::string kRoot = "HKEY_CLASSES_ROOT\\";

class Library : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { std::filesystem::copy_file(POWERDIAL_MODULE, folder_.File("PowerDial.so")); }
  void TearDown() override { CControlRegistry::Instance().ClearForTest(); }
};

TEST_F(Library, RegistersCreatesAndUnregisters) {
  using namespace powerdial;
  ASSERT_EQ(RunRegSvr({"PowerDial"}), 0);
  EXPECT_EQ(vxp::reg::ReadString(kRoot + "TypeLib\\" + kLibid + "\\1.0", "@"), kLibHelp);
  QWidget parent;
  for (const tagClassIds* ids : {&kBattery, &kGeneric}) {
    const std::string key = kRoot + "CLSID\\" + ids->clsid;
    EXPECT_EQ(vxp::reg::ReadString(key, "@"), PowerDialString(ids->typeNameId).toStdString());
    EXPECT_EQ(vxp::reg::ReadString(key + "\\MiscStatus\\1", "@"), "131473");
    EXPECT_EQ(vxp::reg::KeyExists(key + "\\Insertable"), ids->insertable);
    for (const char* name : {ids->clsid, ids->progId}) {
      CControlRegistry::Instance().ClearForTest();
      CVxControl* c = CControlRegistry::Instance().CreateControl(name, &parent, 1020);
      ASSERT_NE(c, nullptr) << name;
      // The library's own copy of the class: compared by name.
      EXPECT_STREQ(c->metaObject()->className(), ids == &kBattery ? "CUpsBatteryCtrlCtrl" : "CUpsGenericCtrlCtrl")
          << name;
    }
  }
  for (const tagPageIds* p : {&kBatteryGeneralPage, &kBatteryPolePage, &kBatteryColorPage, &kGenericGeneralPage,
                              &kGenericStylePage, &kGenericColorPage, &kGenericFontPage}) {
    const std::string key = kRoot + "CLSID\\" + p->clsid;
    EXPECT_EQ(vxp::reg::ReadString(key, "@"), PowerDialString(p->nameId).toStdString()) << p->clsid;
    EXPECT_EQ(vxp::reg::ReadString(key + "\\InprocServer32", "@"), "PowerDial");
    EXPECT_FALSE(vxp::reg::KeyExists(kRoot + p->factoryName)) << "a page registers no ProgID";
  }
  ASSERT_EQ(RunRegSvr({"-u", "PowerDial"}), 0);
  for (const std::string& s : vxp::ini::Sections(vxp::reg::StorePath())) ADD_FAILURE() << "left behind: " << s;
}

}  // namespace
