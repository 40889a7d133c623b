// The four pipe controls: puts, streams, painting, pages and the library's registration.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QTimerEvent>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ConduitView.h"
#include "ConduitViewIds.h"
#include "PipeKinds.h"
#include "RunRegSvr.h"
#include "ControlKit/Registration.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"
#include "VxShell.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using V = CVxValue;
const char* const kNames[] = {"hor", "ver", "lefttop", "righttop"};

std::unique_ptr<CConduitView> Make(Kind kind, QWidget* parent = nullptr) {
  switch (kind) {
    case Hor: return std::make_unique<CHorConduitView>(parent);
    case Ver: return std::make_unique<CVerConduitView>(parent);
    case LeftTop: return std::make_unique<CLeftTopConduitView>(parent);
    case RightTop: return std::make_unique<CRightTopConduitView>(parent);
  }
  return nullptr;
}

QSize SizeOf(Kind kind) { return kind == Hor ? QSize(200, 30) : kind == Ver ? QSize(30, 160) : QSize(120, 90); }

// Dispids of the two properties.
DISPID FlowTypeId(Kind kind) { return kind >= LeftTop ? 2 : 1; }
DISPID DiameterId(Kind kind) { return kind >= LeftTop ? 1 : 2; }

struct PutCase {
  const char* what;
  Kind kind;
  bool flowType;  // else PipeDiameter
  int32_t value;
  int32_t stored;
  bool modified;
  bool engineReset;
};

void PrintTo(const PutCase& c, std::ostream* os) { *os << c.what; }

class PutRules : public ::testing::TestWithParam<PutCase> {};

