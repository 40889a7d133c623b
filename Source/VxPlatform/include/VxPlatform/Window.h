// Message windows: what the suite's code expects of the Windows window manager.
// A window is a handle owned by the thread that created it, and its procedure runs on
// that thread only. PostMessage queues a message; SendMessage to another thread's
// window blocks until the owner has handled it, and while it blocks the sender keeps
// handling messages sent to its own thread, so two threads sending to each other
// cannot deadlock. A thread handles its messages in GetMessage, PeekMessage,
// WaitForMessages or a blocking SendMessage; Qt programs let VxGUI pump the GUI thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "VxPlatform/WinTypes.h"

typedef struct HWND__* HWND;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;

// Message numbers keep their Windows values: peers and stored settings use them.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;  // milliseconds of the monotonic clock when it was queued
};

// WM_COPYDATA's second parameter: the data is valid while the message is handled.
struct COPYDATASTRUCT {
  ULONG_PTR dwData = 0;
  DWORD cbData = 0;
  void* lpData = nullptr;
};

namespace vxp {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Creates a window owned by the calling thread. `className` and `title` may be null.
HWND CreateMessageWindow(const char* className, const char* title, WindowProc proc);

// Handles what is waiting for the calling thread (sent messages first) until WM_QUIT;
// returns the code given to PostQuitMessage.
int RunMessageLoop();

// Handles messages sent to the calling thread and waits at most `timeout` until a
// posted message, WM_QUIT or a due timer is waiting. True when one is.
bool WaitForMessages(std::chrono::milliseconds timeout);

// Called, from any thread, whenever something arrives for the calling thread's queue
// (a sent or posted message, a timer set or killed, WM_QUIT). An event loop that is not
// ours (Qt) uses it to schedule a drain with PeekMessage. An empty function removes it.
void SetMessageNotifier(std::function<void()> notifier);

// When the calling thread's next timer falls due.
std::optional<std::chrono::steady_clock::time_point> NextTimerDue();

}  // namespace vxp

// The Windows calls, with their results. A handle that names no window fails.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// 0 when the window is gone before or while the message waits.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A timer of one window: WM_TIMER with the id every `elapse` ms (at least 10), queued
// at most once. Setting an existing id restarts it. Returns the id, 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
BOOL IsWindow(HWND hwnd);
// Only the owner thread destroys a window; the procedure gets WM_DESTROY first. Its
// timers and queued messages go with it, and blocked senders get 0.
BOOL DestroyWindow(HWND hwnd);
// A window of this process by class and title (null matches any; case-insensitive);
// the newest when several match.
HWND FindWindow(const char* className, const char* title);
BOOL SetWindowText(HWND hwnd, const char* title);
// WM_CLOSE destroys the window; everything else gives 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// hwnd null takes messages of every window; min = max = 0 takes every number.
// GetMessage waits and returns 0 for WM_QUIT.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
