// The module as the monitor loads it: through the view's loader, with the suite's
// database reached by the Jet form and a publisher on the monitor channel.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <sys/socket.h>

#include "PlugDlg.h"
#include "VxLMsg.h"
#include "VxSettings/RegSetting.h"
#include "WattloreSEView.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace WtxBattery {
namespace {

constexpr int kType = 12;

std::string ModulePath() {
  const char* bin = std::getenv("WATTLORE_TEST_BIN");
  return std::string(bin ? bin : ".") + "/Wtx_Battery.so";
}

class BatteryLoaderTest : public wtest::ProgramFolderTest {
 protected:
  bool Prepare(const wtest::TestDatabase& server, const std::string& dbName) {
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=" + dbName + "\r\nDB_HOST=" + server.Server() +
                                            "\r\nDB_USER=" + server.user + "\r\nDB_PASS=" + server.password + "\r\n");
    CRegSetting reg;
    publisher = std::make_unique<CVxLMsg>();
    return publisher->InitEngine(reg.GetClientMsgName().c_str(), {}, nullptr, 0, reg.GetChannelSize(), 128) == 1;
  }
  void TearDown() override { publisher.reset(); }
  void Send(const std::vector<CVxkData>& items) {
    CVxkDataGroup g;
    for (const CVxkData& item : items) g.Add(item);
    ASSERT_EQ(publisher->SendMsg(g, 0), 1);
  }
  static CVxkData L(int dev, UINT kind, UINT code, long v) { return CVxkData(v, VxMakeDataID(dev, kind, code)); }

  wtest::AnsweringPrompt prompt;
  std::unique_ptr<CVxLMsg> publisher;
};

TEST_F(BatteryLoaderTest, TheHostLoadsTheModuleAndTheWindowFollowsTheChannel) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("insert into t_ambrel (ab_id,ab_name,ab_t_id,a_id,ab_ip,ab_enable) values "
                       "(41,'蓄电池组 A',12,3001,'127.0.0.41',1),(42,'蓄电池组 B',12,3001,'127.0.0.42',1);"
                       "update t_area set a_name='机房一' where a_id=3001"),
            "");
  ASSERT_TRUE(Prepare(server, db.Name()));
  CWattloreSEView view;
  view.resize(900, 624);
  ASSERT_TRUE(view.LoadPlug(kType, ModulePath()));
  ASSERT_EQ(view.m_arrPlug.size(), 1u);
  CPlugObject* obj = view.m_arrPlug[0].pObj;
  QWidget* status = obj->GetStatusWnd();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->objectName(), "221");
  QWidget* window = status->parentWidget();
  EXPECT_EQ(window->objectName(), "3000");
  EXPECT_TRUE(window->isHidden());
  view.show();
  obj->Show(kType, 7, 41, 1, 5);
  ASSERT_FALSE(window->isHidden());
  EXPECT_EQ(window->geometry(), QRect(0, 0, 900, 600));
  EXPECT_EQ(status->geometry(), QRect(120, 60, 780, 540));

  auto button = [&](int n) { return window->findChild<CGroupButton*>(QString::number(28034 + n)); };
  auto lamp = [&](const char* id) { return window->findChild<QLabel*>(id); };
  const QImage red = ResourceBitmap(3003).toImage(), green = ResourceBitmap(3001).toImage();
  // Counts, the board's presence bit (word 1148, bit 31), a marked group, the links;
  // then a value of the other bank, which must not reach the window.
  Send({L(41, 6, 1, 100), L(41, 6, 2, 3), L(41, 6, 3, 0x070330), L(41, 6, 29441 + 1148, static_cast<long>(0x80000000u)),
        L(41, 6, 4 + 7 + 3, 1), L(41, 6, 0x801F, 0), L(41, 15, 0x1005, 1), L(42, 6, 2, 9)});
  ASSERT_TRUE(wtest::SpinUntil([&] {
    return !button(3)->isHidden() && button(2)->TextColor() == RGB(255, 0, 0) &&
           lamp("28027")->pixmap().toImage() == red && lamp("1188")->pixmap().toImage() == green &&
           !lamp("28029")->isHidden();
  }));
  EXPECT_TRUE(button(4)->isHidden());
  EXPECT_EQ(button(1)->TextColor(), RGB(0, 0, 0));
  EXPECT_TRUE(wtest::SaveScreenshot(*window, "Wtx_Battery_window_3_groups"));

  // Another bank's deletion leaves this one live.
  obj->OnDeviceChange(42, -1);
  Send({L(41, 6, 2, 10), L(41, 6, 1, 120), L(41, 15, 0x1005, 0)});
  ASSERT_TRUE(wtest::SpinUntil([&] { return !button(10)->isHidden() && lamp("28027")->pixmap().toImage() == green; }));
  EXPECT_TRUE(wtest::SaveScreenshot(*window, "Wtx_Battery_window_10_groups"));

  // Without the board bit: the lamp goes, the line takes its place.
  Send({L(41, 6, 29441 + 1148, 0), L(41, 6, 2, 0)});
  ASSERT_TRUE(wtest::SpinUntil([&] { return lamp("28029")->isHidden() && button(1)->isHidden(); }));
  EXPECT_FALSE(window->findChild<QWidget*>("28030")->isHidden());
  EXPECT_TRUE(wtest::SaveScreenshot(*window, "Wtx_Battery_window_0_groups"));

  obj->Show(kType, 7, 41, 1, 0);
  EXPECT_TRUE(window->isHidden());
  view.OnDestroy();
}

TEST_F(BatteryLoaderTest, ARefusedDatabaseKeepsTheModuleLoadedWithThePrompt) {
  auto server = wtest::FindTestDatabase();
  if (!server) GTEST_SKIP() << "no test database";
  wtest::TestDatabase bad = *server;
  bad.port = wtest::FreeLoopbackPort(SOCK_STREAM);
  ASSERT_TRUE(Prepare(bad, "nothing"));
  CWattloreSEView view;
  EXPECT_TRUE(view.LoadPlug(kType, ModulePath()));
  ASSERT_EQ(view.m_arrPlug.size(), 1u);
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Connect DB Fail!\n"}));
  CPlugObject* obj = view.m_arrPlug[0].pObj;
  // Without client or pages the window still shows, empty, and takes no values.
  view.show();
  obj->Show(kType, 7, 41, 1, 5);
  obj->OnDeviceChange(41, -1);
  obj->SetData(CVxkDataGroup());
  EXPECT_EQ(obj->GetStatusWnd(), nullptr);
  view.OnDestroy();
}

}  // namespace
}  // namespace WtxBattery
