// The exchange-based control base, self-registration, VxRegSvr and the property frame.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <filesystem>

#include "RunRegSvr.h"
#include "TestOleControl.h"
#include "VxGUI/DialogUnits.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

std::vector<BYTE> Save(const CVxOleControl& c) {
  CArchive ar;
  EXPECT_TRUE(c.SaveStream(ar));
  return ar.Detach();
}

TEST(OleKit, HimetricAndPixelsToTheNearest) {
  struct Case {
    int64_t himetric;
    int dpi;
    int pixels;
  };
  for (const Case& c : std::vector<Case>{{370, 96, 14},
                                         {1429, 96, 54},
                                         {3440, 96, 130},
                                         {2408, 96, 91},
                                         {0, 96, 0},
                                         {2540, 96, 96},
                                         {13, 96, 0},
                                         {14, 96, 1},
                                         {-370, 96, -14},
                                         {2540, 120, 120},
                                         {int64_t(1) << 40, 96, 81164736}})
    EXPECT_EQ(CVxOleControl::HimetricToPixel(c.himetric, c.dpi), c.pixels) << c.himetric << " @" << c.dpi;
  struct Back {
    int64_t pixels;
    int himetric;
  };
  for (const Back& c : std::vector<Back>{{14, 370}, {54, 1429}, {130, 3440}, {91, 2408}, {1, 26}, {-1, -26},
                                         {int64_t(1) << 40, INT32_MAX}})
    EXPECT_EQ(CVxOleControl::PixelToHimetric(c.pixels, 96), c.himetric) << c.pixels;
  EXPECT_EQ(CVxOleControl::ScreenDpi(), 96) << "the offscreen screen";
}

// Version, extent 370 x 1429, mask 0, Level 9, Step -3, Tint 0x00A0B0C0.
const std::vector<BYTE> kGaugeStream = {0x00, 0x00, 0x01, 0x00, 0x72, 0x01, 0x00, 0x00, 0x95, 0x05, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0xFD, 0xFF,
                                        0xC0, 0xB0, 0xA0, 0x00};

TEST(OleKit, StreamLoadsAndSavesByteForByte) {
  COleGauge g;
  CArchive in(kGaugeStream.data(), kGaugeStream.size());
  ASSERT_TRUE(g.LoadStream(in));
  EXPECT_EQ(g.m_level, 9);
  EXPECT_EQ(g.m_step, -3);
  EXPECT_EQ(g.m_tint, 0x00A0B0C0u);
  EXPECT_EQ(g.size(), QSize(14, 54));
  EXPECT_EQ(Save(g), kGaugeStream);
  // A resize moves the extent; the same size keeps the loaded one.
  g.resize(14, 54);
  EXPECT_EQ(g.GetExtent(), QSize(370, 1429));
  g.resize(20, 54);
  EXPECT_EQ(g.GetExtent(), QSize(529, 1429));
}

TEST(OleKit, ShortOrUnsoundStreamsKeepEveryValue) {
  for (size_t n = 0; n < kGaugeStream.size(); ++n) {
    COleGauge g;
    g.resize(40, 30);
    CArchive in(kGaugeStream.data(), n);
    EXPECT_FALSE(g.LoadStream(in)) << n;
    EXPECT_EQ(g.m_level, 7) << n;
    EXPECT_EQ(g.m_step, 2) << n;
    EXPECT_EQ(g.m_tint, 0x123456u) << n;
    EXPECT_EQ(g.size(), QSize(40, 30)) << n;
  }
  struct Case {
    const char* what;
    size_t offset;
    BYTE value;
  };
  for (const Case& c : std::vector<Case>{{"another major version", 2, 0x02}, {"a stock property stored", 12, 0x01},
                                         {"a negative extent", 7, 0x80}}) {
    std::vector<BYTE> bytes = kGaugeStream;
    bytes[c.offset] = c.value;
    COleGauge g;
    CArchive in(bytes.data(), bytes.size());
    EXPECT_FALSE(g.LoadStream(in)) << c.what;
    EXPECT_EQ(g.m_level, 7) << c.what;
  }
}

