// Closes every visible, titled top-level window of the X11 desktop before the computer
// is shut down: asks each window to close, answers its prompts with Enter, steers save
// prompts to a file in the temporary folder, ends processes that keep prompting, and
// records what it closed and saved in CLOSEAPP.ini in the calling program's folder.
// Without an X display (a Wayland-only desktop, a service) it records an empty desktop.
#pragma once

#include <chrono>

extern "C" void VxCloseApp();

namespace vxclose {

// The waits of one call; VxCloseApp uses these defaults.
struct Times {
  std::chrono::milliseconds closeWait{1000};      // for a window to go after the close request
  std::chrono::milliseconds enterWait{1000};      // after each Enter on a pop-up
  std::chrono::milliseconds raiseInterval{500};   // between tries to bring a pop-up forward
  std::chrono::milliseconds passWait{1000};       // the waits of each pass
  std::chrono::milliseconds typeWait{100};        // after a file name has been typed
  int killPass = 30;                              // the pass from which a window's process is ended
};

void CloseApps(const Times& times);

}  // namespace vxclose
