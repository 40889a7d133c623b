// The state lamp: puts, blinking, the page, the stored stream and the library.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTimerEvent>
#include <filesystem>

#include "ControlKit/Registration.h"
#include "ControlKit/VxOleControl.h"
#include "FlipImage.h"
#include "FlipImageIds.h"
#include "RunRegSvr.h"
#include "SavedBytes.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using V = CVxValue;

// Counts the control's paint events.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// One paint into a white image; whether any pixel is not white.
bool PaintShows(CFlipImageCtrl& lamp, HRESULT* hr = nullptr) {
  QImage img(32, 32, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  HRESULT r = lamp.Draw(p, img.rect());
  p.end();
  if (hr) *hr = r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) return true;
  return false;
}

TEST(FlipImage, BitmapPuts) {
  struct Case {
    const char* what;
    int32_t before;
    int32_t value;
    HRESULT hr;
    int32_t stored;
    bool repaint;
    bool shows;
  };
  for (const Case& c : std::vector<Case>{{"a new picture", 4, 5, S_OK, 5, true, true},
                                         {"the same number", 4, 4, S_FALSE, 4, false, true},
                                         {"a negative other than -1", 4, -2, S_FALSE, 4, false, true},
                                         {"no such picture", 4, 7, S_OK, 7, true, false},
                                         {"blank", 4, -1, S_OK, -1, true, false},
                                         {"back from blank", -1, 6, S_OK, 6, true, true},
                                         {"blank again", -1, -1, S_FALSE, -1, false, false}}) {
    QWidget host;
    auto* lamp = new CFlipImageCtrl(&host);
    lamp->resize(16, 16);
    host.show();
    if (c.before != 4) {
      ASSERT_EQ(lamp->SetBitmap(c.before), S_OK);
    }
    QCoreApplication::processEvents();
    PaintCounter count(lamp);
    EXPECT_EQ(lamp->PutProperty(1, V::Long(c.value)), c.hr) << c.what;
    V got;
    ASSERT_EQ(lamp->GetProperty(1, got), S_OK);
    EXPECT_EQ(got, V::Long(c.stored)) << c.what;
    QCoreApplication::processEvents();
    EXPECT_EQ(count.paints > 0, c.repaint) << c.what;
    HRESULT hr = S_OK;
    EXPECT_EQ(PaintShows(*lamp, &hr), c.shows) << c.what;
    EXPECT_EQ(hr, c.stored == 7 ? S_FALSE : S_OK) << c.what;
  }
}

TEST(FlipImage, BlankKeepsBlinkingAndANumberShowsAgain) {
  CFlipImageCtrl lamp;
  ASSERT_EQ(lamp.Animate(), S_OK);
  ASSERT_EQ(lamp.SetBitmap(-1), S_OK);
  EXPECT_TRUE(lamp.IsBlinking());
  EXPECT_FALSE(PaintShows(lamp));
  ASSERT_EQ(lamp.SetBitmap(5), S_OK);
  EXPECT_TRUE(lamp.IsBlinking());
}

TEST(FlipImage, BlinkPhasesAdvanceOnEveryPaint) {
  struct Case {
    const char* what;
    std::function<void(CFlipImageCtrl&)> start;
    std::vector<bool> shows;
  };
  for (const Case& c : std::vector<Case>{
           {"steady", [](CFlipImageCtrl&) {}, {true, true, true}},
           {"Animate", [](CFlipImageCtrl& l) { l.Animate(); }, {true, false, true}},
           {"StartAnimate", [](CFlipImageCtrl& l) { l.StartAnimate(); }, {true, false, true}},
           {"StopAnimate 1 after blinking",
            [](CFlipImageCtrl& l) {
              l.StartAnimate();
              PaintShows(l);
              l.StopAnimate(1);
            },
            {true, true, true}},
           {"StopAnimate 0", [](CFlipImageCtrl& l) { l.StartAnimate(); l.StopAnimate(0); }, {false, false, false}}}) {
    CFlipImageCtrl lamp;
    c.start(lamp);
    for (size_t i = 0; i < c.shows.size(); ++i) EXPECT_EQ(PaintShows(lamp), c.shows[i]) << c.what << " paint " << i;
  }
}

TEST(FlipImage, OneTimerWhateverTheStarts) {
  QWidget host;
  auto* lamp = new CFlipImageCtrl(&host);
  host.show();
  EXPECT_EQ(lamp->Invoke(2, {}), S_OK);
  EXPECT_EQ(lamp->Invoke(2, {}), S_OK);
  EXPECT_TRUE(lamp->Timer().isActive());
  // Its tick repaints; nothing else is drawn without a paint.
  QCoreApplication::processEvents();
  PaintCounter count(lamp);
  QTimerEvent tick(lamp->Timer().timerId());
  QCoreApplication::sendEvent(lamp, &tick);
  QCoreApplication::processEvents();
  EXPECT_GT(count.paints, 0);
  EXPECT_EQ(lamp->Invoke(3, {V::Long(1)}), S_OK);
  EXPECT_FALSE(lamp->Timer().isActive());
  EXPECT_FALSE(lamp->IsBlinking());
}

