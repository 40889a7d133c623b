#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "VxData.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

CVxkDataGroup IntGroup(std::initializer_list<UINT> ids) {
  CVxkDataGroup g;
  for (UINT id : ids) g.Add(static_cast<int>(id * 10), id);
  return g;
}

// Every id names its item's position; every position is named by its id.
void ExpectIndexExact(const CVxkDataGroup& g) {
  for (int i = 0; i < g.GetSize(); ++i) {
    EXPECT_EQ(g.GetIndex(g.GetID(i)), i) << "position " << i;
    EXPECT_EQ(&g[g.GetID(i)], &g.GetAt(i));
  }
}

std::vector<UINT> IDs(const CVxkDataGroup& g) {
  std::vector<UINT> out;
  for (int i = 0; i < g.GetSize(); ++i) out.push_back(g.GetID(i));
  return out;
}

TEST(CVxkDataGroupTest, AddReplacesInPlace) {
  CVxkDataGroup g = IntGroup({1, 2, 3});
  const CVxkData* second = &g.GetAt(1);
  EXPECT_EQ(g.Add("now a text", 2), 3);
  EXPECT_EQ(g.GetIndex(2), 1);
  EXPECT_EQ(&g.GetAt(1), second);  // items do not move when others change
  EXPECT_EQ(g.GetAt(1).GetType(), RD_string);
  EXPECT_EQ(g.GetAt(1).GetLength(), 11);
  EXPECT_EQ(g.Add(0.5, 0), 4);  // id 0 is a valid id here
  EXPECT_EQ(g.Add_DWORD(0x10203u, 4), 5);
  EXPECT_EQ(g[4].GetType(), RD_DWORD);
  ExpectIndexExact(g);
}

