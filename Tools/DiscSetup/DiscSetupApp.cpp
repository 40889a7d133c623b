#include "DiscSetupApp.h"

#include <QApplication>
#include <clocale>

#include "DiscSetupDlg.h"

int CDiscSetupApp::InitInstance(int& argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  CDiscSetupDlg dlg;
  dlg.exec();
  return 0;
}
