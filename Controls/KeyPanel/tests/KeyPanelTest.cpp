// The legend entry: painting, partial repaints, puts, pages, streams, bags, the library.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QTabWidget>
#include <filesystem>

#include "ControlKit/Registration.h"
#include "KeyPanel.h"
#include "KeyPanelIds.h"
#include "RunRegSvr.h"
#include "SavedBytes.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using V = CVxValue;

QImage Picture(CKeyPanelCtrl& k) { return k.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The first and last columns in `area` holding a pixel other than `background`.
std::pair<int, int> Columns(const QImage& img, const QRect& area, QRgb background) {
  int lo = -1, hi = -1;
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (img.pixel(x, y) != background) {
        if (lo < 0) lo = x;
        hi = x;
      }
  return {lo, hi};
}

TEST(KeyPanel, NewLegendCentresTheCaptionAndDrawsTheBar) {
  CKeyPanelCtrl k;
  k.resize(200, 20);
  const QImage img = Picture(k);
  struct Probe {
    QPoint at;
    QRgb colour;
  };
  for (const Probe& p : std::vector<Probe>{{{103, 6}, qRgb(0, 0, 0)},
                                           {{197, 13}, qRgb(0, 0, 0)},
                                           {{102, 6}, qRgb(255, 255, 255)},
                                           {{198, 6}, qRgb(255, 255, 255)},
                                           {{103, 5}, qRgb(255, 255, 255)},
                                           {{103, 14}, qRgb(255, 255, 255)}})
    EXPECT_EQ(img.pixel(p.at), p.colour) << p.at.x() << "," << p.at.y();
  EXPECT_EQ(k.TextArea(), QRect(0, 0, 100, 20));
  EXPECT_EQ(k.BarArea(), QRect(QPoint(103, 6), QPoint(197, 13)));
  const auto [lo, hi] = Columns(img, QRect(0, 0, 100, 20), qRgb(255, 255, 255));
  ASSERT_GE(lo, 0) << "the caption is drawn";
  EXPECT_LE(std::abs((lo + hi) / 2 - 50), 3) << "centred in the left half";
}

TEST(KeyPanel, Alignments) {
  struct Case {
    V value;
    int32_t stored;
    int where;  // -1 left, 0 centre, 1 right
  };
  for (const Case& c : std::vector<Case>{{V::Long(0), 0, -1}, {V::Long(2), 2, 1}, {V::Long(3), 1, 0},
                                         {V::Long(-1), 1, 0}}) {
    CKeyPanelCtrl k;
    k.resize(200, 20);
    EXPECT_EQ(k.PutProperty(6, c.value), S_OK);
    EXPECT_EQ(k.GetAlignment(), c.stored);
    const auto [lo, hi] = Columns(Picture(k), QRect(0, 0, 100, 20), qRgb(255, 255, 255));
    if (c.where < 0) {
      EXPECT_LE(lo, 2);
    }
    if (c.where > 0) {
      EXPECT_GE(hi, 96);
    }
    if (c.where == 0) {
      EXPECT_LE(std::abs((lo + hi) / 2 - 50), 3);
    }
  }
}

// The region of the paint that follows a put.
class PaintRegion : public QObject {
 public:
  explicit PaintRegion(QWidget* w) { w->installEventFilter(this); }
  QRegion region;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

TEST(KeyPanel, PutsRepaintOnlyWhatTheyChange) {
  struct Case {
    const char* what;
    DISPID dispid;
    V value;
    int area;  // 0 none, 1 text, 2 bar, 3 whole
    bool modified;
    bool told;
  };
  for (const Case& c : std::vector<Case>{{"caption", 2, V::Text("In vol 1"), 1, true, true},
                                         {"same caption", 2, V::Text("Legend"), 0, false, false},
                                         {"second text", 1, V::Text("LegendEx"), 1, true, false},
                                         {"text colour", 4, V::Color(RGB(255, 0, 0)), 1, true, false},
                                         {"alignment", 6, V::Long(2), 1, true, false},
                                         {"bar colour", 5, V::Color(RGB(0, 0, 255)), 2, true, false},
                                         {"background", 3, V::Color(RGB(1, 2, 3)), 3, true, false},
                                         {"same background", 3, V::Color(0x00FFFFFF), 0, false, false}}) {
    QWidget host;
    auto* k = new CKeyPanelCtrl(&host);
    k->setGeometry(0, 0, 200, 20);
    host.resize(200, 20);
    host.show();
    ASSERT_TRUE(wtest::SpinUntil([&] { return k->BarArea().isValid(); })) << "painted once";
    const QImage before = Picture(*k);
    PaintRegion paints(k);
    std::vector<int> told;
    QObject::connect(k, &CVxControl::changed, [&](int id) { told.push_back(id); });
    k->SetModifiedFlag(false);
    EXPECT_EQ(k->PutProperty(c.dispid, c.value), S_OK) << c.what;
    QCoreApplication::processEvents();
    const QRegion expect = c.area == 1 ? QRegion(k->TextArea())
                           : c.area == 2 ? QRegion(k->BarArea())
                           : c.area == 3 ? QRegion(k->rect())
                                         : QRegion();
    EXPECT_EQ(paints.region, expect) << c.what;
    EXPECT_EQ(k->IsModified(), c.modified) << c.what;
    EXPECT_EQ(told, c.told ? std::vector<int>{2} : std::vector<int>{}) << c.what;
    if (c.dispid == 1) {
      EXPECT_EQ(Picture(*k), before) << "the second text is never drawn";
    }
  }
}

TEST(KeyPanel, ControlPointerIsReadOnly) {
  CKeyPanelCtrl k;
  V v;
  ASSERT_EQ(k.GetProperty(7, v), S_OK);
  EXPECT_EQ(CVxControl::FromHandle(int32_t(v.num)), &k);
  EXPECT_EQ(k.PutProperty(7, V::Long(1)), CTL_E_SETNOTSUPPORTED);
  EXPECT_EQ(k.GetProperty(DISPID_READYSTATE, v), S_OK);
  EXPECT_EQ(v.num, 1);
}

TEST(KeyPanel, MinimumSizeNeverEnlargesAPlacedLegend) {
  QWidget host;
  auto* k = new CKeyPanelCtrl(&host);
  k->setGeometry(0, 0, 107, 13);  // 71 x 8 dialog units
  host.show();
  EXPECT_EQ(k->size(), QSize(107, 13));
  EXPECT_EQ(k->minimumSizeHint(), QSize(100, 20));
}

// Version, extent 3281 x 370, mask 0, "In vol 1", "LegendEx", white, black, blue,
// alignment 0, Tahoma 8 pt.
std::vector<BYTE> InVol1(const std::string& font = "Tahoma", uint32_t size = 80000, uint16_t weight = 400) {
  CArchive ar;
  ar << uint32_t(0x00010000) << uint32_t(3281) << uint32_t(370) << uint32_t(0);
  for (const std::string s : {"In vol 1", "LegendEx"}) {
    ar << uint8_t(s.size());
    ar.Write(s.data(), s.size());
  }
  ar << uint32_t(0x00FFFFFF) << uint32_t(0) << uint32_t(RGB(0, 0, 255)) << int32_t(0);
  const uint8_t clsid[16] = {0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                             0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
  ar << uint8_t(0);
  ar.Write(clsid, 16);
  ar << uint8_t(1) << uint16_t(0) << uint8_t(0) << weight << size << uint8_t(font.size());
  ar.Write(font.data(), font.size());
  return ar.Detach();
}

TEST(KeyPanel, StoredLegendRoundTrips) {
  const std::vector<BYTE> bytes = InVol1();
  CKeyPanelCtrl k;
  CArchive ar(bytes.data(), bytes.size());
  ASSERT_TRUE(k.LoadStream(ar));
  EXPECT_EQ(k.GetLegendText(), "In vol 1");
  EXPECT_EQ(k.GetLegendColor(), RGB(0, 0, 255));
  EXPECT_EQ(k.GetAlignment(), 0);
  EXPECT_EQ(SavedBytes(k), bytes);
  for (size_t n = 0; n < bytes.size(); ++n) {
    CKeyPanelCtrl cut;
    CArchive in(bytes.data(), n);
    EXPECT_FALSE(cut.LoadStream(in)) << n;
    EXPECT_EQ(cut.GetLegendText(), "Legend") << n;
    EXPECT_EQ(cut.GetAlignment(), 1) << n;
  }
}

TEST(KeyPanel, ALoadedFontSurvivesTheWindow) {
  struct Case {
    const char* what;
    bool load;
    tagVxFont expect;
  };
  for (const Case& c : std::vector<Case>{{"loaded", true, tagVxFont::Make("Tahoma", 9, 700)},
                                         {"put before the window", false, CKeyPanelCtrl::DefaultFont()}}) {
    QWidget host;
    auto* k = new CKeyPanelCtrl(&host);
    if (c.load) {
      const std::vector<BYTE> bytes = InVol1("Tahoma", 90000, 700);
      CArchive ar(bytes.data(), bytes.size());
      ASSERT_TRUE(k->LoadStream(ar));
    } else {
      const tagVxFont f = tagVxFont::Make("Tahoma", 9, 700);
      k->SetLegendFont(&f);
    }
    host.show();
    EXPECT_EQ(k->GetLegendFont(), c.expect) << c.what;
    const tagVxFont later = tagVxFont::Make("DejaVu Sans", 10, 400);
    k->SetLegendFont(&later);
    EXPECT_EQ(k->GetLegendFont(), later) << c.what << ": a put once the window exists";
  }
}

TEST(KeyPanel, BagsUseTheStoredName) {
  CKeyPanelCtrl k;
  k.SetAlignment(2);
  CVxPropertyBag bag;
  k.SavePropertyBag(bag);
  EXPECT_EQ(bag.values.at("Alginment"), V::Long(2));
  EXPECT_EQ(bag.values.count("Alignment"), 0u);
  CVxPropertyBag misspelt{{{"Alignment", V::Long(0)}}};
  CKeyPanelCtrl other;
  other.LoadPropertyBag(misspelt);
  EXPECT_EQ(other.GetAlignment(), 1);
}

TEST(KeyPanel, TextPageReadsByNameAndWritesOnApply) {
  CKeyPanelCtrl k;
  k.SetAlignment(0);
  k.SetLegendText("In vol 1");
  CKeyPanelPropPage page(&k);
  EXPECT_EQ(page.Text()->text(), "In vol 1");
  EXPECT_EQ(page.Alignment()->currentText(), "Left--0");
  page.Alignment()->setCurrentIndex(2);
  page.Text()->setText("Out load");
  EXPECT_EQ(k.GetAlignment(), 0) << "not before Apply";
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(k.GetAlignment(), 2);
  EXPECT_EQ(k.GetLegendText(), "Out load");
}

TEST(KeyPanel, ColourPageKeepsTheChoiceUntilApply) {
  auto k = std::make_unique<CKeyPanelCtrl>();
  CKeyPanelColorPage page(k.get());
  EXPECT_EQ(page.Edit(203)->text(), "RGB(255,255,255)");
  std::optional<COLORREF> answer = RGB(0, 0, 255);
  CVxColorButton::SetChooseHook([&] { return answer; });
  page.Button(209)->click();
  EXPECT_EQ(page.Edit(208)->text(), "RGB(0,0,255)");
  EXPECT_EQ(k->GetLegendColor(), 0u);
  answer.reset();
  page.Button(205)->click();  // Cancel
  EXPECT_EQ(page.Edit(203)->text(), "RGB(255,255,255)");
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(k->GetLegendColor(), RGB(0, 0, 255));
  EXPECT_EQ(k->GetBkColor(), 0x00FFFFFFu);
  CVxColorButton::SetChooseHook({});
  k.reset();
  EXPECT_TRUE(page.Apply()) << "the legend is gone: nothing to write";
}

TEST(KeyPanel, Screenshots) {
  const char* names[] = {"left", "centre", "right"};
  const char* texts[] = {"In vol 1", "输入电压 1", "Out load"};
  for (int a = 0; a < 3; ++a) {
    QWidget host;
    host.resize(220, 40);
    host.setAutoFillBackground(true);
    auto* k = new CKeyPanelCtrl(&host);
    k->setGeometry(10, 10, 200, 20);
    k->SetAlignment(a);
    k->SetLegendText(texts[a]);
    k->SetLegendColor(a == 0 ? RGB(0, 0, 255) : a == 1 ? RGB(239, 26, 26) : RGB(0, 160, 0));
    EXPECT_TRUE(wtest::SaveScreenshot(host, std::string("keypanel-") + names[a]));
  }
  CKeyPanelCtrl k;
  k.SetLegendText("In vol 1");
  const int count = int(k.CreatePropertyPages().size());
  for (int i = 0; i < count; ++i) {
    CVxPropertyFrame frame(k.GetUserTypeName(), k.CreatePropertyPages());
    frame.Tabs()->setCurrentIndex(i);
    frame.show();
    EXPECT_TRUE(wtest::SaveScreenshot(frame, "keypanel-page" + std::to_string(i + 1)));
  }
}

// ---- the library ----

const std::string kRoot = "HKEY_CLASSES_ROOT\\";

class Library : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { std::filesystem::copy_file(KEYPANEL_MODULE, folder_.File("KeyPanel.so")); }
  void TearDown() override { CControlRegistry::Instance().ClearForTest(); }
};

TEST_F(Library, RegistersCreatesAndUnregisters) {
  using namespace keypanel;
  ASSERT_EQ(RunRegSvr({"KeyPanel"}), 0);
  EXPECT_EQ(vxp::reg::ReadString(kRoot + "TypeLib\\" + kLibid + "\\1.0", "@"), kLibHelp);
  const std::string key = kRoot + "CLSID\\" + kClsid;
  EXPECT_EQ(vxp::reg::ReadString(key, "@"), "KeyPanel Control");
  EXPECT_EQ(vxp::reg::ReadString(key + "\\MiscStatus\\1", "@"), "131473");
  EXPECT_TRUE(vxp::reg::KeyExists(key + "\\Insertable"));
  for (const tagPageIds* p : {&kTextPage, &kColorPage}) {
    EXPECT_EQ(vxp::reg::ReadString(kRoot + "CLSID\\" + p->clsid, "@"), KeyPanelString(p->nameId).toStdString());
    EXPECT_FALSE(vxp::reg::KeyExists(kRoot + p->factoryName));
  }
  QWidget parent;
  for (const char* name : {kClsid, kProgId}) {
    CControlRegistry::Instance().ClearForTest();
    CVxControl* c = CControlRegistry::Instance().CreateControl(name, &parent, 1030);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_STREQ(c->metaObject()->className(), "CKeyPanelCtrl") << name;
  }
  ASSERT_EQ(RunRegSvr({"-u", "KeyPanel"}), 0);
  for (const std::string& s : vxp::ini::Sections(vxp::reg::StorePath())) ADD_FAILURE() << "left behind: " << s;
}

}  // namespace
