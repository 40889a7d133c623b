// The diagram plug-in's tests run in one offscreen application.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <dlfcn.h>

#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/WatchCapture.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  app.setQuitOnLastWindowClosed(false);
  // The pages' pictures come from the module's resources, as in the monitor; it stays
  // loaded for the whole run.
  if (!dlopen(PEMTIC_MODULE, RTLD_NOW | RTLD_LOCAL)) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(
      new wtest::WatchLevelEnvironment({"Wtx_PemticPW.dll"}, 100));
  return RUN_ALL_TESTS();
}
