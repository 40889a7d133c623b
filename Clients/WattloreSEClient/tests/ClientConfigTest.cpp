#include <gtest/gtest.h>

#include "ClientConfig.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxPlatform/Profile.h"
#include "VxSecret/VxSecret.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

const auto* const kWatchLevels =
    ::testing::AddGlobalTestEnvironment(new wtest::WatchLevelEnvironment({CLIENT_MODULE}, 100));

class ClientConfigTest : public wtest::ProgramFolderTest {
 protected:
  std::string ini_ = folder_.File("WattloreSEClient.ini");
};

TEST_F(ClientConfigTest, DefaultsOfAnEmptyFile) {
  vxp::ini::WriteString(ini_, "Server", "UPSServ_Count", "2");
  CClientConfig c = LoadClientConfig(ini_);
  EXPECT_EQ(c.serverIp, "192.168.0.1");
  EXPECT_EQ(c.adapters, (std::vector<std::string>{"192.168.0.2", "192.168.0.3"}));
  EXPECT_EQ(c.code, "MAPLEKIT");
  EXPECT_EQ(c.managed, 0);
  EXPECT_EQ(c.isAcFailed, 1);
  EXPECT_EQ(c.isBatLow, 1);
  EXPECT_EQ(c.isUpsTurnoff, 0);
  EXPECT_EQ(c.acDelay, 60);
  EXPECT_EQ(c.actType, 0);
  EXPECT_EQ(c.autoSave, 1);
}

TEST_F(ClientConfigTest, CodeInClearOrProtectedForm) {
  auto protectedCode = ProtectSecret("S3cretCode");
  ASSERT_TRUE(protectedCode);
  std::string damaged = *protectedCode;
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  const struct {
    const char* name;
    std::string stored;
    std::string code;
    size_t watchLines;
  } cases[] = {
      {"clear", "PLAINCODE", "PLAINCODE", 0},
      {"protected", *protectedCode, "S3cretCode", 0},
      {"damaged", damaged, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wtest::WatchCapture watch;
    vxp::ini::WriteString(ini_, "Server", "CODE", c.stored);
    EXPECT_EQ(LoadClientConfig(ini_).code, c.code);
    EXPECT_EQ(watch.Count("CODE"), c.watchLines);
    for (const auto& line : watch.Lines()) EXPECT_EQ(line.find("S3cretCode"), std::string::npos);
  }
}

TEST_F(ClientConfigTest, CrisisSectionInTheReceiversSpelling) {
  CClientConfig c;
  c.managed = 1;
  c.isAcFailed = 0;
  c.acDelay = 2147483647;
  c.autoSave = 0x101;  // stored as a byte
  vxp::ini::WriteString(ini_, "CRISISMANAGE", "IsAcFailed", "1");
  std::string error;
  ASSERT_TRUE(SaveCrisisSection(ini_, c, &error)) << error;
  // One entry whatever its case; read back by the window's spelling.
  EXPECT_EQ(vxp::ini::Keys(ini_, "CRISISMANAGE"),
            (std::vector<std::string>{"IsACFailed", "ManagedMode", "IsBatLow", "IsUpsTurnoff", "ACDelayTime",
                                      "BatDelayTime", "UpsOffDelayTime", "ACTTYPE", "IsAutoSave"}));
  CClientConfig back = LoadClientConfig(ini_);
  EXPECT_EQ(back.isAcFailed, 0);
  EXPECT_EQ(back.acDelay, 2147483647);
  EXPECT_EQ(back.autoSave, 1);
  EXPECT_EQ(back.managed, 1);
}

TEST_F(ClientConfigTest, SettingsGroupHoldsTheNineIdsOnce) {
  CVxkDataGroup g = SettingsGroup(CClientConfig{});
  ASSERT_EQ(size_t(g.GetSize()), SettingsIds().size());
  for (UINT id : SettingsIds()) EXPECT_GE(g.GetIndex(id), 0) << std::hex << id;
  EXPECT_EQ(g[MSGID_CRISIS_AC_DELAY].GetType(), RD_UINT);
  EXPECT_EQ(g[MSGID_CRISIS_MANAGED].GetType(), RD_int);
}

}  // namespace
