// Whole-file encryption: RC4 keyed with the 16 bytes of the password's MD5 digest, in
// pieces of 1000 bytes. RC4 keeps the length, and enciphering and deciphering are the
// same operation, so both directions share one routine and differ only in their texts.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "VxAPI.h"
#include "VxEncrypt/Md5.h"
#include "VxEncrypt/VxEncrypt.h"

namespace {

class Rc4 {
 public:
  Rc4(const uint8_t* key, size_t length) {
    for (int i = 0; i < 256; ++i) s_[i] = uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
      j = (j + s_[i] + key[i % length]) & 255;
      std::swap(s_[i], s_[j]);
    }
  }
  ~Rc4() { memset(s_, 0, sizeof s_); }
  void Apply(uint8_t* data, size_t length) {
    for (size_t n = 0; n < length; ++n) {
      i_ = uint8_t(i_ + 1);
      j_ = uint8_t(j_ + s_[i_]);
      std::swap(s_[i_], s_[j_]);
      data[n] ^= s_[uint8_t(s_[i_] + s_[j_])];
    }
  }

 private:
  uint8_t s_[256];
  uint8_t i_ = 0, j_ = 0;
};

struct Texts {
  bool progress;  // only encryption tells its steps
  size_t bufferSize;
  const char *openSource, *openDestination, *hashData, *memory, *read, *write;
};

const Texts kEncrypt = {true,
                        1008,
                        "Error opening source plaintext file!",
                        "Error opening destination ciphertext file!",
                        "Error during CryptHashData. \n",
                        "Out of memory. \n",
                        "Error reading plaintext!\n",
                        "Error writing ciphertext."};

const Texts kDecrypt = {false,
                        1000,
                        "Error opening ciphertext file!",
                        "Error opening plaintext file!",
                        "Error during CryptHashData!",
                        "Out of memory!\n",
                        "Error reading ciphertext!",
                        "Error writing plaintext!"};

constexpr size_t kPiece = 1000;

// The steps that cannot fail here (provider, key container, hash object, the cipher
// call) have no failure text.

// A library shows no boxes: the text goes to the watch log and to standard error.
int Fail(const char* text) {
  InitWatch("VxEncrypt.dll", WATCH_ERROR);
  Watch("%s", text);
  fputs(text, stderr);
  if (text[0] && text[strlen(text) - 1] != '\n') fputc('\n', stderr);
  return 0;
}

struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

int CryptFile(const char* source, const char* destination, const char* password, const Texts& t) {
  auto progress = [&t](const char* format, const char* arg = "") {
    if (t.progress) printf(format, arg);
  };
  File in(source ? fopen(source, "rb") : nullptr);
  if (!in) return Fail(t.openSource);
  progress("The source plaintext file, %s, is open. \n", source);
  File out(destination ? fopen(destination, "wb") : nullptr);
  if (!out) return Fail(t.openDestination);
  progress("Destination file %s is open. \n", destination);
  progress("A cryptographic provider has been acquired. \n");
  progress("A hash object has been created. \n");
  if (!password) return Fail(t.hashData);
  uint8_t key[16];
  Md5Digest(password, strlen(password), key);
  progress("The password has been added to the hash. \n");
  Rc4 rc4(key, sizeof key);
  memset(key, 0, sizeof key);
  progress("An encryption key is derived from the password hash. \n");
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[t.bufferSize]);
  if (!buffer) return Fail(t.memory);
  progress("Memory has been allocated for the buffer. \n");
  for (;;) {
    size_t n = fread(buffer.get(), 1, kPiece, in.get());
    if (ferror(in.get())) return Fail(t.read);
    rc4.Apply(buffer.get(), n);
    if (n && fwrite(buffer.get(), 1, n, out.get()) != n) return Fail(t.write);
    if (n < kPiece) break;
  }
  // Buffered data reaches the disk only when the file is closed.
  if (fclose(out.release()) != 0) return Fail(t.write);
  return 1;
}

}  // namespace

int EncryptFileA(const char* source, const char* destination, const char* password) {
  return CryptFile(source, destination, password, kEncrypt);
}

int DecryptFileA(const char* source, const char* destination, const char* password) {
  return CryptFile(source, destination, password, kDecrypt);
}
