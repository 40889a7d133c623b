// Local message engine: value groups between the processes of one computer over a
// named channel. A channel is a shared region with a ring of the last 32 messages and
// a table of the latest value of every id sent on it, guarded by the mutex
// "<channel>_BBB". Each engine runs one thread that hands every message another engine
// sent to a registered window (first parameter: the group, second: the sender's
// parameter) and to OnReceive. The region's layout is a format shared by every program
// on the channel.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "VxData.h"
#include "VxPlatform/Window.h"

class CVxkLocalMsgThread;

// Region layout.
inline constexpr int LMSG_ARR_SIZE = 32;               // ring slots and reader slots
inline constexpr int LMSG_SLOT_SIZE = 131072;          // bytes per ring slot
inline constexpr int LMSG_SLOT_HEAD = 8;               // sender tag and parameter
inline constexpr int LMSG_MAX_ITEMS = 1024;            // items per message
inline constexpr int LMSG_MIN_DATA_SIZE = 128;         // smallest latest-value slot that is used
inline constexpr size_t LMSG_OFF_READ = 12;
inline constexpr size_t LMSG_OFF_HEARTBEAT = 140;
inline constexpr size_t LMSG_OFF_RING = 268;
inline constexpr size_t LMSG_OFF_TABLE = LMSG_OFF_RING + size_t(LMSG_ARR_SIZE) * LMSG_SLOT_SIZE;  // 4194572

// The heartbeat clock: whole seconds of the monotonic clock, the same in every process
// and blind to steps of the wall clock.
int32_t LMsgHeartbeatNow();

class CVxLMsg {
 public:
  CVxLMsg();
  // Stops the engine as StopEngine does.
  virtual ~CVxLMsg();
  CVxLMsg(const CVxLMsg&) = delete;
  CVxLMsg& operator=(const CVxLMsg&) = delete;

  // Opens the channel and starts the engine. `ids` is the subscription list (empty:
  // every id). With `window` and `message` both set, every received message is also
  // sent to that window. maxSize x dataSize size the latest-value table of a new region;
  // an existing region's sizes win. 1 when the engine holds a reader slot.
  int InitEngine(const char* channelName, const std::vector<UINT>& ids, HWND window, UINT message, int maxSize,
                 int dataSize);
  // 1 when the group was written into the ring.
  int SendMsg(CVxkDataGroup group, UINT param);
  // As SendMsg, for a caller that keeps its group (and its storage) for the next one.
  int Send(const CVxkDataGroup& group, UINT param);
  // Stops the engine thread and leaves the channel; SendMsg and GetData fail from then
  // on. While it waits, the calling thread keeps handling its messages, so a window
  // message the engine is sending to it can complete. A derived class calls it first in
  // its destructor, so OnReceive never runs while the derived part is being destroyed.
  // Idempotent.
  void StopEngine();
  // The latest values: of the subscribed ids as this engine saw them, or of every id
  // in the table. Items the caller's group held stay unless replaced. 1 on success.
  int GetData(CVxkDataGroup& group);

  // Called on the engine thread for every message another engine sent, after the
  // window message. The group is valid during the call only.
  virtual void OnReceive(CVxkDataGroup* group, UINT param);

  // Which messages this engine takes, for one that handles only some: a group the
  // filter refuses reaches neither the window nor OnReceive (nor the cache), and a
  // sender of this process passes the engine over for it instead of waking it. Set
  // before InitEngine. It is called on senders' threads with the channel locked: it
  // looks at the group only, and is cheap. A plain CVxLMsg with no window and no
  // subscription list takes nothing.
  void SetTakes(std::function<bool(const CVxkDataGroup&)> takes);

  // Waits of the engine, changeable before InitEngine (tests shorten them).
  struct Timing {
    std::chrono::milliseconds mutexWait{1000};      // every wait for the channel mutex
    std::chrono::seconds reclaimAge{60};            // a reader silent this long is dead
    std::chrono::milliseconds backPressureWait{2};  // each of up to 6 waits for a full reader
    // A full reader whose heartbeat is this old is dead or stalled: senders do not wait
    // for it (its slot is still reclaimed only after reclaimAge).
    std::chrono::seconds staleAfter{3};
    // How often a quiet engine's heartbeat is refreshed (by the process's one
    // heartbeat thread; the engine thread itself sleeps until a message comes). Well
    // inside reclaimAge; senders judge a sleeping reader by the beat they give it when
    // they write the first message it has to read.
    std::chrono::milliseconds idleWake{15000};
    // The heartbeat clock; empty: LMsgHeartbeatNow.
    std::function<int32_t()> clock;
  };
  void SetTiming(const Timing& timing);

 private:
  CVxkLocalMsgThread* Thread();
  friend struct LMsgTestAccess;

  CVxkLocalMsgThread* m_pThread = nullptr;
};
