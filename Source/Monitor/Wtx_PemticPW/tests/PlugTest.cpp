// The plug-in object and its container: the library's one counted object, the value
// words, scale factors, views and the device row.
#include <dlfcn.h>

#include "DiagramFixture.h"
#include "PlugCore/PlugMsgClient.h"

namespace diagtest {
namespace {

class DiagramPlugTest : public DiagramTest {};

TEST_F(DiagramPlugTest, TheLibraryHandsOutOneCountedObject) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  void* lib = dlopen(PEMTIC_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto create = reinterpret_cast<PFN_CreatePlugObject>(dlsym(lib, "CreatePlugObject"));
  ASSERT_NE(create, nullptr);
  {
    CPlugObject* a = nullptr;
    CPlugObject* b = nullptr;
    ASSERT_EQ(create(&a), 1);
    ASSERT_EQ(create(&b), 1);
    EXPECT_EQ(a, b) << "one object per library";
    QWidget host;
    host.resize(900, 624);
    ASSERT_TRUE(a->Init(&host, kType));
    QWidget* status = a->GetStatusWnd();
    ASSERT_NE(status, nullptr);
    QWidget* container = status->parentWidget();
    // A second type row naming the library: refused, the first type keeps its pages.
    EXPECT_FALSE(b->Init(&host, 21));
    EXPECT_EQ(a->GetStatusWnd(), status);
    a->Resize();
    EXPECT_EQ(container->geometry(), QRect(0, 0, 900, 600));
    a->Show(21, 0, kDev, 1, 5);
    EXPECT_TRUE(container->isHidden()) << "another type's Show does nothing";
    a->Show(kType, 0, kDev, 1, 5);
    EXPECT_FALSE(container->isHidden());
    EXPECT_FALSE(status->isHidden());
    a->Show(21, 0, kDev, 1, 0);
    EXPECT_FALSE(container->isHidden()) << "nor does its hide";
    b->Release();  // the host gives back the refused reference
    EXPECT_EQ(a->GetStatusWnd(), status) << "one Release of two keeps the object";
    a->Release();
    CPlugObject* c = nullptr;
    ASSERT_EQ(create(&c), 1);
    EXPECT_EQ(c->GetStatusWnd(), nullptr) << "a new, not yet initialised object";
    c->Release();
  }
  // The library stays loaded: the controls it made may still be referenced by Qt.
}

TEST_F(DiagramPlugTest, PresenceWordsAndTheirBits) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  struct Case {
    int code;
    int word;
    DWORD bit;
  } cases[] = {
      {0, 0, 1u}, {1, 0, 1u}, {2, 0, 2u}, {33, 1, 1u}, {32767, 1023, 1u << 30},
      {32768, 1024, 1u}, {32769, 1024, 2u}, {65535, 2047, 1u << 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    plug->Show(0, kDev + 100, 1, 5);  // another device zeroes the words
    plug->Show(0, kDev, 1, 5);
    EXPECT_FALSE(plug->TestParamBit(c.code));
    Feed({CVxkData(static_cast<long>(static_cast<int32_t>(c.bit)), Id(kDev, 6, 29441 + c.word))});
    EXPECT_TRUE(plug->TestParamBit(c.code));
    EXPECT_EQ(plug->ParamWords()[c.word], c.bit);
  }
}

TEST_F(DiagramPlugTest, OnlyLongValuesOfTheWordCodesReachTheWords) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  struct Case {
    const char* what;
    CVxkData item;
    int word;  // -1: no word changes
    DWORD value;
  } cases[] = {
      {"below the words", CVxkData(7L, Id(kDev, 6, 29440)), -1, 0},
      {"above the words", CVxkData(7L, Id(kDev, 6, 31489)), -1, 0},
      {"first word, measurement", CVxkData(7L, Id(kDev, 6, 29441)), 0, 7},
      {"first word, rating", CVxkData(9L, Id(kDev, 5, 29441)), 0, 9},
      {"first word, command kind", CVxkData(11L, Id(kDev, 15, 29441)), 0, 11},
      {"last word", CVxkData(5L, Id(kDev, 6, 31488)), 2047, 5},
      {"a short is no word", CVxkData(short(3), Id(kDev, 6, 29442)), -1, 0},
      {"another device", CVxkData(3L, Id(kDev + 1, 6, 29443)), -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plug->Show(0, kDev + 100, 1, 5);
    plug->Show(0, kDev, 1, 5);
    plug->OnData(c.item);
    for (int w = 0; w < 2048; ++w)
      if (plug->ParamWords()[w] != (w == c.word ? c.value : 0u)) ADD_FAILURE() << "word " << w;
  }
}

TEST_F(DiagramPlugTest, ScaleFactorsAreTheTypesFirstRowPerParameter) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  const struct {
    UINT id;
    float k;
  } cases[] = {{5166, 0.1f}, {5169, 1.0f}, {5190, 2.0f}, {9999, 0.01f}, {6, 1.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(plug->GetAdjustK(c.id), c.k) << c.id;
}

TEST_F(DiagramPlugTest, ViewsShowOnePageAndReplayTheCache) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  auto* status = reinterpret_cast<QWidget*>(plug->StatusPage());
  auto* curve = reinterpret_cast<QWidget*>(plug->CurvePage());
  auto* list = reinterpret_cast<QWidget*>(plug->ListPage());
  auto* info = reinterpret_cast<QWidget*>(plug->InfoPage());
  const struct {
    int view;
    bool s, c, l, i;
  } cases[] = {{2, 0, 1, 0, 0}, {3, 0, 0, 1, 0}, {4, 0, 0, 0, 1}, {5, 0, 0, 0, 1}, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}};
  for (const auto& c : cases) {
    plug->SetView(c.view);
    EXPECT_EQ(plug->CurrentView(), c.view);
    EXPECT_EQ(!status->isHidden(), c.s) << c.view;
    EXPECT_EQ(!curve->isHidden(), c.c) << c.view;
    EXPECT_EQ(!list->isHidden(), c.l) << c.view;
    EXPECT_EQ(!info->isHidden(), c.i) << c.view;
  }
  // The cache is replayed on every view change, also on a view without a page.
  CVxkDataGroup group;
  for (const CVxkData& d : Presence({0x1431})) group.Add(d);
  plug->SetData(group);
  EXPECT_FALSE(plug->TestParamBit(0x1431));
  plug->SetView(5);
  EXPECT_TRUE(plug->TestParamBit(0x1431));
}

TEST_F(DiagramPlugTest, TheDeviceRowFillsTheInformationPageAndAMissingRowClearsIt) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open(4);
  const WtxPemtic::DeviceInfo& d = plug->Device();
  EXPECT_EQ(d.deviceName, "主机房 UPS-C");
  EXPECT_EQ(d.areaName, "一号机房");
  EXPECT_EQ(d.typeName, "图形 UPS");
  auto* info = plug->InfoPage();
  const struct {
    int field;
    const char* text;
  } fields[] = {{1000, "主机房 UPS-C"}, {1001, "107"}, {1002, "一号机房"}, {1003, "图形 UPS"}, {1004, "127.0.0.17"},
                {1006, "5"}, {1007, "10"}, {1008, "20"}, {1009, "12"}, {1010, "1"}, {1011, "00-11-22-33-44-07"},
                {1012, "二楼配电间，2024 年更换电池"}};
  for (const auto& f : fields) EXPECT_EQ(info->FieldText(f.field).toStdString(), f.text) << f.field;
  // The verify code: one mask character per character, never the code.
  const QString shown = info->FieldText(1005);
  EXPECT_EQ(shown.size(), 8);
  EXPECT_FALSE(shown.contains("verify"));
  EXPECT_EQ(info->Field(1005)->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(wtest::SaveScreenshot(*plug, "Wtx_PemticPW_info_page"));

  // The address as the service reports it: the header and the field follow.
  plug->OnData(CVxkData("127.0.0.23", Id(kDev, 15, 0x1006)));
  EXPECT_EQ(plug->Device().address, "127.0.0.23");
  EXPECT_EQ(info->FieldText(1004).toStdString(), "127.0.0.23");
  plug->OnData(CVxkData("127.0.0.99", Id(kDev + 1, 15, 0x1006)));
  EXPECT_EQ(plug->Device().address, "127.0.0.23") << "another device's address";

  // A device without a row must not show the previous one.
  plug->Show(0, 77, 4, 5);
  EXPECT_EQ(plug->Device().deviceName, "");
  EXPECT_EQ(info->FieldText(1000).toStdString(), "");
  plug->Show(0, kDev, 4, 5);
  EXPECT_EQ(plug->Device().deviceName, "主机房 UPS-C");
}

TEST_F(DiagramPlugTest, NoDatabaseFailsInitWithTheBox) {
  WTEST_REQUIRE_DATABASE(server);
  Prepare(server, "no_such_database_here");
  view.resize(800, 600);
  plug = std::make_unique<WtxPemtic::CPlugDlg>(&view);
  EXPECT_FALSE(plug->Init(&view, kType));
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"Connect Database Failed!"});
  EXPECT_EQ(plug->StatusPage(), nullptr);
}

TEST_F(DiagramPlugTest, ValuesOnTheChannelDriveTheShownDevice) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open(1);
  CVxkDataGroup group;
  for (const CVxkData& d : Presence({0x1431, 0x9404})) group.Add(d);
  group.Add(Long(0x1431, 58));
  group.Add(Short(0x9404, 1));
  group.Add(Long(0x1431, 99, 6, kDev + 1));  // another device on the same channel
  ASSERT_EQ(service->SendMsg(group, 0), 1);
  ASSERT_TRUE(wtest::SpinUntil([&] { return plug->StatusPage()->LampPicture(1084) == 4; }));
  EXPECT_EQ(plug->StatusPage()->LoadText(), "58%");
}

}  // namespace
}  // namespace diagtest
