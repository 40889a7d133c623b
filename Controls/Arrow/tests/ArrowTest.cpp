// The callout frame: ranges, puts, outline, pages, the stored stream and the library.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <filesystem>
#include <optional>

#include "Arrow.h"
#include "ArrowIds.h"
#include "ControlKit/Registration.h"
#include "RunRegSvr.h"
#include "SavedBytes.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using V = CVxValue;

struct Ranges {
  tagRange height, botLen, tip, base;
};
Ranges All(const CArrowCtrl& a) {
  Ranges r;
  a.GetHeightRange(&r.height);
  a.GetBotLenRange(&r.botLen);
  a.GetTopOffsetRange(&r.tip);
  a.GetBotOffsetRange(&r.base);
  return r;
}

TEST(Arrow, RangesFollowTheExtentAndTheStyle) {
  struct Case {
    const char* what;
    QSize size;
    short style;
    int32_t botLen;  // put before the style
    QSize resizeTo;  // after, when valid
    Ranges expect;
    int32_t botLenAfter;
  };
  for (const Case& c : std::vector<Case>{
           {"bottom on 182 x 102", {182, 102}, 3, 20, {}, {{0, 102}, {0, 182}, {-91, 91}, {-81, 81}}, 20},
           {"left on 182 x 102", {182, 102}, 0, 20, {}, {{0, 182}, {0, 102}, {-51, 51}, {-41, 41}}, 20},
           {"top on 182 x 101", {182, 101}, 1, 20, {}, {{0, 101}, {0, 182}, {-91, 91}, {-81, 81}}, 20},
           {"right on 15 x 100", {15, 100}, 2, 20, {}, {{0, 15}, {0, 100}, {-50, 50}, {-40, 40}}, 20},
           {"left on 100 x 15 clamps the base", {100, 15}, 0, 20, {}, {{0, 100}, {0, 15}, {-7, 7}, {0, 0}}, 15},
           {"a base wider than the side after a resize",
            {182, 102}, 3, 150, {100, 102}, {{0, 102}, {0, 100}, {-50, 50}, {-25, 25}}, 150}}) {
    CArrowCtrl a;
    a.resize(c.size);
    ASSERT_EQ(a.SetArrowBottomLength(c.botLen), S_OK);
    if (c.style != 3) {
      ASSERT_EQ(a.SetArrowStyle(c.style), S_OK) << c.what;
    }
    if (c.resizeTo.isValid()) a.resize(c.resizeTo);
    const Ranges r = All(a);
    EXPECT_EQ(r.height, c.expect.height) << c.what;
    EXPECT_EQ(r.botLen, c.expect.botLen) << c.what;
    EXPECT_EQ(r.tip, c.expect.tip) << c.what;
    EXPECT_EQ(r.base, c.expect.base) << c.what;
    EXPECT_EQ(a.GetArrowBottomLength(), c.botLenAfter) << c.what;
  }
}

TEST(Arrow, RangeMethodsAnswerThroughDispatch) {
  struct Case {
    const char* what;
    QSize size;
    short style;
    int32_t botLen;
    DISPID dispid;
    std::vector<V> args;
    HRESULT hr;
    std::optional<tagRange> range;
  };
  for (const Case& c : std::vector<Case>{
           {"height on 182 x 102", {182, 102}, 3, 20, 10, {}, S_OK, tagRange{0, 102}},
           {"base width on 182 x 102", {182, 102}, 3, 20, 11, {}, S_OK, tagRange{0, 182}},
           {"tip offset on 182 x 102", {182, 102}, 3, 20, 12, {}, S_OK, tagRange{-91, 91}},
           {"base offset on 182 x 102", {182, 102}, 3, 20, 13, {}, S_OK, tagRange{-81, 81}},
           {"height to the left on 100 x 15", {100, 15}, 0, 20, 10, {}, S_OK, tagRange{0, 100}},
           {"base width to the left on 100 x 15", {100, 15}, 0, 20, 11, {}, S_OK, tagRange{0, 15}},
           {"tip offset to the left on 100 x 15", {100, 15}, 0, 20, 12, {}, S_OK, tagRange{-7, 7}},
           {"base offset after the base is clamped", {100, 15}, 0, 20, 13, {}, S_OK, tagRange{0, 0}},
           {"base offset of a base wider than the side", {100, 102}, 3, 150, 13, {}, S_OK, tagRange{-25, 25}},
           {"an argument too many", {182, 102}, 3, 20, 10, {V::Long(0)}, DISP_E_BADPARAMCOUNT, std::nullopt}}) {
    CArrowCtrl a;
    a.resize(182, 102);  // wide enough for every base, then the case's size
    a.SetArrowBottomLength(c.botLen);
    a.resize(c.size);
    if (c.style != 3) {
      ASSERT_EQ(a.SetArrowStyle(c.style), S_OK) << c.what;
    }
    V out;
    EXPECT_EQ(a.Invoke(c.dispid, c.args, &out), c.hr) << c.what;
    if (c.range) {
      EXPECT_EQ(out, V::Range(*c.range)) << c.what;
    } else {
      EXPECT_EQ(out, V()) << c.what << ": nothing handed back";
    }
    // A method, not a property.
    EXPECT_EQ(a.GetProperty(c.dispid, out), DISP_E_MEMBERNOTFOUND) << c.what;
  }
}

