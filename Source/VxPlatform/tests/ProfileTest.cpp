#include <gtest/gtest.h>

#include "VxPlatform/Profile.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using wtest::ProgramFolderTest;

const char* kIni =
    "; comment\r\n"
    "[Database]\r\n"
    "DB_NAME = wattlore \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Url=http://x/?a=1&b=2\r\n"
    "Spaces=a b  c\r\n"
    "Num=12abc\r\n"
    "Neg=-7\r\n"
    "Text=abc\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Other]\r\n"
    "DB_NAME=other\r\n";

class ProfileRead : public ProgramFolderTest {
 protected:
  void SetUp() override { folder_.WriteFile("a.ini", kIni); }
  std::string file() { return folder_.File("a.ini"); }
};

struct ReadCase {
  const char* section;
  const char* key;
  const char* def;
  DWORD size;
  const char* want;
};

TEST_F(ProfileRead, StringCases) {
  const ReadCase cases[] = {
      {"Database", "DB_NAME", "", 64, "wattlore"},
      {"DATABASE", "db_name", "", 64, "wattlore"},  // case-insensitive
      {"other", "DB_NAME", "", 64, "other"},
      {"Database", "Quoted", "", 64, "  padded  "},  // quotes removed, inner blanks kept
      {"Database", "Url", "", 64, "http://x/?a=1&b=2"},  // '=' inside the value
      {"Database", "Spaces", "", 64, "a b  c"},
      {"Database", "Missing", "fallback  ", 64, "fallback"},  // default trimmed
      {"Nowhere", "DB_NAME", "dflt", 64, "dflt"},
      {"Database", "DB_NAME", "", 4, "wat"},  // cut to the buffer
      {"Database", "DB_NAME", "", 1, ""},
      {"Database", "Empty", "dflt", 64, ""},
  };
  for (const ReadCase& c : cases) {
    char buf[64];
    memset(buf, 'X', sizeof buf);
    DWORD n = GetPrivateProfileString(c.section, c.key, c.def, buf, c.size, file().c_str());
    EXPECT_STREQ(buf, c.want) << c.section << "/" << c.key << " size " << c.size;
    EXPECT_EQ(n, strlen(c.want)) << c.section << "/" << c.key;
  }
}

TEST_F(ProfileRead, IntCases) {
  struct {
    const char* key;
    int def;
    int want;
  } cases[] = {{"Num", 5, 12}, {"Neg", 5, -7}, {"Text", 5, 0}, {"Empty", 400, 400}, {"Missing", 400, 400}};
  for (auto& c : cases)
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("Database", c.key, c.def, file().c_str())), c.want) << c.key;
}

TEST_F(ProfileRead, MissingFileGivesDefault) {
  char buf[16];
  EXPECT_EQ(GetPrivateProfileString("A", "B", "d", buf, sizeof buf, folder_.File("none.ini").c_str()), 1u);
  EXPECT_STREQ(buf, "d");
  EXPECT_EQ(GetPrivateProfileInt("A", "B", 9, folder_.File("none.ini").c_str()), 9u);
}

TEST_F(ProfileRead, RelativeNameIsInProgramFolder) {
  char buf[16];
  GetPrivateProfileString("Other", "DB_NAME", "", buf, sizeof buf, "a.ini");
  EXPECT_STREQ(buf, "other");
}

TEST_F(ProfileRead, KeyAndSectionLists) {
  char buf[256];
  DWORD n = GetPrivateProfileString("Other", nullptr, "", buf, sizeof buf, file().c_str());
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::string(buf, n + 1), std::string("DB_NAME\0", 8 + 1));
  n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, file().c_str());
  EXPECT_EQ(std::string(buf, n), std::string("Database\0Other\0", 15));
  // A cut list keeps its double NUL and reports size - 2.
  n = GetPrivateProfileString(nullptr, nullptr, "", buf, 6, file().c_str());
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(buf, 6), std::string("Data\0\0", 6));
  EXPECT_EQ(vxp::ini::Keys(file(), "database").size(), 8u);
}

