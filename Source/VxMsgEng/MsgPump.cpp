#include "MsgPump.h"

#include <chrono>

#include "VxPlatform/Window.h"

void PumpMessagesUntil(const std::function<bool()>& done) {
  // How long one wait lasts before `done` is looked at again.
  constexpr auto kPoll = std::chrono::milliseconds(10);
  bool quit = false;
  int quitCode = 0;
  while (!done()) {
    if (!vxp::WaitForMessages(kPoll)) continue;
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
    if (msg.message == WM_QUIT) {
      quit = true;  // for the caller's own loop, not ours
      quitCode = static_cast<int>(msg.wParam);
    } else {
      DispatchMessage(&msg);
    }
  }
  if (quit) PostQuitMessage(quitCode);
}