TEST(FlipImage, PicturesHaveTheirSizesAndWhiteIsTransparent) {
  const QSize sizes[] = {{29, 30}, {25, 28}, {29, 26}, {16, 16}, {16, 16}, {16, 16}};
  for (int n = 1; n <= 6; ++n) {
    QPixmap pix = CFlipImageCtrl::Picture(n);
    ASSERT_FALSE(pix.isNull()) << n;
    EXPECT_EQ(pix.size(), sizes[n - 1]) << n;
    EXPECT_EQ(pix.toImage().pixelColor(0, 0).alpha(), 0) << n << ": the white corner";
  }
  EXPECT_TRUE(CFlipImageCtrl::Picture(7).isNull());
  EXPECT_TRUE(CFlipImageCtrl::Picture(0).isNull());
}

TEST(FlipImage, StretchedOverTheBoundsInTheAmbientColour) {
  QWidget host;
  auto* lamp = new CFlipImageCtrl(&host);
  lamp->SetAmbientBackColor(RGB(0, 0, 255));
  lamp->setGeometry(0, 0, 64, 64);
  host.resize(64, 64);
  QImage img = lamp->grab().toImage();
  EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 0, 255)) << "transparent corner shows the ambient colour";
  const QColor middle = img.pixelColor(32, 32);
  EXPECT_GT(middle.red(), 150);
  EXPECT_LT(middle.blue(), 100) << "the red lamp covers the middle";
  EXPECT_EQ(lamp->size(), QSize(64, 64)) << "the lamp is never resized";
}

// Version 0x300, 767 x 688, Bitmap (VT_I4) 3.
const std::vector<BYTE> kStatePicture = {0x00, 0x03, 0x00, 0x00, 0xFF, 0x02, 0x00, 0x00, 0xB0,
                                         0x02, 0x00, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00};

TEST(FlipImage, StreamsRoundTrip) {
  CFlipImageCtrl lamp;
  CArchive ar(kStatePicture.data(), kStatePicture.size());
  ASSERT_TRUE(lamp.LoadStream(ar));
  EXPECT_EQ(lamp.GetBitmap(), 3);
  EXPECT_EQ(lamp.sizeHint(), QSize(29, 26));
  EXPECT_EQ(SavedBytes(lamp), kStatePicture);

  CFlipImageCtrl green;
  ASSERT_EQ(green.SetBitmap(5), S_OK);
  const std::vector<BYTE> saved = SavedBytes(green);
  CFlipImageCtrl back;
  CArchive in(saved.data(), saved.size());
  ASSERT_TRUE(back.LoadStream(in));
  EXPECT_EQ(back.GetBitmap(), 5);
  EXPECT_EQ(back.sizeHint(), QSize(16, 16));
  EXPECT_EQ(back.GetExtent(), QSize(423, 423));
}

TEST(FlipImage, UnsoundStreamsKeepTheValues) {
  std::vector<std::pair<std::string, std::vector<BYTE>>> bad;
  for (size_t n = 0; n < kStatePicture.size(); ++n)
    bad.push_back({"cut at " + std::to_string(n), {kStatePicture.begin(), kStatePicture.begin() + n}});
  auto newer = kStatePicture;
  newer[0] = 0x01;  // 0x301
  bad.push_back({"a newer version", newer});
  auto wrongType = kStatePicture;
  wrongType[12] = 2;
  bad.push_back({"a 16-bit Bitmap", wrongType});
  for (const auto& [what, bytes] : bad) {
    CFlipImageCtrl lamp;
    CArchive ar(bytes.data(), bytes.size());
    EXPECT_FALSE(lamp.LoadStream(ar)) << what;
    EXPECT_EQ(lamp.GetBitmap(), 4) << what;
    EXPECT_EQ(lamp.GetExtent(), QSize(847, 847)) << what;
  }
  // A stored number the put refuses keeps the current one; the extent is read.
  auto refused = kStatePicture;
  refused[14] = 0xFE;
  refused[15] = refused[16] = refused[17] = 0xFF;  // -2
  CFlipImageCtrl lamp;
  CArchive ar(refused.data(), refused.size());
  EXPECT_TRUE(lamp.LoadStream(ar));
  EXPECT_EQ(lamp.GetBitmap(), 4);
  EXPECT_EQ(lamp.GetExtent(), QSize(767, 688));
}

TEST(FlipImage, PageSelectsAndPutsAtOnce) {
  QWidget host;
  auto* lamp = new CFlipImageCtrl(&host);
  ASSERT_EQ(lamp->SetBitmap(-1), S_OK);
  auto pages = lamp->CreatePropertyPages();
  ASSERT_EQ(pages.size(), 1u);
  auto* page = static_cast<CFlipImageCtrlPP*>(pages[0]);
  page->show();
  QStringList entries;
  for (int i = 0; i < page->List()->count(); ++i) entries << page->List()->itemText(i);
  EXPECT_EQ(entries, QStringList({"UPS_DISCONNECT", "UPS_POWER", "UPS_UNKNOW", "UPS_RED", "UPS_GREEN", "UPS_GRAY"}));
  EXPECT_EQ(page->List()->currentIndex(), -1) << "no picture, no selection";
  page->List()->setCurrentIndex(4);
  EXPECT_EQ(lamp->GetBitmap(), 5);
  EXPECT_TRUE(page->IsModified());
  page->hide();
  lamp->SetBitmap(2);
  page->show();
  EXPECT_EQ(page->List()->currentIndex(), 1);
  delete lamp;
  page->List()->setCurrentIndex(0);  // the lamp is gone: nothing to put into
  delete page;
}