TEST_P(PutRules, StoreMarkAndReset) {
  const PutCase& c = GetParam();
  auto pipe = Make(c.kind);
  pipe->resize(SizeOf(c.kind));
  if (c.kind == LeftTop) pipe->PutProperty(2, V::Long(0));  // a direction that lays blocks out
  pipe->SetModifiedFlag(false);
  pipe->Flow();
  ASSERT_FALSE(pipe->Engine().Blocks().empty()) << c.what;
  const DISPID id = c.flowType ? FlowTypeId(c.kind) : DiameterId(c.kind);
  EXPECT_EQ(pipe->PutProperty(id, V::Long(c.value)), S_OK) << c.what;
  V got;
  ASSERT_EQ(pipe->GetProperty(id, got), S_OK);
  EXPECT_EQ(got, V::Long(c.stored)) << c.what;
  EXPECT_EQ(pipe->IsModified(), c.modified) << c.what;
  EXPECT_EQ(pipe->Engine().Blocks().empty(), c.engineReset) << c.what;
  if (c.flowType && c.modified) {
    EXPECT_EQ(pipe->Engine().GetDirection(), c.value) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pipes, PutRules,
    ::testing::Values(PutCase{"across: to the left", Hor, true, 0, 0, true, true},
                      PutCase{"across: stopped", Hor, true, 2, 2, true, true},
                      PutCase{"across: 3 is ignored", Hor, true, 3, 1, false, false},
                      PutCase{"across: -1 is ignored", Hor, true, -1, 1, false, false},
                      PutCase{"across: the same type", Hor, true, 1, 1, false, false},
                      PutCase{"across: a diameter keeps the blocks", Hor, false, 20, 20, true, false},
                      PutCase{"across: the same diameter", Hor, false, 12, 12, false, false},
                      PutCase{"across: a negative diameter is kept", Hor, false, -5, -5, true, false},
                      PutCase{"down: upwards", Ver, true, 0, 0, true, true},
                      PutCase{"down: 3 is ignored", Ver, true, 3, 1, false, false},
                      PutCase{"left-top: 3 stops", LeftTop, true, 3, 3, true, true},
                      PutCase{"left-top: 4 is ignored", LeftTop, true, 4, 0, false, false},
                      PutCase{"left-top: -1 is ignored", LeftTop, true, -1, 0, false, false},
                      PutCase{"left-top: the same type", LeftTop, true, 0, 0, false, false},
                      PutCase{"left-top: a diameter", LeftTop, false, 30, 30, true, false},
                      PutCase{"right-top: 3 is refused", RightTop, true, 3, 1, false, false},
                      PutCase{"right-top: the bottom band", RightTop, true, 0, 0, true, true},
                      PutCase{"right-top: stopped", RightTop, true, 2, 2, true, true},
                      PutCase{"right-top: the same type", RightTop, true, 1, 1, false, false},
                      PutCase{"right-top: a diameter", RightTop, false, 20, 20, true, false}));

TEST(Pipes, LoadedLeftTopReadsOneAndFlowsInDirectionTwo) {
  CLeftTopConduitView pipe;
  pipe.resize(120, 90);
  EXPECT_EQ(pipe.GetFlowType(), 1);
  EXPECT_EQ(pipe.Engine().GetDirection(), 2);
  pipe.Flow();
  ASSERT_FALSE(pipe.Engine().Blocks().empty());
  // Setting 2 keeps the blocks: the direction does not change.
  pipe.SetModifiedFlag(false);
  pipe.PutProperty(2, V::Long(2));
  EXPECT_EQ(pipe.GetFlowType(), 2);
  EXPECT_TRUE(pipe.IsModified());
  EXPECT_FALSE(pipe.Engine().Blocks().empty());
}

TEST(Pipes, StartAndStopFlow) {
  for (Kind kind : {Hor, Ver, LeftTop, RightTop}) {
    auto pipe = Make(kind);
    pipe->resize(SizeOf(kind));
    const int stop = kind == LeftTop ? 3 : 2;
    ASSERT_EQ(pipe->Invoke(3, {}), S_OK);
    EXPECT_TRUE(pipe->IsTimerRunning()) << kNames[kind];
    EXPECT_EQ(pipe->GetFlowState(), 1);
    pipe->Flow();
    pipe->SetModifiedFlag(false);
    ASSERT_EQ(pipe->Invoke(4, {}), S_OK);
    EXPECT_FALSE(pipe->IsTimerRunning()) << kNames[kind];
    EXPECT_EQ(pipe->GetFlowType(), stop) << kNames[kind];
    EXPECT_TRUE(pipe->Engine().Blocks().empty()) << kNames[kind];
    EXPECT_TRUE(pipe->IsModified()) << kNames[kind];
    EXPECT_EQ(pipe->GetFlowState(), 0);
    pipe->SetModifiedFlag(false);
    ASSERT_EQ(pipe->Invoke(4, {}), S_OK);
    EXPECT_FALSE(pipe->IsModified()) << kNames[kind] << ": a second StopFlow changes nothing";
    // A later StartFlow shows nothing until a flowing type is set.
    pipe->Invoke(3, {});
    pipe->Flow();
    EXPECT_TRUE(pipe->Engine().Blocks().empty()) << kNames[kind];
    pipe->Invoke(4, {});
  }
}

TEST(Pipes, DispatchTablesOfTheFourClasses) {
  struct Case {
    Kind kind;
    DISPID dispid;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{Hor, 1, "FlowType"},       {Hor, 2, "PipeDiameter"},
                                         {Hor, 3, "StartFlow"},      {Hor, 4, "StopFlow"},
                                         {Hor, 5, "GetFlowState"},   {Ver, 6, "Flow"},
                                         {LeftTop, 1, "PipeDiameter"}, {LeftTop, 2, "FlowType"},
                                         {LeftTop, 5, "Flow"},       {RightTop, 1, "PipeDiameter"},
                                         {RightTop, 2, "FlowType"},  {RightTop, 5, "Flow"},
                                         {RightTop, DISPID_READYSTATE, "ReadyState"}}) {
    auto pipe = Make(c.kind);
    const tagDispEntry* e = pipe->GetDispMap().Find(c.dispid);
    ASSERT_NE(e, nullptr) << kNames[c.kind] << " " << c.dispid;
    EXPECT_STREQ(e->name, c.name) << kNames[c.kind] << " " << c.dispid;
  }
  for (Kind kind : {Hor, Ver, LeftTop, RightTop}) {
    auto pipe = Make(kind);
    V state;
    ASSERT_EQ(pipe->GetProperty(DISPID_READYSTATE, state), S_OK);
    EXPECT_EQ(state, V::Long(1)) << kNames[kind];
    EXPECT_EQ(pipe->PutProperty(DISPID_READYSTATE, V::Long(4)), CTL_E_SETNOTSUPPORTED);
    EXPECT_EQ(pipe->Invoke(kind == Hor ? 6 : 7, {}), DISP_E_MEMBERNOTFOUND) << kNames[kind];
    EXPECT_EQ(pipe->GetDispMap().Find(DISPID_BACKCOLOR), nullptr) << "no stock colour";
    EXPECT_EQ(pipe->GetControlFlags(), uint32_t(pointerInactive | noFlickerActivate));
  }
}