TEST(Arrow, ClampingAfterAStyleChange) {
  CArrowCtrl a;
  a.resize(100, 15);
  a.SetArrowBottomLength(20);
  ASSERT_EQ(a.SetTopOffset(-40), S_OK);
  ASSERT_EQ(a.SetBottomOffset(-40), S_OK);
  ASSERT_EQ(a.SetArrowStyle(0), S_OK);
  EXPECT_EQ(a.GetArrowHeight(), 20);
  EXPECT_EQ(a.GetArrowBottomLength(), 15);
  EXPECT_EQ(a.GetTopOffset(), -7);
  EXPECT_EQ(a.GetBottomOffset(), 0);
  a.resize(100, 5);  // the extent alone clamps nothing
  EXPECT_EQ(a.GetArrowBottomLength(), 15);
  EXPECT_EQ(a.GetTopOffset(), -7);
}

TEST(Arrow, PutsAtAndBeyondTheirLimits) {
  struct Case {
    const char* what;
    DISPID dispid;
    V value;
    HRESULT hr;
    int64_t stored;
    bool dirty;
  };
  for (const Case& c : std::vector<Case>{
           {"height at the maximum", 1, V::Long(102), S_OK, 102, true},
           {"height above it", 1, V::Long(103), S_FALSE, 20, false},
           {"height unchanged", 1, V::Long(20), S_FALSE, 20, false},
           {"height negative", 1, V::Long(-1), S_FALSE, 20, false},
           {"base at the maximum", 2, V::Long(182), S_OK, 182, false},
           {"base above it", 2, V::Long(183), S_OK, 20, false},
           {"base negative", 2, V::Long(-1), S_OK, 20, false},
           {"style left", 3, V::Short(0), S_OK, 0, true},
           {"style 4", 3, V::Short(4), S_FALSE, 3, false},
           {"style -1", 3, V::Short(-1), S_FALSE, 3, false},
           {"style unchanged", 3, V::Short(3), S_FALSE, 3, false},
           {"tip at its minimum", 4, V::Long(-91), S_OK, -91, false},
           {"tip below it", 4, V::Long(-92), S_FALSE, 0, false},
           {"tip at its maximum", 4, V::Long(91), S_OK, 91, false},
           {"base offset at its maximum", 5, V::Long(81), S_OK, 81, false},
           {"base offset above it", 5, V::Long(82), S_FALSE, 0, false}}) {
    CArrowCtrl a;
    a.resize(182, 102);
    EXPECT_EQ(a.PutProperty(c.dispid, c.value), c.hr) << c.what;
    V got;
    ASSERT_EQ(a.GetProperty(c.dispid, got), S_OK);
    EXPECT_EQ(got.num, c.stored) << c.what;
    EXPECT_EQ(a.IsDirty(), c.dirty) << c.what;
  }
}

TEST(Arrow, SinksMayVetoTheHeight) {
  struct Case {
    const char* what;
    bool allow;
    bool frozen;
    HRESULT hr;
    int asked, changed;
  };
  for (const Case& c : std::vector<Case>{{"allowed", true, false, S_OK, 1, 1},
                                         {"vetoed", false, false, S_FALSE, 1, 0},
                                         {"frozen events ask nobody", false, true, S_OK, 0, 0}}) {
    CArrowCtrl a;
    a.resize(182, 102);
    int asked = 0, changed = 0;
    a.SetRequestEditHook([&](DISPID id) {
      EXPECT_EQ(id, 1);
      ++asked;
      return c.allow;
    });
    QObject::connect(&a, &CVxControl::changed, [&](int id) {
      EXPECT_EQ(id, 1);
      ++changed;
    });
    if (c.frozen) a.FreezeEvents(true);
    EXPECT_EQ(a.SetArrowHeight(30), c.hr) << c.what;
    EXPECT_EQ(a.GetArrowHeight(), c.hr == S_OK ? 30 : 20) << c.what;
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_EQ(changed, c.changed) << c.what;
    // Only the height asks.
    a.SetArrowStyle(1);
    a.SetTopOffset(5);
    EXPECT_EQ(asked, c.asked) << c.what;
  }
}

