// The adapter link's decisions that need no socket, thread or channel: the adapter
// entry and its record on the channel, the order window, the decoding of a reply into
// values, the datagrams it sends, and the reconciliation of an announced MAC address
// with the adapter table.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "VxData.h"
#include "VxPacket.h"

// The link's own names stay apart from those of the other modules in one process.
namespace netcomm {

// Kind 0xF codes the link sends and reads (bits 15..0 of a data id whose bits 31..20
// name the device).
enum : UINT {
  MSGID_LINK_STATE = 0x1005,  // int: 0 the adapter answered, 1 offline

  // A device record group: the fields, then one of the notices below.
  MSGID_DEV_IP = 0x1006,        // text: adapter address
  MSGID_DEV_TYPE = 0x1007,      // int: device type (ab_t_id)
  MSGID_DEV_PORT = 0x1008,      // int: adapter UDP port
  MSGID_DEV_INTERVAL = 0x1009,  // int: request interval in seconds
  MSGID_DEV_PWD = 0x100A,       // text: verify code
  MSGID_DEV_MAC = 0x100B,       // text: MAC
  MSGID_DEV_AREA = 0x100C,      // int: area number
  MSGID_DEV_ADD = 0x1015,
  MSGID_DEV_MODIFY = 0x1016,
  MSGID_DEV_DELETE = 0x1017,
  MSGID_AREA_DELETE = 0x101A,

  // What an adapter's announcement changed.
  MSGID_DEV_FOUND = 0x1011,  // int: 1 when the MAC was newly learnt, else 0
  MSGID_FOUND_IP = 0x1012,   // text: the address now held (empty: taken away)
  MSGID_FOUND_MAC = 0x1013,  // text: MAC

  MSGID_NET_PORT = 0x103F,  // new local UDP port of the adapter link
};

// One adapter as the link knows it; the names are those of the adapter table's columns.
struct tagAmbrelInfo {
  int ab_id = 0;        // device number, bits 31..20 of the adapter's data ids
  int a_id = 0;         // area
  std::string ab_ip;    // dotted IPv4; empty: none known
  int ab_t_id = 0;      // device type
  int ab_port = 0;      // UDP port of the adapter
  int ab_clock = 0;     // request interval in seconds
  std::string ab_mac;   // "00-1A-2B-3C-4D-5E"; empty: none known
  std::string ab_pwd;   // verify code
};

// Slots 0 to 2999; device numbers 1 to 2999.
inline constexpr int NETCOMM_SLOTS = 3000;
inline constexpr bool IsDeviceNumber(long n) { return n >= 1 && n < NETCOMM_SLOTS; }
// A reply is taken when its order number lies this close to the one last sent.
inline constexpr int NETCOMM_ORDER_WINDOW = 10;
// Largest datagram the link builds.
inline constexpr size_t NETCOMM_SEND_BUFFER = 2048;

// The record of `device` in a device record group; a missing field stays empty or 0.
// The verify code comes protected or in clear; one that cannot be unprotected stays
// empty, with the reason (never the code) in *pwdError.
tagAmbrelInfo ReadDeviceRecord(const CVxkDataGroup& group, UINT device, std::string* pwdError = nullptr);

// The stored order number's low 16 bits against a reply's, as a signed 16-bit
// difference, so the window holds across the wrap from 0xFFFF to 0.
bool OrderInWindow(int stored, WORD received);

// Replies refused by the order window, counted per source address. A forger who
// sweeps the order numbers sends thousands of them: the watch log gets at most one
// line a minute per address, with the count since the line before.
class StrayReplyCounter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kLineEvery = std::chrono::minutes(1);
  static constexpr size_t kAddresses = 4096;  // addresses followed at once

  // Counts one reply from `address`; the count to write when a line is due now.
  std::optional<long> Note(uint32_t address, Clock::time_point now);
  long Total() const { return m_nTotal; }

 private:
  struct Entry {
    long pending = 0;
    Clock::time_point lastLine;
  };
  std::unordered_map<uint32_t, Entry> m_Entries;
  long m_nTotal = 0;
};

// Replies whose items become values: ratings (5), data (6) and the adapter's own
// state reports (15).
inline constexpr WORD NET_CMD_STATE_REPLY = 15;
bool IsDecodedCommand(WORD commandId);

// Adds one value per item of an accepted reply from `device`: id (device << 20) |
// ((CommandId & 0xF) << 16) | ParaId, typed by ParaType. The walk is bounded by
// PduDataLen and the datagram; 0xF000 ends a rating reply; of a state report only
// ids from 0xF000 up are taken, since lower kind-15 codes are the suite's own. Three
// state words are rewritten (0x7301, 0x7304 with its derived 0x806F, 0x7704).
// Returns the number of values added.
int DecodeReplyItems(const CVxPduReader& pdu, UINT device, CVxkDataGroup& out);

// The MAC of an announcement ("%02X-..." of the six bytes of item 0xF000), walked
// like a reply; false when the datagram carries none.
bool FindAnnouncedMac(const CVxPduReader& pdu, std::string& mac);
std::string FormatMac(const BYTE* six);

// The queries and the control command; the bytes to send, 0 when they do not fit.
size_t BuildDataQuery(BYTE* buffer, size_t capacity, const tagAmbrelInfo& entry, WORD order);
size_t BuildRatingQuery(BYTE* buffer, size_t capacity, const tagAmbrelInfo& entry, WORD order);
// One item per value of the group, in group order. A value of a type without an item
// type is left out; a value of more than 255 bytes, or a datagram beyond `capacity`,
// refuses the whole command (0, with the reason in `why`).
size_t BuildControlCommand(BYTE* buffer, size_t capacity, const tagAmbrelInfo& entry, const CVxkDataGroup& group,
                           std::string& why);

// What an announcement does to one entry of the table.
enum class AnnounceStep {
  LoseAddress,  // another adapter holds the address now: it is emptied
  TakeAddress,  // the entry of this MAC moves to the announced address
  SameAddress,  // the entry of this MAC already holds it
  LearnMac,     // an entry at this address without a MAC learns it
};
struct AnnounceAction {
  AnnounceStep step;
  int device;
  std::string mac;     // the entry's MAC after the step
  std::string oldIp;   // the entry's address before the step
};
// Applies an announcement of `mac` from `ip` to the table and lists what changed, in
// order; the caller sends the queries and messages that go with each step.
std::vector<AnnounceAction> ReconcileAnnouncement(std::vector<tagAmbrelInfo>& table, const std::string& mac,
                                                  const std::string& ip);
// The group that tells the other modules about one step (none for SameAddress).
CVxkDataGroup AnnouncementGroup(int device, const std::string& mac, const std::string& ip, int found);

}  // namespace netcomm