TEST(OleKit, DialogDataSkipsTheLicenceKeyWithinBounds) {
  struct Case {
    const char* what;
    std::vector<BYTE> prefix;
    bool loads;
  };
  for (const Case& c : std::vector<Case>{{"no key", {0, 0, 0, 0}, true},
                                         {"a 3-byte key", {3, 0, 0, 0, 'k', 'e', 'y'}, true},
                                         {"a key past the data", {0xFF, 0xFF, 0xFF, 0x7F}, false},
                                         {"a key eating the stream", {27, 0, 0, 0}, false},
                                         {"a cut length", {0, 0}, false}}) {
    std::vector<BYTE> data = c.prefix;
    if (c.prefix.size() == 4 || c.prefix.size() == 7) data.insert(data.end(), kGaugeStream.begin(), kGaugeStream.end());
    COleGauge g;
    EXPECT_EQ(g.LoadFromDialogData(data.data(), data.size()), c.loads) << c.what;
    EXPECT_EQ(g.m_level, c.loads ? 9 : 7) << c.what;
  }
  COleGauge g;
  CArchive in(kGaugeStream.data(), kGaugeStream.size());
  ASSERT_TRUE(g.LoadStream(in));
  std::vector<BYTE> expected = {0, 0, 0, 0};
  expected.insert(expected.end(), kGaugeStream.begin(), kGaugeStream.end());
  EXPECT_EQ(g.SaveToDialogData(), expected);
}

TEST(OleKit, ResetStateGivesTheExchangeDefaults) {
  COleGauge g;
  g.m_level = 40;
  g.m_step = 9;
  g.m_tint = 1;
  g.OnResetState();
  EXPECT_EQ(g.m_level, 7);
  EXPECT_EQ(g.m_step, 2);
  EXPECT_EQ(g.m_tint, 0x123456u);
}

TEST(OleKit, FrozenEventsAreNotFiredAndTheVetoHolds) {
  COleGauge g;
  QSignalSpy events(&g, &CVxControl::EventFired);
  g.FreezeEvents(true);
  g.FreezeEvents(true);
  g.Fire(DISPID_CLICK);
  g.FreezeEvents(false);
  g.Fire(DISPID_CLICK);
  EXPECT_EQ(events.count(), 0) << "still frozen once";
  g.FreezeEvents(false);
  g.Fire(DISPID_DBLCLICK);
  ASSERT_EQ(events.count(), 1);
  EXPECT_EQ(events.at(0).at(0).toInt(), DISPID_DBLCLICK);

  QSignalSpy changed(&g, &CVxOleControl::changed);
  g.SetRequestEditHook([](DISPID) { return false; });
  EXPECT_EQ(g.SetLevel(3), S_FALSE);
  EXPECT_EQ(g.m_level, 7);
  EXPECT_FALSE(g.IsModified());
  EXPECT_EQ(changed.count(), 0);
  g.SetRequestEditHook({});
  EXPECT_EQ(g.SetLevel(3), S_OK);
  EXPECT_TRUE(g.IsModified());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
  EXPECT_EQ(g.AmbientLocaleID(), 1033u);
  g.SetAmbientLocaleID(2052);
  EXPECT_EQ(g.AmbientLocaleID(), 2052u);
}

