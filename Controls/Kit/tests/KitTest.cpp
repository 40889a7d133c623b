// The dispatch base and the control registry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <clocale>
#include <filesystem>

#include "ControlKit/ControlRegistry.h"
#include "TestControl.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using V = CVxValue;

struct State {
  double value;
  short count;
  std::string label;
};

struct DispCase {
  const char* what;
  enum Op { Get, Put, Invoke } op;
  DISPID dispid;
  std::vector<V> args;
  HRESULT expected;
  State after;  // starting from Value 50, Count 2, Label "A"
  std::optional<V> got = std::nullopt;  // the value read, or the invoke's out value
  double value = 50;                    // Value at the start
};

void PrintTo(const DispCase& c, std::ostream* os) { *os << c.what; }

class DispatchTable : public ::testing::TestWithParam<DispCase> {};

TEST_P(DispatchTable, AnswersAndChangesOnlyOnSuccess) {
  const DispCase& c = GetParam();
  CTestGauge g;
  g.SetValue(c.value);
  g.Add(2, 0);
  g.SetLabel("A");
  const V untouched = V::Text("untouched");
  V out = untouched;
  HRESULT hr = c.op == DispCase::Get      ? g.GetProperty(c.dispid, out)
               : c.op == DispCase::Put    ? g.PutProperty(c.dispid, c.args.at(0))
                                          : g.Invoke(c.dispid, c.args, &out);
  EXPECT_EQ(hr, c.expected);
  EXPECT_EQ(out, c.got.value_or(untouched));
  EXPECT_DOUBLE_EQ(g.GetValue(), c.after.value);
  EXPECT_EQ(g.GetCount(), c.after.count);
  EXPECT_EQ(g.GetLabel(), c.after.label);
}

const State kSame{50, 2, "A"};

