#include <gtest/gtest.h>

#include <QDate>
#include <array>

#include "HistoryRecords.h"

namespace {

using wtxrecord::FormatHistoryValue;
using wtxrecord::PresenceBit;

TEST(PresenceTable, ParameterMapsToWordAndBit) {
  struct {
    int p_id, word, bit;
  } cases[] = {{1, 0, 0}, {32, 0, 31}, {33, 1, 0}, {32767, 1023, 30}, {32768, 1024, 0}, {36767, 1148, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p_id);
    std::array<int, wtxrecord::kPresenceWords> table{};
    EXPECT_FALSE(PresenceBit(table.data(), c.p_id));
    table[c.word] = static_cast<int>(1u << c.bit);
    EXPECT_TRUE(PresenceBit(table.data(), c.p_id));
    // Only that bit: its neighbours stay absent.
    EXPECT_FALSE(PresenceBit(table.data(), c.p_id + 1));
    if (c.p_id > 1 && c.p_id != 32768) {
      EXPECT_FALSE(PresenceBit(table.data(), c.p_id - 1));
    }
  }
}

TEST(PresenceTable, BitsOutsideTheTableAreAbsent) {
  std::array<int, wtxrecord::kPresenceWords> table;
  table.fill(-1);
  EXPECT_TRUE(PresenceBit(table.data(), 65535));
  EXPECT_FALSE(PresenceBit(table.data(), 65536));
  EXPECT_FALSE(PresenceBit(table.data(), 0));
  EXPECT_FALSE(PresenceBit(table.data(), -5));
  EXPECT_FALSE(PresenceBit(nullptr, 1));
}

TEST(PresenceTable, MaskWordKeepsBit31) {
  EXPECT_EQ(static_cast<unsigned>(wtxrecord::MaskWord("4294967295")), 0xFFFFFFFFu);
  EXPECT_EQ(static_cast<unsigned>(wtxrecord::MaskWord("2147483648")), 0x80000000u);
  EXPECT_EQ(wtxrecord::MaskWord("7"), 7);
  EXPECT_EQ(wtxrecord::MaskWord(""), 0);
}

TEST(HistoryValue, FormatsByFieldTypeAndFactor) {
  struct {
    const char* stored;
    int fieldType, p_id, historyType;
    float factor;
    const char* shown;
  } cases[] = {
      {"230", 3, 5, 1, 0.01f, "230"},           // integers are not scaled
      {"22050", 7, 1, 1, 0.01f, "220.50"},      // value x factor
      {"22050", 7, 1, 1, 1.0f, "22050.00"},     // no factor: 1.0
      {"", 7, 1, 1, 0.01f, "0.00"},             // a NULL column
      {"658188", 7, 3, 12, 1.0f, "0a/0b/0c"},   // battery type, parameter 3: three bytes
      {"1316376", 7, 3, 12, 0.5f, "0a/0b/0c"},  // ... of value x factor
      {"658188", 7, 3, 1, 1.0f, "658188.00"},   // other types: a number
      {"658188", 3, 3, 12, 1.0f, "658188"},     // field type 3 comes first
      {"-150", 7, 2, 12, 0.01f, "-1.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(FormatHistoryValue(c.stored, c.fieldType, c.p_id, c.historyType, c.factor), c.shown);
  }
}

TEST(HistoryValue, DayRangeCoversWholeDays) {
  EXPECT_EQ(wtxrecord::DayRange("a.h_datetime", QDate(2008, 3, 2), QDate(2008, 3, 2)),
            " ((a.h_datetime>='2008-03-02') and (a.h_datetime<='2008-03-02 23:59:59'))");
  SYSTEMTIME st{2008, 3, 0, 2, 9, 5, 3, 0};
  EXPECT_EQ(wtxrecord::StoredTime(st), "2008-03-02 09:05:03");
}

TEST(HistoryValue, FillNumbersLeavesOtherPercentSigns) {
  EXPECT_EQ(wtxrecord::FillNumbers("(Current %d/%d Page  %d records in total)", {2, 3, 60}),
            "(Current 2/3 Page  60 records in total)");
  EXPECT_EQ(wtxrecord::FillNumbers("%s 100% %d", {4}), "%s 100% 4");
}

}  // namespace