TEST(OleKit, PropertiesVerbShowsTheFrameOfTheClassPages) {
  COleGauge g;
  QString caption;
  QStringList tabs;
  CVxPropertyFrame::SetRunHook([&](CVxPropertyFrame& f) {
    caption = f.windowTitle();
    for (int i = 0; i < f.Tabs()->count(); ++i) tabs << f.Tabs()->tabText(i);
    EXPECT_FALSE(f.ApplyButton()->isEnabled());
    auto* page = qobject_cast<CVxPropertyPage*>(f.Tabs()->widget(0));
    page->SetModifiedFlag();
    EXPECT_TRUE(f.ApplyButton()->isEnabled());
    EXPECT_TRUE(f.ApplyAll());
    EXPECT_FALSE(f.ApplyButton()->isEnabled());
    // 250 x 62 dialog units of the page's font.
    vxgui::CDialogUnits du(page->font());
    EXPECT_EQ(page->size(), QSize(du.X(250), du.Y(62)));
    EXPECT_TRUE(wtest::SaveScreenshot(f, "kit-property-frame"));
    return int(QDialog::Rejected);
  });
  EXPECT_TRUE(g.DoVerb(OLEIVERB_PROPERTIES));
  CVxPropertyFrame::SetRunHook({});
  EXPECT_EQ(caption, "OleGauge Control Properties");
  EXPECT_EQ(tabs, QStringList{"General"});
  EXPECT_FALSE(g.DoVerb(1234));
}

const std::string kRoot = "HKEY_CLASSES_ROOT\\";
std::optional<std::string> Key(const std::string& key, const std::string& name = "@") {
  return vxp::reg::ReadString(kRoot + key, name);
}

class SelfRegistration : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    for (const char* m : {"KitOleControls.so", "KitOleBadClass.so"})
      std::filesystem::copy_file(std::string(KIT_OLE_MODULE_DIR) + m, folder_.File(m));
  }
  int RegSvr(const QStringList& args, QString* err = nullptr) { return RunRegSvr(args, err); }
};

TEST_F(SelfRegistration, WritesEveryKeyAndRemovesThemAgain) {
  ASSERT_EQ(RegSvr({"KitOleControls"}), 0);
  const std::string id = std::string("CLSID\\") + kOleGaugeClsid;
  struct Case {
    std::string key, name, value;
  };
  for (const Case& c : std::vector<Case>{
           {id, "@", "OleGauge Control"},
           {id, "InprocServer32", "KitOleControls"},
           {id, "ProgID", kOleGaugeProgId},
           {id + "\\InprocServer32", "@", "KitOleControls"},
           {id + "\\InprocServer32", "ThreadingModel", "Apartment"},
           {id + "\\ProgID", "@", kOleGaugeProgId},
           {id + "\\Control", "@", ""},
           {id + "\\Insertable", "@", ""},
           {id + "\\MiscStatus", "@", "0"},
           {id + "\\MiscStatus\\1", "@", "655761"},
           {id + "\\TypeLib", "@", kOleLibid},
           {id + "\\Version", "@", "1.0"},
           {id + "\\ToolboxBitmap32", "@", "KitOleControls.so, 1"},
           {kOleGaugeProgId, "CLSID", kOleGaugeClsid},
           {std::string(kOleGaugeProgId) + "\\CLSID", "@", kOleGaugeClsid},
           {std::string("TypeLib\\") + kOleLibid + "\\1.0", "@", "Kit test controls"},
           {std::string("CLSID\\") + kOleGaugePageClsid, "@", "OleGauge Property Page"},
           {std::string("CLSID\\") + kOleGaugePageClsid + "\\InprocServer32", "ThreadingModel", "Apartment"},
       })
    EXPECT_EQ(Key(c.key, c.name), c.value) << c.key << " " << c.name;
  EXPECT_FALSE(Key(std::string("CLSID\\") + kOleGaugePageClsid, "ProgID")) << "a page has no ProgID";
  EXPECT_FALSE(vxp::reg::KeyExists(kRoot + "KitTest.OleGaugePage.1"));

  // The registry creates the class through the library the keys name.
  CControlRegistry::Instance().ClearForTest();
  QWidget parent;
  for (const char* name : {kOleGaugeClsid, kOleGaugeProgId}) {
    CControlRegistry::Instance().ClearForTest();
    EXPECT_NE(dynamic_cast<CVxOleControl*>(CControlRegistry::Instance().CreateControl(name, &parent, 5)), nullptr)
        << name;
  }
  CControlRegistry::Instance().ClearForTest();

  ASSERT_EQ(RegSvr({"-u", "KitOleControls.so"}), 0);
  for (const std::string& s : vxp::ini::Sections(vxp::reg::StorePath()))
    ADD_FAILURE() << "left behind: " << s;
}

