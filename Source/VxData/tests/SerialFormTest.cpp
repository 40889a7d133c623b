// The archive and flat forms are formats other processes and stored files read: the
// bytes are checked as they stand.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "VxData.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using datatest::Archive;
using datatest::Bytes;
using datatest::Flat;
using datatest::Hex;

struct GoldenCase {
  const char* name;
  CVxkData item;
  const char* archive;
  const char* flat;
};

std::vector<GoldenCase> GoldenCases() {
  const BYTE bytes[] = {0x00, 0xFF, 0x10};
  return {
      {"text abc", CVxkData("abc", 0x12345678), "78 56 34 12 11 04 00 61 62 63",
       "AA 55 78 56 34 12 11 04 00 61 62 63 00 55 AA"},
      {"empty item", CVxkData(), "00 00 00 00 13 08 00", "AA 55 00 00 00 00 13 08 00 00 00 00 00 00 00 00 00 55 AA"},
      {"char", CVxkData(char(-2), 1), "01 00 00 00 01 01 00 FE", "AA 55 01 00 00 00 01 01 00 FE 55 AA"},
      {"WORD", CVxkData(WORD(0x1234), 2), "02 00 00 00 04 02 00 34 12", "AA 55 02 00 00 00 04 02 00 34 12 55 AA"},
      {"long", CVxkData(-2L, 0xF1080), "80 10 0F 00 07 04 00 FE FF FF FF",
       "AA 55 80 10 0F 00 07 04 00 FE FF FF FF 55 AA"},
      {"DWORD", CVxkData(0x01020304ul, 3), "03 00 00 00 08 04 00 04 03 02 01",
       "AA 55 03 00 00 00 08 04 00 04 03 02 01 55 AA"},
      {"float", CVxkData(1.0f, 4), "04 00 00 00 09 04 00 00 00 80 3F", "AA 55 04 00 00 00 09 04 00 00 00 80 3F 55 AA"},
      {"double", CVxkData(-2.0, 5), "05 00 00 00 10 08 00 00 00 00 00 00 00 00 C0",
       "AA 55 05 00 00 00 10 08 00 00 00 00 00 00 00 00 C0 55 AA"},
      {"buffer", CVxkData(bytes, 3, 6), "06 00 00 00 12 03 00 00 FF 10", "AA 55 06 00 00 00 12 03 00 00 FF 10 55 AA"},
      {"empty text", CVxkData("", 7), "07 00 00 00 11 01 00", "AA 55 07 00 00 00 11 01 00 00 55 AA"},
  };
}

TEST(SerialFormTest, ItemsInBothFormsAndBack) {
  for (const auto& c : GoldenCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(Archive(c.item)), c.archive);
    EXPECT_EQ(Hex(Flat(c.item)), c.flat);

    std::vector<BYTE> a = Bytes(c.archive);
    CVxkData fromArchive("previous value", 99);
    CArchive in(a.data(), a.size());
    fromArchive.Serialize(in);
    ASSERT_FALSE(in.IsFailed());
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(Hex(Archive(fromArchive)), c.archive);
    a.push_back(0xEE);  // what follows is not the item's
    EXPECT_EQ(CVxkData::ArchiveLength(a.data(), a.size()), a.size() - 1);

    std::vector<BYTE> f = Bytes(c.flat);
    CVxkData fromFlat(3.5, 98);
    EXPECT_EQ(fromFlat.SetSerializeData(f.data(), static_cast<int>(f.size())), static_cast<int>(f.size()));
    EXPECT_EQ(Hex(Flat(fromFlat)), c.flat);
  }
}

TEST(SerialFormTest, GroupInBothForms) {
  CVxkDataGroup group;
  group.Add(0L, 0xF1080);
  group.Add("abc", 0x00561005);
  EXPECT_EQ(Hex(Archive(group)),
            "02 00 00 00 "
            "80 10 0F 00 07 04 00 00 00 00 00 "
            "05 10 56 00 11 04 00 61 62 63");
  BYTE flat[64];
  ASSERT_EQ(group.GetSerializeData(flat, sizeof flat), 30);
  EXPECT_EQ(Hex(flat, 30),
            "AA 55 80 10 0F 00 07 04 00 00 00 00 00 55 AA "
            "AA 55 05 10 56 00 11 04 00 61 62 63 00 55 AA");

  std::vector<BYTE> a = Archive(group);
  CVxkDataGroup back;
  back.Add(1, 1);  // reading first empties the group
  CArchive in(a.data(), a.size());
  back.Serialize(in);
  ASSERT_FALSE(in.IsFailed());
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back.GetIndex(0x00561005), 1);
  EXPECT_STREQ(back[0x00561005].Get_string(), "abc");

  CVxkDataGroup fromFlat;
  EXPECT_EQ(fromFlat.SetSerializeData(flat, 30), 30);
  EXPECT_EQ(Hex(Archive(fromFlat)), Hex(a));
}