INSTANTIATE_TEST_SUITE_P(
    Kit, DispatchTable,
    ::testing::Values(
        DispCase{"get double", DispCase::Get, 1, {}, S_OK, kSame, V::Double(50)},
        DispCase{"get read-only short", DispCase::Get, 2, {}, S_OK, kSame, V::Short(2)},
        DispCase{"get unknown", DispCase::Get, 77, {}, DISP_E_MEMBERNOTFOUND, kSame},
        DispCase{"get a method", DispCase::Get, 10, {}, DISP_E_MEMBERNOTFOUND, kSame},
        DispCase{"get stock caption", DispCase::Get, DISPID_CAPTION, {}, S_OK, kSame, V::Text("")},
        DispCase{"put double", DispCase::Put, 1, {V::Double(12.5)}, S_OK, {12.5, 2, "A"}},
        DispCase{"put short into double", DispCase::Put, 1, {V::Short(7)}, S_OK, {7, 2, "A"}},
        DispCase{"put out of range", DispCase::Put, 1, {V::Double(101)}, S_FALSE, kSame},
        DispCase{"put text into double", DispCase::Put, 1, {V::Text("5")}, DISP_E_TYPEMISMATCH, kSame},
        DispCase{"put number into text", DispCase::Put, 3, {V::Long(5)}, DISP_E_TYPEMISMATCH, kSame},
        DispCase{"put text", DispCase::Put, 3, {V::Text("电池")}, S_OK, {50, 2, "电池"}},
        DispCase{"put read-only", DispCase::Put, 2, {V::Short(9)}, CTL_E_SETNOTSUPPORTED, kSame},
        DispCase{"put unknown", DispCase::Put, 77, {V::Short(9)}, DISP_E_MEMBERNOTFOUND, kSame},
        DispCase{"put a method", DispCase::Put, 11, {V::Short(9)}, DISP_E_MEMBERNOTFOUND, kSame},
        DispCase{"invoke", DispCase::Invoke, 10, {V::Short(3), V::Double(1.5)}, S_OK, {51.5, 5, "A"}},
        DispCase{"invoke with long for short", DispCase::Invoke, 10, {V::Long(1), V::Double(0)}, S_OK, {50, 3, "A"}},
        DispCase{"invoke short overflow", DispCase::Invoke, 10, {V::Long(70000), V::Double(0)}, DISP_E_TYPEMISMATCH,
                 kSame},
        DispCase{"invoke fraction for short", DispCase::Invoke, 10, {V::Double(1.5), V::Double(0)},
                 DISP_E_TYPEMISMATCH, kSame},
        DispCase{"invoke wrong type", DispCase::Invoke, 10, {V::Short(1), V::Text("x")}, DISP_E_TYPEMISMATCH, kSame},
        DispCase{"invoke too few", DispCase::Invoke, 10, {V::Short(1)}, DISP_E_BADPARAMCOUNT, kSame},
        DispCase{"invoke no arguments", DispCase::Invoke, 11, {}, S_OK, {0, 0, "A"}},
        DispCase{"invoke unknown", DispCase::Invoke, 99, {}, DISP_E_MEMBERNOTFOUND, kSame},
        DispCase{"invoke a property", DispCase::Invoke, 1, {}, DISP_E_MEMBERNOTFOUND, kSame},
        DispCase{"invoke out range", DispCase::Invoke, 12, {}, S_OK, kSame, V::Range({2, 50})},
        DispCase{"invoke out range answering S_FALSE", DispCase::Invoke, 12, {}, S_FALSE, {1, 2, "A"},
                 V::Range({2, 1}), 1},
        DispCase{"invoke out range with an argument", DispCase::Invoke, 12, {V::Long(1)}, DISP_E_BADPARAMCOUNT,
                 kSame},
        DispCase{"get an out method", DispCase::Get, 12, {}, DISP_E_MEMBERNOTFOUND, kSame},
        DispCase{"put a range into a long", DispCase::Put, 1, {V::Range({0, 1})}, DISP_E_TYPEMISMATCH, kSame},
        DispCase{"put a long into an out method", DispCase::Put, 12, {V::Long(1)}, DISP_E_MEMBERNOTFOUND, kSame}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Kit, StockColoursAndAmbient) {
  QWidget host;
  QPalette pal = host.palette();
  pal.setColor(QPalette::Window, QColor(10, 20, 30));
  host.setPalette(pal);
  CTestGauge g(&host);
  EXPECT_EQ(g.AmbientBackColor(), RGB(10, 20, 30));
  EXPECT_EQ(g.GetBackColor(), RGB(10, 20, 30)) << "unset BackColor follows the ambient colour";
  g.SetAmbientBackColor(RGB(255, 255, 255));
  EXPECT_EQ(g.GetBackColor(), RGB(255, 255, 255));
  EXPECT_EQ(g.PutProperty(DISPID_BACKCOLOR, V::Color(RGB(1, 2, 3))), S_OK);
  V out;
  EXPECT_EQ(g.GetProperty(DISPID_BACKCOLOR, out), S_OK);
  EXPECT_EQ(out, V::Color(RGB(1, 2, 3)));
  // A colour given as a signed long keeps its bits; a system colour index is refused.
  EXPECT_EQ(g.PutProperty(4, V::Long(-1)), S_OK);
  EXPECT_EQ(g.GetColour(), 0xFFFFFFFFu);
  EXPECT_EQ(g.PutProperty(DISPID_BACKCOLOR, V::Color(0x80000005u)), S_FALSE);
  EXPECT_EQ(g.GetBackColor(), RGB(1, 2, 3));
}

TEST(Kit, EventsCarryTheirDispids) {
  CTestGauge g;
  g.resize(40, 40);
  std::vector<int> fired;
  int clicks = 0, dbl = 0;
  QObject::connect(&g, &CVxControl::EventFired, [&](int id) { fired.push_back(id); });
  QObject::connect(&g, &CVxControl::Click, [&] { ++clicks; });
  QObject::connect(&g, &CVxControl::DblClick, [&] { ++dbl; });
  QPointF in(10, 10), out(100, 100);
  QMouseEvent press(QEvent::MouseButtonPress, in, in, Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent release(QEvent::MouseButtonRelease, in, in, Qt::LeftButton, {}, {});
  QMouseEvent releaseOutside(QEvent::MouseButtonRelease, out, out, Qt::LeftButton, {}, {});
  QMouseEvent dblEvent(QEvent::MouseButtonDblClick, in, in, Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(&g, &press);
  QApplication::sendEvent(&g, &release);
  QApplication::sendEvent(&g, &releaseOutside);
  QApplication::sendEvent(&g, &dblEvent);
  int ready = -1;
  QObject::connect(&g, &CVxControl::ReadyStateChange, [&](int state) { ready = state; });
  g.BecomeReady();
  EXPECT_EQ(fired, (std::vector<int>{DISPID_CLICK, DISPID_DBLCLICK, DISPID_READYSTATECHANGE}));
  EXPECT_EQ(ready, 4);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(dbl, 1);
}

TEST(Kit, HookRecordsPutsAndInvokesInOrder) {
  CTestGauge g;
  std::vector<std::string> calls;
  CVxControl::SetCallHook([&](const CVxControl& c, const tagDispCall& call) {
    if (&c == &g) calls.push_back(call.Describe() + " -> " + std::to_string(call.result));
  });
  g.PutProperty(1, V::Double(3));
  g.Invoke(10, {V::Short(1), V::Double(0.5)});
  g.PutProperty(2, V::Short(1));
  V out;
  g.GetProperty(1, out);  // gets are not recorded
  CVxControl::SetCallHook({});
  g.PutProperty(1, V::Double(4));
  EXPECT_EQ(calls, (std::vector<std::string>{"put 1 double 3 -> 0", "invoke 10 short 1 double 0.5 -> 0",
                                             "put 2 short 1 -> " + std::to_string(CTL_E_SETNOTSUPPORTED)}));
}

TEST(Kit, StreamRoundTripAndShortStreamsKeepEveryValue) {
  CTestGauge a;
  a.SetBackColor(RGB(9, 8, 7));
  a.SetCaption("三相");
  a.SetValue(42.5);
  a.SetLabel("Batt");
  CArchive out;
  ASSERT_TRUE(a.SaveStream(out));
  std::vector<BYTE> bytes = out.GetBuffer();

  CTestGauge b;
  CArchive in(bytes.data(), bytes.size());
  ASSERT_TRUE(b.LoadStream(in));
  EXPECT_EQ(b.GetBackColor(), RGB(9, 8, 7));
  EXPECT_EQ(b.GetCaption(), "三相");
  EXPECT_DOUBLE_EQ(b.GetValue(), 42.5);
  EXPECT_EQ(b.GetLabel(), "Batt");

  for (size_t n = 0; n < bytes.size(); ++n) {
    CTestGauge c;
    c.SetBackColor(RGB(1, 1, 1));
    c.SetCaption("keep");
    c.SetValue(1);
    c.SetLabel("keep");
    CArchive cut(bytes.data(), n);
    EXPECT_FALSE(c.LoadStream(cut)) << n;
    EXPECT_EQ(c.GetBackColor(), RGB(1, 1, 1)) << n;
    EXPECT_EQ(c.GetCaption(), "keep") << n;
    EXPECT_DOUBLE_EQ(c.GetValue(), 1) << n;
    EXPECT_EQ(c.GetLabel(), "keep") << n;
  }
  // A text length beyond the stream is refused without reading it.
  std::vector<BYTE> lying = bytes;
  lying[4] = 0xFF;
  lying[7] = 0x7F;
  CTestGauge d;
  CArchive in2(lying.data(), lying.size());
  EXPECT_FALSE(d.LoadStream(in2));
  EXPECT_EQ(d.GetCaption(), "");
}

class KitRegistry : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    CControlRegistry::Instance().ClearForTest();
    std::filesystem::copy_file(KIT_TEST_MODULE, folder_.File("KitTestControls.so"));
    std::filesystem::create_directories(folder_.File("sub"));
    std::filesystem::copy_file(KIT_TEST_MODULE, folder_.File("sub/KitTestControls.so"));
  }
  void TearDown() override { CControlRegistry::Instance().ClearForTest(); }
  QWidget parent_;
};

TEST_F(KitRegistry, ClassesFromTheProcessTable) {
  static CVxClassFactoryOf<CTestGauge> factory;
  CControlRegistry::Instance().Register("{aaaaaaaa-1111-2222-3333-444444444444}", "Kit.Linked.1", &factory);
  for (std::string name : {"{AAAAAAAA-1111-2222-3333-444444444444}", "aaaaaaaa-1111-2222-3333-444444444444",
                           "Kit.Linked.1"}) {
    CVxControl* c = CControlRegistry::Instance().CreateControl(name, &parent_, 1032);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->parentWidget(), &parent_);
    EXPECT_EQ(c->objectName(), "1032");
    EXPECT_NE(dynamic_cast<CTestGauge*>(c), nullptr);
  }
  EXPECT_FALSE(vxp::reg::KeyExists("HKEY_CLASSES_ROOT\\CLSID\\{AAAAAAAA-1111-2222-3333-444444444444}"))
      << "linked classes need no keys";
}

