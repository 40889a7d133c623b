#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "VxPlatform/Profile.h"
#include "VxSecret/VxSecret.h"
#include "WattloreTesting/TestSupport.h"

namespace {

class Secrets : public wtest::ProgramFolderTest {};

TEST_F(Secrets, RoundTripWithAFreshNoncePerValue) {
  for (const std::string& clear : std::vector<std::string>{"hunter2", "", "密码 with spaces = and ;", std::string(3000, 'x')}) {
    auto a = ProtectSecret(clear);
    auto b = ProtectSecret(clear);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(IsProtectedSecret(*a));
    if (!clear.empty()) {
      EXPECT_EQ(a->find(clear), std::string::npos);
    }
    EXPECT_NE(*a, *b);  // a repeated nonce would give equal texts
    EXPECT_EQ(UnprotectSecret(*a), clear);
    EXPECT_EQ(UnprotectSecret(*b), clear);
  }
}

TEST_F(Secrets, ClearValuesPassThrough) {
  for (const char* clear : {"plain", "", "enc1", "ENC1:abc", " enc1:x"}) {
    EXPECT_FALSE(IsProtectedSecret(clear));
    EXPECT_EQ(UnprotectSecret(clear), std::string(clear));
  }
  EXPECT_NE(access(SecretKeyPath().c_str(), F_OK), 0);  // reading never makes a key
}

TEST_F(Secrets, DamagedValuesFailCleanly) {
  auto good = ProtectSecret("hunter2");
  ASSERT_TRUE(good);
  std::string body = good->substr(kProtectedSecretPrefix.size());
  std::string flipped = *good;
  char& c = flipped[kProtectedSecretPrefix.size() + 20];
  c = c == 'A' ? 'B' : 'A';
  const std::string cases[] = {
      flipped,                                       // ciphertext or tag changed
      good->substr(0, good->size() - 4),             // cut short
      "enc1:",                                       // nothing
      "enc1:AAAA",                                   // shorter than nonce and tag
      "enc1:" + body.substr(0, body.size() - 1) + "!",  // not base64
      "enc1:" + body + "\n",                         // trailing junk
      "enc1:=" + body.substr(1),                     // padding in the middle
  };
  for (const std::string& bad : cases) {
    std::string error;
    EXPECT_FALSE(UnprotectSecret(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_EQ(error.find("hunter2"), std::string::npos);
  }
}

TEST_F(Secrets, KeyFileIsMadeOnceWithMode0640) {
  mode_t old = umask(0);  // the mode must not depend on the caller's umask
  auto value = ProtectSecret("pw");
  umask(old);
  ASSERT_TRUE(value);
  struct stat st {};
  ASSERT_EQ(stat(SecretKeyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_size, 32);
  std::string key = wtest::ReadWholeFile(SecretKeyPath());
  ASSERT_TRUE(ProtectSecret("other"));
  EXPECT_EQ(wtest::ReadWholeFile(SecretKeyPath()), key);
  EXPECT_EQ(UnprotectSecret(*value), "pw");
}

TEST_F(Secrets, ValueOfAnotherKeyOrWithoutKeyFails) {
  auto value = ProtectSecret("pw");
  ASSERT_TRUE(value);
  ASSERT_EQ(unlink(SecretKeyPath().c_str()), 0);
  std::string error;
  EXPECT_FALSE(UnprotectSecret(*value, &error));
  EXPECT_NE(error.find("secret.key"), std::string::npos) << error;
  EXPECT_NE(access(SecretKeyPath().c_str(), F_OK), 0);  // not made by a reader

  ASSERT_TRUE(ProtectSecret("new key"));
  EXPECT_FALSE(UnprotectSecret(*value, &error));
}

TEST_F(Secrets, DamagedKeyFileIsReportedAndKept) {
  folder_.WriteFile("secret.key", "short");
  std::string error;
  EXPECT_FALSE(ProtectSecret("pw", &error));
  EXPECT_NE(error.find("32 bytes"), std::string::npos) << error;
  EXPECT_EQ(folder_.ReadFile("secret.key"), "short");
}

// Processes that start at once must agree on one key.
TEST_F(Secrets, ConcurrentFirstUseMakesOneKey) {
  std::vector<std::thread> threads;
  std::vector<std::optional<std::string>> values(8);
  for (auto& v : values) threads.emplace_back([&v] { v = ProtectSecret("same"); });
  for (auto& t : threads) t.join();
  for (const auto& v : values) {
    ASSERT_TRUE(v);
    EXPECT_EQ(UnprotectSecret(*v), "same");
  }
}

struct HelperRun {
  int code;
  std::string out, err;
};

HelperRun Helper(const std::vector<std::string>& args, const std::string& input, const wtest::TempProgramFolder& folder) {
  folder.WriteFile("stdin.txt", input);
  std::string exe = std::string(std::getenv("WATTLORE_TEST_BIN")) + "/WattloreProtect";
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(folder.File("stdin.txt").c_str(), O_RDONLY);
    int out = open(folder.File("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(folder.File("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{exe.data()};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int code = wtest::WaitChild(pid);
  return {code, folder.ReadFile("stdout.txt"), folder.ReadFile("stderr.txt")};
}

TEST_F(Secrets, HelperPrintsTheProtectedForm) {
  HelperRun r = Helper({}, "hunter2\n", folder_);
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  EXPECT_EQ(UnprotectSecret(r.out.substr(0, r.out.size() - 1)), "hunter2");
  EXPECT_EQ((r.out + r.err).find("hunter2"), std::string::npos);
}

TEST_F(Secrets, HelperWritesTheIniKeyAndKeepsTheRest) {
  folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=wattlore\r\nDB_PASS=old\r\n");
  HelperRun r = Helper({"DATABASE", "DB_PASS"}, "s3cret\r\n", folder_);
  ASSERT_EQ(r.code, 0) << r.err;
  std::string ini = folder_.File("WattloreSE.ini");
  EXPECT_EQ(vxp::ini::ReadString(ini, "DATABASE", "DB_NAME"), "wattlore");
  std::string stored = vxp::ini::ReadString(ini, "DATABASE", "DB_PASS");
  EXPECT_TRUE(IsProtectedSecret(stored));
  EXPECT_EQ(UnprotectSecret(stored), "s3cret");
  EXPECT_EQ((r.out + r.err).find("s3cret"), std::string::npos);
}

TEST_F(Secrets, HelperRefusesEmptyInputAndBadArguments) {
  folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_PASS=old\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int code;
  };
  const Case cases[] = {
      {{"DATABASE", "DB_PASS"}, "", 1},
      {{"DATABASE", "DB_PASS"}, "\n", 1},
      {{"DATABASE"}, "pw\n", 2},
      {{"a", "b", "c"}, "pw\n", 2},
  };
  for (const Case& c : cases) {
    HelperRun r = Helper(c.args, c.input, folder_);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_EQ(vxp::ini::ReadString(folder_.File("WattloreSE.ini"), "DATABASE", "DB_PASS"), "old");
}

}  // namespace