TEST(FlipImage, Screenshots) {
  struct Shot {
    std::string name;
    int32_t bitmap;
    int blinkPaints;  // -1: steady
  };
  std::vector<Shot> shots;
  for (int n = 1; n <= 6; ++n) shots.push_back({"flipimage-picture" + std::to_string(n), n, -1});
  shots.push_back({"flipimage-blank", -1, -1});
  shots.push_back({"flipimage-blink-shown", 3, 0});
  shots.push_back({"flipimage-blink-hidden", 3, 1});
  for (const Shot& s : shots) {
    QWidget host;
    host.resize(96, 64);
    host.setAutoFillBackground(true);
    auto* big = new CFlipImageCtrl(&host);
    big->setGeometry(4, 4, 58, 56);
    auto* small = new CFlipImageCtrl(&host);
    small->setGeometry(70, 24, 16, 16);
    for (CFlipImageCtrl* l : {big, small}) {
      if (s.bitmap != 4) l->SetBitmap(s.bitmap);
      if (s.blinkPaints >= 0) {
        l->Animate();
        QImage scratch(1, 1, QImage::Format_RGB32);
        for (int i = 0; i < s.blinkPaints; ++i) {
          QPainter p(&scratch);
          l->Draw(p, scratch.rect());
        }
      }
    }
    EXPECT_TRUE(wtest::SaveScreenshot(host, s.name));
  }
  CFlipImageCtrl lamp;
  lamp.SetBitmap(5);
  CVxPropertyFrame frame(flipimage::kTypeName, lamp.CreatePropertyPages());
  frame.show();  // the page reads the lamp when it is shown
  EXPECT_TRUE(wtest::SaveScreenshot(frame, "flipimage-page"));
}

// ---- the library ----

const std::string kRoot = "HKEY_CLASSES_ROOT\\";

class Library : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { std::filesystem::copy_file(FLIPIMAGE_MODULE, folder_.File("FlipImage.so")); }
  void TearDown() override { CControlRegistry::Instance().ClearForTest(); }
};

TEST_F(Library, RegistersCreatesAndUnregisters) {
  using namespace flipimage;
  ASSERT_EQ(RunRegSvr({"FlipImage"}), 0);
  EXPECT_EQ(vxp::reg::ReadString(kRoot + "TypeLib\\" + kLibid + "\\1.0", "@"), kLibHelp);
  const std::string key = kRoot + "CLSID\\" + kClsid;
  EXPECT_EQ(vxp::reg::ReadString(key, "@"), kTypeName);
  EXPECT_EQ(vxp::reg::ReadString(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(vxp::reg::ReadString(key + "\\MiscStatus\\1", "@"), "131473");
  EXPECT_EQ(vxp::reg::ReadString(key + "\\ToolboxBitmap32", "@"), "FlipImage.so, 101");
  EXPECT_EQ(vxp::reg::ReadString(key + "\\VersionIndependentProgID", "@"), kViProgId);
  EXPECT_TRUE(vxp::reg::KeyExists(key + "\\Programmable"));
  EXPECT_TRUE(vxp::reg::KeyExists(key + "\\Insertable"));
  EXPECT_EQ(vxp::reg::ReadString(kRoot + kViProgId + "\\CurVer", "@"), kProgId);
  EXPECT_EQ(vxp::reg::ReadString(kRoot + kViProgId + "\\CLSID", "@"), kClsid);
  const std::string page = kRoot + "CLSID\\" + kPageClsid;
  EXPECT_EQ(vxp::reg::ReadString(page, "@"), kPageTypeName);
  EXPECT_EQ(vxp::reg::ReadString(page + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(vxp::reg::ReadString(kRoot + kPageProgId + "\\CLSID", "@"), kPageClsid);
  EXPECT_EQ(vxp::reg::ReadString(kRoot + kPageViProgId + "\\CurVer", "@"), kPageProgId);
  QWidget parent;
  for (const char* name : {kClsid, kProgId}) {
    CControlRegistry::Instance().ClearForTest();
    CVxControl* c = CControlRegistry::Instance().CreateControl(name, &parent, 1001);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_STREQ(c->metaObject()->className(), "CFlipImageCtrl") << name;
  }
  ASSERT_EQ(RunRegSvr({"-u", "FlipImage"}), 0);
  for (const std::string& s : vxp::ini::Sections(vxp::reg::StorePath())) ADD_FAILURE() << "left behind: " << s;
}

}  // namespace
