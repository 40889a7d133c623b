#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rc4.h>

#include <string>

#include "VxEncrypt/VxEncrypt.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

std::string OpenSslRc4WithMd5Key(const std::string& data, const std::string& password) {
  unsigned char key[16];
  unsigned n = 0;
  EVP_Digest(password.data(), password.size(), key, &n, EVP_md5(), nullptr);
  RC4_KEY rc4;
  RC4_set_key(&rc4, int(n), key);
  std::string out(data.size(), '\0');
  RC4(&rc4, data.size(), reinterpret_cast<const unsigned char*>(data.data()), reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

class FileCipher : public wtest::ProgramFolderTest {
 protected:
  std::string Path(const char* name) { return folder_.File(name); }
};

TEST_F(FileCipher, RoundTripKeepsTheLengthAndIsRc4UnderTheMd5OfThePassword) {
  std::string plain;
  for (int i = 0; i < 2500; ++i) plain += char(i * 13 + 7);  // three pieces of 1000 bytes
  folder_.WriteFile("plain.bin", plain);
  const std::string password = "s3cr3t-Pa55";

  CaptureStdout();
  int rc = EncryptFileA(Path("plain.bin").c_str(), Path("cipher.bin").c_str(), password.c_str());
  std::string progress = GetCapturedStdout();
  ASSERT_EQ(rc, 1);
  std::string cipher = folder_.ReadFile("cipher.bin");
  EXPECT_EQ(cipher.size(), 2500u);
  EXPECT_EQ(cipher, OpenSslRc4WithMd5Key(plain, password));

  EXPECT_NE(progress.find("The source plaintext file, " + Path("plain.bin") + ", is open. \n"), std::string::npos);
  EXPECT_NE(progress.find("Memory has been allocated for the buffer. \n"), std::string::npos);
  EXPECT_EQ(progress.find(password), std::string::npos);

  CaptureStdout();
  rc = DecryptFileA(Path("cipher.bin").c_str(), Path("back.bin").c_str(), password.c_str());
  EXPECT_EQ(GetCapturedStdout(), "");  // decryption tells no steps
  ASSERT_EQ(rc, 1);
  EXPECT_EQ(folder_.ReadFile("back.bin"), plain);
}

TEST_F(FileCipher, EmptyFileAndWrongPassword) {
  folder_.WriteFile("empty.bin", "");
  CaptureStdout();
  EXPECT_EQ(EncryptFileA(Path("empty.bin").c_str(), Path("out.bin").c_str(), "pw"), 1);
  GetCapturedStdout();
  EXPECT_EQ(folder_.ReadFile("out.bin"), "");

  folder_.WriteFile("plain.bin", "attack at dawn");
  CaptureStdout();
  ASSERT_EQ(EncryptFileA(Path("plain.bin").c_str(), Path("c.bin").c_str(), "right"), 1);
  GetCapturedStdout();
  ASSERT_EQ(DecryptFileA(Path("c.bin").c_str(), Path("p.bin").c_str(), "wrong"), 1);
  EXPECT_NE(folder_.ReadFile("p.bin"), "attack at dawn");
}

TEST_F(FileCipher, FailuresNameTheStepAndNeverThePassword) {
  folder_.WriteFile("plain.bin", "data");
  const std::string noFolder = Path("nowhere/out.bin");
  struct Case {
    bool encrypt;
    std::string source, destination;
    const char* password;
    const char* text;
  };
  const Case cases[] = {
      {true, Path("missing"), Path("out.bin"), "pw-1", "Error opening source plaintext file!"},
      {true, Path("plain.bin"), noFolder, "pw-2", "Error opening destination ciphertext file!"},
      {true, Path("plain.bin"), Path("out.bin"), nullptr, "Error during CryptHashData. \n"},
      {true, Path("plain.bin"), "/dev/full", "pw-3", "Error writing ciphertext."},
      {false, Path("missing"), Path("out.bin"), "pw-4", "Error opening ciphertext file!"},
      {false, Path("plain.bin"), noFolder, "pw-5", "Error opening plaintext file!"},
      {false, folder_.Path(), Path("out.bin"), "pw-6", "Error reading ciphertext!"},
  };
  for (const Case& c : cases) {
    CaptureStdout();
    CaptureStderr();
    int rc = c.encrypt ? EncryptFileA(c.source.c_str(), c.destination.c_str(), c.password)
                       : DecryptFileA(c.source.c_str(), c.destination.c_str(), c.password);
    std::string out = GetCapturedStdout() + GetCapturedStderr();
    EXPECT_EQ(rc, 0) << c.text;
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
    if (c.password) {
      EXPECT_EQ(out.find(c.password), std::string::npos) << out;
    }
  }
}

}  // namespace
