// Items move between arrays and change type in place: the owned text or buffer must
// follow the value exactly once (the sanitizers catch a leak or a double free).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "DataTestSupport.h"
#include "VxData.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using datatest::Line;

void ExpectEmptyItem(const CVxkData& item) {
  EXPECT_EQ(item.GetID(), 0u);
  EXPECT_EQ(item.GetType(), RD_UNKNOWN);
  EXPECT_EQ(item.GetLength(), 8);
}

const BYTE kBytes[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

struct Source {
  const char* name;
  std::function<CVxkData()> make;
};
const Source kSources[] = {
    {"char", [] { return CVxkData(static_cast<char>(-5), 11); }},
    {"int", [] { return CVxkData(-123456, 12); }},
    {"double", [] { return CVxkData(2.75, 13); }},
    {"text", [] { return CVxkData("a text longer than the inline eight bytes", 14); }},
    {"short text", [] { return CVxkData("ab", 15); }},
    {"buffer", [] { return CVxkData(kBytes, sizeof kBytes, 16); }},
    {"empty buffer", [] { return CVxkData(static_cast<const BYTE*>(nullptr), 0, 17); }},
    {"empty item", [] { return CVxkData(); }},
};

TEST(ItemStorageTest, MovesTakeTheValueAndLeaveTheEmptyItem) {
  const std::function<CVxkData()> targets[] = {
      [] { return CVxkData(7, 1); },
      [] { return CVxkData("the target's own text", 2); },
      [] { return CVxkData(kBytes, 3, 3); },
  };
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.name);
    const CVxkData want = s.make();
    wtest::WatchCapture watch;
    CVxkData from = s.make();
    CVxkData moved(std::move(from));
    EXPECT_EQ(Line(moved), Line(want));
    EXPECT_EQ(moved.GetID(), want.GetID());
    EXPECT_EQ(moved.GetLength(), want.GetLength());
    ExpectEmptyItem(from);
    for (const auto& target : targets) {
      CVxkData into = target();
      CVxkData again = s.make();
      into = std::move(again);
      EXPECT_EQ(Line(into), Line(want));
      EXPECT_EQ(into.GetID(), want.GetID());
      ExpectEmptyItem(again);
    }
    // A move reports nothing, not even for the sources a copy reports on.
    EXPECT_FALSE(watch.Reported());
  }
}

TEST(ItemStorageTest, SelfAssignmentKeepsTheValue) {
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.name);
    const CVxkData want = s.make();
    CVxkData item = s.make();
    CVxkData& alias = item;
    item = alias;
    EXPECT_EQ(Line(item), Line(want));
    item = std::move(alias);
    EXPECT_EQ(Line(item), Line(want));
    EXPECT_EQ(item.GetID(), want.GetID());
  }
}

// One item through every kind of value and back; each step frees what the last held.
TEST(ItemStorageTest, TypeChangesInPlace) {
  struct Step {
    const char* name;
    std::function<void(CVxkData&)> change;
    BYTE type;
    WORD length;
    const char* line;
  };
  const std::string longText(300, 'x');
  const Step steps[] = {
      {"int", [](CVxkData& d) { d = 42; }, RD_int, 4, "ID=[5],type=[RD_int],value=[42],length=[4]"},
      {"to text", [](CVxkData& d) { d = "forty-two and then some"; }, RD_string, 24,
       "ID=[5],type=[RD_string],value=[forty-two and then some],length=[24]"},
      {"to double", [](CVxkData& d) { d = 4.5; }, RD_double, 8, "ID=[5],type=[RD_double],value=[4.5000],length=[8]"},
      {"to buffer", [](CVxkData& d) { d.Set_Buffer(kBytes, 2); }, RD_Buffer, 2,
       "ID=[5],type=[RD_Buffer],length=[2],buf=[09 08 ]"},
      {"buffer to text", [&](CVxkData& d) { d.Set_string(longText.c_str()); }, RD_string, 301, nullptr},
      {"text to text", [](CVxkData& d) { d = "y"; }, RD_string, 2, "ID=[5],type=[RD_string],value=[y],length=[2]"},
      {"to char", [](CVxkData& d) { d = 'c'; }, RD_char, 1, "ID=[5],type=[RD_char],value=[99],length=[1]"},
      {"copy of a text", [](CVxkData& d) { d = CVxkData("copied", 5); }, RD_string, 7,
       "ID=[5],type=[RD_string],value=[copied],length=[7]"},
      {"copy of a scalar", [](CVxkData& d) { d = CVxkData(static_cast<WORD>(9), 5); }, RD_WORD, 2,
       "ID=[5],type=[RD_WORD],value=[9],length=[2]"},
  };
  CVxkData item(0, 5);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change(item);
    EXPECT_EQ(item.GetID(), 5u);
    EXPECT_EQ(item.GetType(), s.type);
    EXPECT_EQ(item.GetLength(), s.length);
    if (s.line) {
      EXPECT_EQ(Line(item), s.line);
    }
    CVxkData copy(item);
    EXPECT_EQ(Line(copy), Line(item));
  }
}

}  // namespace