TEST(Arrow, DoubleClickFiresOnce) {
  CArrowCtrl a;
  a.resize(50, 50);
  int fired = 0;
  QObject::connect(&a, &CVxControl::DblClick, [&] { ++fired; });
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(&a, &dbl);
  EXPECT_EQ(fired, 1);
  QMouseEvent right(QEvent::MouseButtonDblClick, QPointF(10, 10), QPointF(10, 10), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&a, &right);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&a, &release);
  EXPECT_EQ(fired, 1) << "no other button or click fires";
}

QImage Picture(CArrowCtrl& a, QSize size, QPoint at = {}) {
  QImage img(size + QSize(at.x(), at.y()), QImage::Format_RGB32);
  img.fill(Qt::green);
  QPainter p(&img);
  a.Draw(p, QRect(at, size));
  return img;
}

TEST(Arrow, TipAndBaseOfEveryStyleOnThePixels) {
  struct Case {
    short style;
    QPoint tip, p1, p2, open;  // `open`: on the base line between P1 and P2, not drawn
  };
  for (const Case& c : std::vector<Case>{{3, {90, 101}, {80, 81}, {100, 81}, {90, 81}},
                                         {1, {90, 1}, {80, 21}, {100, 21}, {90, 21}},
                                         {2, {181, 50}, {161, 40}, {161, 60}, {161, 50}},
                                         {0, {1, 50}, {21, 40}, {21, 60}, {21, 50}}}) {
    QWidget host;
    auto* a = new CArrowCtrl(&host);
    a->SetAmbientBackColor(RGB(255, 255, 255));
    a->resize(182, 102);
    if (c.style != 3) a->SetArrowStyle(c.style);
    const QColor pen = a->palette().color(QPalette::Dark);  // taken at creation
    ASSERT_NE(pen, QColor(Qt::white));
    for (QPoint at : {QPoint(0, 0), QPoint(30, 20)}) {
      const QImage img = Picture(*a, {182, 102}, at);
      for (QPoint p : {c.tip, c.p1, c.p2})
        EXPECT_EQ(img.pixel(p + at), pen.rgb()) << "style " << c.style << " at " << p.x() << "," << p.y();
      EXPECT_EQ(img.pixelColor(c.open + at), Qt::white) << "style " << c.style << ": the pointer opens inward";
      EXPECT_EQ(img.pixelColor(at + QPoint(91, 51)), Qt::white) << "the inside is not filled";
      if (at != QPoint()) {
        EXPECT_EQ(img.pixelColor(at - QPoint(1, 1)), Qt::green) << "nothing outside the bounds";
      }
    }
    // The widget's own paint is the same picture.
    EXPECT_EQ(a->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(c.tip), pen.rgb()) << c.style;
  }
}

// The stored examples: extent, then style, height, base, tip offset, base offset.
std::vector<BYTE> Stream(uint32_t cx, uint32_t cy, short style, int32_t h, int32_t b, int32_t t, int32_t o) {
  CArchive ar;
  ar << uint32_t(0x300) << cx << cy << uint16_t(2) << style;
  for (int32_t v : {h, b, t, o}) ar << uint16_t(3) << v;
  return ar.Detach();
}

TEST(Arrow, StoredExamplesRoundTrip) {
  struct Case {
    uint32_t cx, cy;
    short style;
    int32_t h, b, t, o;
  };
  for (const Case& c : std::vector<Case>{{4815, 2699, 3, 20, 20, 10, 0},
                                         {4815, 2699, 3, 20, 20, -10, 0},
                                         {5794, 2223, 2, 38, 21, -37, -10},
                                         {5794, 2223, 0, 40, 20, 18, 8}}) {
    const std::vector<BYTE> bytes = Stream(c.cx, c.cy, c.style, c.h, c.b, c.t, c.o);
    ASSERT_EQ(bytes.size(), 40u);
    CArrowCtrl a;
    CArchive ar(bytes.data(), bytes.size());
    ASSERT_TRUE(a.LoadStream(ar));
    EXPECT_EQ(a.GetArrowStyle(), c.style);
    EXPECT_EQ(a.GetArrowHeight(), c.h);
    EXPECT_EQ(a.GetArrowBottomLength(), c.b);
    EXPECT_EQ(a.GetTopOffset(), c.t);
    EXPECT_EQ(a.GetBottomOffset(), c.o);
    EXPECT_EQ(SavedBytes(a), bytes) << c.style << " " << c.t;
  }
  // A fresh control stores the two-inch default.
  EXPECT_EQ(SavedBytes(CArrowCtrl()), Stream(5080, 5080, 3, 20, 20, 0, 0));
}

