#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "VxPlatform/Registry.h"
#include "VxSettings/RegSetting.h"
#include "WattloreTesting/TestSupport.h"

namespace {

namespace reg = vxp::reg;
using wtest::ProgramFolderTest;

const char* kAll[] = {"MsgSize", "DevMax", "ServiceMsgName", "ClientMsgName", "CutTime", "ItinerantTime"};

void StoreAll() {
  for (const char* n : kAll) ASSERT_TRUE(reg::WriteString(reg::kSuiteKey, n, std::string("custom-") + n));
}

TEST_F(ProgramFolderTest, AnEmptyStoreGetsEveryDefault) {
  CRegSetting s;
  EXPECT_EQ(s.GetMsgSize(), 40);
  const char* want[] = {"40", "25", "Wattlore2004", "Wattlore2004_Client", "2", "2"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(reg::ReadString(reg::kSuiteKey, kAll[i]), want[i]) << kAll[i];
  EXPECT_EQ(s.GetDevMax(), 25);
  EXPECT_EQ(s.GetServiceMsgName(), "Wattlore2004");
  EXPECT_EQ(s.GetClientMsgName(), "Wattlore2004_Client");
  EXPECT_EQ(s.GetCutTime(), 2);
  EXPECT_EQ(s.GetItinerantTime(), 2);
}

TEST_F(ProgramFolderTest, StoredValues) {
  using Get = std::function<std::string(CRegSetting&)>;
  auto num = [](int (CRegSetting::*f)()) -> Get { return [f](CRegSetting& s) { return std::to_string((s.*f)()); }; };
  std::string eighty(80, 'n'), eightyOne(81, 'n');
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // nothing: the value is missing
    Get get;
    std::string result;
    std::string storedAfter;
  } cases[] = {
      {"DevMax", std::nullopt, num(&CRegSetting::GetDevMax), "25", "25"},
      {"MsgSize", "abc", num(&CRegSetting::GetMsgSize), "0", "abc"},
      {"MsgSize", "12x", num(&CRegSetting::GetMsgSize), "12", "12x"},
      {"CutTime", "5", num(&CRegSetting::GetCutTime), "5", "5"},
      {"CutTime", "12345", num(&CRegSetting::GetCutTime), "12345", "12345"},  // longer than 3 characters
      {"ItinerantTime", std::nullopt, num(&CRegSetting::GetItinerantTime), "2", "2"},
      {"ClientMsgName", eighty, &CRegSetting::GetClientMsgName, eighty, eighty},
      {"ClientMsgName", eightyOne, &CRegSetting::GetClientMsgName, "Wattlore2004_Client", "Wattlore2004_Client"},
      {"ServiceMsgName", "", &CRegSetting::GetServiceMsgName, "", ""},
  };
  for (const Case& c : cases) {
    StoreAll();
    if (c.stored)
      ASSERT_TRUE(reg::WriteString(reg::kSuiteKey, c.name, *c.stored));
    else
      ASSERT_TRUE(reg::DeleteValue(reg::kSuiteKey, c.name));
    CRegSetting s;
    EXPECT_EQ(c.get(s), c.result) << c.name;
    EXPECT_EQ(reg::ReadString(reg::kSuiteKey, c.name), c.storedAfter) << c.name;
    // Only the value read may change.
    for (const char* other : kAll) {
      if (std::string(other) != c.name) {
        EXPECT_EQ(reg::ReadString(reg::kSuiteKey, other), std::string("custom-") + other) << c.name;
      }
    }
  }
}

TEST_F(ProgramFolderTest, CreateDefaultsOverwritesEveryValue) {
  StoreAll();
  ASSERT_TRUE(reg::WriteString(reg::kSuiteKey, "Other", "kept"));
  EXPECT_TRUE(CRegSetting().CreateDefaults());
  EXPECT_EQ(reg::ReadString(reg::kSuiteKey, "ServiceMsgName"), "Wattlore2004");
  EXPECT_EQ(reg::ReadString(reg::kSuiteKey, "CutTime"), "2");
  EXPECT_EQ(reg::ReadString(reg::kSuiteKey, "Other"), "kept");
}

// A store that cannot be read is never rewritten with defaults; a reader that cannot
// write still gets the default.
TEST_F(ProgramFolderTest, AStoreThatCannotBeReadOrWrittenKeepsItsValues) {
  StoreAll();
  ASSERT_TRUE(reg::DeleteValue(reg::kSuiteKey, "DevMax"));
  std::string store = reg::StorePath();
  std::string before = wtest::ReadWholeFile(store);
  auto readAll = [] {
    CRegSetting s;
    bool ok = s.GetMsgSize() == 40 && s.GetDevMax() == 25 && s.GetServiceMsgName() == "Wattlore2004" &&
              s.GetClientMsgName() == "Wattlore2004_Client" && s.GetCutTime() == 2 && s.GetItinerantTime() == 2;
    return ok ? 0 : 1;
  };
  EXPECT_EQ(wtest::ForkWithAccess(store, false, true, readAll), 0);
  EXPECT_EQ(wtest::ReadWholeFile(store), before);
  // Readable but not writable: the stored values are read, the missing one defaults.
  EXPECT_EQ(wtest::ForkWithAccess(store, true, false,
                                  [] {
                                    CRegSetting s;
                                    return s.GetDevMax() == 25 && s.GetServiceMsgName() == "custom-ServiceMsgName" ? 0
                                                                                                                   : 1;
                                  }),
            0);
  EXPECT_EQ(wtest::ReadWholeFile(store), before);
}

}  // namespace
