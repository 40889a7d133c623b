// The client's tests run inside one offscreen application whose event loop pumps the
// message windows of the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "VxGUI/WindowBridge.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  vxgui::InstallMessagePump();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
