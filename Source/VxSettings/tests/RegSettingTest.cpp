#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "VxPlatform/Registry.h"
#include "VxSettings/RegSetting.h"
#include "WattloreTesting/SchemaDatabase.h"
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

TEST(ChannelSize, TheLargerOfTheConfiguredSizeAndWhatTheAdaptersNeed) {
  const struct {
    int msgSize, devMax;
    long long adapterSlots;
    int want;
  } cases[] = {
      {40, 25, 0, 1000},          {40, 25, 1000, 1000},
      {40, 25, 1001, 1001},       {40, 3000, 5000, 120000},
      {0, 25, 0, 1024},           {-1, 25, 500, 1024},
      {40000, 70000, 0, 1024},    // the product overflows an int
      {40, 25, 1LL << 40, 1 << 20},  // bounded
      {2000, 1000, 1LL << 40, 2000000},  // a configured size above the bound stays
  };
  for (const auto& c : cases)
    EXPECT_EQ(CRegSetting::ChannelSize(c.msgSize, c.devMax, c.adapterSlots), c.want)
        << c.msgSize << " x " << c.devMax << ", " << c.adapterSlots;
}

TEST_F(ProgramFolderTest, ChannelSizeCoversTheLiveAdaptersOfTheDatabase) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, data, wtest::SchemaDatabase::kSchema);
  // The test's own dictionary and definitions in place of the installation's.
  std::string sql =
      "DELETE FROM t_warncond; DELETE FROM t_warndefine; DELETE FROM t_param;"
      "INSERT INTO t_ambrel (ab_id, ab_t_id, ab_enable, ab_delflag) VALUES"
      " (1, 1, 1, 0), (2, 1, 1, 0), (3, 1, 1, 0), (4, 1, 0, 0), (5, 1, 1, 1), (6, 2, 1, 0);"
      // Type 1: three values (one id both a rating and a measurement, one in two history
      // tables), and a row that is no value; type 2: 60 values.
      "INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id) VALUES"
      " (1, 1, 6, 1, 1), (2, 3, 6, 1, 1), (3, 1, 5, 1, 1), (4, 1, 6, 1, 2), (5, 9, 7, 1, 1)";
  for (int i = 1; i <= 60; ++i) sql += ", (" + std::to_string(100 + i) + ", " + std::to_string(i) + ", 6, 2, 3)";
  sql += ";INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, dt_id) VALUES"
         " (1, 1, 1, 1), (2, 2, 1, 1), (3, 3, 1, 1), (4, 4, 1, 1), (5, 5, 1, 1), (6, 5, 1, 2);"
         "INSERT INTO t_area (a_id, a_name) VALUES (3001, 'Hall')";
  ASSERT_EQ(data.Execute(sql), "");
  const std::string database = "[DATABASE]\r\nDB_NAME=" + data.Name() + "\r\nDB_HOST=" + server.Server() +
                               "\r\nDB_USER=" + server.user + "\r\nDB_PASS=" + server.password + "\r\n";
  // Type 1: max(40, 3 values + 8 record items) + 5 alarm states + link state and count,
  // for three live adapters; type 2: 60 + 8 + 2; two areas.
  const int adapters = 3 * (40 + 5 + 2) + (60 + 8 + 2) + 2;
  const struct {
    bool configured;
    const char* devMax;
    int want;
  } cases[] = {
      {true, "2", adapters},
      {true, "25", 1000},  // the configured size is larger
      {false, "2", 80},    // no database: the configured size
  };
  for (const auto& c : cases) {
    folder_.WriteFile("WattloreSE.ini", c.configured ? database : "");
    ASSERT_TRUE(reg::WriteString(reg::kSuiteKey, "DevMax", c.devMax));
    EXPECT_EQ(CRegSetting().GetChannelSize(), c.want) << c.configured << " " << c.devMax;
  }
}

}  // namespace