TEST(CVxkDataGroupTest, RemovalsKeepTheIndexExact) {
  struct Case {
    const char* name;
    void (*remove)(CVxkDataGroup&);
    std::vector<UINT> left;
  };
  const Case cases[] = {
      {"RemoveAt(0)", [](CVxkDataGroup& g) { EXPECT_EQ(g.RemoveAt(0), 3); }, {2, 3, 4}},
      {"RemoveAt(last)", [](CVxkDataGroup& g) { EXPECT_EQ(g.RemoveAt(3), 3); }, {1, 2, 3}},
      {"RemoveID", [](CVxkDataGroup& g) { EXPECT_EQ(g.RemoveID(2), 3); }, {1, 3, 4}},
      {"RemoveByType on neighbours",
       [](CVxkDataGroup& g) {
         g.Add(1.5, 2);
         g.Add(2.5, 3);
         EXPECT_EQ(g.RemoveByType(RD_double), 2);
       },
       {1, 4}},
      {"RemoveByType of every item", [](CVxkDataGroup& g) { EXPECT_EQ(g.RemoveByType(RD_int), 0); }, {}},
      {"operator- with some ids",
       [](CVxkDataGroup& g) {
         g - IntGroup({4, 1, 9});
       },
       {2, 3}},
      {"operator- with all ids",
       [](CVxkDataGroup& g) {
         g - IntGroup({1, 2, 3, 4});
       },
       {}},
      {"operator- with itself", [](CVxkDataGroup& g) { g - g; }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CVxkDataGroup g = IntGroup({1, 2, 3, 4});
    c.remove(g);
    EXPECT_EQ(IDs(g), c.left);
    ExpectIndexExact(g);
    for (UINT id : {1u, 2u, 3u, 4u})
      if (std::find(c.left.begin(), c.left.end(), id) == c.left.end()) {
        EXPECT_EQ(g.GetIndex(id), -1) << id;
      }
  }
}

TEST(CVxkDataGroupTest, RemovingWhatIsNotThere) {
  CVxkDataGroup g = IntGroup({1, 2, 3});
  wtest::WatchCapture watch;
  EXPECT_EQ(g.RemoveID(7), -1);
  EXPECT_EQ(g.RemoveAt(3), -1);
  EXPECT_EQ(g.RemoveAt(-1), -1);
  EXPECT_EQ(g.GetSize(), 3);
  EXPECT_TRUE(watch.Contains("(nIndex >= 0) && (nIndex < GetSize())"));
  EXPECT_EQ(g.RemoveAll(), 1);
  EXPECT_EQ(g.IsEmpty(), 1);
  EXPECT_EQ(g.GetIndex(1), -1);
}

TEST(CVxkDataGroupTest, MissesGiveAFreshSpareItem) {
  CVxkDataGroup g = IntGroup({1});
  wtest::WatchCapture watch;
  CVxkData& miss = g[5];
  EXPECT_EQ(miss.IsEmpty(), 1);
  EXPECT_TRUE(watch.Reported());
  miss = 77;  // a write to the spare must not show in the next miss
  EXPECT_EQ(g[6].IsEmpty(), 1);
  EXPECT_EQ(g.GetSize(), 1);
  const CVxkDataGroup& cg = g;
  EXPECT_EQ(cg[6].IsEmpty(), 1);
  EXPECT_EQ(cg.GetAt(4).IsEmpty(), 1);
  EXPECT_EQ(cg.GetID(4), 0xFFFFFFFFu);
}

TEST(CVxkDataGroupTest, SetAtWithAnotherID) {
  CVxkDataGroup g = IntGroup({1, 2});
  g.SetAt(0, CVxkData(5, 9));
  EXPECT_EQ(g.GetIndex(1), -1);
  EXPECT_EQ(g.GetIndex(9), 0);
  ExpectIndexExact(g);
  g.SetAt(2, CVxkData(5, 3));  // bad index: nothing changes
  EXPECT_EQ(IDs(g), (std::vector<UINT>{9, 2}));
}

TEST(CVxkDataGroupTest, MergeTakesValidItemsOnly) {
  CVxkDataGroup g = IntGroup({1, 2});
  CVxkDataGroup other;
  other.Add("two", 2);
  other.Add(3, 0);        // id 0: left out
  other.Add(CVxkData());  // no value: left out
  other.Add(4.0, 4);
  EXPECT_EQ(g.Add(other), 3);
  EXPECT_EQ(IDs(g), (std::vector<UINT>{1, 2, 4}));
  EXPECT_STREQ(g[2].Get_string(), "two");
  EXPECT_EQ(g.Add(g), 3);  // merging a group into itself changes nothing
  ExpectIndexExact(g);
}

TEST(CVxkDataGroupTest, CopiesAreDeepAndIndependent) {
  CVxkDataGroup g = IntGroup({1, 2});
  g.Add("text", 3);
  CVxkDataGroup copy(g);
  CVxkDataGroup assigned;
  assigned.Add(9, 9);
  assigned = g;
  g.Add("other", 3);
  g.RemoveAt(0);
  for (const CVxkDataGroup* c : {&copy, &assigned}) {
    EXPECT_EQ(IDs(*c), (std::vector<UINT>{1, 2, 3}));
    EXPECT_STREQ((*c)[3].Get_string(), "text");
    ExpectIndexExact(*c);
  }
  assigned = assigned;
  EXPECT_EQ(assigned.GetSize(), 3);
}

TEST(CVxkDataGroupTest, FormatHeadsAroundThirtyItems) {
  struct Case {
    int items;
    const char* head;
    int lines;
  };
  const Case cases[] = {
      {29, "nSize=[29]\r\n", 29},
      {30, "nSize=[30]，数据太多，只显示前30笔\r\n", 30},
      {31, "nSize=[31]，数据太多，只显示前30笔\r\n", 30},
      {0, "nSize=[0]\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    CVxkDataGroup g;
    for (int i = 1; i <= c.items; ++i) g.Add(i, static_cast<UINT>(i));
    std::vector<char> text(8192);
    int n = g.Format(text.data());
    std::string s(text.data());
    EXPECT_EQ(n, static_cast<int>(s.size()));
    EXPECT_EQ(s.rfind(c.head, 0), 0u);
    size_t lines = 0;
    for (size_t p = 0; (p = s.find("\r\nID=[", p)) != std::string::npos; ++p) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(c.lines));
    if (c.lines) {
      EXPECT_NE(s.find("ID=[" + std::to_string(c.lines) + "],type=[RD_int]"), std::string::npos);
    }
    EXPECT_EQ(s.find("ID=[31]"), std::string::npos);
  }
}

TEST(CVxkDataGroupTest, CheckedFormatAndTraceAreBounded) {
  CVxkDataGroup g;
  for (int i = 0; i < 30; ++i) g.Add(std::string(60000, 'a').c_str(), static_cast<UINT>(i + 1));
  char small[14];
  EXPECT_EQ(g.Format(small, sizeof small), 13);
  EXPECT_STREQ(small, "nSize=[30]，");  // the cut keeps whole characters
  wtest::WatchCapture watch;
  g.Trace();
  ASSERT_EQ(watch.Lines().size(), 1u);
  EXPECT_LE(watch.Lines()[0].size(), 511u);
  EXPECT_EQ(watch.Lines()[0].rfind("nSize=[30]，数据太多", 0), 0u);
}

}  // namespace
