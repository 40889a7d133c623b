#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "ProbeKeys.h"
#include "WattloreTesting/TestSupport.h"

namespace {

// Invented keys: nothing here is a key any device knows.
constexpr char kFrameHex[] = "00112233445566778899AABBCCDDEEFF";
constexpr char kContainerHex[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

std::string KeyFile(const std::string& frame, const std::string& container) {
  std::string text = "[KEYS]\n";
  if (!frame.empty()) text += "FrameKey=" + frame + "\n";
  if (!container.empty()) text += "ContainerKey=" + container + "\n";
  return text;
}

class ProbeKeysTest : public wtest::ProgramFolderTest {};

TEST_F(ProbeKeysTest, AcceptsOnlyAPrivateRegularFileWithTwoWellFormedKeys) {
  struct Case {
    const char* name;
    std::string content;
    mode_t mode;
    bool link;
    bool ok;
    const char* reasonPart;
  };
  const std::string good = KeyFile(kFrameHex, kContainerHex);
  const Case cases[] = {
      {"good, 0600", good, 0600, false, true, ""},
      {"good, 0640", good, 0640, false, true, ""},
      {"group may write", good, 0660, false, false, "mode"},
      {"others may read", good, 0644, false, false, "mode"},
      {"others may write", good, 0602, false, false, "mode"},
      {"frame key missing", KeyFile("", kContainerHex), 0600, false, false, "FrameKey is missing"},
      {"container key missing", KeyFile(kFrameHex, ""), 0600, false, false, "ContainerKey is missing"},
      {"31 digits", KeyFile(std::string(kFrameHex).substr(1), kContainerHex), 0600, false, false, "FrameKey is not"},
      {"33 digits", KeyFile(kFrameHex, std::string(kContainerHex) + "0"), 0600, false, false, "ContainerKey is not"},
      {"non-hex digit", KeyFile("0011223344556677889GAABBCCDDEEFF", kContainerHex), 0600, false, false, "FrameKey is not"},
      {"symbolic link to a good file", good, 0600, true, false, "symbolic link"},
  };
  const std::string path = folder_.File(probe::kProbeKeysFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(path.c_str());
    unlink((path + ".real").c_str());
    if (c.link) {
      folder_.WriteFile("ProbeKeys.ini.real", c.content);
      chmod((path + ".real").c_str(), c.mode);
      ASSERT_EQ(symlink((path + ".real").c_str(), path.c_str()), 0);
    } else {
      folder_.WriteFile(probe::kProbeKeysFile, c.content);
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    }
    probe::ProbeKeys keys;
    std::memset(keys.frameKey, 0x55, 16);
    std::string reason;
    EXPECT_EQ(probe::LoadProbeKeys(keys, reason, folder_.Path()), c.ok ? 1 : 0);
    if (c.ok) {
      const uint8_t frame[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
      const uint8_t container[16] = {0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78,
                                     0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0};
      EXPECT_EQ(std::memcmp(keys.frameKey, frame, 16), 0);
      EXPECT_EQ(std::memcmp(keys.containerKey, container, 16), 0);
      EXPECT_EQ(reason, "");
    } else {
      EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
      const uint8_t zero[16] = {};
      EXPECT_EQ(std::memcmp(keys.frameKey, zero, 16), 0) << "no half-read key is left";
      EXPECT_EQ(reason.find(kFrameHex), std::string::npos);
      EXPECT_EQ(reason.find(kContainerHex), std::string::npos);
    }
  }
}

TEST_F(ProbeKeysTest, RefusesAMissingFileAndAFolder) {
  probe::ProbeKeys keys;
  std::string reason;
  EXPECT_EQ(probe::LoadProbeKeys(keys, reason, folder_.Path()), 0);
  EXPECT_NE(reason.find("missing"), std::string::npos) << reason;

  ASSERT_EQ(mkdir(folder_.File(probe::kProbeKeysFile).c_str(), 0700), 0);
  EXPECT_EQ(probe::LoadProbeKeys(keys, reason, folder_.Path()), 0);
  EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
}

// Without a folder the keys come from the program folder.
TEST_F(ProbeKeysTest, ReadsFromTheProgramFolderByDefault) {
  folder_.WriteFile(probe::kProbeKeysFile, KeyFile(kFrameHex, kContainerHex));
  chmod(folder_.File(probe::kProbeKeysFile).c_str(), 0600);
  probe::ProbeKeys keys;
  std::string reason;
  EXPECT_EQ(probe::LoadProbeKeys(keys, reason), 1) << reason;
  EXPECT_EQ(keys.containerKey[0], 0x0f);
}

}  // namespace
