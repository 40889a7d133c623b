// Hooks for the tests of programs on a channel; not for production code.
#pragma once

#include "VxLMsg.h"

struct LMsgTestAccess {
  // Stops (or lets go on) the engine's polling, as if its thread were suspended: no
  // delivery and no heartbeat. Returns once the engine thread has stopped. May be set
  // before InitEngine, so the engine never polls.
  static void SetPaused(CVxLMsg& engine, bool paused);
  // The engine's reader slot, -1 without one.
  static int ReaderSlot(CVxLMsg& engine);
  // How often SendMsg waited for a full reader.
  static int BackPressureWaits(CVxLMsg& engine);
  // Called by the engine thread once it found nothing unread, just before it counts as
  // waiting and sleeps (tests hold it there: a sender of its process then makes no wake
  // call for it). Set before InitEngine.
  static void SetBeforeWait(CVxLMsg& engine, void (*hook)());
  // Whether the engine is done with every message on the channel: read and delivered,
  // or passed over.
  static bool CaughtUp(CVxLMsg& engine);
};
