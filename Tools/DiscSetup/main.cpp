#include "DiscSetupApp.h"

int main(int argc, char** argv) {
  CDiscSetupApp app;
  return app.InitInstance(argc, argv);
}
