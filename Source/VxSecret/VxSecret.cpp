#include "VxSecret/VxSecret.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "VxPlatform/ProgramFolder.h"

namespace {

constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

// Wiped when it goes.
struct Key {
  unsigned char bytes[kKeySize] = {};
  ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Reads exactly the key's size; a longer or shorter file is damaged.
bool ReadKeyFile(const std::string& path, Key& key, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return Fail(error, Reason("cannot open the secret key", path));
  unsigned char extra;
  size_t got = 0;
  ssize_t n = 0;
  while (got < kKeySize && (n = read(fd, key.bytes + got, kKeySize - got)) > 0) got += size_t(n);
  bool tooLong = got == kKeySize && read(fd, &extra, 1) > 0;
  close(fd);
  if (n < 0) return Fail(error, Reason("cannot read the secret key", path));
  if (got != kKeySize || tooLong)
    return Fail(error, "the secret key " + path + " is damaged: it must hold exactly 32 bytes");
  return true;
}

// A new key is written to a temporary file and linked into place, so a process that
// races us either wins (and we read its key) or finds the whole file.
bool MakeKeyFile(const std::string& path, Key& key, std::string* error) {
  std::string tmp = path + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) return Fail(error, Reason("cannot make the secret key", path));
  bool ok = RAND_bytes(key.bytes, int(kKeySize)) == 1 && fchmod(fd, 0640) == 0 &&
            write(fd, key.bytes, kKeySize) == ssize_t(kKeySize) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  bool linked = ok && link(tmp.c_str(), path.c_str()) == 0;
  int linkErrno = errno;
  unlink(tmp.c_str());
  if (linked) return true;
  if (ok && linkErrno == EEXIST) return ReadKeyFile(path, key, error);
  errno = linkErrno;
  return Fail(error, Reason("cannot make the secret key", path));
}

bool LoadKey(bool create, Key& key, std::string* error) {
  std::string path = SecretKeyPath();
  if (access(path.c_str(), F_OK) != 0 && errno == ENOENT && create) return MakeKeyFile(path, key, error);
  return ReadKeyFile(path, key, error);
}

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

std::string Base64(const std::vector<unsigned char>& data) {
  std::string out(4 * ((data.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(), int(data.size()));
  out.resize(size_t(n));
  return out;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  if (n < 0) return std::nullopt;
  // The decoder counts padding as zero bytes; '=' may only end the text.
  size_t pad = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  if (text.substr(0, text.size() - pad).find('=') != std::string_view::npos) return std::nullopt;
  out.resize(size_t(n) - pad);
  return out;
}

}  // namespace

std::string SecretKeyPath() { return vxp::ProgramFolder() + "secret.key"; }

bool IsProtectedSecret(std::string_view value) { return value.starts_with(kProtectedSecretPrefix); }

std::optional<std::string> ProtectSecret(std::string_view clear, std::string* error) {
  Key key;
  if (!LoadKey(true, key, error)) return std::nullopt;
  std::vector<unsigned char> out(kNonceSize + clear.size() + kTagSize);
  unsigned char* nonce = out.data();
  unsigned char* body = nonce + kNonceSize;
  Cipher c(EVP_CIPHER_CTX_new());
  int n = 0, last = 0;
  bool ok = c && RAND_bytes(nonce, int(kNonceSize)) == 1 &&
            EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
            EVP_EncryptUpdate(c.get(), body, &n, reinterpret_cast<const unsigned char*>(clear.data()),
                              int(clear.size())) == 1 &&
            EVP_EncryptFinal_ex(c.get(), body + n, &last) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), body + clear.size()) == 1;
  if (!ok) {
    Fail(error, "the cipher failed");
    return std::nullopt;
  }
  return std::string(kProtectedSecretPrefix) + Base64(out);
}

std::optional<std::string> UnprotectSecret(std::string_view stored, std::string* error) {
  if (!IsProtectedSecret(stored)) return std::string(stored);
  auto data = FromBase64(stored.substr(kProtectedSecretPrefix.size()));
  if (!data || data->size() < kNonceSize + kTagSize) {
    Fail(error, "the protected value is damaged");
    return std::nullopt;
  }
  Key key;
  if (!LoadKey(false, key, error)) return std::nullopt;
  size_t length = data->size() - kNonceSize - kTagSize;
  unsigned char* nonce = data->data();
  unsigned char* body = nonce + kNonceSize;
  std::string clear(length, '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(clear.data());
  Cipher c(EVP_CIPHER_CTX_new());
  int n = 0, last = 0;
  bool ok = c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
            EVP_DecryptUpdate(c.get(), out, &n, body, int(length)) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), body + length) == 1 &&
            EVP_DecryptFinal_ex(c.get(), out + n, &last) == 1;
  if (!ok) {
    OPENSSL_cleanse(clear.data(), clear.size());
    Fail(error, "the protected value is damaged or was protected under another key");
    return std::nullopt;
  }
  return clear;
}
