#include <gtest/gtest.h>

#include "VxSecret/VxSecret.h"
#include "VxSettings/DBSetting.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

class DBSettingTest : public wtest::ProgramFolderTest {
 protected:
  wtest::WatchCapture watch_;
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

TEST_F(DBSettingTest, ProtectedPasswords) {
  const std::string clear = "s3cret-" + std::string(60, 'p');  // longer than the clear buffer
  auto stored = ProtectSecret(clear);
  ASSERT_TRUE(stored);
  folder_.WriteFile("WattloreSE.ini", "[DATABASE]\nDB_PASS=" + *stored + "\n");
  EXPECT_EQ(GetDBPass(), clear);
  // A damaged value gives nothing, and the log names neither form.
  std::string damaged = *stored;
  damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
  folder_.WriteFile("WattloreSE.ini", "[DATABASE]\nDB_PASS=" + damaged + "\n");
  EXPECT_EQ(GetDBPass(), "");
  EXPECT_TRUE(watch_.Contains("DB_PASS cannot be unprotected"));
  for (const std::string& l : watch_.Lines()) {
    EXPECT_EQ(l.find("s3cret"), std::string::npos);
    EXPECT_EQ(l.find(damaged.substr(5, 20)), std::string::npos);
  }
}

}  // namespace