// Lists cut at the buffer's end: the names A, b and Third (10 bytes with their NULs)
// as sections and as keys, in buffers around "A\0b\0" filling size - 1 and around the
// whole list filling the buffer exactly. A guard after the buffer catches an overrun.
TEST_F(ProfileRead, ListCutAtBufferEnd) {
  folder_.WriteFile("l.ini", "[A]\nk=1\n[b]\n[Third]\n[Keys]\nA=1\nb=2\nThird=3\n");
  struct Case {
    DWORD size;
    std::string want;  // all `size` bytes
    DWORD ret;
  };
  const Case cases[] = {
      {2, std::string("\0\0", 2), 0},
      {3, std::string("A\0\0", 3), 1},  // "A" fills exactly: counts as cut
      {4, std::string("A\0\0\0", 4), 2},
      {5, std::string("A\0b\0\0", 5), 3},  // "A\0b\0" fills size - 1, a name follows
      {6, std::string("A\0b\0\0\0", 6), 4},
      {10, std::string("A\0b\0Thir\0\0", 10), 8},  // one byte short of the whole list
      {11, std::string("A\0b\0Third\0\0", 11), 9},  // fits exactly: still counts as cut
      {12, std::string("A\0b\0Third\0\0\0", 12), 10},  // one to spare: the whole list
  };
  const char* sections[] = {nullptr, "keys"};
  for (const char* section : sections) {
    for (const Case& c : cases) {
      constexpr size_t kGuard = 64;
      std::vector<char> buf(c.size + kGuard, '\x5A');
      DWORD n = GetPrivateProfileString(section, nullptr, "", buf.data(), c.size, folder_.File("l.ini").c_str());
      const char* what = section ? "keys" : "sections";
      EXPECT_EQ(n, c.ret) << what << " size " << c.size;
      std::string got(buf.data(), c.size);
      // Compare up to the double NUL; bytes after it are not part of the result.
      size_t end = c.want.find(std::string("\0\0", 2)) + 2;
      EXPECT_EQ(got.substr(0, end), c.want.substr(0, end)) << what << " size " << c.size;
      EXPECT_EQ(std::string(buf.data() + c.size, kGuard), std::string(kGuard, '\x5A'))
          << what << " size " << c.size << ": written past the buffer";
    }
  }
}

TEST_F(ProfileRead, WriteKeepsOtherLinesAndLineEnds) {
  ASSERT_TRUE(WritePrivateProfileString("database", "db_name", "new", file().c_str()));
  std::string text = folder_.ReadFile("a.ini");
  EXPECT_NE(text.find("; comment\r\n[Database]\r\ndb_name=new\r\nQuoted="), std::string::npos) << text;
  EXPECT_EQ(vxp::ini::ReadString(file(), "Other", "DB_NAME"), "other");

  ASSERT_TRUE(WritePrivateProfileString("Database", "Added", "1", file().c_str()));
  text = folder_.ReadFile("a.ini");
  // A new key goes after the section's last key, before the blank separator.
  EXPECT_NE(text.find("Empty=\r\nAdded=1\r\n\r\n[Other]"), std::string::npos) << text;

  ASSERT_TRUE(WritePrivateProfileString("New", "K", "v w", file().c_str()));
  EXPECT_EQ(vxp::ini::ReadString(file(), "new", "k"), "v w");
}

TEST_F(ProfileRead, DeleteKeyAndSection) {
  ASSERT_TRUE(WritePrivateProfileString("Database", "Num", nullptr, file().c_str()));
  EXPECT_FALSE(vxp::ini::Read(file(), "Database", "Num"));
  EXPECT_TRUE(vxp::ini::Read(file(), "Database", "Neg"));
  ASSERT_TRUE(WritePrivateProfileString("Database", nullptr, nullptr, file().c_str()));
  EXPECT_FALSE(vxp::ini::Read(file(), "Database", "Neg"));
  EXPECT_EQ(vxp::ini::Sections(file()), std::vector<std::string>{"Other"});
  EXPECT_EQ(vxp::ini::ReadString(file(), "Other", "DB_NAME"), "other");
}

TEST_F(ProgramFolderTest, WriteCreatesFileWithSuiteMode) {
  std::string f = folder_.File("new.ini");
  ASSERT_TRUE(vxp::ini::WriteInt(f, "S", "K", 42));
  EXPECT_EQ(vxp::ini::ReadInt(f, "s", "k", 0), 42);
  struct stat st {};
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  // A value with a line break would add lines: refused.
  EXPECT_FALSE(vxp::ini::WriteString(f, "S", "K", "a\nb"));
}

TEST_F(ProgramFolderTest, ConcurrentWritersLoseNothing) {
  std::string f = folder_.File("c.ini");
  std::vector<pid_t> kids;
  for (int p = 0; p < 4; ++p)
    kids.push_back(wtest::ForkChild([&, p] {
      for (int i = 0; i < 20; ++i) vxp::ini::WriteInt(f, "S", "k" + std::to_string(p) + "_" + std::to_string(i), i);
      return 0;
    }));
  for (pid_t k : kids) EXPECT_EQ(wtest::WaitChild(k), 0);
  EXPECT_EQ(vxp::ini::Keys(f, "S").size(), 80u);
}

TEST_F(ProgramFolderTest, Utf8CutNeverSplitsASequence) {
  folder_.WriteFile("u.ini", "[S]\nK=a\xE4\xB8\xAD\n");  // "a" + one 3-byte character
  char buf[4];
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, sizeof buf, folder_.File("u.ini").c_str()), 1u);
  EXPECT_STREQ(buf, "a");
}

TEST_F(ProgramFolderTest, WriteNeverReplacesAFileItCannotRead) {
  std::string f = folder_.File("locked.ini");
  folder_.WriteFile("locked.ini", "[S]\nKeep=1\n");
  int rc = wtest::ForkWithAccess(f, false, true, [&] { return vxp::ini::WriteString(f, "S", "New", "2") ? 1 : 0; });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(folder_.ReadFile("locked.ini"), "[S]\nKeep=1\n");
}

}  // namespace
