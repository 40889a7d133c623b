// The configuration library's tests run in one offscreen application.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "VxGUI/WindowBridge.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  app.setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
