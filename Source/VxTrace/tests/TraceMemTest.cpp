#include <gtest/gtest.h>

#include <string>

#include "VxTrace/VxTrace.h"

namespace {

struct DumpCase {
  const char* name;
  std::string bytes;
  UINT group, perLine;
  std::string expected;
};
void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.name; }

class TraceMemTest : public ::testing::TestWithParam<DumpCase> {};

TEST_P(TraceMemTest, DumpsAsDocumented) {
  const DumpCase& c = GetParam();
  std::string out = "stale";
  int n = CVxTrace::TraceMem(out, c.bytes.data(), static_cast<UINT>(c.bytes.size()), c.group, c.perLine);
  EXPECT_EQ(out, c.expected);
  EXPECT_EQ(n, static_cast<int>(c.expected.size()));

  // The buffer form gives the same text in a buffer of the documented size.
  std::string buffer(c.expected.size() + 1, '#');
  EXPECT_EQ(CVxTrace::TraceMem(buffer.data(), c.bytes.data(), static_cast<UINT>(c.bytes.size()), c.group, c.perLine),
            n);
  EXPECT_EQ(std::string(buffer.c_str()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceMemTest,
    ::testing::Values(
        DumpCase{"ThreeBytesOneLine", "AB\n", 1, 8,
                 "41 42 0A " + std::string(15, ' ') + "   *AB." + std::string(5, ' ') + "*\r\n"},
        DumpCase{"GroupsAndSecondLine", std::string("\x00\x01\x7f" "abc", 6), 2, 4,
                 std::string("0001 7F61    *...a*\r\n") +
                 "6263" + std::string(9, ' ') + "*bc  *\r\n"},
        DumpCase{"DefaultsForZeroGroupAndLine", "12345678", 0, 0,
                 "31 32 33 34 35 36 37 38    *12345678*\r\n"},
        DumpCase{"GroupLargerThanLine", "\xff\x20", 9, 2, "FF20    *. *\r\n"},
        DumpCase{"Empty", "", 1, 8, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TraceMemNull, NullDataGivesEmptyText) {
  std::string out = "stale";
  EXPECT_EQ(CVxTrace::TraceMem(out, nullptr, 4, 1, 8), 0);
  EXPECT_EQ(out, "");
}

}  // namespace
