#include "ProbeContainer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ProbeTrace.h"
#include "VxPlatform/Archive.h"
#include "VxDes/StandardDes.h"
#include "VxEncrypt/Md5.h"

namespace probe {

namespace {

// The whole file plus 1024 spare bytes (the overhang of a last partial cipher block).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, size_t& n, bool& tooLarge) {
  tooLarge = false;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not hang us
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > container::kMaxFileSize) {
    close(fd);
    tooLarge = true;
    return true;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  data.assign(size + 1024, 0);
  n = 0;
  while (n < size) {
    ssize_t got = read(fd, data.data() + n, size - n);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      return false;
    }
    if (got == 0) break;  // shrank meanwhile: n is what was read
    n += static_cast<size_t>(got);
  }
  close(fd);
  return true;
}

// The text after a '$' at `at`, read as "Rev: %u" within the image.
bool ReadRevision(const uint8_t* image, size_t length, size_t at, uint32_t& revision) {
  static constexpr char kTag[] = "Rev: ";
  size_t i = at + 1;
  for (const char* t = kTag; *t; ++t, ++i)
    if (i >= length || image[i] != static_cast<uint8_t>(*t)) return false;
  while (i < length && (image[i] == ' ' || image[i] == '\t')) ++i;  // as %u skips blanks
  if (i >= length || image[i] < '0' || image[i] > '9') return false;
  uint32_t value = 0;
  for (; i < length && image[i] >= '0' && image[i] <= '9'; ++i) value = value * 10 + (image[i] - '0');
  revision = value;
  return true;
}

}  // namespace

int ReadProbeContainer(const std::string& path, const uint8_t containerKey[16], std::vector<uint8_t>& image) {
  using namespace container;
  image.clear();
  std::vector<uint8_t> data;
  size_t n = 0;
  bool tooLarge = false;
  if (!ReadWholeFile(path, data, n, tooLarge)) return kContainerUnreadable;
  if (tooLarge || n < kFixedHeader) return kContainerMalformed;
  const uint32_t h = ReadLE32(&data[kHeaderSizeOffset]);
  if (h < kFixedHeader || h >= n || ReadLE32(&data[kMagicOffset]) != kMagic) return kContainerMalformed;
  const uint32_t plain = ReadLE32(&data[kPlainSizeOffset]);
  if (plain > kMaxPlainSize) return kContainerMalformed;

  uint8_t stored[16], digest[16];
  std::memcpy(stored, &data[kDigestOffset], 16);
  std::memset(&data[kDigestOffset], 0, 16);
  Md5Digest(data.data(), n, digest);
  if (std::memcmp(stored, digest, 16) != 0) return kContainerCorrupt;

  uint8_t* fileKey = &data[kFileKeyOffset];
  TripleDesDecrypt(fileKey, 16, containerKey);
  const size_t payload = n - h;
  TripleDesDecrypt(&data[h], static_cast<int>(payload), fileKey);
  explicit_bzero(fileKey, 16);

  std::vector<uint8_t> out(std::max<uint32_t>(plain, 1));
  uLongf outLength = plain;
  int z = uncompress(out.data(), &outLength, &data[h], static_cast<uLong>(payload));
  if (z != Z_OK) {
    ProbeTrace(0, "解压文件出错:%d-%X\n", z, static_cast<unsigned>(z));
    return kContainerCorrupt;
  }
  out.resize(outLength);
  image = std::move(out);
  return kContainerOk;
}

uint32_t ImageLoadAddress(const uint8_t* image, size_t length) {
  return image && length >= image::kLoadAddressOffset + 4 ? ReadLE32(image + image::kLoadAddressOffset) : 0;
}

int CheckImage(const uint8_t* image, size_t length, uint32_t& revision) {
  revision = 0;
  if (!image || length < image::kMinLength) return 0;
  uint32_t sum = 0;
  for (size_t i = 0; i < 8; ++i) sum += ReadLE32(image + 4 * i);
  if (sum != 0 || ReadLE32(image) != image::kFirstVector) return 0;
  if (uint64_t {ReadLE32(image + image::kLengthWordOffset)} + 8 != length) return 0;

  const uint32_t t = ReadLE32(image + image::kVersionPointerOffset) - ImageLoadAddress(image, length);
  if (t < length && image[t] == '$') {
    ReadRevision(image, length, t, revision);
    return 1;
  }
  for (size_t i = 0; i < length; ++i)
    if (image[i] == '$') ReadRevision(image, length, i, revision);
  return 1;
}

bool IsSameVersion(uint32_t deviceBootRevision, uint32_t imageRevision, uint32_t loadAddress) {
  return loadAddress == 0 && deviceBootRevision == imageRevision;
}

}  // namespace probe