// ---- streams ----

std::vector<BYTE> Bytes(std::initializer_list<uint32_t> words) {
  std::vector<BYTE> out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(BYTE(w >> (8 * i)));
  return out;
}

struct StreamCase {
  const char* what;
  Kind kind;
  std::vector<BYTE> stream;
  QSize size;
  int32_t diameter, flowType;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

class Streams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streams, LoadSaveByteForByteAndRefuseEveryCut) {
  const StreamCase& c = GetParam();
  {
    auto pipe = Make(c.kind);
    CArchive in(c.stream.data(), c.stream.size());
    ASSERT_TRUE(pipe->LoadStream(in)) << c.what;
    EXPECT_EQ(pipe->size(), c.size);
    EXPECT_EQ(pipe->GetPipeDiameter(), c.diameter);
    EXPECT_EQ(pipe->GetFlowType(), c.flowType);
    EXPECT_EQ(pipe->Engine().GetDirection(), c.kind == LeftTop ? 2 : 1) << "loading never touches the engine";
    CArchive out;
    ASSERT_TRUE(pipe->SaveStream(out));
    EXPECT_EQ(out.Detach(), c.stream) << c.what;
  }
  std::vector<BYTE> dialog = Bytes({0});
  dialog.insert(dialog.end(), c.stream.begin(), c.stream.end());
  {
    auto pipe = Make(c.kind);
    ASSERT_TRUE(pipe->LoadFromDialogData(dialog.data(), dialog.size()));
    EXPECT_EQ(pipe->SaveToDialogData(), dialog) << c.what;
  }
  for (size_t n = 0; n < c.stream.size(); ++n) {
    auto pipe = Make(c.kind);
    pipe->resize(50, 40);
    CArchive in(c.stream.data(), n);
    EXPECT_FALSE(pipe->LoadStream(in)) << c.what << " cut at " << n;
    EXPECT_FALSE(pipe->LoadFromDialogData(dialog.data(), n + 4)) << c.what << " cut at " << n;
    EXPECT_EQ(pipe->GetPipeDiameter(), 12) << n;
    EXPECT_EQ(pipe->GetFlowType(), 1) << n;
    EXPECT_EQ(pipe->size(), QSize(50, 40)) << n;
  }
  // A licence length past the data.
  std::vector<BYTE> lying = dialog;
  lying[0] = 0x40;
  auto pipe = Make(c.kind);
  EXPECT_FALSE(pipe->LoadFromDialogData(lying.data(), lying.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Pipes, Streams,
    ::testing::Values(
        StreamCase{"the diagram's down pipe", Ver, Bytes({0x00010000, 370, 1429, 0, 12, 1}), {14, 54}, 12, 1},
        StreamCase{"the diagram's left-top elbow", LeftTop, Bytes({0x00010000, 3440, 2408, 0, 12, 1}), {130, 91}, 12, 1},
        StreamCase{"the diagram's right-top elbow", RightTop, Bytes({0x00010000, 3440, 2408, 0}), {130, 91}, 12, 1},
        StreamCase{"an across pipe, thick and flowing left", Hor, Bytes({0x00010000, 2540, 254, 0, 30, 0}), {96, 10}, 30, 0}));

TEST(Pipes, RightTopStoresNoDiameter) {
  CRightTopConduitView pipe;
  pipe.resize(130, 91);
  pipe.PutProperty(1, V::Long(30));
  CArchive out;
  ASSERT_TRUE(pipe.SaveStream(out));
  std::vector<BYTE> bytes = out.Detach();
  EXPECT_EQ(bytes, Bytes({0x00010000, 3440, 2408, 0}));
  CRightTopConduitView again;
  CArchive in(bytes.data(), bytes.size());
  ASSERT_TRUE(again.LoadStream(in));
  EXPECT_EQ(again.GetPipeDiameter(), 12);
}

// ---- painting ----

constexpr QRgb kAmbient = 0xFFD4D0C8;
constexpr QRgb kBody = 0xFF046B72;
constexpr QRgb kBlock = 0xFF82F9C1;

// A host in the ambient colour, the pipe inside it with a margin.
struct Host {
  explicit Host(Kind kind) {
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kAmbient));
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    pipe = Make(kind, &host).release();
    pipe->setGeometry(QRect(QPoint(10, 10), SizeOf(kind)));
    host.resize(SizeOf(kind) + QSize(20, 20));
  }
  QWidget host;
  CConduitView* pipe;
};

