#include "OwnBitOrderDes.h"

#include <algorithm>
#include <cstring>

#include "VxDes/DesTables.h"

namespace vxencrypt {
namespace {

using namespace vxdes::tables;

// Bit i (0-based) is bit i % 8 of byte i / 8.
void ToBits(const uint8_t* bytes, int count, uint8_t* bits) {
  for (int i = 0; i < count; ++i) bits[i] = (bytes[i / 8] >> (i % 8)) & 1;
}

void FromBits(const uint8_t* bits, int count, uint8_t* bytes) {
  memset(bytes, 0, size_t(count / 8));
  for (int i = 0; i < count; ++i) bytes[i / 8] |= uint8_t(bits[i] << (i % 8));
}

// out[i] = in[table[i] - 1]; out may not alias in.
template <size_t N>
void Select(const uint8_t* in, const uint8_t (&table)[N], uint8_t* out) {
  for (size_t i = 0; i < N; ++i) out[i] = in[table[i] - 1];
}

void Feistel(const uint8_t r[32], const uint8_t k[48], uint8_t out[32]) {
  uint8_t e[48];
  Select(r, kExpansion, e);
  for (int i = 0; i < 48; ++i) e[i] ^= k[i];
  uint8_t s[32];
  for (int box = 0; box < 8; ++box) {
    const uint8_t* b = e + 6 * box;
    uint8_t v = kSBoxes[box][b[0] * 2 + b[5]][b[1] * 8 + b[2] * 4 + b[3] * 2 + b[4]];
    for (int j = 0; j < 4; ++j) s[4 * box + j] = (v >> j) & 1;  // lowest bit first
  }
  Select(s, kPermutation, out);
}

// The rounds on IP(in). Encryption: (L, R) <- (R, L ^ f(R, K)) with K1..K16;
// decryption: (L, R) <- (R ^ f(L, K), L) with K16..K1. No final exchange either way.
void Run(const uint8_t (&subkeys)[16][48], bool decrypt, const uint8_t in[8], uint8_t out[8]) {
  uint8_t bits[64], block[64];
  ToBits(in, 64, bits);
  Select(bits, kInitialPermutation, block);
  uint8_t* l = block;
  uint8_t* r = block + 32;
  uint8_t f[32];
  for (int round = 0; round < 16; ++round) {
    if (!decrypt) {
      Feistel(r, subkeys[round], f);
      for (int i = 0; i < 32; ++i) std::swap(l[i], r[i]), r[i] ^= f[i];
    } else {
      Feistel(l, subkeys[15 - round], f);
      for (int i = 0; i < 32; ++i) std::swap(l[i], r[i]), l[i] ^= f[i];
    }
  }
  Select(block, kFinalPermutation, bits);
  FromBits(bits, 64, out);
}

}  // namespace

OwnBitOrderDes::OwnBitOrderDes(const uint8_t key[8]) {
  uint8_t bits[64], cd[56];
  ToBits(key, 64, bits);
  Select(bits, kPermutedChoice1, cd);
  for (int round = 0; round < 16; ++round) {
    std::rotate(cd, cd + kLeftShifts[round], cd + 28);
    std::rotate(cd + 28, cd + 28 + kLeftShifts[round], cd + 56);
    Select(cd, kPermutedChoice2, subkeys_[round]);
  }
}

void OwnBitOrderDes::Encrypt(const uint8_t in[8], uint8_t out[8]) const { Run(subkeys_, false, in, out); }
void OwnBitOrderDes::Decrypt(const uint8_t in[8], uint8_t out[8]) const { Run(subkeys_, true, in, out); }

}  // namespace vxencrypt
