#include "VxEncrypt/VxEncrypt.h"

#include <cstdio>
#include <cstring>

#include "OwnBitOrderDes.h"
#include "VxEncrypt/Md5.h"

namespace {

constexpr int kDigestSize = 16;
constexpr int kResultSize = kDigestSize + 32 + 1;

// Replaces the kept digest with the one of `md5`.
int Keep(std::unique_ptr<char[]>& kept, vxcrypt::Md5& md5, BYTE* output) {
  kept = std::make_unique<char[]>(kResultSize);
  md5.Final(reinterpret_cast<uint8_t*>(kept.get()));
  if (output) memcpy(output, kept.get(), kDigestSize);
  return 1;
}

}  // namespace

CVxEncrypt::CVxEncrypt() = default;
CVxEncrypt::~CVxEncrypt() = default;

int CVxEncrypt::MD5Data(const BYTE* data, int length, BYTE* output, int outputSize) {
  if (outputSize < kDigestSize || length < 0 || (!data && length > 0)) return 0;
  vxcrypt::Md5 md5;
  md5.Update(data, size_t(length));
  return Keep(m_pResult, md5, output);
}

char* CVxEncrypt::FormatResult() {
  if (!m_pResult) return nullptr;
  char* text = m_pResult.get() + kDigestSize;
  for (int i = 0; i < kDigestSize; ++i) snprintf(text + 2 * i, 3, "%02x", BYTE(m_pResult[i]));
  return text;
}

int CVxEncrypt::MDFile(const char* path, BYTE* output, int outputSize) {
  if (outputSize < kDigestSize || !path) return 0;
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  vxcrypt::Md5 md5;
  BYTE block[1024];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) md5.Update(block, n);
  // A read error (a folder, a failing disk) must not pass for the digest of a prefix.
  bool failed = ferror(f);
  fclose(f);
  if (failed) return 0;
  return Keep(m_pResult, md5, output);
}

namespace {

int Des(const char* input, char* output, UINT length, const char* key, bool decrypt) {
  if (!input || !output || !key || length % 8 != 0) return 0;
  uint8_t block[16] = {};
  size_t keyLength = strnlen(key, 16);
  memcpy(block, key, keyLength);
  bool triple = strlen(key) > 8;
  vxencrypt::OwnBitOrderDes k1(block);
  vxencrypt::OwnBitOrderDes k2(block + 8);
  for (UINT at = 0; at < length; at += 8) {
    uint8_t b[8];
    memcpy(b, input + at, 8);
    if (!decrypt) {
      k1.Encrypt(b, b);
      if (triple) k2.Decrypt(b, b), k1.Encrypt(b, b);
    } else {
      k1.Decrypt(b, b);
      if (triple) k2.Encrypt(b, b), k1.Decrypt(b, b);
    }
    memcpy(output + at, b, 8);
  }
  return 1;
}

}  // namespace

int CVxEncrypt::DesEncrypt(const char* input, char* output, UINT length, const char* key) {
  return Des(input, output, length, key, false);
}

int CVxEncrypt::DesDecrypt(const char* input, char* output, UINT length, const char* key) {
  return Des(input, output, length, key, true);
}
