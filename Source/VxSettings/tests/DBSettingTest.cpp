#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "VxAPI.h"
#include "VxSettings/DBSetting.h"
#include "WattloreTesting/TestSupport.h"

namespace {

class DBSettingTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    vxapi::SetDebugOutputSink([this](std::string_view s) {
      std::lock_guard<std::mutex> g(m_);
      lines_.emplace_back(s);
    });
  }
  void TearDown() override { vxapi::SetDebugOutputSink({}); }
  std::string AllLines() {
    std::lock_guard<std::mutex> g(m_);
    std::string all;
    for (const std::string& l : lines_) all += l;
    return all;
  }

 private:
  std::mutex m_;
  std::vector<std::string> lines_;
};

TEST_F(DBSettingTest, ReadsTheFourKeys) {
  folder_.WriteFile("WattloreSE.ini",
                    "[Database]\r\ndb_name=wattlore\r\nDB_HOST=127.0.0.1:3307\r\nDB_USER=wl\r\nDB_PASS=p;a=ss\r\n");
  EXPECT_EQ(GetDBName(), "wattlore");
  EXPECT_EQ(GetDBHost(), "127.0.0.1:3307");
  EXPECT_EQ(GetDBUser(), "wl");
  EXPECT_EQ(GetDBPass(), "p;a=ss");
  // Every call reads the file again.
  folder_.WriteFile("WattloreSE.ini", "[DATABASE]\nDB_NAME=" + std::string(70, 'x') + "\n");
  EXPECT_EQ(GetDBName(), std::string(63, 'x'));
  EXPECT_EQ(GetDBHost(), "");
}

TEST_F(DBSettingTest, MissingFileGivesEmptyTexts) {
  EXPECT_EQ(GetDBName() + GetDBHost() + GetDBUser() + GetDBPass(), "");
}

TEST_F(DBSettingTest, AProtectedPasswordIsRecognisedButNotYetRead) {
  std::string stored = "enc1:" + std::string(80, 'A');
  folder_.WriteFile("WattloreSE.ini", "[DATABASE]\nDB_PASS=" + stored + "\n");
  EXPECT_EQ(GetDBPass(), "");
  EXPECT_NE(AllLines().find("stored protected (enc1:)"), std::string::npos);
  EXPECT_EQ(AllLines().find(stored.substr(5)), std::string::npos);
}

}  // namespace
