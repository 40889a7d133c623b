// The adapter link's decisions that need no socket, thread or channel: the adapter
// entry and its record on the channel, the order window, the decoding of a reply into
// values, the datagrams it sends, and the reconciliation of an announced MAC address
// with the adapter table.
#pragma once

#include <string>
#include <vector>

#include "VxData.h"
#include "VxMsgID.h"
#include "VxPacket.h"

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
tagAmbrelInfo ReadDeviceRecord(const CVxkDataGroup& group, UINT device);

// The stored order number's low 16 bits against a reply's, as a signed 16-bit
// difference, so the window holds across the wrap from 0xFFFF to 0.
bool OrderInWindow(int stored, WORD received);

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
