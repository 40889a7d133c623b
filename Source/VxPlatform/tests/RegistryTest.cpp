#include <gtest/gtest.h>

#include "VxPlatform/Registry.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using wtest::ProgramFolderTest;
namespace reg = vxp::reg;

TEST_F(ProgramFolderTest, RegistryValuesRoundTrip) {
  EXPECT_FALSE(reg::KeyExists(reg::kSuiteKey));
  EXPECT_FALSE(reg::ReadString(reg::kSuiteKey, "ServiceMsgName"));
  ASSERT_TRUE(reg::WriteString(reg::kSuiteKey, "ServiceMsgName", "Wattlore2004"));
  ASSERT_TRUE(reg::WriteDword(reg::kSuiteKey, "Count", 0xDEADBEEF));
  EXPECT_TRUE(reg::KeyExists("hkey_local_machine\\software\\orvane\\wattlore2004"));
  EXPECT_EQ(reg::ReadString(reg::kSuiteKey, "servicemsgname"), "Wattlore2004");
  EXPECT_EQ(reg::ReadDword(reg::kSuiteKey, "Count"), 0xDEADBEEFu);
  EXPECT_EQ(reg::ReadString(reg::kSuiteKey, "Count"), "3735928559");
  EXPECT_FALSE(reg::ReadDword(reg::kSuiteKey, "ServiceMsgName"));  // text is not a DWORD
  EXPECT_NE(folder_.ReadFile("registry.ini").find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Wattlore2004]"),
            std::string::npos);
  ASSERT_TRUE(reg::DeleteValue(reg::kSuiteKey, "Count"));
  EXPECT_FALSE(reg::ReadValue(reg::kSuiteKey, "Count"));
}

TEST_F(ProgramFolderTest, RegistryTextsThatLookTaggedOrPadded) {
  for (const char* text : {"dword:00000001", "sz:x", "  padded ", "\"quoted\"", ""}) {
    ASSERT_TRUE(reg::WriteString(reg::kSuiteKey, "V", text));
    auto v = reg::ReadValue(reg::kSuiteKey, "V");
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(v->type, reg::Type::String) << text;
    EXPECT_EQ(v->text, text);
  }
}

}  // namespace
