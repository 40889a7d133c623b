// Digests and ciphers for the other programs: MD5 of a buffer or file with its hex
// text, the library's own-bit-order DES over text keys, and whole-file encryption.
#pragma once

#include <memory>

#include "VxPlatform/WinTypes.h"

class CVxEncrypt {
 public:
  CVxEncrypt();
  ~CVxEncrypt();
  CVxEncrypt(const CVxEncrypt&) = delete;
  CVxEncrypt& operator=(const CVxEncrypt&) = delete;

  // 0 when outputSize is below 16; otherwise keeps the digest, copies it to output
  // when given, and returns 1.
  int MD5Data(const BYTE* data, int length, BYTE* output, int outputSize);
  // The 32 lower-case hex digits of the last digest; null before any digest.
  char* FormatResult();
  // As MD5Data for the file's contents; 0 also when the file cannot be read.
  int MDFile(const char* path, BYTE* output, int outputSize);

  // ECB over length bytes (a multiple of 8, no padding); input and output may be the
  // same buffer. Keys of more than 8 characters (16 used) give two-key triple DES.
  // 1 on success; 0 for a null buffer or key or a length that is not a multiple of 8.
  int DesEncrypt(const char* input, char* output, UINT length, const char* key);
  int DesDecrypt(const char* input, char* output, UINT length, const char* key);

 private:
  // 16 digest bytes, 32 hex characters, terminating zero.
  std::unique_ptr<char[]> m_pResult;
};

// RC4 keyed with the MD5 digest of the password; the file keeps its length.
// 1 when the whole source was written to the destination, 0 after a failure.
int EncryptFileA(const char* source, const char* destination, const char* password);
int DecryptFileA(const char* source, const char* destination, const char* password);
