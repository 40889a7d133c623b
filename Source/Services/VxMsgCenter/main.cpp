#include "MsgCenter.h"

int main(int argc, char** argv) {
  // Before any thread exists, so that no thread but the checks takes a console signal.
  BlockConsoleSignals();
  CCmdLineArgs args(argc, argv);
  return MsgCenterMain(args);
}