// A group's form is its count and its items' forms, whether it is written into a
// growing archive, a fixed buffer with room to spare or one of exactly its length; a
// buffer one byte short fails.
TEST(SerialFormTest, GroupFormIsItsItemsFormsWhereverItIsWritten) {
  CVxkDataGroup group;
  std::string want;
  int count = 0;
  for (const auto& c : GoldenCases()) {
    if (c.item.GetType() == RD_UNKNOWN) continue;  // a group takes no empty item
    group.Add(c.item);
    want += std::string(" ") + c.archive;
    ++count;
  }
  want = Hex(std::vector<BYTE>{BYTE(count), 0, 0, 0}) + want;
  ASSERT_EQ(Hex(Archive(group)), want);
  const size_t length = Bytes(want).size();
  for (size_t room : {length + 64, length + 1, length, length - 1}) {
    SCOPED_TRACE(room);
    std::vector<BYTE> buffer(room, 0xEE);
    CArchive out(CArchive::store, buffer.data(), buffer.size());
    group.Serialize(out);
    if (room < length) {
      EXPECT_TRUE(out.IsFailed());
      continue;
    }
    ASSERT_FALSE(out.IsFailed());
    ASSERT_EQ(out.GetPosition(), length);
    EXPECT_EQ(Hex(buffer.data(), length), want);
  }
}

TEST(SerialFormTest, ArchiveLengthFromTheHeadsAlone) {
  CVxkDataGroup group;
  for (const GoldenCase& c : GoldenCases()) group.Add(c.item);
  group.Add(CVxkData(static_cast<const BYTE*>(nullptr), 0, 99));  // a buffer of no bytes
  std::vector<BYTE> a = Archive(group);
  const size_t length = a.size();
  a.insert(a.end(), {0xEE, 0xEE, 0xEE});  // what follows is not the group's
  EXPECT_EQ(CVxkDataGroup::ArchiveLength(a.data(), a.size()), length);
  EXPECT_EQ(CVxkDataGroup::ArchiveLength(a.data(), length - 1), 0u);
  const std::vector<BYTE> empty = Archive(CVxkDataGroup());
  EXPECT_EQ(CVxkDataGroup::ArchiveLength(empty.data(), empty.size()), 4u);
}

struct BytesCase {
  const char* name;
  const char* bytes;
};

