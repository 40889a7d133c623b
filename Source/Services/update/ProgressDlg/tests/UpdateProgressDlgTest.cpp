#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "UpdateProgressDlg.h"
#include "WattloreTesting/QtTestSupport.h"

namespace {

TEST(UpdateProgressDlg, ReportsFromTheDownloadThreadReachTheWindow) {
  CUpdateProgressDlg dlg;
  auto* bar = dlg.findChild<QProgressBar*>("11001");
  auto* text = dlg.findChild<QLabel*>("11002");
  ASSERT_TRUE(bar && text);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(text->text(), "Downing file");
  EXPECT_FALSE(dlg.isVisible());

  std::thread download([&] {
    dlg.ShowProgress();
    dlg.Progress("a.dll", 40);
  });
  download.join();
  ASSERT_TRUE(wtest::SpinUntil([&] { return bar->value() == 40; }));
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(text->text(), "a.dll");
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);

  if (const char* bin = std::getenv("WATTLORE_TEST_BIN")) {
    std::string folder = std::string(bin) + "/../screenshots/";
    std::filesystem::create_directories(folder);
    dlg.grab().save(QString::fromStdString(folder + "UpdateProgressDlg.png"));
  }

  std::thread([&] { dlg.HideProgress(); }).join();
  EXPECT_TRUE(wtest::SpinUntil([&] { return !dlg.isVisible(); }));
}

}  // namespace