TEST(Arrow, LoadingChecksTheStreamsExtent) {
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    int32_t h, t;
    short style = 3;
  };
  for (const Case& c : std::vector<Case>{
           // 182 x 102 px: the height fits the stream's extent, not the widget's 20 px.
           {"a height the stream's extent allows", Stream(4815, 2699, 3, 90, 20, 0, 0), 90, 0},
           {"a height beyond it keeps the current one", Stream(4815, 2699, 3, 200, 20, 0, 0), 20, 0},
           {"a tip offset beyond it keeps the current one", Stream(4815, 2699, 3, 20, 20, 92, 0), 20, 0},
           // 219 x 84 px: the style, then values only its ranges allow.
           {"a stored style and the values it allows", Stream(5794, 2223, 0, 200, 20, 40, 8), 200, 40, 0}}) {
    CArrowCtrl a;
    a.resize(20, 20);
    CArchive ar(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(a.LoadStream(ar)) << c.what;
    EXPECT_EQ(a.GetArrowStyle(), c.style) << c.what;
    EXPECT_EQ(a.GetArrowHeight(), c.h) << c.what;
    EXPECT_EQ(a.GetTopOffset(), c.t) << c.what;
  }
}

TEST(Arrow, UnsoundStreamsKeepTheValues) {
  const std::vector<BYTE> good = Stream(5794, 2223, 0, 40, 20, 18, 8);
  std::vector<std::pair<std::string, std::vector<BYTE>>> bad;
  for (size_t n = 0; n < good.size(); ++n) bad.push_back({"cut at " + std::to_string(n), {good.begin(), good.begin() + n}});
  auto newer = good;
  newer[0] = 0x01;
  bad.push_back({"a newer version", newer});
  auto type = good;
  type[16] = 2;  // the height as 16 bits
  bad.push_back({"a type other than the map's", type});
  for (const auto& [what, bytes] : bad) {
    CArrowCtrl a;
    CArchive ar(bytes.data(), bytes.size());
    EXPECT_FALSE(a.LoadStream(ar)) << what;
    EXPECT_EQ(SavedBytes(a), Stream(5080, 5080, 3, 20, 20, 0, 0)) << what;
  }
}

TEST(Arrow, StylePageOpensOnBottomAndPutsAtOnce) {
  CArrowCtrl a;
  a.resize(182, 102);
  a.SetArrowStyle(0);
  auto pages = a.CreatePropertyPages();
  ASSERT_EQ(pages.size(), 2u);
  auto* style = static_cast<CArrowCtrlStylePP*>(pages[0]);
  EXPECT_EQ(style->Caption(), "ArrowStylePP");
  EXPECT_EQ(style->List()->currentText(), "TO_BOTTOM");
  EXPECT_EQ(a.GetArrowStyle(), 0) << "opening puts nothing";
  style->List()->setCurrentIndex(2);
  EXPECT_EQ(a.GetArrowStyle(), 2);
  EXPECT_TRUE(style->IsModified());
  for (auto* p : pages) delete p;
}

TEST(Arrow, SizePageStepsByOne) {
  QWidget host;
  auto* a = new CArrowCtrl(&host);
  a->resize(182, 102);
  auto pages = a->CreatePropertyPages();
  auto* size = static_cast<CArrowCtrlPP*>(pages[1]);
  EXPECT_EQ(size->Caption(), "ArrowParam");
  size->show();
  int lo = 0, hi = 0;
  size->Spin(0)->GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 102);
  EXPECT_EQ(size->findChild<QLineEdit*>("206")->text(), "20");
  EXPECT_FALSE(size->IsModified()) << "showing puts nothing";
  size->Spin(0)->UpButton()->click();
  EXPECT_EQ(a->GetArrowHeight(), 21);
  EXPECT_EQ(size->findChild<QLineEdit*>("206")->text(), "21");
  EXPECT_TRUE(size->IsModified());
  size->Spin(2)->DownButton()->click();
  EXPECT_EQ(a->GetTopOffset(), -1);
  size->Spin(0)->SetPos(102);
  EXPECT_EQ(a->GetArrowHeight(), 102);
  size->Spin(0)->UpButton()->click();
  EXPECT_EQ(a->GetArrowHeight(), 102) << "the spin stops at its maximum";
  delete a;
  size->Spin(0)->DownButton()->click();  // the frame is gone: nothing to put into
  for (auto* p : pages) delete p;
}

