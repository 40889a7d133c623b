// Both modules as the monitor loads them: through the view's loader, with the
// suite's database and the monitor channel.
#include <QApplication>
#include <cstdlib>
#include <sys/socket.h>

#include "UpsFixture.h"
#include "WattloreSEView.h"
#include "WattloreTesting/Screenshot.h"

namespace upstest {
namespace {

std::string ModulePath(const char* name) {
  const char* bin = std::getenv("WATTLORE_TEST_BIN");
  return std::string(bin ? bin : ".") + "/" + name + ".so";
}

struct LoadCase {
  const char* module;
  int type, dev;
  int signalExe;
  int statusHeight;  // below the 40-pixel header
  const char* shot;
};

class LoaderTest : public UpsTest {};

TEST_F(LoaderTest, InitResizeSetDataAndShowPlaceTheContainerAndItsPages) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("update t_ambrel set ab_name='三相主机 UPS-B' where ab_id=2;"
                       "update t_ambrel set ab_name='单相 UPS-A' where ab_id=1;"
                       "update t_area set a_name='机房一' where a_id=3001"),
            "");
  const LoadCase cases[] = {
      {"Wtx_ThreeUPS", 10, 2, 0, 560, nullptr},
      {"Wtx_ThreeUPS", 10, 2, 1, 560, "Wtx_ThreeUPS_container"},
      {"Wtx_UPS", 1, 1, 0, 570, nullptr},
      {"Wtx_UPS", 1, 1, 1, 570, "Wtx_UPS_container"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " signal_exe " + std::to_string(c.signalExe));
    ASSERT_TRUE(Prepare(server, db.Name(), c.signalExe));
    CWattloreSEView view;
    view.resize(900, 624);
    ASSERT_TRUE(view.LoadPlug(c.type, ModulePath(c.module)));
    ASSERT_EQ(view.m_arrPlug.size(), 1u);
    CPlugObject* obj = view.m_arrPlug[0].pObj;
    QWidget* status = obj->GetStatusWnd();
    ASSERT_NE(status, nullptr);
    QWidget* container = status->parentWidget();
    EXPECT_EQ(container->parentWidget(), &view);
    EXPECT_EQ(container->geometry(), QRect(0, 0, 900, 600));
    EXPECT_TRUE(container->isHidden()) << "hidden until a device is shown";
    QWidget* lamps = container->findChild<QWidget*>("3031", Qt::FindDirectChildrenOnly);
    EXPECT_EQ(lamps != nullptr, c.signalExe == 1);
    const int statusWidth = c.signalExe == 1 ? 815 : 900;
    EXPECT_EQ(status->geometry(), QRect(0, 40, statusWidth, c.statusHeight));
    if (lamps) {
      EXPECT_EQ(lamps->geometry(), QRect(815, 40, 85, c.statusHeight));
    }
    EXPECT_EQ(container->findChild<QWidget*>("3024")->geometry(), QRect(0, 40, 900, 560));

    CVxkDataGroup start;
    start.Add(1L, VxMakeDataID(c.dev, 6, 35));
    obj->SetData(start);
    view.show();
    obj->Show(c.type + 1, 7, c.dev, 1, 5);  // another type: nothing
    EXPECT_TRUE(container->isHidden());
    obj->Show(c.type, 7, c.dev, 1, 5);
    EXPECT_FALSE(container->isHidden());
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(container->findChild<QWidget*>("3024")->isVisible());
    view.resize(1000, 700);
    obj->Resize();
    EXPECT_EQ(container->geometry(), QRect(0, 0, 1000, 676));
    EXPECT_EQ(status->width(), c.signalExe == 1 ? 915 : 1000);
    if (c.shot) {
      view.resize(900, 624);
      obj->Resize();
      EXPECT_TRUE(wtest::SaveScreenshot(*container, c.shot));
    }
    obj->Show(c.type, 7, c.dev, 1, 0);
    EXPECT_TRUE(container->isHidden());
    view.OnDestroy();
    service.reset();
  }
}

TEST_F(LoaderTest, ARefusedDatabaseFailsTheLoadWithThePrompt) {
  auto server = wtest::FindTestDatabase();
  if (!server) GTEST_SKIP() << "no test database";
  wtest::TestDatabase bad = *server;
  bad.port = wtest::FreeLoopbackPort(SOCK_STREAM);
  ASSERT_TRUE(Prepare(bad, "nothing", 0));
  CWattloreSEView view;
  for (const char* module : {"Wtx_ThreeUPS", "Wtx_UPS"}) EXPECT_FALSE(view.LoadPlug(10, ModulePath(module)));
  EXPECT_TRUE(view.m_arrPlug.empty());
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Connect DB Fail!\n", "Connect DB Fail!\n"}));
}

}  // namespace
}  // namespace upstest
