#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VxDes/DesTables.h"
#include "VxEncrypt/VxEncrypt.h"

namespace {

using namespace vxdes::tables;

// Reference model, written apart from the library: the textbook algorithm on 64-bit
// words, where only the bit numbering (bit n is bit (n-1) % 8 of byte (n-1) / 8), the
// S-box outputs (lowest bit first) and the missing final exchange differ from the
// standard.
namespace model {

uint64_t Pack(const uint8_t* b) {  // bit 1 becomes the word's top bit
  uint64_t w = 0;
  for (int n = 0; n < 64; ++n) w = (w << 1) | ((b[n / 8] >> (n % 8)) & 1);
  return w;
}

void Unpack(uint64_t w, uint8_t* b) {
  memset(b, 0, 8);
  for (int n = 0; n < 64; ++n) b[n / 8] |= uint8_t(((w >> (63 - n)) & 1) << (n % 8));
}

template <size_t N>
uint64_t Perm(uint64_t w, int width, const uint8_t (&t)[N]) {
  uint64_t out = 0;
  for (uint8_t from : t) out = (out << 1) | ((w >> (width - from)) & 1);
  return out;
}

uint32_t Reverse4(uint32_t v) { return ((v & 1) << 3) | ((v & 2) << 1) | ((v & 4) >> 1) | ((v & 8) >> 3); }

void Encrypt(const uint8_t key[8], const uint8_t in[8], uint8_t out[8]) {
  uint64_t cd = Perm(Pack(key), 64, kPermutedChoice1);
  uint64_t c = cd >> 28, d = cd & 0xFFFFFFF;
  uint64_t v = Perm(Pack(in), 64, kInitialPermutation);
  uint64_t l = v >> 32, r = v & 0xFFFFFFFF;
  for (int round = 0; round < 16; ++round) {
    int s = kLeftShifts[round];
    c = ((c << s) | (c >> (28 - s))) & 0xFFFFFFF;
    d = ((d << s) | (d >> (28 - s))) & 0xFFFFFFF;
    uint64_t e = Perm(r, 32, kExpansion) ^ Perm((c << 28) | d, 56, kPermutedChoice2);
    uint64_t sboxes = 0;
    for (int box = 0; box < 8; ++box) {
      uint64_t six = (e >> (42 - 6 * box)) & 63;
      uint32_t value = kSBoxes[box][((six >> 4) & 2) | (six & 1)][(six >> 1) & 15];
      sboxes = (sboxes << 4) | Reverse4(value);
    }
    uint64_t next = l ^ Perm(sboxes, 32, kPermutation);
    l = r;
    r = next;
  }
  Unpack(Perm((l << 32) | r, 64, kFinalPermutation), out);
}

}  // namespace model

std::vector<uint8_t> Pattern(size_t n, int seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + 37 * i + (i >> 3));
  return v;
}

std::vector<uint8_t> Cipher(bool encrypt, const std::vector<uint8_t>& in, const std::string& key) {
  std::vector<uint8_t> out(in.size());
  CVxEncrypt e;
  const char* src = reinterpret_cast<const char*>(in.data());
  char* dst = reinterpret_cast<char*>(out.data());
  int rc = encrypt ? e.DesEncrypt(src, dst, UINT(in.size()), key.c_str()) : e.DesDecrypt(src, dst, UINT(in.size()), key.c_str());
  EXPECT_EQ(rc, 1);
  return out;
}

std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& in, const std::string& key) { return Cipher(true, in, key); }
std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& in, const std::string& key) { return Cipher(false, in, key); }

TEST(OwnBitOrderDes, SingleKeyBlocksMatchTheReferenceModel) {
  const char* keys[] = {"k", "password", "\x01\x80\x7f\xfe", "ABCDEFGH"};
  for (const char* key : keys) {
    uint8_t k[8] = {};
    memcpy(k, key, strlen(key));
    for (int seed : {0, 1, 0x80, 0xFF}) {
      std::vector<uint8_t> block = Pattern(8, seed);
      uint8_t want[8];
      model::Encrypt(k, block.data(), want);
      EXPECT_EQ(Encrypt(block, key), std::vector<uint8_t>(want, want + 8)) << "key " << key << " seed " << seed;
    }
  }
}

TEST(OwnBitOrderDes, RoundTripForKeysOfOneToSixteenCharacters) {
  const std::string full = "0123456789abcdef";
  std::vector<uint8_t> data = Pattern(40, 3);
  for (size_t n = 1; n <= full.size(); ++n) {
    std::string key = full.substr(0, n);
    std::vector<uint8_t> cipher = Encrypt(data, key);
    EXPECT_NE(cipher, data) << n;
    EXPECT_EQ(Decrypt(cipher, key), data) << n;
  }
}

// Nine characters: K1 the first eight, K2 the ninth followed by zero bytes, which is
// what a one-character key gives as a single key.
TEST(OwnBitOrderDes, LongKeysAreTwoKeyTripleDes) {
  std::vector<uint8_t> data = Pattern(24, 9);
  std::vector<uint8_t> composed = Encrypt(Decrypt(Encrypt(data, "abcdefgh"), "i"), "abcdefgh");
  EXPECT_EQ(Encrypt(data, "abcdefghi"), composed);
  EXPECT_EQ(Decrypt(composed, "abcdefghi"), data);
  EXPECT_EQ(Decrypt(Encrypt(Decrypt(composed, "abcdefgh"), "i"), "abcdefgh"), data);

  EXPECT_EQ(Encrypt(data, "0123456789abcdefXYZW"), Encrypt(data, "0123456789abcdef"));
}

TEST(OwnBitOrderDes, InPlaceAndArgumentRules) {
  CVxEncrypt e;
  std::vector<uint8_t> data = Pattern(16, 5), buf = data;
  char* p = reinterpret_cast<char*>(buf.data());
  ASSERT_EQ(e.DesEncrypt(p, p, 16, "key"), 1);
  EXPECT_EQ(buf, Encrypt(data, "key"));
  ASSERT_EQ(e.DesDecrypt(p, p, 16, "key"), 1);
  EXPECT_EQ(buf, data);

  struct Case {
    const char* input;
    char* output;
    UINT length;
    const char* key;
    int want;
  };
  char out[16];
  memset(out, 0x55, sizeof out);
  const Case cases[] = {
      {p, out, 12, "key", 0}, {p, out, 0, "key", 1},   {nullptr, out, 8, "key", 0},
      {p, nullptr, 8, "key", 0}, {p, out, 8, nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(e.DesEncrypt(c.input, c.output, c.length, c.key), c.want) << "length " << c.length;
    EXPECT_EQ(e.DesDecrypt(c.input, c.output, c.length, c.key), c.want) << "length " << c.length;
  }
  EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, 0x55));  // nothing written
}

}  // namespace
