#include <gtest/gtest.h>

#include "VxShell.h"
#include "WattloreTesting/TestSupport.h"

namespace {

TEST(FileVersion, RecordOfThisProgramAndOfALibrary) {
  CVxFileVersion v;
  // Without Open the running program is read.
  EXPECT_STREQ(v.GetFileVersion(), WATTLORE_TEST_VERSION);
  EXPECT_STREQ(v.GetProductVersion(), WATTLORE_TEST_VERSION);
  EXPECT_STREQ(v.GetProductName(), "Wattlore");
  EXPECT_NE(std::string(v.GetLegalCopyright()).find("Orvane"), std::string::npos);

  std::string lib = std::string(getenv("WATTLORE_TEST_BIN")) + "/libVxShell.so";
  CVxFileVersion l;
  ASSERT_EQ(l.Open(lib.c_str()), 1);
  EXPECT_STREQ(l.GetFileVersion(), WATTLORE_TEST_VERSION);
}

using wtest::ProgramFolderTest;

TEST_F(ProgramFolderTest, FilesWithoutARecord) {
  folder_.WriteFile("text.txt", "not a program");
  folder_.WriteFile("short.elf", std::string("\x7f" "ELF\x02\x01\x01", 7));
  std::string garbage = "\x7f" "ELF";
  garbage += '\x02';
  garbage += std::string(60, '\xff');
  folder_.WriteFile("garbage.elf", garbage);
  for (std::string f : {folder_.File("text.txt"), folder_.File("short.elf"), folder_.File("garbage.elf"),
                        folder_.File("missing"), std::string("/bin/true")}) {
    CVxFileVersion v;
    EXPECT_EQ(v.Open(f.c_str()), 0) << f;
    EXPECT_STREQ(v.GetFileVersion(), "") << f;
    EXPECT_STREQ(v.GetProductName(), "") << f;
  }
}

}  // namespace
