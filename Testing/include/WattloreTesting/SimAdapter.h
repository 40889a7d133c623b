// A simulated network adapter on loopback: binds a UDP port on 127.0.0.x, answers
// rating queries (command 1) with a rating reply (5) and data queries (2) with a data
// reply (6) carrying back Order and SrcAddr, records every datagram it receives, and
// can stay silent, answer late, announce itself with its MAC, or send whatever a test
// hands it instead. One simulated adapter answers for every device number it is asked
// about, so several devices may share it.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VxPacket.h"
#include "WattloreTesting/LoopbackPort.h"

namespace wtest {

using Bytes = std::vector<BYTE>;

// One reply item: id, type and the value bytes as they go on the wire.
struct SimItem {
  WORD id = 0;
  BYTE type = 0;
  Bytes value;

  static SimItem Long(WORD id, int32_t v);
  static SimItem Short(WORD id, int16_t v);
  // A text with its NUL, as senders write them.
  static SimItem Text(WORD id, const std::string& text);
  static SimItem Raw(WORD id, BYTE type, Bytes value) { return {id, type, std::move(value)}; }
  // The adapter's MAC address item (id 0xF000, six bytes).
  static SimItem Mac(const std::array<BYTE, NET_MAC_SIZE>& mac);
};

using SimMac = std::array<BYTE, NET_MAC_SIZE>;

// What a simulated UPS reports, in the adapters' units: measurements in hundredths,
// state words as 1 active / 0 normal. The items carry the parameter ids of the
// schema's dictionary, so its history columns, status texts and alarms apply.
struct SimUpsState {
  int32_t inputVoltage = 23000;
  int32_t outputVoltage = 22000;
  int32_t load = 3500;  // per cent of the rated load
  int32_t frequency = 5000;
  int32_t batteryVoltage = 1360;
  int32_t temperature = 3100;
  int32_t capacity = 10000;  // per cent
  bool mainsFailure = false;
  bool batteryLow = false;
  bool bypass = false;
  bool off = false;
};

// The rating reply of either UPS type (manufacturer, model, version, rated values).
std::vector<SimItem> SimUpsRatings();
// The data reply of a single-phase UPS (adapter type 1).
std::vector<SimItem> SimUpsData(const SimUpsState& state);
// The data reply of a three-phase UPS (adapter type 10): three equal phases.
std::vector<SimItem> SimThreePhaseData(const SimUpsState& state);

struct SimDatagram {
  Bytes data;
  std::string fromIp;
  uint16_t fromPort = 0;

  CVxPduReader Pdu() const { return CVxPduReader(data.data(), data.size()); }
};

class SimAdapter {
 public:
  // Binds `address`:`port` (port 0: any free port). An empty address takes the first
  // of 127.0.0.2 ... 127.0.0.254 where the port can be bound.
  explicit SimAdapter(const std::string& address = "", uint16_t port = 0);
  ~SimAdapter();
  SimAdapter(const SimAdapter&) = delete;
  SimAdapter& operator=(const SimAdapter&) = delete;

  const std::string& Address() const { return m_strAddress; }
  uint16_t Port() const { return m_nPort; }

  // The items of the reply to a query command (1 ratings, 2 data).
  void SetItems(WORD queryCommand, std::vector<SimItem> items);
  // The mark of the replies; unset: the mark of the query answered.
  void SetReplyMark(std::optional<PduMark> mark);
  // Only queries with this mark are answered; unset: all.
  void SetAnswerOnlyMark(std::optional<PduMark> mark);
  void SetReplyForm(NetHeadForm form);
  void SetSilent(bool silent);
  // Replies leave this long after the query came in; the adapter keeps receiving
  // meanwhile.
  void SetReplyDelay(std::chrono::milliseconds delay);
  // Replaces the normal answer: the hook's datagrams are sent back instead (none: no
  // answer). Malformed, stale or flooding replies come from here.
  using ReplyHook = std::function<std::vector<Bytes>(const SimDatagram& query)>;
  void SetReplyHook(ReplyHook hook);

  // The answer the adapter would give to a query; empty for anything but 1 and 2.
  Bytes BuildReply(const SimDatagram& query) const;
  // Sends raw bytes from the adapter's socket.
  bool SendTo(const Bytes& data, const std::string& ip, uint16_t port);
  // An announcement: a datagram with SrcAddr `srcAddr` (0 or below) and the MAC item.
  static Bytes BuildAnnouncement(const SimMac& mac, int16_t srcAddr = 0, NetHeadForm form = NET_HEAD_SHORT);
  bool Announce(const SimMac& mac, const std::string& ip, uint16_t port, int16_t srcAddr = 0);
  // Replies sent since the adapter was made (normal answers and the hook's).
  size_t RepliesSent() const { return m_nRepliesSent.load(); }

  std::vector<SimDatagram> Received() const;
  size_t ReceivedCount() const;
  bool WaitReceived(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  void ClearReceived();

 private:
  void Loop();
  struct Pending {
    std::chrono::steady_clock::time_point due;
    Bytes data;
    std::string ip;
    uint16_t port;
  };
  int SendDue();  // sends the due replies; the ms until the next one, -1 when none

  int m_nFd = -1;
  int m_nWake = -1;
  std::string m_strAddress;
  uint16_t m_nPort = 0;
  mutable std::mutex m_Lock;
  std::map<WORD, std::vector<SimItem>> m_Items;
  std::optional<PduMark> m_ReplyMark;
  std::optional<PduMark> m_AnswerOnlyMark;
  NetHeadForm m_Form = NET_HEAD_MAC;
  bool m_bSilent = false;
  std::chrono::milliseconds m_Delay{0};
  std::vector<Pending> m_Pending;  // only the adapter's thread touches it
  std::atomic<size_t> m_nRepliesSent{0};
  ReplyHook m_Hook;
  std::vector<SimDatagram> m_Received;
  std::thread m_Thread;
};

}  // namespace wtest
