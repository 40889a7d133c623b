// Makes firmware images and containers the way the container tool lays them out, for
// the tests and the benchmark. The keys are invented.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ProbeContainer.h"
#include "VxDes/StandardDes.h"
#include "VxPlatform/Archive.h"
#include "VxEncrypt/Md5.h"

namespace probetest {

inline const uint8_t kContainerKey[16] = {0x13, 0x57, 0x9B, 0xDF, 0x24, 0x68, 0xAC, 0xE0,
                                          0xF1, 0xE2, 0xD3, 0xC4, 0xB5, 0xA6, 0x97, 0x88};
inline const uint8_t kFileKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                     0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};

// A valid image of `length` bytes (at least 256): vectors summing to 0, the length
// word, and "$Rev: <revision>" at offset 200, to which the version pointer points.
inline std::vector<uint8_t> MakeImage(size_t length, uint32_t loadAddress, uint32_t revision) {
  std::vector<uint8_t> image(length);
  uint32_t x = 12345;
  for (size_t i = 0; i < length; ++i) {  // code-like: compressible, not constant
    x = x * 1103515245 + 12345;
    image[i] = static_cast<uint8_t>((x >> 16) & 0x1F);
  }
  uint32_t sum = 0;
  WriteLE32(&image[0], probe::image::kFirstVector);
  sum += probe::image::kFirstVector;
  for (int i = 1; i < 7; ++i) {
    WriteLE32(&image[4 * i], 0xE59FF018u + i);
    sum += 0xE59FF018u + i;
  }
  WriteLE32(&image[28], 0u - sum);
  WriteLE32(&image[probe::image::kLoadAddressOffset], loadAddress);
  WriteLE32(&image[probe::image::kLengthWordOffset], static_cast<uint32_t>(length - 8));
  WriteLE32(&image[probe::image::kVersionPointerOffset], loadAddress + 200);
  std::string text = "$Rev: " + std::to_string(revision) + " ";
  std::memcpy(&image[200], text.data(), text.size());
  return image;
}

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  uLongf n = compressBound(data.size());
  std::vector<uint8_t> out(n);
  compress2(out.data(), &n, data.data(), data.size(), 9);
  out.resize(n);
  return out;
}

struct ContainerLayout {
  uint32_t headerSize = 256;
  uint32_t plainSize = 0;  // 0: the image's length
  const uint8_t* containerKey = kContainerKey;
};

// Wraps an already deflated `stream` of an image of `imageLength` bytes.
inline std::vector<uint8_t> MakeContainerFromStream(std::vector<uint8_t> stream, size_t imageLength,
                                                    const ContainerLayout& layout = {}) {
  using namespace probe::container;
  stream.resize((stream.size() + 7) / 8 * 8, 0);
  TripleDesEncrypt(stream.data(), static_cast<int>(stream.size()), kFileKey);
  std::vector<uint8_t> file(layout.headerSize, 0xA7);  // filler
  WriteLE32(&file[kHeaderSizeOffset], layout.headerSize);
  WriteLE32(&file[kMagicOffset], kMagic);
  WriteLE32(&file[kTimeOffset], 1798000000);
  WriteLE32(&file[kToolRevisionOffset], 731);
  WriteLE32(&file[kPlainSizeOffset], layout.plainSize ? layout.plainSize : static_cast<uint32_t>(imageLength));
  WriteLE32(&file[kFormatOffset], 1);
  std::memcpy(&file[kFileKeyOffset], kFileKey, 16);
  TripleDesEncrypt(&file[kFileKeyOffset], 16, layout.containerKey);
  std::memset(&file[kDigestOffset], 0, 16);
  file.insert(file.end(), stream.begin(), stream.end());
  uint8_t digest[16];
  Md5Digest(file.data(), file.size(), digest);
  std::memcpy(&file[kDigestOffset], digest, 16);
  return file;
}

inline std::vector<uint8_t> MakeContainer(const std::vector<uint8_t>& image, const ContainerLayout& layout = {}) {
  return MakeContainerFromStream(Deflate(image), image.size(), layout);
}

// Sets the digest again after a test changed the file on purpose.
inline void Redigest(std::vector<uint8_t>& file) {
  using namespace probe::container;
  std::memset(&file[kDigestOffset], 0, 16);
  uint8_t digest[16];
  Md5Digest(file.data(), file.size(), digest);
  std::memcpy(&file[kDigestOffset], digest, 16);
}

}  // namespace probetest