TEST(SerialFormTest, ArchiveReaderRefusesUnsoundBytes) {
  const BytesCase cases[] = {
      // A text of length 0 cannot exist; it must not read 65535 bytes.
      {"text of length 0", "01 00 00 00 11 00 00 61 62 63"},
      {"text longer than the input", "01 00 00 00 11 05 00 61 62"},
      {"buffer longer than the input", "01 00 00 00 12 FF FF 00"},
      {"scalar cut short", "01 00 00 00 05 04 00 01 02"},
      {"head cut short", "01 00 00 00 05 04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> b = Bytes(c.bytes);
    CVxkData item("kept", 42);
    CArchive in(b.data(), b.size());
    item.Serialize(in);
    EXPECT_TRUE(in.IsFailed());
    EXPECT_EQ(item.GetID(), 42u);
    EXPECT_STREQ(item.Get_string(), "kept");
    EXPECT_EQ(CVxkData::ArchiveLength(b.data(), b.size()), 0u);
  }
}

TEST(SerialFormTest, GroupArchiveReaderFailsWhole) {
  const BytesCase cases[] = {
      // 2 items announced, 7 bytes left: no room for the second head.
      {"count larger than the bytes can hold", "02 00 00 00 01 00 00 00 13 08 00"},
      {"huge count", "FF FF FF FF 01 00 00 00 13 08 00"},
      {"second item cut short", "02 00 00 00 01 00 00 00 13 08 00 02 00 00 00 05 04 00 01 02"},
      {"count cut short", "02 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> b = Bytes(c.bytes);
    CVxkDataGroup group;
    group.Add(5, 5);
    CArchive in(b.data(), b.size());
    group.Serialize(in);
    EXPECT_TRUE(in.IsFailed());
    EXPECT_EQ(group.GetSize(), 0);
    EXPECT_EQ(group.GetIndex(1), -1);
    EXPECT_EQ(CVxkDataGroup::ArchiveLength(b.data(), b.size()), 0u);
  }
}

TEST(SerialFormTest, ArchiveWithARepeatedIDKeepsBothItems) {
  std::vector<BYTE> b = Bytes(
      "03 00 00 00 "
      "07 00 00 00 05 04 00 01 00 00 00 "
      "08 00 00 00 05 04 00 02 00 00 00 "
      "07 00 00 00 05 04 00 03 00 00 00");
  CVxkDataGroup group;
  CArchive in(b.data(), b.size());
  group.Serialize(in);
  ASSERT_FALSE(in.IsFailed());
  ASSERT_EQ(group.GetSize(), 3);
  EXPECT_EQ(group.GetIndex(7), 2);
  EXPECT_EQ(group[7].Get_int(), 3);
  EXPECT_EQ(group.GetAt(0).Get_int(), 1);
  // Removing the earlier one leaves the index naming the later one at its new place.
  group.RemoveAt(0);
  EXPECT_EQ(group.GetIndex(7), 1);
  EXPECT_EQ(group.GetIndex(8), 0);
}

TEST(SerialFormTest, ArchiveItemOfUnusedTypeReadsNoValue) {
  std::vector<BYTE> b = Bytes("02 00 00 00 01 00 00 00 0C 04 00 02 00 00 00 05 04 00 09 00 00 00");
  CVxkDataGroup group;
  wtest::WatchCapture watch;
  CArchive in(b.data(), b.size());
  group.Serialize(in);
  ASSERT_FALSE(in.IsFailed());
  EXPECT_TRUE(watch.Reported());
  ASSERT_EQ(group.GetSize(), 2);
  EXPECT_EQ(group.GetAt(0).GetType(), 12);
  EXPECT_EQ(group[2].Get_int(), 9);
}

TEST(SerialFormTest, FlatReaderResults) {
  struct Case {
    const char* name;
    const char* bytes;
    int result;
    const char* line;  // watch text expected, or null
  };
  const Case cases[] = {
      {"wrong head", "AA 56 01 00 00 00 05 04 00 01 00 00 00 55 AA", 0, "头无效"},
      {"wrong end mark", "AA 55 01 00 00 00 05 04 00 01 00 00 00 55 AB", 2, "结束标志不正确"},
      {"too short for its length", "AA 55 01 00 00 00 05 04 00 01 00 00 00 55", 2, "长度不足"},
      {"too short for a head", "AA 55 01 00", 2, "长度不足"},
      {"scalar longer than its value", "AA 55 01 00 00 00 05 09 00 01 02 03 04 05 06 07 08 09 55 AA", 2,
       "数据长度不正确"},
      {"unused type code", "AA 55 01 00 00 00 0C 04 00 01 00 00 00 55 AA", 2, "-----WATCH_ERROR_BEGIN-----"},
      {"type code 0", "AA 55 01 00 00 00 00 04 00 01 00 00 00 55 AA", 2, "-----WATCH_ERROR_BEGIN-----"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> b = Bytes(c.bytes);
    CVxkData item("kept", 42);
    wtest::WatchCapture watch;
    EXPECT_EQ(item.SetSerializeData(b.data(), static_cast<int>(b.size())), c.result);
    EXPECT_TRUE(watch.Contains(c.line));
    EXPECT_EQ(item.GetID(), 42u);
    EXPECT_STREQ(item.Get_string(), "kept");
  }
}

TEST(SerialFormTest, FlatReaderTakesWhatFits) {
  struct Case {
    const char* name;
    const char* bytes;
    BYTE type;
    WORD length;
    std::string text;  // for text items
    int value;         // for scalars
  };
  const Case cases[] = {
      {"text ends at its first NUL", "AA 55 01 00 00 00 11 05 00 61 00 62 63 00 55 AA", RD_string, 2, "a", 0},
      {"text without a NUL ends with the bytes", "AA 55 01 00 00 00 11 02 00 61 62 55 AA", RD_string, 3, "ab", 0},
      {"text of length 0", "AA 55 01 00 00 00 11 00 00 55 AA", RD_string, 1, "", 0},
      {"short scalar", "AA 55 01 00 00 00 05 01 00 7F 55 AA", RD_int, 1, "", 0x7F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> b = Bytes(c.bytes);
    CVxkData item;
    EXPECT_EQ(item.SetSerializeData(b.data(), static_cast<int>(b.size())), static_cast<int>(b.size()));
    EXPECT_EQ(item.GetType(), c.type);
    EXPECT_EQ(item.GetLength(), c.length);
    if (c.type == RD_string)
      EXPECT_EQ(item.Get_string(), c.text);
    else
      EXPECT_EQ(item.Get_int(), c.value);
  }
}

TEST(SerialFormTest, FlatWriterNeedsRoomForTheWholeItem) {
  CVxkData item("abc", 1);
  BYTE out[15];
  wtest::WatchCapture watch;
  EXPECT_EQ(item.GetSerializeData(out, 14), 0);
  EXPECT_TRUE(watch.Contains("GetSerializeData 提供的缓冲区不足与存放数据,传入： 14实际需求：15"));

  // A group keeps the items that fit, in order, and tries every one.
  CVxkDataGroup group;
  group.Add(1, 1);                             // 15 bytes
  group.Add(std::string(40, 'x').c_str(), 2);  // 52 bytes
  group.Add(BYTE(3), 3);                       // 12 bytes
  BYTE buf[30];
  ASSERT_EQ(group.GetSerializeData(buf, sizeof buf), 27);
  CVxkDataGroup back;
  EXPECT_EQ(back.SetSerializeData(buf, 27), 27);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back.GetID(0), 1u);
  EXPECT_EQ(back.GetID(1), 3u);
}

TEST(SerialFormTest, FlatGroupReaderStepsAndMerges) {
  // id 0 is skipped, a repeated id replaces, and a broken item stops the reading two
  // bytes into it.
  std::vector<BYTE> b = Bytes(
      "AA 55 00 00 00 00 05 04 00 01 00 00 00 55 AA "
      "AA 55 05 00 00 00 05 04 00 02 00 00 00 55 AA "
      "AA 55 05 00 00 00 05 04 00 03 00 00 00 55 AA "
      "AA 55 06 00 00 00 05 04 00 04 00 00 00 00 00 "
      "AA 55 07 00 00 00 05 04 00 05 00 00 00 55 AA");
  CVxkDataGroup group;
  group.Add("old", 9);  // flat reading adds to what is there
  EXPECT_EQ(group.SetSerializeData(b.data(), static_cast<int>(b.size())), 47);
  ASSERT_EQ(group.GetSize(), 2);
  EXPECT_EQ(group.GetIndex(9), 0);
  EXPECT_EQ(group[5].Get_int(), 3);
  EXPECT_EQ(group.GetIndex(6), -1);
}

// Random, cut and corrupted inputs: the readers stay inside the bytes (the sanitizers
// see every stray access) and whatever they accept writes and reads back the same.
TEST(SerialFormTest, RandomAndCorruptedInputs) {
  std::mt19937 rng(20040601);
  CVxkDataGroup sample;
  const BYTE raw[] = {0xAA, 0x55, 0x55, 0xAA, 0};
  sample.Add("text", 1);
  sample.Add(raw, 5, 2);
  sample.Add(-1.5, 3);
  sample.Add(7L, 4);
  sample.Add(char(-1), 5);
  std::vector<BYTE> archive = Archive(sample);
  std::vector<BYTE> flat(256);
  flat.resize(static_cast<size_t>(sample.GetSerializeData(flat.data(), static_cast<int>(flat.size()))));

  auto mutate = [&](std::vector<BYTE> v) {
    switch (rng() % 4) {
      case 0:  // random bytes
        v.resize(rng() % 64);
        for (auto& x : v) x = static_cast<BYTE>(rng());
        break;
      case 1:  // cut
        v.resize(rng() % (v.size() + 1));
        break;
      default:  // flipped bytes
        for (int i = 0, n = 1 + static_cast<int>(rng() % 4); i < n && !v.empty(); ++i)
          v[rng() % v.size()] = static_cast<BYTE>(rng());
    }
    return v;
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<BYTE> a = mutate(archive);
    CVxkDataGroup g;
    CArchive in(a.data(), a.size());
    g.Serialize(in);
    ASSERT_LE(in.GetPosition(), a.size());
    // The length found from the heads is what a whole read takes.
    ASSERT_EQ(CVxkDataGroup::ArchiveLength(a.data(), a.size()), in.IsFailed() ? 0 : in.GetPosition());
    if (!in.IsFailed()) {
      std::vector<BYTE> again = Archive(g);
      CVxkDataGroup g2;
      CArchive in2(again.data(), again.size());
      g2.Serialize(in2);
      ASSERT_FALSE(in2.IsFailed());
      ASSERT_EQ(Hex(Archive(g2)), Hex(again));
    }

    std::vector<BYTE> f = mutate(flat);
    CVxkDataGroup h;
    int used = h.SetSerializeData(f.data(), static_cast<int>(f.size()));
    ASSERT_GE(used, 0);
    ASSERT_LE(used, static_cast<int>(f.size()));
    std::vector<BYTE> out(4096);
    out.resize(static_cast<size_t>(h.GetSerializeData(out.data(), static_cast<int>(out.size()))));
    CVxkDataGroup h2;
    ASSERT_EQ(h2.SetSerializeData(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
    ASSERT_EQ(h2.GetSize(), h.GetSize());
  }
}

}  // namespace