TEST_F(SelfRegistration, FailuresAreNamedWithTheirCode) {
  struct Case {
    const char* what;
    QStringList args;
    bool storeUnwritable;
    int exit;
    const char* says;
  };
  for (const Case& c : std::vector<Case>{
           {"a class that cannot be registered", {"KitOleBadClass"}, false, 1, "KitOleBadClass.so: DllRegisterServer failed with 0x80040201"},
           {"a store that cannot be written", {"KitOleControls"}, true, 1, "KitOleControls.so: DllRegisterServer failed with 0x80040200"},
           {"a path", {"../KitOleControls"}, false, 1, "../KitOleControls: refused"},
           {"a folder", {"sub/KitOleControls"}, false, 1, "refused"},
           {"a missing library", {"NoSuchControls"}, false, 1, "NoSuchControls.so: cannot open"},
           {"one bad of two", {"KitOleControls", "NoSuchControls"}, false, 1, "NoSuchControls.so"},
           {"no library", {}, false, 2, "usage"},
       }) {
    std::filesystem::remove_all(folder_.File("registry.ini"));
    if (c.storeUnwritable) std::filesystem::create_directory(folder_.File("registry.ini"));
    QString err;
    EXPECT_EQ(RegSvr(c.args, &err), c.exit) << c.what;
    EXPECT_TRUE(err.contains(c.says)) << c.what << ": " << err.toStdString();
  }
  std::filesystem::remove_all(folder_.File("registry.ini"));
  // The type library and the first class stay written when the second fails.
  ASSERT_EQ(RegSvr({"KitOleBadClass"}), 1);
  EXPECT_EQ(Key(std::string("CLSID\\") + kOleGaugeClsid, "InprocServer32"), "KitOleBadClass");
  EXPECT_TRUE(vxp::reg::KeyExists(kRoot + "TypeLib\\" + kOleLibid + "\\1.0"));
}

TEST_F(SelfRegistration, ClassObjectsByIdOnly) {
  void* h = dlopen(folder_.File("KitOleControls.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr);
  auto get = reinterpret_cast<PFN_DllGetClassObject>(dlsym(h, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  CVxClassFactory* f = reinterpret_cast<CVxClassFactory*>(1);
  EXPECT_EQ(get("{00000000-0000-0000-0000-000000000000}", &f), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(get(kOleGaugePageClsid, &f), CLASS_E_CLASSNOTAVAILABLE) << "pages are no controls";
  EXPECT_EQ(get("3c1e7a40-5b2d-4f8e-9a61-2d7c0b4e8f31", &f), S_OK);
  ASSERT_NE(f, nullptr);
  std::unique_ptr<CVxControl> c(f->CreateInstance(nullptr));
  EXPECT_NE(dynamic_cast<CVxOleControl*>(c.get()), nullptr);
}

TEST(OleKit, ModulePagesAndClassesByTheirIds) {
  static CVxClassFactoryOf<COleGauge> factory;
  const CVxControlModule module("KitOleControls", {kOleLibid, 1, 0, "Kit"},
                                {{{kOleGaugeClsid, kOleGaugeProgId, "OleGauge Control", 1, false, 0}, &factory}},
                                {{kOleGaugePageClsid, "", "Page", [] { return new CVxPropertyPage("Colours", 100, 40); }}});
  std::unique_ptr<CVxPropertyPage> page(module.CreatePage("3c1e7a40-5b2d-4f8e-9a61-2d7c0b4e8f32"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Caption(), "Colours");
  EXPECT_EQ(module.CreatePage(kOleGaugeClsid), nullptr) << "a control is no page";
  EXPECT_EQ(module.CreatePage("junk"), nullptr);
  CVxClassFactory* f = nullptr;
  EXPECT_EQ(module.GetClassObject(kOleGaugePageClsid, &f), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(module.GetClassObject(nullptr, &f), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(module.GetClassObject(kOleGaugeClsid, &f), S_OK);
  EXPECT_EQ(f, &factory);
}

}  // namespace