TEST(Pipes, MaskAndBodyFollowSizeAndDiameter) {
  for (Kind kind : {Hor, Ver, LeftTop, RightTop}) {
    Host h(kind);
    h.pipe->Flow();
    const auto blocks = h.pipe->Engine().Blocks();
    QImage before = h.pipe->grab().toImage();
    h.pipe->resize(SizeOf(kind) + QSize(40, 40));
    h.pipe->PutProperty(DiameterId(kind), V::Long(20));
    QImage after = h.pipe->grab().toImage();
    // The mask is the body of the new size and diameter.
    int32_t pd = 20;
    std::unique_ptr<CPipeBody> body = MakeBody(kind, &pd);
    const QRegion expected = body->Shape(VxRect::FromQRect(h.pipe->rect()));
    EXPECT_TRUE(h.pipe->mask() == expected) << kNames[kind];
    EXPECT_TRUE(h.pipe->Shape() == expected) << kNames[kind];
    // The cached body was drawn anew: the middle of the wider pipe is body colour.
    const QPoint mid = kind == Hor   ? QPoint(60, h.pipe->height() / 2 - 9)
                       : kind == Ver ? QPoint(h.pipe->width() / 2 - 9, 60)
                                     : QPoint(h.pipe->width() / 2 - 9, 40);
    EXPECT_EQ(after.pixel(mid), kBody) << kNames[kind];
    if (kind != RightTop) {
      EXPECT_EQ(h.pipe->Engine().Blocks(), blocks) << kNames[kind] << ": blocks keep their places";
    }
    (void)before;
    h.pipe->PutProperty(DiameterId(kind), V::Long(0));
    EXPECT_TRUE(h.pipe->Shape().isEmpty()) << kNames[kind];
    EXPECT_TRUE((h.pipe->mask() & h.pipe->rect()).isEmpty()) << kNames[kind] << ": nothing of it shows";
  }
}

TEST(Pipes, OneRenderPerBody) {
  struct Case {
    Kind kind;
    QPoint body, outside;
  };
  for (const Case& c : std::vector<Case>{{Hor, {100, 10}, {100, 2}},
                                         {Ver, {11, 80}, {3, 80}},
                                         {LeftTop, {10, 84}, {20, 20}},
                                         {RightTop, {10, 84}, {100, 40}}}) {
    auto pipe = Make(c.kind);
    pipe->resize(SizeOf(c.kind));
    pipe->SetAmbientBackColor(RGB(0xD4, 0xD0, 0xC8));
    if (c.kind == LeftTop) pipe->PutProperty(2, V::Long(0));
    pipe->Flow();
    // The static drawing: ambient, body, the blocks of one step, and then no blocks.
    QImage img(SizeOf(c.kind), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    pipe->DrawStatic(p, img.rect());
    p.end();
    EXPECT_TRUE(pipe->Engine().Blocks().empty()) << kNames[c.kind];
    EXPECT_EQ(img.pixel(c.body), kBody) << kNames[c.kind];
    EXPECT_EQ(img.pixel(c.outside), kAmbient) << kNames[c.kind];
    bool sawBlock = false, sawBlack = false;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        sawBlock = sawBlock || img.pixel(x, y) == kBlock;
        sawBlack = sawBlack || img.pixel(x, y) == 0xFF000000;
      }
    EXPECT_TRUE(sawBlock) << kNames[c.kind];
    EXPECT_TRUE(sawBlack) << kNames[c.kind];
  }
}

