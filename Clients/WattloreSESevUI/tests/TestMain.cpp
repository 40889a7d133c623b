// The companion's tests run in one offscreen application.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/WatchCapture.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  ::testing::InitGoogleTest(&argc, argv);
  // The companion's watch lines from level 100 on, so tests can read them.
  ::testing::AddGlobalTestEnvironment(new wtest::WatchLevelEnvironment({"WattloreSESevUI.exe"}, 100));
  return RUN_ALL_TESTS();
}
