// Firmware containers: a header with the magic "dwn", the file key wrapped under the
// container key and an MD5 digest, then the zlib stream of the image enciphered with
// two-key triple DES under the file key. All numbers are u32 little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace probe {

namespace container {
constexpr size_t kHeaderSizeOffset = 0;
constexpr size_t kMagicOffset = 4;
constexpr size_t kTimeOffset = 8;
constexpr size_t kToolRevisionOffset = 12;
constexpr size_t kPlainSizeOffset = 16;
constexpr size_t kFormatOffset = 20;
constexpr size_t kFileKeyOffset = 24;
constexpr size_t kDigestOffset = 40;
constexpr size_t kFixedHeader = 56;  // the fields above; filler up to the header size
constexpr uint32_t kMagic = 0x006E7764;  // "dwn\0"
constexpr uint32_t kMaxPlainSize = 512 * 1024;  // the adapter's flash
// No valid container comes near this (an image of at most the flash, deflated).
constexpr uint64_t kMaxFileSize = 16 * 1024 * 1024;
}  // namespace container

// Result codes of ReadProbeContainer, as the engine reports them.
enum ContainerResult : int {
  kContainerOk = 0,
  kContainerUnreadable = 1,  // missing, or cannot be opened or read
  kContainerMalformed = 2,   // sizes or magic wrong
  kContainerCorrupt = 3,     // digest differs, or the payload does not inflate
};

// Reads, verifies and unwraps the container at `path` into `image` (its length is the
// inflated length). Nothing is kept in `image` on failure.
int ReadProbeContainer(const std::string& path, const uint8_t containerKey[16], std::vector<uint8_t>& image);

namespace image {
constexpr size_t kLoadAddressOffset = 52;
constexpr size_t kLengthWordOffset = 84;
constexpr size_t kVersionPointerOffset = 128;
constexpr size_t kMinLength = 132;
constexpr uint32_t kFirstVector = 0xE59FF018;
}  // namespace image

// 1 when the image's vectors, first word and length word are right; `revision` is the
// number after "$Rev: " at the version-text pointer, else after the last "$Rev: " found
// in the image, else 0.
int CheckImage(const uint8_t* image, size_t length, uint32_t& revision);

// The image's load address (0 for a boot image); 0 for an image too short to hold it.
uint32_t ImageLoadAddress(const uint8_t* image, size_t length);

// A boot image (load address 0) with the revision the device already runs.
bool IsSameVersion(uint32_t deviceBootRevision, uint32_t imageRevision, uint32_t loadAddress);

}  // namespace probe