TEST(Pipes, ScreenshotsOfEveryFlowType) {
  struct Case {
    Kind kind;
    std::vector<int> types;
  };
  for (const Case& c : std::vector<Case>{{Hor, {0, 1, 2}}, {Ver, {0, 1, 2}}, {LeftTop, {0, 1, 2, 3}}, {RightTop, {0, 1, 2}}}) {
    for (int type : c.types) {
      Host h(c.kind);
      // Set a type that differs first, so the engine takes this one.
      h.pipe->PutProperty(FlowTypeId(c.kind), V::Long(type == 1 ? 0 : 1));
      h.pipe->PutProperty(FlowTypeId(c.kind), V::Long(type));
      h.pipe->StartFlow();
      for (int i = 0; i < 60; ++i) h.pipe->Flow();  // ticks by hand
      EXPECT_TRUE(wtest::SaveScreenshot(h.host, std::string("conduitview-") + kNames[c.kind] + "-flowtype" +
                                                    std::to_string(type)));
      h.pipe->StopFlow();
    }
  }
  for (Kind kind : {Hor, LeftTop}) {
    Host h(kind);
    h.pipe->PutProperty(DiameterId(kind), V::Long(0));
    EXPECT_TRUE(wtest::SaveScreenshot(h.host, std::string("conduitview-") + kNames[kind] + "-diameter0"));
  }
  // A static drawing into an offset rectangle of a container's picture.
  QImage canvas(300, 160, QImage::Format_RGB32);
  canvas.fill(QColor::fromRgb(kAmbient));
  QPainter p(&canvas);
  CLeftTopConduitView elbow;
  elbow.SetAmbientBackColor(RGB(0xD4, 0xD0, 0xC8));
  elbow.PutProperty(2, V::Long(2));
  elbow.DrawStatic(p, QRect(30, 40, 120, 90));
  CVerConduitView down;
  down.SetAmbientBackColor(RGB(0xD4, 0xD0, 0xC8));
  down.DrawStatic(p, QRect(200, 10, 30, 140));
  p.end();
  QLabel label;
  label.setPixmap(QPixmap::fromImage(canvas));
  EXPECT_TRUE(wtest::SaveScreenshot(label, "conduitview-static-drawing"));
}

TEST(Pipes, TicksStopWithStopFlow) {
  Host h(Hor);
  h.pipe->StartFlow();
  h.pipe->Flow();
  auto first = h.pipe->Engine().Blocks();
  // A timer message for another timer moves nothing.
  QTimerEvent other(h.pipe->startTimer(1000));
  QCoreApplication::sendEvent(h.pipe, &other);
  EXPECT_EQ(h.pipe->Engine().Blocks(), first);
  h.pipe->killTimer(other.timerId());
  h.pipe->StopFlow();
}

TEST(Pipes, PropertyFramesShowTheGeneralPage) {
  for (Kind kind : {Hor, Ver, LeftTop, RightTop}) {
    auto pipe = Make(kind);
    QString caption, tab;
    int dialog = 0;
    CVxPropertyFrame::SetRunHook([&](CVxPropertyFrame& f) {
      caption = f.windowTitle();
      EXPECT_EQ(f.Tabs()->count(), 1);
      tab = f.Tabs()->tabText(0);
      auto* page = dynamic_cast<CPipeFlowPropPage*>(f.Tabs()->widget(0));
      EXPECT_NE(page, nullptr);
      if (page) dialog = page->DialogId();
      EXPECT_TRUE(wtest::SaveScreenshot(f, std::string("conduitview-") + kNames[kind] + "-properties"));
      return int(QDialog::Accepted);
    });
    EXPECT_TRUE(pipe->DoVerb(OLEIVERB_PROPERTIES));
    CVxPropertyFrame::SetRunHook({});
    EXPECT_EQ(caption, ConduitViewString(1 + 2 * int(kind)) + " Properties");
    EXPECT_EQ(tab, "General");
    EXPECT_EQ(dialog, 200 + int(kind));
  }
}

TEST(Pipes, ToolboxPictures) {
  for (int id = 1; id <= 4; ++id) EXPECT_EQ(ConduitViewToolboxBitmap(id).size(), QSize(16, 15)) << id;
  EXPECT_TRUE(ConduitViewToolboxBitmap(5).isNull());
}

// ---- the library ----

const std::string kRoot = "HKEY_CLASSES_ROOT\\";

