// MD5 message digest (RFC 1321), incremental or in one call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vxcrypt {

class Md5 {
 public:
  Md5();
  void Update(const void* data, size_t length);
  // Writes the 16 digest bytes; the object must not be updated afterwards.
  void Final(uint8_t digest[16]);

 private:
  void Transform(const uint8_t block[64]);
  uint32_t state_[4];
  uint64_t bytes_ = 0;
  uint8_t buffer_[64];
};

}  // namespace vxcrypt

void Md5Digest(const void* data, size_t length, uint8_t digest[16]);
