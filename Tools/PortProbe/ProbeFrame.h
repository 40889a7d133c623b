// ProbeCmd frames between the probe and an adapter's boot loader:
//   0x5A, flags, L (u16) = B + 3, block (B bytes, enciphered, B a multiple of 8),
//   checksum (u16, XOR of the block's words as it travels), 0xA5.
// The block holds the command id, three parameter bytes (in a reply: the result and
// two bytes not looked at), the sequence number and the command data. Flag bit 0 says
// the block is enciphered with the update key; otherwise requests use the frame key
// and replies travel as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ProbeLinks.h"

namespace probe {

constexpr uint8_t kFrameSync = 0x5A;
constexpr uint8_t kFrameEnd = 0xA5;
constexpr uint8_t kFlagUpdateKey = 0x01;
constexpr size_t kReplyBufferSize = 4144;
constexpr size_t kReplyDataOffset = 12;
// From this boot-loader revision on, a device speaks triple DES.
constexpr uint32_t kTripleDesBootRevision = 563;

constexpr int kLinkUsb = 2048;
constexpr int kLinkNetwork = 2049;

// Commands with their flags, time-outs and tries.
struct ProbeCommand {
  uint8_t id;
  uint8_t flags;
  DWORD timeoutMs;
  int tries;
};
enum : uint8_t {
  PROBE_CMD_START = 0,
  PROBE_CMD_ERASE = 2,
  PROBE_CMD_WRITE_FLASH = 3,
  PROBE_CMD_FINISH = 4,
  PROBE_CMD_VERSION = 5,
  PROBE_CMD_WRITE_MEMORY = 7,
  PROBE_CMD_AFTER_MAC = 8,
};
// Null for an unknown id.
const ProbeCommand* FindProbeCommand(uint8_t id);

// Filled by the window: the device's IPv4 address (network order) and UDP port.
struct ProbeLinkSettings {
  uint32_t reserved = 0;
  uint32_t address = 0;
  uint32_t port = 0;
  uint32_t toolRevision = 0;
};

// A cipher routine over whole 8-byte blocks in place, with a 16-byte key.
using BlockCipher = void (*)(uint8_t* data, int length, const uint8_t key[16]);
// DES with key bytes 0..7.
void DesEncipher(uint8_t* data, int length, const uint8_t key[16]);
void DesDecipher(uint8_t* data, int length, const uint8_t key[16]);

// XOR of `count` 16-bit little-endian words.
uint16_t FrameChecksum(const uint8_t* words, size_t count);

// The frame part of the engine: the protocol state and the links it speaks over.
class CProbeFrames {
 public:
  CProbeFrames() = default;
  ~CProbeFrames();  // wipes the keys
  CProbeFrames(const CProbeFrames&) = delete;
  CProbeFrames& operator=(const CProbeFrames&) = delete;

  // Builds a request into `buffer` (command data `length` bytes, `params` three bytes
  // or null for zeros). The frame length, 0 when it does not fit `capacity`.
  size_t BuildProbeFrame(uint8_t* buffer, size_t capacity, uint8_t flags, uint8_t command, const uint8_t* params,
                         const uint8_t* data, size_t length) const;
  // The chosen routine, else DES below boot revision 563 and triple DES from it.
  void EncipherBlock(uint8_t* block, size_t length, const uint8_t key[16]) const;
  void DecipherBlock(uint8_t* block, size_t length, const uint8_t key[16]) const;

  // Sends the frame up to `tries` times over the current link until a valid reply
  // to it arrives in `reply` (at least kReplyBufferSize bytes). 1/0.
  int SendProbeCmd(uint8_t flags, uint8_t command, const uint8_t* params, const uint8_t* data, size_t length,
                   uint8_t* reply, DWORD timeoutMs, int tries);
  // The same with the command's own flags, time-out and tries; 0 for an unknown id.
  int SendProbeCmd(uint8_t command, const uint8_t* params, const uint8_t* data, size_t length, uint8_t* reply);

  // One reply from a link, checked. 1/0.
  int RecvComReply(uint8_t command, uint8_t* reply, DWORD timeoutMs);
  int RecvUsbReply(uint8_t command, uint8_t* reply, DWORD timeoutMs);
  int RecvNetReply(uint8_t command, uint8_t* reply, DWORD timeoutMs);
  // The checks from the length on of a reply frame of which `received` bytes are in
  // `reply`; deciphers it, takes its sequence number. 1/0.
  int CheckReply(uint8_t* reply, size_t received, uint8_t command);

  // Protocol state.
  uint32_t m_dwSequence = 0;
  uint8_t m_updateKey[16] = {};
  BlockCipher m_pEncipher = nullptr;
  BlockCipher m_pDecipher = nullptr;
  uint32_t m_dwBootRevision = 0;
  int m_nLinkKind = 1;  // COM 1..255, kLinkUsb, kLinkNetwork
  uint8_t m_frameKey[16] = {};

  // Links, owned by the engine.
  CJexCom* m_pCom = nullptr;
  CUsbHid* m_pUsb = nullptr;
  int m_hUdp = -1;
  ProbeLinkSettings m_link;
  // The worker's stop request (CProbeStop::Handle); the engine gives the same
  // descriptor to its port and its USB device (their SetStopHandle).
  int m_hStop = -1;

 private:
  int SendFrame(const uint8_t* frame, size_t length);
  int Receive(uint8_t command, uint8_t* reply, DWORD timeoutMs);
};

}  // namespace probe
