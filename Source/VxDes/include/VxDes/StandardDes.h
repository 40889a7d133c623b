// Standard DES (FIPS 46-3): one core for every caller that needs results bit for bit
// equal to the standard, plus the in-place ECB and two-key triple-DES helpers that the
// firmware tools use. Blocks and keys are read with their first byte most significant;
// the low bit of each key byte (parity) is ignored.
#pragma once

#include <cstdint>

namespace vxdes {

// 16 subkeys, each as eight 6-bit groups (one per S-box), in the order they are applied.
struct StandardDesSchedule {
  uint8_t subkeys[16][8];
};

void StandardDesMakeSchedule(const uint8_t key[8], bool decrypt, StandardDesSchedule& schedule);
// Input and output may be the same block.
void StandardDesBlock(const StandardDesSchedule& schedule, const uint8_t in[8], uint8_t out[8]);

}  // namespace vxdes

// ECB in place over ceil(length / 8) blocks: a last partial block is processed whole, so
// the buffer must reach the next multiple of 8. A length of 0 or less does nothing.
// The schedules of the last key are kept per thread and reused while the key stays.
void DesEncryptEcb(uint8_t* data, int length, const uint8_t key[8]);
void DesDecryptEcb(uint8_t* data, int length, const uint8_t key[8]);
// Two-key triple DES (K3 = K1): bytes 0..7 are K1, 8..15 K2.
void TripleDesEncrypt(uint8_t* data, int length, const uint8_t key[16]);
void TripleDesDecrypt(uint8_t* data, int length, const uint8_t key[16]);
