// The battery plug-in's tests run in one offscreen application, with the plug-in's
// watch lines from level 100 up.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/WatchCapture.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  app.setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new wtest::WatchLevelEnvironment({"Wtx_Battery.dll"}, 100));
  return RUN_ALL_TESTS();
}
