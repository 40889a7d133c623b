// Waiting in an engine's owner thread without blocking the engine: the engines send
// window messages synchronously, so a stop that waits for an engine thread while that
// thread sends to the waiter would never end.
#pragma once

#include <functional>

// Waits until `done` holds while the calling thread keeps handling its messages. A
// WM_QUIT met on the way is posted again for the caller's own loop.
void PumpMessagesUntil(const std::function<bool()>& done);
