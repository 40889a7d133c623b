#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "DataTestSupport.h"
#include "VxData.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using datatest::FromHead;

// Trace lines are level 100: the whole process writes VxData.dll from there.
[[maybe_unused]] auto* const kWatchEnv =
    ::testing::AddGlobalTestEnvironment(new wtest::WatchLevelEnvironment({"VxData.dll"}, WATCH_INFO));

struct ConversionCase {
  const char* name;
  std::function<CVxkData()> make;
  char c;
  BYTE by;
  short sh;
  WORD w;
  int n;
  UINT u;
  long l;
  DWORD dw;
  float f;
  double d;
  bool reports;
};

TEST(CVxkDataTest, ConversionTable) {
  const ConversionCase cases[] = {
      {"char -1", [] { return CVxkData(char(-1), 1); }, -1, 255, -1, 0xFFFF, -1, 0xFFFFFFFFu, -1, 0xFFFFFFFFu, -1.0f,
       -1.0, false},
      {"BYTE 200", [] { return CVxkData(BYTE(200), 1); }, -56, 200, 200, 200, 200, 200, 200, 200, 200.0f, 200.0, false},
      {"short -2", [] { return CVxkData(short(-2), 1); }, -2, 254, -2, 0xFFFE, -2, 0xFFFFFFFEu, -2, 0xFFFFFFFEu, -2.0f,
       -2.0, false},
      {"WORD 0xFFFF", [] { return CVxkData(WORD(0xFFFF), 1); }, -1, 255, -1, 0xFFFF, 65535, 65535, 65535, 65535,
       65535.0f, 65535.0, false},
      {"int 0x12345678", [] { return CVxkData(0x12345678, 1); }, 0x78, 0x78, 0x5678, 0x5678, 0x12345678, 0x12345678,
       0x12345678, 0x12345678, 305419896.0f, 305419896.0, false},
      {"UINT max", [] { return CVxkData(0xFFFFFFFFu, 1); }, -1, 255, -1, 0xFFFF, -1, 0xFFFFFFFFu, -1, 0xFFFFFFFFu,
       4294967295.0f, 4294967295.0, false},
      // A 64-bit long keeps its low 32 bits, as a long does on the suite's other side.
      {"long 0x1FFFFFFFF", [] { return CVxkData(0x1FFFFFFFFL, 1); }, -1, 255, -1, 0xFFFF, -1, 0xFFFFFFFFu, -1,
       0xFFFFFFFFu, -1.0f, -1.0, false},
      {"DWORD max", [] { return CVxkData(0xFFFFFFFFul, 1); }, -1, 255, -1, 0xFFFF, -1, 0xFFFFFFFFu, -1, 0xFFFFFFFFu,
       4294967295.0f, 4294967295.0, false},
      {"float 2.9", [] { return CVxkData(2.9f, 1); }, 2, 2, 2, 2, 2, 2, 2, 2, 2.9f, static_cast<double>(2.9f), false},
      {"float -2.9", [] { return CVxkData(-2.9f, 1); }, -2, 254, -2, 0xFFFE, -2, 0xFFFFFFFEu, -2, 0xFFFFFFFEu, -2.9f,
       static_cast<double>(-2.9f), false},
      {"double -123.99", [] { return CVxkData(-123.99, 1); }, -123, 133, -123, 65413, -123, 4294967173u, -123,
       4294967173u, -123.99f, -123.99, false},
      {"text", [] { return CVxkData("12", 1); }, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0, true},
      {"buffer",
       [] {
         const BYTE b[] = {1, 2};
         return CVxkData(b, 2, 1);
       },
       0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0, true},
      {"empty", [] { return CVxkData(); }, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0, false},
      {"unused code 12", [] { return FromHead(1, 12, 4); }, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CVxkData item = c.make();
    wtest::WatchCapture watch;
    EXPECT_EQ(item.Get_char(), c.c);
    EXPECT_EQ(item.Get_BYTE(), c.by);
    EXPECT_EQ(item.Get_short(), c.sh);
    EXPECT_EQ(item.Get_WORD(), c.w);
    EXPECT_EQ(item.Get_int(), c.n);
    EXPECT_EQ(item.Get_UINT(), c.u);
    EXPECT_EQ(item.Get_long(), c.l);
    EXPECT_EQ(item.Get_DWORD(), c.dw);
    EXPECT_EQ(item.Get_float(), c.f);
    EXPECT_EQ(item.Get_double(), c.d);
    EXPECT_EQ(watch.Reported(), c.reports);
  }
}

TEST(CVxkDataTest, TypeAndLengthFollowTheCType) {
  struct Case {
    CVxkData item;
    BYTE type;
    WORD length;
  };
  const BYTE bytes[5] = {};
  const Case cases[] = {
      {CVxkData(char(1), 1), RD_char, 1}, {CVxkData(BYTE(1), 1), RD_BYTE, 1}, {CVxkData(short(1), 1), RD_short, 2},
      {CVxkData(WORD(1), 1), RD_WORD, 2}, {CVxkData(1, 1), RD_int, 4},        {CVxkData(1u, 1), RD_UINT, 4},
      {CVxkData(1L, 1), RD_long, 4},      {CVxkData(1ul, 1), RD_DWORD, 4},    {CVxkData(1.0f, 1), RD_float, 4},
      {CVxkData(1.0, 1), RD_double, 8},   {CVxkData("abc", 1), RD_string, 4}, {CVxkData(bytes, 5, 1), RD_Buffer, 5},
      {CVxkData(), RD_UNKNOWN, 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.item.GetType(), c.type);
    EXPECT_EQ(c.item.GetLength(), c.length) << int(c.type);
  }
  // A uint32_t is an unsigned int; the suite's DWORD needs its own way in.
  CVxkData d;
  d.Set_DWORD(uint32_t(7));
  EXPECT_EQ(d.GetType(), RD_DWORD);
  CVxkData u(uint32_t(7), 1);
  EXPECT_EQ(u.GetType(), RD_UINT);
}

TEST(CVxkDataTest, EmptinessByTypeCode) {
  EXPECT_EQ(CVxkData().IsEmpty(), 1);
  EXPECT_EQ(FromHead(1, 0, 0).IsEmpty(), 1);
  EXPECT_EQ(FromHead(1, 20, 0).IsEmpty(), 1);
  EXPECT_EQ(FromHead(1, 12, 4).IsEmpty(), 0);  // unused codes do not count as empty
  EXPECT_EQ(CVxkData(0, 1).IsEmpty(), 0);
}

TEST(CVxkDataTest, EqualityIsDecidedByTheLeftType) {
  struct Case {
    CVxkData a, b;
    int equal;
  };
  const Case cases[] = {
      {CVxkData(5, 1), CVxkData(5.7, 2), 1},
      {CVxkData(5.7, 1), CVxkData(5, 2), 0},
      {CVxkData(0.1f, 1), CVxkData(0.1, 2), 1},
      {CVxkData(0.1, 1), CVxkData(0.1f, 2), 0},
      {CVxkData(WORD(0xFFFF), 1), CVxkData(short(-1), 2), 1},
      {CVxkData(short(-1), 1), CVxkData(65535, 2), 1},
      {CVxkData(short(-1), 1), CVxkData(65534, 2), 0},
      {CVxkData("a", 1), CVxkData("a", 2), 0},
      {CVxkData(), CVxkData(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.a.GetType() << " vs " << c.b.GetType();
}

TEST(CVxkDataTest, CopiesOwnTheirTextAndBuffer) {
  CVxkData text("abc", 7);
  CVxkData copy(text);
  text.Set_string("changed");
  EXPECT_STREQ(copy.Get_string(), "abc");
  EXPECT_EQ(copy.GetID(), 7u);

  const BYTE bytes[] = {1, 2, 3};
  CVxkData buffer(bytes, 3, 8);
  CVxkData target(1.5, 9);
  target = buffer;
  buffer.Set_BYTE(0);
  BYTE out[3] = {};
  EXPECT_EQ(target.Get_Buffer(out, 3), 3);
  EXPECT_EQ(target.GetID(), 8u);
  EXPECT_EQ(std::memcmp(out, bytes, 3), 0);

  // A scalar assigned over a text frees it; the text's own bytes may feed Set_string.
  target = CVxkData(-4, 10);
  EXPECT_EQ(target.GetType(), RD_int);
  EXPECT_EQ(target.Get_int(), -4);
  text.Set_string(text.Get_string() + 2);
  EXPECT_STREQ(text.Get_string(), "anged");
  text = text;
  EXPECT_STREQ(text.Get_string(), "anged");
}

TEST(CVxkDataTest, ValueAssignmentKeepsTheID) {
  CVxkData item("abc", 0xF1080);
  item = 0L;
  EXPECT_EQ(item.GetID(), 0xF1080u);
  EXPECT_EQ(item.GetType(), RD_long);
  item = "x";
  EXPECT_EQ(item.GetType(), RD_string);
  EXPECT_EQ(item.GetLength(), 2);
  EXPECT_EQ(item.GetID(), 0xF1080u);
}

TEST(CVxkDataTest, CopyReportsOnlyTheOddSources) {
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* report;  // null: none
  };
  const Case cases[] = {
      {"copy of the empty item",
       [] {
         CVxkData e;
         CVxkData c(e);
       },
       "item.GetType()!=RD_UNKNOWN"},
      {"copy of a scalar",
       [] {
         CVxkData e(1, 1);
         CVxkData c(e);
       },
       nullptr},
      {"assign an empty buffer",
       [] {
         CVxkData empty(static_cast<const BYTE*>(nullptr), 0, 5);
         CVxkData target(3, 4);
         target = empty;
         EXPECT_EQ(target.GetID(), 4u);  // left unchanged
         EXPECT_EQ(target.Get_int(), 3);
       },
       "nLength > 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wtest::WatchCapture watch;
    c.run();
    if (c.report)
      EXPECT_TRUE(watch.Contains(c.report));
    else
      EXPECT_FALSE(watch.Reported());
  }
}

TEST(CVxkDataTest, TextAndBufferAccess) {
  CVxkData text("abc", 1);
  char out[8];
  EXPECT_EQ(text.Get_string(out, 4), 4);
  EXPECT_STREQ(out, "abc");
  {
    wtest::WatchCapture watch;
    EXPECT_EQ(text.Get_string(out, 3), -1);  // no room for the NUL
    EXPECT_EQ(text.Get_Buffer(reinterpret_cast<BYTE*>(out), 8), -1);
    EXPECT_TRUE(watch.Contains("(NULL != pBuf) && (wLength >= m_wLength) && (RD_Buffer == m_byType)"));
    EXPECT_EQ(CVxkData(1, 1).Get_string(), nullptr);
  }
  const BYTE bytes[] = {'h', 'i', 0};
  CVxkData buffer(bytes, 3, 1);
  EXPECT_STREQ(buffer.Get_string(), "hi");  // a buffer's bytes are readable as text
  EXPECT_EQ(buffer.Get_string(out, 8), -1);
}

TEST(CVxkDataTest, LongTextsAreCutWithoutSplittingCharacters) {
  std::string longText(65533, 'a');
  longText += "中";  // 3 bytes: would end at 65536
  CVxkData item(longText.c_str(), 1);
  EXPECT_EQ(item.GetLength(), 65534);  // 65533 characters and the NUL
  EXPECT_EQ(std::strlen(item.Get_string()), 65533u);
  std::string exact(65534, 'b');
  item.Set_string(exact.c_str());
  EXPECT_EQ(item.GetLength(), 65535);
}

TEST(CVxkDataTest, FormatLines) {
  const BYTE few[] = {0x01, 0xAB};
  BYTE many[21];
  for (int i = 0; i < 21; ++i) many[i] = static_cast<BYTE>(i);
  struct Case {
    CVxkData item;
    const char* line;
  };
  const Case cases[] = {
      {CVxkData(char(-3), 1), "ID=[1],type=[RD_char],value=[-3],length=[1]"},
      {CVxkData(BYTE(250), 2), "ID=[2],type=[RD_BYTE],value=[250],length=[1]"},
      {CVxkData(short(-3), 3), "ID=[3],type=[RD_short],value=[-3],length=[2]"},
      {CVxkData(WORD(65535), 4), "ID=[4],type=[RD_WORD],value=[65535],length=[2]"},
      {CVxkData(-5, 5), "ID=[5],type=[RD_int],value=[-5],length=[4]"},
      {CVxkData(4000000000u, 6), "ID=[6],type=[RD_UINT],value=[4000000000],length=[4]"},
      {CVxkData(-7L, 7), "ID=[7],type=[RD_long],value=[-7],length=[4]"},
      // A DWORD prints as the 32-bit long it is on the wire.
      {CVxkData(0xFFFFFFFFul, 8), "ID=[8],type=[RD_DWORD],value=[-1],length=[4]"},
      {CVxkData(2.5f, 9), "ID=[9],type=[RD_float],value=[2.5000],length=[4]"},
      {CVxkData(-1.0 / 3, 0xF1080), "ID=[987264],type=[RD_double],value=[-0.3333],length=[8]"},
      {CVxkData("50%s", 0xFFF00000u), "ID=[-1048576],type=[RD_string],value=[50%s],length=[5]"},
      {CVxkData(few, 2, 12), "ID=[12],type=[RD_Buffer],length=[2],buf=[01 ab ]"},
      {CVxkData(many, 21, 13),
       "ID=[13],type=[RD_Buffer],length=[21],buf=[00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 ...]"},
      {CVxkData(), "not init data "},
      {FromHead(14, 12, 4), "invalid data type"},
  };
  for (const auto& c : cases) {
    char text[256];
    EXPECT_EQ(c.item.Format(text), static_cast<int>(std::strlen(c.line)));
    EXPECT_STREQ(text, c.line);
  }
}

TEST(CVxkDataTest, CheckedFormatAndTraceAreBounded) {
  CVxkData item(std::string(1000, 'x').c_str(), 1);
  char small[16];
  EXPECT_EQ(item.Format(small, sizeof small), 15);
  EXPECT_STREQ(small, "ID=[1],type=[RD");
  CVxkData chinese("数据数据", 1);
  char cut[36];
  // "ID=[1],type=[RD_string],value=[" is 31 bytes; 4 more hold one 3-byte character.
  EXPECT_EQ(chinese.Format(cut, sizeof cut), 34);
  EXPECT_STREQ(cut, "ID=[1],type=[RD_string],value=[数");
  {
    wtest::WatchCapture watch;
    EXPECT_EQ(item.Format(nullptr), -1);
    EXPECT_EQ(item.Format(small, 0), -1);
    EXPECT_EQ(watch.Count("szText"), 2u);
  }
  wtest::WatchCapture watch;
  item.Trace();
  ASSERT_EQ(watch.Lines().size(), 1u);
  std::string line = watch.Lines()[0];
  EXPECT_EQ(line.size(), 511u);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.rfind("ID=[1],type=[RD_string],value=[xxx", 0), 0u);
}

TEST(CVxkDataTest, DataIDLayout) {
  EXPECT_EQ(VxMakeDataID(0, DATA_KIND_SYSTEM, 0x1080), 0xF1080u);
  EXPECT_EQ(VxMakeDataID(0, DATA_KIND_SYSTEM, 0x1080), 987264u);
  const UINT id = VxMakeDataID(2999, DATA_KIND_MEASURE, 0x1005);
  EXPECT_EQ(VxDataDevice(id), 2999u);
  EXPECT_EQ(VxDataKind(id), 6u);
  EXPECT_EQ(VxDataCode(id), 0x1005u);
  EXPECT_EQ(VxFormatDataID(id), "ID=[BB7-6-1005(04101)]");
  EXPECT_EQ(VxFormatDataID(VxMakeDataID(25, 4, 7)), "ID=[019-4-0007(00007)]");
}

}  // namespace
