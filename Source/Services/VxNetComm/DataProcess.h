// The adapter link's working object: the UDP socket to the adapters, the engine on the
// service channel, the adapter table and the per-device counters.
//
// Three threads come in: the socket's dispatch thread (replies, announcements), the
// channel engine's thread (device records, control commands, the port change) and the
// poll thread. The table lock guards the adapter table and is held for a whole query
// loop; the counters and order numbers are atomics the threads use without it.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "NetCommCore.h"
#include "Pacer.h"
#include "VxLMsg.h"
#include "VxSocket.h"
#include "VxThread.h"

namespace netcomm {

// Waits of the link. The defaults are the service's; tests shorten them and drive the
// poll cycles themselves.
struct NetCommTiming {
  int startWaitMs = 500;   // after the channel is open, before the socket
  int rebindWaitMs = 500;  // between closing and binding again on a port change
  int pacingMs = 1;        // between two queries of a round, against absolute deadlines
  int periodMs = -1;       // between two poll cycles; -1: ItinerantTime minutes
  bool pollThread = true;  // false: cycles run only when asked for
  // The clock of the watch lines on refused replies; empty: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> clock;
  // The pacing's clock and sleep; empty: the steady clock and a wait that the link's
  // close ends.
  CPacer::Hooks pacing;
};

class CDataProcess;

// The link's engine on the service channel; it hands every message to its owner.
class CNetCommEngine : public CVxLMsg {
 public:
  explicit CNetCommEngine(CDataProcess* owner) : m_pOwner(owner) {}
  ~CNetCommEngine() override { StopEngine(); }
  void OnReceive(CVxkDataGroup* group, UINT param) override;

 private:
  CDataProcess* m_pOwner;
};

class CDataProcess : public CVxSocket {
 public:
  explicit CDataProcess(const NetCommTiming& timing);
  ~CDataProcess() override;

  // Opens the channel (every id, no window) with a latest-value table of `size` slots.
  int InitEngine(const std::string& channel, int size);
  // Binds the UDP socket on `port` with broadcast allowed; on failure *why says what
  // failed and the system's reason.
  int OpenSocket(UINT port, std::string* why = nullptr);
  void SetSendSwitch(int on);
  // True when it turned receiving on.
  bool SetReceiveSwitch(int on);
  // A query loop under way ends early from now on, so the poll thread stops in time.
  void BeginClose();

  // One poll cycle: data queries, rating queries, then the missed-cycle counters.
  void PollCycle();
  // The data queries and the rating queries of a cycle, without counting.
  void QueryAll();

  void OnDataReceived(BYTE* const data, DWORD length, const char* peerAddress, UINT peerPort) override;
  // A message from the service channel (engine thread).
  void OnChannel(const CVxkDataGroup& group);

  // State for tests and diagnostics.
  int MissedCycles(int slot) const { return m_nMissed[size_t(slot)].load(); }
  int OrderNumber(int slot) const { return m_nOrder[size_t(slot)].load(); }
  void SetOrderCounter(int next) { m_nOrderCounter = next; }
  long ValuesSent() const { return m_nValuesSent.load(); }
  long SendMicros() const { return m_nSendMicros.load(); }  // spent handing groups to the channel
  // Datagrams handed to OnDataReceived that it has finished with, taken or not.
  long DatagramsHandled() const { return m_nHandled.load(); }
  // Replies refused by the order window, from any source.
  long StrayReplies();
  // Query rounds finished (a cycle's included) and cycles whose misses were counted.
  long RoundsSent() const { return m_nRounds.load(); }
  long CyclesCounted() const { return m_nCycles.load(); }
  std::vector<tagAmbrelInfo> Table();

 private:
  // Everything below that says "Locked" runs under the table lock.
  void SendDataQueryLocked(const tagAmbrelInfo& e);
  void SendRatingQueryLocked(const tagAmbrelInfo& e);
  // The pacer of one query round.
  CPacer RoundPacer();
  void AddDevice(const tagAmbrelInfo& record, UINT code);
  void RemoveDevice(int device);
  void SendControl(const CVxkDataGroup& group);
  void ChangePort(UINT port);
  void OnAnnouncement(const CVxPduReader& pdu, const char* peerAddress);
  // Link state 1 for a slot that holds an adapter.
  void ReportOffline(int slot);
  // Sent as it stands: the engine encodes it at once and keeps nothing of it.
  int SendGroup(const CVxkDataGroup& group);
  void NoteTraffic(DWORD bytes);
  void Decode(BYTE* const data, DWORD length, const char* peerAddress, UINT peerPort);
  // Where the adapter of slot `slot` answers from: its address and port.
  void SetSlotEndpoint(int slot, const std::string& ip, int port);
  bool FromSlotEndpoint(int slot, const char* peerAddress, UINT peerPort) const;
  void NoteStrayReply(const char* peerAddress, int device);
  int NextOrder() { return m_nOrderCounter.fetch_add(1); }
  static size_t Slot(int device) { return size_t(device); }

  const NetCommTiming m_Timing;
  const int m_nCutTime;

  std::array<std::atomic<int>, NETCOMM_SLOTS> m_nMissed;  // -1: no adapter
  std::array<std::atomic<int>, NETCOMM_SLOTS> m_nOrder;   // last data query's order number
  // IPv4 (network order) << 16 | port; 0: none.
  std::array<std::atomic<uint64_t>, NETCOMM_SLOTS> m_nSlotEndpoint;
  std::atomic<int> m_nOrderCounter{1};
  std::atomic<bool> m_bClosing{false};
  std::mutex m_CloseLock;
  std::condition_variable m_Closed;  // wakes a round's pacing on the close

  std::mutex m_SwitchLock;
  int m_nSend = 0;
  int m_nReceive = 0;

  std::mutex m_TableLock;
  std::vector<tagAmbrelInfo> m_Table;

  CVxkDataGroup m_ReplyGroup;  // dispatch thread only
  // The size of the last reply of each decoded command (rating, data, state), so the
  // next one is built without growing: the group is handed over whole with its room.
  std::array<int, 3> m_nReplySize{};  // dispatch thread only

  std::mutex m_StrayLock;
  StrayReplyCounter m_Stray;

  // Traffic statistics.
  std::chrono::steady_clock::time_point m_StartTime, m_LastLine;  // dispatch thread only
  long m_nBytes = 0, m_nBytesAtLine = 0;                          // dispatch thread only
  long m_nValuesAtLine = 0;                                       // dispatch thread only
  std::atomic<long> m_nValuesSent{0};
  std::atomic<long> m_nSendMicros{0};
  std::atomic<long> m_nHandled{0};
  std::atomic<long> m_nRounds{0};
  std::atomic<long> m_nCycles{0};

  // Last: it goes first, so an OnReceive still running finds every other member.
  CNetCommEngine m_Engine;
};

// Runs a poll cycle, then waits the period. A round asked for meanwhile is sent at
// once and leaves the period as it was.
class CPollThread : public CVxThread {
 public:
  CPollThread(CDataProcess* process, int periodMs) : m_pProcess(process), m_nPeriodMs(periodMs) {}
  ~CPollThread() override {
    Stop();
    ShutdownThread();
  }
  // One round of queries to every entry, without counting a missed cycle.
  void RequestRound();

 protected:
  int Run() override;

 private:
  void Stop();

  CDataProcess* m_pProcess;
  int m_nPeriodMs;
  std::mutex m_Lock;
  std::condition_variable m_Wake;
  bool m_bRound = false;
  bool m_bStop = false;
};

}  // namespace netcomm
