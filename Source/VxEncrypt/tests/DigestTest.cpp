#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "VxEncrypt/Md5.h"
#include "VxEncrypt/VxEncrypt.h"
#include "WattloreTesting/TestSupport.h"

namespace {

std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += {digits[p[i] >> 4], digits[p[i] & 15]};
  return s;
}

std::string OpenSslMd5(const std::string& data) {
  uint8_t d[16];
  unsigned n = 0;
  EVP_Digest(data.data(), data.size(), d, &n, EVP_md5(), nullptr);
  return Hex(d, n);
}

TEST(Md5, ReferenceVectors) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [data, want] : cases) {
    CVxEncrypt e;
    BYTE out[16];
    ASSERT_EQ(e.MD5Data(reinterpret_cast<const BYTE*>(data.data()), int(data.size()), out, 16), 1);
    EXPECT_STREQ(e.FormatResult(), want) << '"' << data << '"';
    EXPECT_EQ(Hex(out, 16), want);
  }
}

// Lengths around the 56- and 64-byte padding boundaries, fed whole and in odd pieces.
TEST(Md5, MatchesOpenSslAcrossBlockBoundariesAndPieces) {
  std::mt19937 rng(1321);
  for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 4097u}) {
    std::string data(length, '\0');
    for (char& c : data) c = char(rng());
    uint8_t whole[16], pieces[16];
    Md5Digest(data.data(), data.size(), whole);
    vxcrypt::Md5 md5;
    for (size_t at = 0; at < length;) {
      size_t n = std::min<size_t>(1 + rng() % 70, length - at);
      md5.Update(data.data() + at, n);
      at += n;
    }
    md5.Final(pieces);
    EXPECT_EQ(Hex(whole, 16), OpenSslMd5(data)) << length;
    EXPECT_EQ(Hex(pieces, 16), OpenSslMd5(data)) << length;
  }
}

TEST(CVxEncryptDigest, ResultRules) {
  CVxEncrypt e;
  EXPECT_EQ(e.FormatResult(), nullptr);
  const BYTE abc[] = {'a', 'b', 'c'};
  BYTE out[16];
  memset(out, 0xEE, sizeof out);
  EXPECT_EQ(e.MD5Data(abc, 3, out, 15), 0);  // too small an output: nothing kept
  EXPECT_EQ(e.FormatResult(), nullptr);
  EXPECT_EQ(out[0], 0xEE);

  EXPECT_EQ(e.MD5Data(abc, 3, nullptr, 16), 1);  // no output buffer is fine
  EXPECT_STREQ(e.FormatResult(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(e.MD5Data(nullptr, 0, out, 15), 0);  // keeps the previous digest
  EXPECT_STREQ(e.FormatResult(), "900150983cd24fb0d6963f7d28e17f72");

  EXPECT_EQ(e.MD5Data(nullptr, 0, out, 16), 1);
  EXPECT_STREQ(e.FormatResult(), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(e.MD5Data(nullptr, 5, out, 16), 0);
  EXPECT_EQ(e.MD5Data(abc, -1, out, 16), 0);
}

class MDFileTest : public wtest::ProgramFolderTest {};

TEST_F(MDFileTest, DigestOfTheFileAfterADigestOfData) {
  std::string content;
  for (int i = 0; i < 2500; ++i) content += char(i * 31);  // spans several 1024-byte reads
  folder_.WriteFile("data.bin", content);
  CVxEncrypt e;
  const BYTE abc[] = {'a', 'b', 'c'};
  ASSERT_EQ(e.MD5Data(abc, 3, nullptr, 16), 1);
  BYTE out[16];
  ASSERT_EQ(e.MDFile(folder_.File("data.bin").c_str(), out, 16), 1);
  EXPECT_STREQ(e.FormatResult(), OpenSslMd5(content).c_str());
  EXPECT_EQ(Hex(out, 16), OpenSslMd5(content));
}

TEST_F(MDFileTest, FailuresKeepThePreviousDigest) {
  folder_.WriteFile("data.bin", "x");
  CVxEncrypt e;
  const BYTE abc[] = {'a', 'b', 'c'};
  ASSERT_EQ(e.MD5Data(abc, 3, nullptr, 16), 1);
  BYTE out[16];
  EXPECT_EQ(e.MDFile(folder_.File("missing").c_str(), out, 16), 0);
  EXPECT_EQ(e.MDFile(folder_.File("data.bin").c_str(), out, 15), 0);
  EXPECT_EQ(e.MDFile(folder_.Path().c_str(), out, 16), 0);  // a folder opens but cannot be read
  EXPECT_STREQ(e.FormatResult(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
