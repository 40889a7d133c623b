#include <gtest/gtest.h>

#include "VxPlatform/ProgramFolder.h"
#include "WattloreTesting/TestSupport.h"

namespace {
using wtest::ProgramFolderTest;

TEST(ProgramFolder, FromExecutableWithoutOverride) {
  unsetenv("WATTLORE_HOME");
  std::string folder = vxp::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(vxp::ExecutablePath(), folder + vxp::ExecutableName());
  EXPECT_EQ(vxp::ExecutableName(), "VxPlatform_tests");
}

TEST_F(ProgramFolderTest, OverrideAndRelativeNames) {
  EXPECT_EQ(vxp::ProgramFolder(), folder_.Path());
  EXPECT_EQ(vxp::ResolveInProgramFolder("logs\\a.log"), folder_.Path() + "logs/a.log");
  EXPECT_EQ(vxp::ResolveInProgramFolder("/var/log/x"), "/var/log/x");
}

TEST(ProgramFolder, Utf8Prefix) {
  const std::string s = "ab\xC3\xA9z";  // a b é z
  EXPECT_EQ(vxp::Utf8Prefix(s, 3), "ab");
  EXPECT_EQ(vxp::Utf8Prefix(s, 4), "ab\xC3\xA9");
  EXPECT_EQ(vxp::Utf8Prefix(s, 10), s);
}

}  // namespace
