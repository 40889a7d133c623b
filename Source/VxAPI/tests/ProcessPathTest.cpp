#include <gtest/gtest.h>
#include <dlfcn.h>

#include "VxAPI.h"
#include "WattloreTesting/TestSupport.h"

namespace {
using wtest::ProgramFolderTest;

TEST_F(ProgramFolderTest, ProcessPathAndNameSizeRules) {
  const std::string full = folder_.Path() + "VxAPI_tests";
  char buf[512];
  EXPECT_EQ(GetProcessPath(buf, sizeof buf), static_cast<int>(full.size()));
  EXPECT_EQ(std::string(buf), folder_.Path());
  EXPECT_EQ(GetProcessExeName(buf, sizeof buf), static_cast<int>(full.size()));
  EXPECT_STREQ(buf, "VxAPI_tests");
  // A buffer for the folder but not for the full path fails.
  EXPECT_EQ(GetProcessPath(buf, static_cast<int>(folder_.Path().size() + 1)), -1);
  EXPECT_EQ(GetProcessPath(buf, static_cast<int>(full.size())), -1);
  EXPECT_EQ(GetProcessPath(buf, static_cast<int>(full.size() + 1)), static_cast<int>(full.size()));
  EXPECT_EQ(GetProcessPath(nullptr, 100), -1);
  EXPECT_EQ(GetProcessPath(buf, 0), -1);
  EXPECT_EQ(GetProcessExeName(buf, 3), -1);
}

TEST(ModuleName, OfLibraryAndProgram) {
  unsetenv("WATTLORE_HOME");
  char buf[256];
  int n = GetModuleName(buf, sizeof buf, reinterpret_cast<HINSTANCE>(&InitWatch));
  EXPECT_STREQ(buf, "libVxAPI.so");
  EXPECT_EQ(n, 11);
  GetModuleName(buf, sizeof buf, nullptr);
  EXPECT_STREQ(buf, "VxAPI_tests");
  EXPECT_EQ(GetModuleName(buf, 5, reinterpret_cast<HINSTANCE>(&InitWatch)), -1);
  EXPECT_EQ(GetModuleName(nullptr, 100, nullptr), -1);
}

}  // namespace
