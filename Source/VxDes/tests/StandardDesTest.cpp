// Standard DES against the standard's known answers and against OpenSSL's DES.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/des.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "VxDes/StandardDes.h"
#include "VxDes/VxDes.h"

namespace {

using Block = std::array<uint8_t, 8>;

Block Hex(const char* text) {
  Block b{};
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(std::stoul(std::string(text + 2 * i, 2), nullptr, 16));
  return b;
}

std::string ToHex(const uint8_t* p, size_t n) {
  std::string s;
  char buf[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(buf, sizeof buf, "%02X", p[i]);
    s += buf;
  }
  return s;
}

std::vector<uint8_t> OpenSslEcb(const std::vector<uint8_t>& in, const uint8_t* key, bool encrypt) {
  DES_key_schedule ks;
  DES_cblock k;
  memcpy(k, key, 8);
  DES_set_key_unchecked(&k, &ks);
  std::vector<uint8_t> out = in;
  for (size_t at = 0; at < out.size(); at += 8) {
    DES_cblock* block = reinterpret_cast<DES_cblock*>(out.data() + at);
    DES_ecb_encrypt(block, block, &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
  }
  return out;
}

std::vector<uint8_t> OpenSslTriple(const std::vector<uint8_t>& in, const uint8_t* key16, bool encrypt) {
  DES_key_schedule k1, k2;
  DES_cblock a, b;
  memcpy(a, key16, 8);
  memcpy(b, key16 + 8, 8);
  DES_set_key_unchecked(&a, &k1);
  DES_set_key_unchecked(&b, &k2);
  std::vector<uint8_t> out = in;
  for (size_t at = 0; at < out.size(); at += 8) {
    DES_cblock* block = reinterpret_cast<DES_cblock*>(out.data() + at);
    DES_ecb3_encrypt(block, block, &k1, &k2, &k1, encrypt ? DES_ENCRYPT : DES_DECRYPT);
  }
  return out;
}

struct KnownAnswer {
  const char *key, *plain, *cipher;
};

const KnownAnswer kKnownAnswers[] = {
    {"0123456789ABCDEF", "0123456789ABCDE7", "C95744256A5ED31D"},  // the standard's worked example
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},  // "Now is t"
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},  // variable plaintext
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},  // variable key
    {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},  // decrypting direction of the first
};

TEST(VxDes, KnownAnswersBothWays) {
  for (const KnownAnswer& c : kKnownAnswers) {
    Block key = Hex(c.key), plain = Hex(c.plain), cipher = Hex(c.cipher), out{};
    VxDes(plain.data(), out.data(), key.data(), 0);
    EXPECT_EQ(ToHex(out.data(), 8), c.cipher) << "key " << c.key;
    VxDes(cipher.data(), out.data(), key.data(), 1);
    EXPECT_EQ(ToHex(out.data(), 8), c.plain) << "key " << c.key;
  }
}

TEST(VxDes, ModesOtherThanOneEncipherAndParityBitsAreIgnored) {
  const KnownAnswer& c = kKnownAnswers[0];
  Block key = Hex(c.key), plain = Hex(c.plain);
  Block flipped = key;
  for (uint8_t& b : flipped) b ^= 1;
  for (WORD mode : {WORD(0), WORD(2), WORD(0xFFFF)}) {
    for (const Block* k : {&key, &flipped}) {
      Block out{};
      VxDes(plain.data(), out.data(), k->data(), mode);
      EXPECT_EQ(ToHex(out.data(), 8), c.cipher) << "mode " << mode;
    }
  }
}

TEST(VxDes, InPlace) {
  const KnownAnswer& c = kKnownAnswers[1];
  Block key = Hex(c.key), block = Hex(c.plain);
  VxDes(block.data(), block.data(), key.data(), 0);
  EXPECT_EQ(ToHex(block.data(), 8), c.cipher);
  VxDes(block.data(), block.data(), key.data(), 1);
  EXPECT_EQ(ToHex(block.data(), 8), c.plain);
}

// Random keys and data, keys changing between calls so the cached schedules must follow.
TEST(StandardDesEcb, MatchesOpenSslForRandomKeysAndData) {
  std::mt19937 rng(46);
  for (int round = 0; round < 200; ++round) {
    uint8_t key[16];
    for (uint8_t& b : key) b = uint8_t(rng());
    std::vector<uint8_t> data(8 * (1 + rng() % 6));
    for (uint8_t& b : data) b = uint8_t(rng());

    std::vector<uint8_t> mine = data;
    DesEncryptEcb(mine.data(), int(mine.size()), key);
    ASSERT_EQ(mine, OpenSslEcb(data, key, true)) << "round " << round;
    DesDecryptEcb(mine.data(), int(mine.size()), key);
    ASSERT_EQ(mine, data) << "round " << round;

    TripleDesEncrypt(mine.data(), int(mine.size()), key);
    ASSERT_EQ(mine, OpenSslTriple(data, key, true)) << "round " << round;
    TripleDesDecrypt(mine.data(), int(mine.size()), key);
    ASSERT_EQ(mine, data) << "round " << round;
  }
}

TEST(StandardDesEcb, WorkedExampleAndTripleWithEqualHalvesIsSingle) {
  const KnownAnswer& c = kKnownAnswers[0];
  Block key = Hex(c.key), block = Hex(c.plain);
  DesEncryptEcb(block.data(), 8, key.data());
  EXPECT_EQ(ToHex(block.data(), 8), c.cipher);

  uint8_t key16[16];
  memcpy(key16, key.data(), 8);
  memcpy(key16 + 8, key.data(), 8);
  block = Hex(c.plain);
  TripleDesEncrypt(block.data(), 8, key16);
  EXPECT_EQ(ToHex(block.data(), 8), c.cipher);
  TripleDesDecrypt(block.data(), 8, key16);
  EXPECT_EQ(ToHex(block.data(), 8), c.plain);
}

TEST(StandardDesEcb, LengthsRoundUpToWholeBlocks) {
  const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> data(24);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  std::vector<uint8_t> whole = OpenSslEcb(data, key, true);

  struct Case {
    int length;
    size_t touched;  // bytes that must be enciphered; the rest stays
  };
  for (Case c : {Case{9, 16}, Case{8, 8}, Case{1, 8}, Case{0, 0}, Case{-8, 0}}) {
    std::vector<uint8_t> buf = data;
    DesEncryptEcb(buf.data(), c.length, key);
    for (size_t i = 0; i < buf.size(); ++i)
      EXPECT_EQ(buf[i], i < c.touched ? whole[i] : data[i]) << "length " << c.length << " byte " << i;
  }
}

// A cache that took "no key yet" for the all-zero key would use empty schedules here.
TEST(StandardDesEcb, AllZeroKeyAsFirstKeyOfAThread) {
  const uint8_t zero[8] = {};
  std::vector<uint8_t> data(8, 0x5A);
  std::vector<uint8_t> mine = data;
  std::thread([&] { DesEncryptEcb(mine.data(), 8, zero); }).join();
  EXPECT_EQ(mine, OpenSslEcb(data, zero, true));
}

}  // namespace