TEST_F(KitRegistry, ClassesFromTheKeysThroughTheirLibrary) {
  ASSERT_TRUE(CControlRegistry::WriteKeys(kTestControlClsid, kTestControlProgId, "KitTestControls"));
  for (std::string name : {std::string(kTestControlClsid), std::string(kTestControlProgId)}) {
    CControlRegistry::Instance().ClearForTest();
    CVxControl* c = CControlRegistry::Instance().CreateControl(name, &parent_, 7);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->objectName(), "7");
    EXPECT_EQ(c->PutProperty(1, V::Double(5)), S_OK);
  }
  // Once loaded, the class is in the table: it no longer needs its keys.
  ASSERT_TRUE(CControlRegistry::RemoveKeys(kTestControlClsid, kTestControlProgId));
  EXPECT_NE(CControlRegistry::Instance().CreateControl(kTestControlProgId, &parent_, 8), nullptr);
}

TEST_F(KitRegistry, UnsafeMissingAndWrongLibrariesGiveNull) {
  struct Case {
    std::string library;
    std::string line;
  };
  // "sub/KitTestControls" would open: the name is refused before any dlopen.
  for (const Case& c : std::vector<Case>{{"../x", "refused"},
                                         {"sub/KitTestControls", "refused"},
                                         {"sub\\KitTestControls", "refused"},
                                         {"..", "refused"},
                                         {"NoSuchLibrary", "cannot open"}}) {
    CControlRegistry::Instance().ClearForTest();
    vxp::reg::WriteString(std::string("HKEY_CLASSES_ROOT\\CLSID\\") + kTestControlClsid, "InprocServer32",
                          c.library);
    wtest::WatchCapture watch;
    EXPECT_EQ(CControlRegistry::Instance().CreateControl(kTestControlClsid, &parent_, 1), nullptr) << c.library;
    EXPECT_EQ(watch.Count("CreateControl"), 1u) << c.library;
    EXPECT_TRUE(watch.Contains(c.line)) << c.library;
    EXPECT_TRUE(parent_.findChildren<CVxControl*>().empty());
  }
  // A library that does not serve the class, and a class nobody registered.
  const std::string other = "{6A1C0F52-3B7D-4E21-9C55-0D4B8E7A2F11}";
  CControlRegistry::WriteKeys(other, "", "KitTestControls");
  wtest::WatchCapture watch;
  EXPECT_EQ(CControlRegistry::Instance().CreateControl(other, &parent_, 1), nullptr);
  EXPECT_EQ(CControlRegistry::Instance().CreateControl("{00000000-0000-0000-0000-000000000001}", &parent_, 1),
            nullptr);
  EXPECT_EQ(CControlRegistry::Instance().CreateControl("No.Such.Prog", &parent_, 1), nullptr);
  EXPECT_EQ(watch.Count("CreateControl"), 3u);
  EXPECT_TRUE(parent_.findChildren<CVxControl*>().empty());
}

TEST(Kit, KeysRefuseUnsafeLibraryNames) {
  wtest::TempProgramFolder folder;
  EXPECT_FALSE(CControlRegistry::WriteKeys(kTestControlClsid, "P.1", "../evil"));
  EXPECT_FALSE(CControlRegistry::WriteKeys("not-a-clsid", "P.1", "Lib"));
  EXPECT_FALSE(vxp::reg::KeyExists(std::string("HKEY_CLASSES_ROOT\\CLSID\\") + kTestControlClsid));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
