// The launcher program: one application running the main window until it is closed.
#pragma once

class CDiscSetupApp {
 public:
  // Runs the main window; answers the program's exit code.
  int InitInstance(int& argc, char** argv);
};
