#include "ProbeFrame.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "ProbeTrace.h"
#include "VxPlatform/Archive.h"
#include "VxDes/StandardDes.h"

namespace probe {

namespace {

constexpr ProbeCommand kCommands[] = {
    {PROBE_CMD_START, 0, 500, 8},        {PROBE_CMD_ERASE, 1, 1000, 3},        {PROBE_CMD_WRITE_FLASH, 1, 1000, 1},
    {PROBE_CMD_FINISH, 1, 500, 3},       {PROBE_CMD_VERSION, 1, 500, 3},       {PROBE_CMD_WRITE_MEMORY, 1, 1000, 3},
    {PROBE_CMD_AFTER_MAC, 1, 1000, 3},
};
constexpr DWORD kUsbReportWaitMs = 1000;
constexpr DWORD kUdpWriteWaitMs = 1000;
constexpr size_t kUsbFirstReport = 64;


// Check 2: L odd, above 7, whole blocks, and the frame within the reply buffer.
bool LengthFits(size_t l) { return l > 7 && (l & 1) && (l - 3) % 8 == 0 && 4 + l <= kReplyBufferSize; }

void LengthError() { ProbeTrace(0, "数据包长度错误\n"); }

}  // namespace

const ProbeCommand* FindProbeCommand(uint8_t id) {
  for (const ProbeCommand& c : kCommands)
    if (c.id == id) return &c;
  return nullptr;
}

void DesEncipher(uint8_t* data, int length, const uint8_t key[16]) { DesEncryptEcb(data, length, key); }
void DesDecipher(uint8_t* data, int length, const uint8_t key[16]) { DesDecryptEcb(data, length, key); }

uint16_t FrameChecksum(const uint8_t* words, size_t count) {
  uint16_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum ^= ReadLE16(words + 2 * i);
  return sum;
}

CProbeFrames::~CProbeFrames() {
  explicit_bzero(m_updateKey, sizeof m_updateKey);
  explicit_bzero(m_frameKey, sizeof m_frameKey);
}

void CProbeFrames::EncipherBlock(uint8_t* block, size_t length, const uint8_t key[16]) const {
  BlockCipher cipher = m_pEncipher ? m_pEncipher
                       : m_dwBootRevision < kTripleDesBootRevision ? DesEncipher
                                                                   : TripleDesEncrypt;
  cipher(block, static_cast<int>(length), key);
}

void CProbeFrames::DecipherBlock(uint8_t* block, size_t length, const uint8_t key[16]) const {
  BlockCipher cipher = m_pDecipher ? m_pDecipher
                       : m_dwBootRevision < kTripleDesBootRevision ? DesDecipher
                                                                   : TripleDesDecrypt;
  cipher(block, static_cast<int>(length), key);
}

size_t CProbeFrames::BuildProbeFrame(uint8_t* buffer, size_t capacity, uint8_t flags, uint8_t command,
                                     const uint8_t* params, const uint8_t* data, size_t length) const {
  if (!buffer || (length && !data)) return 0;
  const size_t b = (8 + length + 7) / 8 * 8;
  if (length > kReplyBufferSize || b + 7 > capacity) return 0;
  uint8_t* block = buffer + 4;
  std::memset(block, 0, b);
  block[0] = command;
  if (params) std::memcpy(block + 1, params, 3);
  WriteLE32(block + 4, m_dwSequence);
  if (length) std::memcpy(block + 8, data, length);
  EncipherBlock(block, b, (flags & kFlagUpdateKey) ? m_updateKey : m_frameKey);
  const size_t l = b + 3;
  buffer[0] = kFrameSync;
  buffer[1] = flags;
  WriteLE16(buffer + 2, static_cast<WORD>(l));
  WriteLE16(buffer + 4 + b, FrameChecksum(block, b / 2));
  buffer[6 + b] = kFrameEnd;
  return b + 7;
}

int CProbeFrames::CheckReply(uint8_t* reply, size_t received, uint8_t command) {
  if (!reply || received < 4) {
    LengthError();
    return 0;
  }
  const size_t l = ReadLE16(reply + 2);
  if (!LengthFits(l) || 4 + l > received) {
    LengthError();
    return 0;
  }
  if (reply[3 + l] != kFrameEnd) {
    ProbeTrace(0, "无效的结束标志\n");
    return 0;
  }
  if (FrameChecksum(reply + 4, (l - 3) / 2) != ReadLE16(reply + l + 1)) {
    ProbeTrace(0, "数据校验错误\n");
    return 0;
  }
  if (reply[1] & kFlagUpdateKey) DecipherBlock(reply + 4, l - 3, m_updateKey);
  if (reply[4] != command || reply[5] != 0) {
    ProbeTrace(0, "应答命令ID不匹配或者下位机执行错误命令ID:%X 应答ID:%X 应答结果:%X\n", command, reply[4], reply[5]);
    return 0;
  }
  m_dwSequence = ReadLE32(reply + 8);
  ProbeTrace(11, "应答顺序号:%08X\n", m_dwSequence);
  return 1;
}

int CProbeFrames::RecvComReply(uint8_t command, uint8_t* reply, DWORD timeoutMs) {
  if (!m_pCom) return 0;
  BYTE passed[64];
  DWORD passedLength = 0;
  const BYTE sync = kFrameSync;
  if (!m_pCom->WaitForStr(passed, sizeof passed, &passedLength, &sync, 1, timeoutMs)) {
    ProbeTrace(0, "接收包头错误\n");
    return 0;
  }
  reply[0] = kFrameSync;
  if (m_pCom->GetData(reply + 1, 3, timeoutMs) != 3) {
    ProbeTrace(0, "接收数据包长度错误\n");
    return 0;
  }
  const size_t l = ReadLE16(reply + 2);
  if (!LengthFits(l)) {  // before anything more is read into the buffer
    LengthError();
    return 0;
  }
  if (m_pCom->GetData(reply + 4, static_cast<DWORD>(l), timeoutMs) != l) {
    ProbeTrace(0, "接收数据包数据错误\n");
    return 0;
  }
  return CheckReply(reply, 4 + l, command);
}

int CProbeFrames::RecvUsbReply(uint8_t command, uint8_t* reply, DWORD) {
  if (!m_pUsb) return 0;
  for (;;) {
    if (m_pUsb->Read(reply, kUsbFirstReport, kUsbReportWaitMs) != static_cast<int>(kUsbFirstReport)) {
      ProbeTrace(0, "读取USB数据错误!\n");
      return 0;
    }
    if (reply[0] == kFrameSync) break;
    ProbeTrace(0, "接收数据包同步头错误:%u-%X\n", reply[0], reply[0]);
  }
  const size_t l = ReadLE16(reply + 2);
  if (!LengthFits(l)) {
    LengthError();
    return 0;
  }
  if (l > kUsbFirstReport - 4) {
    const DWORD rest = static_cast<DWORD>(l - (kUsbFirstReport - 4));
    if (m_pUsb->Read(reply + kUsbFirstReport, rest, kUsbReportWaitMs) != static_cast<int>(rest)) {
      ProbeTrace(0, "接收数据包数据错误\n");
      return 0;
    }
  }
  return CheckReply(reply, 4 + l, command);
}

int CProbeFrames::RecvNetReply(uint8_t command, uint8_t* reply, DWORD timeoutMs) {
  if (m_hUdp < 0) return 0;
  for (;;) {
    int ready = WaitDescriptor(m_hUdp, POLLIN, static_cast<int>(std::min<DWORD>(timeoutMs, 1u << 30)), m_hStop);
    if (ready == 0) {
      ProbeTrace(0, "网络没有应答数据返回!\n");
      return 0;
    }
    if (ready < 0) return 0;
    sockaddr_in from {};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC gives the datagram's real length, so an oversized one is seen as such.
    ssize_t got = recvfrom(m_hUdp, reply, kReplyBufferSize, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                           &fromLength);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return 0;
    if (from.sin_family != AF_INET || from.sin_addr.s_addr != m_link.address) continue;  // not our device
    if (static_cast<size_t>(got) > kReplyBufferSize) {
      LengthError();
      return 0;
    }
    if (got == 0 || reply[0] != kFrameSync) {
      ProbeTrace(0, "接收数据包同步头错误\n");
      continue;
    }
    return CheckReply(reply, static_cast<size_t>(got), command);
  }
}

int CProbeFrames::SendFrame(const uint8_t* frame, size_t length) {
  if (m_nLinkKind == kLinkUsb) {
    ProbeTrace(100, "Send USB Data len:%d\r\n", static_cast<int>(length));
    return m_pUsb && m_pUsb->Write(frame, static_cast<DWORD>(length)) > 0;
  }
  if (m_nLinkKind == kLinkNetwork)
    return SendUdp(m_hUdp, frame, static_cast<DWORD>(length), m_link.address, m_link.port, kUdpWriteWaitMs, m_hStop);
  return m_pCom && m_pCom->SendData(frame, static_cast<DWORD>(length), 0);
}

int CProbeFrames::Receive(uint8_t command, uint8_t* reply, DWORD timeoutMs) {
  if (m_nLinkKind == kLinkUsb) return RecvUsbReply(command, reply, timeoutMs);
  if (m_nLinkKind == kLinkNetwork) return RecvNetReply(command, reply, timeoutMs);
  return RecvComReply(command, reply, timeoutMs);
}

int CProbeFrames::SendProbeCmd(uint8_t flags, uint8_t command, const uint8_t* params, const uint8_t* data,
                               size_t length, uint8_t* reply, DWORD timeoutMs, int tries) {
  uint8_t frame[kReplyBufferSize];
  const size_t n = BuildProbeFrame(frame, sizeof frame, flags, command, params, data, length);
  if (n == 0 || !reply) return 0;
  ProbeTrace(11, "发送顺序号:%08X\n", m_dwSequence);
  auto stopped = [this] {
    pollfd p {m_hStop, POLLIN, 0};
    return m_hStop >= 0 && poll(&p, 1, 0) > 0 && p.revents;
  };
  for (int attempt = 0; attempt < tries && !stopped(); ++attempt) {
    if (!SendFrame(frame, n)) continue;
    if (Receive(command, reply, timeoutMs)) return 1;
  }
  return 0;
}

int CProbeFrames::SendProbeCmd(uint8_t command, const uint8_t* params, const uint8_t* data, size_t length,
                               uint8_t* reply) {
  const ProbeCommand* c = FindProbeCommand(command);
  if (!c) return 0;
  return SendProbeCmd(c->flags, command, params, data, length, reply, c->timeoutMs, c->tries);
}

}  // namespace probe