TEST(Arrow, ShowPropertyPageOpensTheFrameAtTenTen) {
  QWidget host;
  host.move(100, 100);
  auto* a = new CArrowCtrl(&host);
  a->resize(182, 102);
  host.show();
  QString title;
  QStringList tabs;
  QPoint at;
  CVxPropertyFrame::SetRunHook([&](CVxPropertyFrame& f) {
    title = f.windowTitle();
    for (int i = 0; i < f.Tabs()->count(); ++i) tabs << f.Tabs()->tabText(i);
    at = f.pos();
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(a->Invoke(14, {}), S_OK);
  CVxPropertyFrame::SetRunHook({});
  EXPECT_EQ(title, "Arrow control");
  EXPECT_EQ(tabs, QStringList({"ArrowStylePP", "ArrowParam"}));
  EXPECT_EQ(at, a->mapToGlobal(QPoint(10, 10)));
}

TEST(Arrow, Screenshots) {
  const char* names[] = {"left", "top", "right", "bottom"};
  for (short style = 0; style < 4; ++style) {
    QWidget host;
    host.resize(202, 122);
    host.setAutoFillBackground(true);
    auto* a = new CArrowCtrl(&host);
    a->setGeometry(10, 10, 182, 102);
    a->SetArrowStyle(style);
    if (style == 2) {
      a->SetArrowHeight(38);
      a->SetTopOffset(-30);
    }
    EXPECT_TRUE(wtest::SaveScreenshot(host, std::string("arrow-") + names[style]));
  }
  CArrowCtrl a;
  a.resize(182, 102);
  for (int page = 0; page < 2; ++page) {
    auto pages = a.CreatePropertyPages();
    CVxPropertyFrame frame(QString(), std::move(pages));
    frame.setWindowTitle("Arrow control");
    frame.Tabs()->setCurrentIndex(page);
    frame.show();
    EXPECT_TRUE(wtest::SaveScreenshot(frame, page == 0 ? "arrow-page-style" : "arrow-page-size"));
  }
}

// ---- the library ----

const std::string kRoot = "HKEY_CLASSES_ROOT\\";

class Library : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { std::filesystem::copy_file(ARROW_MODULE, folder_.File("Arrow.so")); }
  void TearDown() override { CControlRegistry::Instance().ClearForTest(); }
};

TEST_F(Library, RegistersCreatesAndUnregisters) {
  using namespace arrow;
  ASSERT_EQ(RunRegSvr({"Arrow"}), 0);
  EXPECT_EQ(vxp::reg::ReadString(kRoot + "TypeLib\\" + kLibid + "\\1.0", "@"), kLibHelp);
  const std::string key = kRoot + "CLSID\\" + kClsid;
  EXPECT_EQ(vxp::reg::ReadString(key, "@"), kTypeName);
  EXPECT_EQ(vxp::reg::ReadString(key + "\\MiscStatus\\1", "@"), "131473");
  EXPECT_EQ(vxp::reg::ReadString(key + "\\ToolboxBitmap32", "@"), "Arrow.so, 101");
  EXPECT_EQ(vxp::reg::ReadString(kRoot + kViProgId + "\\CurVer", "@"), kProgId);
  for (const tagPageIds* p : {&kParamPage, &kStylePage}) {
    EXPECT_EQ(vxp::reg::ReadString(kRoot + "CLSID\\" + p->clsid, "@"), p->typeName);
    EXPECT_EQ(vxp::reg::ReadString(kRoot + p->progId + "\\CLSID", "@"), p->clsid);
    EXPECT_EQ(vxp::reg::ReadString(kRoot + p->viProgId + "\\CurVer", "@"), p->progId);
  }
  QWidget parent;
  for (const char* name : {kClsid, kProgId}) {
    CControlRegistry::Instance().ClearForTest();
    CVxControl* c = CControlRegistry::Instance().CreateControl(name, &parent, 1010);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_STREQ(c->metaObject()->className(), "CArrowCtrl") << name;
    c->resize(182, 102);
    V range;
    EXPECT_EQ(c->Invoke(12, {}, &range), S_OK) << name;
    EXPECT_EQ(range, V::Range({-91, 91})) << name;
  }
  ASSERT_EQ(RunRegSvr({"-u", "Arrow"}), 0);
  for (const std::string& s : vxp::ini::Sections(vxp::reg::StorePath())) ADD_FAILURE() << "left behind: " << s;
}

}  // namespace
