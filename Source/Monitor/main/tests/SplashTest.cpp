#include <QImage>

#include "MonitorFixture.h"
#include "SplashWnd.h"
#include "WattloreTesting/Screenshot.h"

namespace {

class SplashTest : public mtest::MonitorTest {
 protected:
  void TearDown() override {
    CSplashWnd::HideSplashScreen();
    CSplashWnd::EnableSplashScreen(FALSE);
    MonitorTest::TearDown();
  }
};

TEST_F(SplashTest, TakesTheProgramFolderPictureElseTheBuiltInOne) {
  QImage file(120, 80, QImage::Format_RGB32);
  file.fill(Qt::darkCyan);
  struct {
    const char* name;
    std::function<void()> prepare;
    CSplashWnd::Source source;
    QSize size;
  } cases[] = {
      {"no file", [] {}, CSplashWnd::kResource, QSize(480, 300)},
      {"bitmap file", [&] { file.save(QString::fromStdString(folder_.File("splash.bmp")), "BMP"); },
       CSplashWnd::kFile, QSize(120, 80)},
      {"broken file", [&] { folder_.WriteFile("splash.bmp", "BM not a bitmap"); }, CSplashWnd::kResource,
       QSize(480, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    CSplashWnd splash;
    ASSERT_TRUE(splash.Create(nullptr));
    EXPECT_EQ(splash.ImageSource(), c.source);
    EXPECT_EQ(splash.size(), c.size);
  }
}

TEST_F(SplashTest, ShownOnlyWhenEnabledAndOnce) {
  QWidget owner;
  owner.setGeometry(100, 100, 800, 600);
  CSplashWnd::ShowSplashScreen(&owner);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  CSplashWnd::EnableSplashScreen(TRUE);
  CSplashWnd::ShowSplashScreen(&owner);
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  // Centred over its owner.
  EXPECT_EQ(splash->geometry().center(), owner.geometry().center());
  CSplashWnd::ShowSplashScreen(&owner);
  EXPECT_EQ(CSplashWnd::Current(), splash);
  EXPECT_TRUE(wtest::SaveScreenshot(*splash, "Splash"));
  CSplashWnd::HideSplashScreen();
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST(SplashCommandLine, EmbeddingAndAutomationStartsShowNoSplash) {
  EXPECT_TRUE(CSplashWnd::CommandLineShowsSplash({"WattloreSE"}));
  EXPECT_FALSE(CSplashWnd::CommandLineShowsSplash({"WattloreSE", "/Embedding"}));
  EXPECT_FALSE(CSplashWnd::CommandLineShowsSplash({"WattloreSE", "-Automation"}));
}

}  // namespace
