// The library's own DES: the standard's tables and rounds, but bits numbered from the
// lowest bit of each byte (key, data and S-box outputs alike), no exchange of the
// halves after the last round, and decryption with mirrored roles of the halves. Its
// results are not those of standard DES; stored data depends on exactly this order.
#pragma once

#include <cstdint>

namespace vxencrypt {

class OwnBitOrderDes {
 public:
  explicit OwnBitOrderDes(const uint8_t key[8]);
  void Encrypt(const uint8_t in[8], uint8_t out[8]) const;
  void Decrypt(const uint8_t in[8], uint8_t out[8]) const;

 private:
  uint8_t subkeys_[16][48];  // one bit per element
};

}  // namespace vxencrypt