class Library : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { std::filesystem::copy_file(CONDUITVIEW_MODULE, folder_.File("ConduitView.so")); }
  void TearDown() override { CControlRegistry::Instance().ClearForTest(); }
  int RegSvr(const QStringList& args) { return RunRegSvr(args); }
};

TEST_F(Library, RegistersCreatesAndUnregistersEveryClass) {
  ASSERT_EQ(RegSvr({"ConduitView"}), 0);
  using namespace conduitview;
  EXPECT_EQ(vxp::reg::ReadString(kRoot + "TypeLib\\" + kLibid + "\\1.0", "@"), kLibHelp);
  QWidget parent;
  for (const tagClassIds* ids : {&kHorPipeFlow, &kVerPipeFlow, &kLeftTopPipeFlow, &kRightTopPipeFlow}) {
    const std::string key = kRoot + "CLSID\\" + ids->clsid;
    EXPECT_EQ(vxp::reg::ReadString(key, "InprocServer32"), "ConduitView");
    EXPECT_EQ(vxp::reg::ReadString(key, "@"), ConduitViewString(ids->typeNameId).toStdString());
    EXPECT_EQ(vxp::reg::ReadString(key + "\\MiscStatus\\1", "@"), "655761");
    EXPECT_EQ(vxp::reg::ReadString(key + "\\ToolboxBitmap32", "@"),
              "ConduitView.so, " + std::to_string(ids->toolboxBitmap));
    EXPECT_TRUE(vxp::reg::KeyExists(key + "\\Insertable"));
    EXPECT_EQ(vxp::reg::ReadString(key + "\\TypeLib", "@"), kLibid);
    EXPECT_EQ(vxp::reg::ReadString(kRoot + ids->progId, "CLSID"), ids->clsid);
    const std::string className = std::string("C") + (ids->coclass + 0);
    for (const char* name : {ids->clsid, ids->progId}) {
      CControlRegistry::Instance().ClearForTest();
      CVxControl* c = CControlRegistry::Instance().CreateControl(name, &parent, 1058);
      ASSERT_NE(c, nullptr) << name;
      std::string expected = std::string(ids->coclass);
      expected = "C" + expected.substr(0, expected.size() - std::string("PipeFlow").size()) + "ConduitView";
      EXPECT_EQ(std::string(c->metaObject()->className()), expected) << name;
    }
  }
  for (const tagPageIds* ids : {&kHorPipeFlowPage, &kVerPipeFlowPage, &kLeftTopPipeFlowPage, &kRightTopPipeFlowPage}) {
    EXPECT_EQ(vxp::reg::ReadString(kRoot + "CLSID\\" + ids->clsid, "@"),
              ConduitViewString(ids->typeNameId).toStdString());
    EXPECT_FALSE(vxp::reg::ReadString(kRoot + "CLSID\\" + ids->clsid, "ProgID")) << "a page has no ProgID";
    EXPECT_FALSE(vxp::reg::KeyExists(kRoot + ids->progId));
  }
  EXPECT_EQ(CControlRegistry::Instance().CreateControl("{0BC2D8E9-6902-49CE-B885-7E989DC88EE4}", &parent, 1), nullptr);
  ASSERT_EQ(RegSvr({"-u", "ConduitView"}), 0);
  for (const std::string& s : vxp::ini::Sections(vxp::reg::StorePath())) ADD_FAILURE() << "left behind: " << s;
}

TEST_F(Library, AStoreThatCannotBeWrittenFailsTheTypeLibrary) {
  std::filesystem::create_directory(folder_.File("registry.ini"));
  void* h = dlopen(folder_.File("ConduitView.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr);
  auto reg = reinterpret_cast<PFN_DllRegisterServer>(dlsym(h, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg(), SELFREG_E_TYPELIB);
}

TEST_F(Library, VersionRecord) {
  CVxFileVersion v;
  ASSERT_EQ(v.Open(folder_.File("ConduitView.so").c_str()), 1);
  EXPECT_STREQ(v.GetFileVersion(), "1.0.48.1");
  EXPECT_STREQ(v.GetProductVersion(), "1.0.48.1");
  std::ifstream f(folder_.File("ConduitView.so"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find(std::string("FileDescription=ConduitView ActiveX Control Module\0", 51)), std::string::npos);
}

}  // namespace
