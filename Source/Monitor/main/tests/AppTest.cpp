#include <QApplication>
#include <QDialog>
#include <csignal>

#include "MonitorFixture.h"
#include "MonitorIds.h"
#include "SplashWnd.h"
#include "TipDlg.h"
#include "VxTranslate/VxTranslate.h"
#include "WattloreSEApp.h"


namespace {

class AppTest : public mtest::MonitorTest {
 protected:
  std::vector<QWidget*> VisibleWindows() {
    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) shown.push_back(w);
    return shown;
  }
};

TEST_F(AppTest, SecondInstanceEndsAtOnceShowingAndSendingNothing) {
  auto running = vxp::NamedObject::Create("Global\\WattloreSE--monito", 128);
  ASSERT_TRUE(running && running->IsNew());
  WriteUnreachableDatabase();
  wtest::ChannelCapture capture(Channel());
  CWattloreSEApp app({"WattloreSE"});
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.MainFrame(), nullptr);
  EXPECT_TRUE(sleeps.empty());  // no database attempt
  EXPECT_TRUE(prompt.Boxes().empty());
  EXPECT_TRUE(VisibleWindows().empty());
  wtest::SpinUntil([] { return false; }, 100);
  EXPECT_TRUE(capture.Groups().empty());
  // The running instance keeps its mark.
  EXPECT_TRUE(vxp::NamedObjectExists("Global\\WattloreSE--monito"));
}

TEST_F(AppTest, FirstInstanceShowsTheFrameCentredWithItsTranslatedTitle) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  TakeServiceMark();
  folder_.WriteFile("local.ini", "[Language]\r\nLocalLang=Chinese\r\n");
  folder_.WriteFile("Chinese.lng", "|WattloreSE||瓦特监控|");
  {
    CWattloreSEApp app({"WattloreSE"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "瓦特监控");
    // 1024 x 768: 819 x 499, centred.
    EXPECT_EQ(frame->size(), QSize(819, 499));
    EXPECT_EQ(frame->pos(), QPoint(102, 134));
    // The mark is held while the instance runs.
    CWattloreSEApp second({"WattloreSE"});
    EXPECT_FALSE(second.InitInstance());
  }
  EXPECT_FALSE(vxp::NamedObjectExists("Global\\WattloreSE--monito"));
  // Later tests see the program's own name again.
  folder_.WriteFile("Chinese.lng", "|WattloreSE||WattloreSE|");
  SetLocalLang("Chinese", 0);
}

TEST_F(AppTest, WithoutLocalIniTheLanguageIsEnglish) {
  WriteUnreachableDatabase();
  folder_.WriteFile("English.lng", "|Connect DB Fail!||Database connection failed|");
  CWattloreSEApp app({"WattloreSE"});
  EXPECT_TRUE(app.InitInstance());
  ASSERT_FALSE(prompt.Boxes().empty());
  EXPECT_EQ(prompt.Boxes()[0].text.rfind("Database connection failed \r\n", 0), 0u) << prompt.Boxes()[0].text;
  ASSERT_TRUE(wtest::SpinUntil([&] { return app.MainFrame()->IsDestroyed(); }));
  folder_.WriteFile("English.lng", "|Connect DB Fail!||Connect DB Fail!|");
  SetLocalLang("English", 0);
}

TEST_F(AppTest, EndOfTheDesktopSessionLogsOutWithoutTellingTheService) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  TakeServiceMark();
  wtest::ChannelCapture capture(Channel());
  for (int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    CWattloreSEApp app({"WattloreSE"});
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(raise(signo), 0);
    ASSERT_TRUE(wtest::SpinUntil([&] { return app.MainFrame()->IsDestroyed(); }));
    EXPECT_EQ(db.Scalar("select sl_memo from t_systemlog order by sl_id desc limit 1").value_or(""),
              "Shutdown, log out!");
    ASSERT_EQ(db.Execute("delete from t_systemlog"), "");
  }
  wtest::SpinUntil([] { return false; }, 100);
  EXPECT_FALSE(capture.Has(mtest::kQuit));
}

TEST_F(AppTest, TipOfTheDayRunsAtStartOnlyWhenAsked) {
  WriteUnreachableDatabase();
  folder_.WriteFile("tips.txt", "First tip\n");
  struct {
    const char* tipIni;
    QStringList args;
    bool shown;
  } cases[] = {{"", {"WattloreSE"}, false},
               {"[Tip]\r\nStartUp=1\r\n", {"WattloreSE"}, true},
               {"[Tip]\r\nStartUp=1\r\n", {"WattloreSE", "-Embedding"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tipIni);
    folder_.WriteFile("tip.ini", c.tipIni);
    CWattloreSEApp app(c.args);
    std::vector<std::string> shownTips;
    app.SetModalRunner([&](QDialog& d) {
      shownTips.push_back(static_cast<CTipDlg&>(d).m_strTip);
      return 0;
    });
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(!shownTips.empty(), c.shown);
    // Command 105 shows it in any case.
    shownTips.clear();
    app.MainFrame()->OnCommand(ID_SHOW_TIPS, 0);
    EXPECT_EQ(shownTips.size(), 1u);
    ASSERT_TRUE(wtest::SpinUntil([&] { return app.MainFrame()->IsDestroyed(); }));
  }
}

}  // namespace
