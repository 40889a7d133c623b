// Shared pieces of the probe's tests: invented keys, a device-side frame maker and a
// trace recorder.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ProbeFrame.h"
#include "ProbeTrace.h"
#include "VxPlatform/Archive.h"

namespace probetest {

inline const uint8_t kFrameKey[16] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18,
                                      0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90};
inline const uint8_t kUpdateKey[16] = {0x5E, 0x11, 0x7A, 0x03, 0xC9, 0x42, 0x88, 0x6D,
                                       0x21, 0xFA, 0x0B, 0x94, 0x3C, 0xE7, 0x50, 0xAF};

inline void SetKeys(probe::CProbeFrames& f, uint32_t bootRevision = 600) {
  std::memcpy(f.m_frameKey, kFrameKey, 16);
  std::memcpy(f.m_updateKey, kUpdateKey, 16);
  f.m_dwBootRevision = bootRevision;
}

// A reply as a device sends it: flags bit 0 set enciphers with the update key.
inline std::vector<uint8_t> MakeReply(uint8_t flags, uint8_t command, uint8_t result, uint32_t sequence,
                                      const std::vector<uint8_t>& data = {}) {
  probe::CProbeFrames device;
  SetKeys(device);
  device.m_dwSequence = sequence;
  std::vector<uint8_t> frame(probe::kReplyBufferSize + 16);
  const uint8_t params[3] = {result, 0xEE, 0xEE};
  size_t n = device.BuildProbeFrame(frame.data(), frame.size(), flags, command, params, data.data(), data.size());
  if (!(flags & probe::kFlagUpdateKey)) {  // replies without the flag travel as they are
    std::vector<uint8_t> plain(n - 7);
    plain[0] = command;
    std::memcpy(&plain[1], params, 3);
    WriteLE32(&plain[4], sequence);
    if (!data.empty()) std::memcpy(&plain[8], data.data(), data.size());
    std::memcpy(&frame[4], plain.data(), plain.size());
    WriteLE16(&frame[n - 3], probe::FrameChecksum(plain.data(), plain.size() / 2));
  }
  frame.resize(n);
  return frame;
}

// Records the probe's trace lines while it lives.
class TraceLines {
 public:
  TraceLines() {
    probe::SetTraceObserver([this](int bit, const std::string& text) {
      std::lock_guard<std::mutex> l(lock_);
      lines_.push_back({bit, text});
    });
  }
  ~TraceLines() { probe::SetTraceObserver({}); }
  bool Has(int bit, const std::string& text) const {
    std::lock_guard<std::mutex> l(lock_);
    for (const auto& [b, t] : lines_)
      if (b == bit && t == text) return true;
    return false;
  }
  // The first line of `bit`, or empty.
  std::string First(int bit) const {
    std::lock_guard<std::mutex> l(lock_);
    for (const auto& [b, t] : lines_)
      if (b == bit) return t;
    return {};
  }
  void Clear() {
    std::lock_guard<std::mutex> l(lock_);
    lines_.clear();
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<int, std::string>> lines_;
};

}  // namespace probetest
