#include "VxDes/StandardDes.h"

#include <array>
#include <cstring>

#include "VxDes/DesTables.h"

namespace vxdes {
namespace {

using namespace tables;

// Bit n (1-based) of a value `width` bits wide, bit 1 being the most significant.
constexpr uint64_t Bit(uint64_t value, int width, int n) { return (value >> (width - n)) & 1; }

template <size_t N>
constexpr uint64_t Permute(uint64_t value, int width, const uint8_t (&table)[N]) {
  uint64_t out = 0;
  for (size_t i = 0; i < N; ++i) out = (out << 1) | Bit(value, width, table[i]);
  return out;
}

// S-box lookup and permutation P in one step: entry [box][six input bits] is the
// permuted 32-bit contribution of that box.
using SpTable = std::array<std::array<uint32_t, 64>, 8>;

constexpr SpTable MakeSpTable() {
  SpTable sp{};
  for (int box = 0; box < 8; ++box)
    for (int six = 0; six < 64; ++six) {
      int row = ((six >> 4) & 2) | (six & 1);
      int column = (six >> 1) & 15;
      uint32_t before = uint32_t(kSBoxes[box][row][column]) << (28 - 4 * box);
      sp[box][six] = uint32_t(Permute(before, 32, kPermutation));
    }
  return sp;
}
constexpr SpTable kSp = MakeSpTable();

uint32_t Feistel(uint32_t r, const uint8_t (&k)[8]) {
  // Rotating right by one puts bit 32 first, so group i is bits 4i .. 4i+5 (see
  // ExpansionIsRotation); the last group wraps around to bit 1.
  uint32_t y = (r >> 1) | (r << 31);
  uint32_t f = 0;
  for (int box = 0; box < 7; ++box) f |= kSp[box][((y >> (26 - 4 * box)) & 63) ^ k[box]];
  f |= kSp[7][(((y << 2) | (y >> 30)) & 63) ^ k[7]];
  return f;
}

uint64_t Load(const uint8_t b[8]) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
  return v;
}

void Store(uint64_t v, uint8_t b[8]) {
  for (int i = 7; i >= 0; --i, v >>= 8) b[i] = uint8_t(v);
}

}  // namespace

void StandardDesMakeSchedule(const uint8_t key[8], bool decrypt, StandardDesSchedule& schedule) {
  uint64_t cd = Permute(Load(key), 64, kPermutedChoice1);
  uint32_t c = uint32_t(cd >> 28) & 0x0FFFFFFF, d = uint32_t(cd) & 0x0FFFFFFF;
  for (int round = 0; round < 16; ++round) {
    for (int s = 0; s < kLeftShifts[round]; ++s) {
      c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
      d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
    }
    uint64_t k = Permute((uint64_t(c) << 28) | d, 56, kPermutedChoice2);
    uint8_t(&out)[8] = schedule.subkeys[decrypt ? 15 - round : round];
    for (int box = 0; box < 8; ++box) out[box] = uint8_t(k >> (42 - 6 * box)) & 63;
  }
}

void StandardDesBlock(const StandardDesSchedule& schedule, const uint8_t in[8], uint8_t out[8]) {
  uint64_t v = Permute(Load(in), 64, kInitialPermutation);
  uint32_t l = uint32_t(v >> 32), r = uint32_t(v);
  for (const auto& k : schedule.subkeys) {
    uint32_t next = l ^ Feistel(r, k);
    l = r;
    r = next;
  }
  // The halves are exchanged after the last round.
  Store(Permute((uint64_t(r) << 32) | l, 64, kFinalPermutation), out);
}

}  // namespace vxdes

namespace {

struct DesKeyScheduleCache {
  bool valid = false;  // so that the first key, whatever it is, gets its schedules
  uint8_t key[8] = {};
  vxdes::StandardDesSchedule encrypt, decrypt;
};

// Per thread: callers on different threads never share (or race on) the schedules.
thread_local DesKeyScheduleCache tCache;

const vxdes::StandardDesSchedule& CachedSchedule(const uint8_t key[8], bool decrypt) {
  if (!tCache.valid || std::memcmp(tCache.key, key, 8) != 0) {
    std::memcpy(tCache.key, key, 8);
    vxdes::StandardDesMakeSchedule(key, false, tCache.encrypt);
    vxdes::StandardDesMakeSchedule(key, true, tCache.decrypt);
    tCache.valid = true;
  }
  return decrypt ? tCache.decrypt : tCache.encrypt;
}

void Ecb(uint8_t* data, int length, const uint8_t key[8], bool decrypt) {
  if (length <= 0) return;
  const vxdes::StandardDesSchedule& s = CachedSchedule(key, decrypt);
  for (int at = 0; at < length; at += 8) vxdes::StandardDesBlock(s, data + at, data + at);
}

}  // namespace

void DesEncryptEcb(uint8_t* data, int length, const uint8_t key[8]) { Ecb(data, length, key, false); }
void DesDecryptEcb(uint8_t* data, int length, const uint8_t key[8]) { Ecb(data, length, key, true); }

void TripleDesEncrypt(uint8_t* data, int length, const uint8_t key[16]) {
  DesEncryptEcb(data, length, key);
  DesDecryptEcb(data, length, key + 8);
  DesEncryptEcb(data, length, key);
}

void TripleDesDecrypt(uint8_t* data, int length, const uint8_t key[16]) {
  DesDecryptEcb(data, length, key);
  DesEncryptEcb(data, length, key + 8);
  DesDecryptEcb(data, length, key);
}
