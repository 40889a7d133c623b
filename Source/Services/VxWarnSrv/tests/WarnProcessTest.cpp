// The condition evaluator: one table of value type x operator x operands x value, and
// the definition as a whole (missing values, validity words, all conditions).
#include <gtest/gtest.h>

#include <functional>

#include "WarnProcess.h"

namespace {

using namespace warnsrv;

constexpr int kDev = 7;
constexpr UINT M(UINT code) { return VxMakeDataID(kDev, DATA_KIND_MEASURE, code); }

struct Case {
  const char* name;
  CVxkData value;
  int mask;
  float a, b;
  bool holds;
};

CVxkData V(int v) { return CVxkData(v, M(1)); }

const Case kCases[] = {
    // Operands are truncated toward zero before an integer comparison.
    {"int 13 > 12.7", V(13), 1, 12.7f, 0, true},
    {"int 12 > 12.7", V(12), 1, 12.7f, 0, false},
    {"int -2 == -2.5", V(-2), 5, -2.5f, 0, true},
    {"int -3 == -2.5", V(-3), 5, -2.5f, 0, false},
    {"int 5 >= 5", V(5), 2, 5, 0, true},
    {"int 4 >= 5", V(4), 2, 5, 0, false},
    {"int 4 < 5", V(4), 3, 5, 0, true},
    {"int 5 < 5", V(5), 3, 5, 0, false},
    {"int 5 <= 5", V(5), 4, 5, 0, true},
    {"int 6 <= 5", V(6), 4, 5, 0, false},
    {"int 5 != 6", V(5), 6, 6, 0, true},
    {"int 6 != 6", V(6), 6, 6, 0, false},
    // The operand is taken in the value's width and signedness.
    {"BYTE 255 == -1", CVxkData(BYTE(255), M(1)), 5, -1, 0, true},
    {"BYTE 5 == 261", CVxkData(BYTE(5), M(1)), 5, 261, 0, true},
    {"BYTE 200 > 100 unsigned", CVxkData(BYTE(200), M(1)), 1, 100, 0, true},
    {"char -56 > 100 signed", CVxkData(char(-56), M(1)), 1, 100, 0, false},
    {"char -1 < 0", CVxkData(char(-1), M(1)), 3, 0, 0, true},
    {"short -1 > 0", CVxkData(short(-1), M(1)), 1, 0, 0, false},
    {"WORD 65535 > 0", CVxkData(WORD(65535), M(1)), 1, 0, 0, true},
    {"WORD 65535 == -1", CVxkData(WORD(65535), M(1)), 5, -1, 0, true},
    {"UINT max > 0", CVxkData(0xFFFFFFFFu, M(1)), 1, 0, 0, true},
    {"int -1 > 0", V(-1), 1, 0, 0, false},
    {"long -1 < 0", CVxkData(long(-1), M(1)), 3, 0, 0, true},
    {"DWORD max > 0", CVxkData(static_cast<unsigned long>(0xFFFFFFFFu), M(1)), 1, 0, 0, true},
    // Range, both ends included; swapped bounds never hold.
    {"range 10 in 10..20", V(10), 13, 10, 20, true},
    {"range 20 in 10..20", V(20), 13, 10, 20, true},
    {"range 9 in 10..20", V(9), 13, 10, 20, false},
    {"range 21 in 10..20", V(21), 13, 10, 20, false},
    {"range 15 in 20..10", V(15), 13, 20, 10, false},
    {"range 10 in 20..10", V(10), 13, 20, 10, false},
    // Masked operators combine in the value's width.
    {"0x25 AND 0x0F == 5", V(0x25), 7, 0x0F, 0x05, true},
    {"0x27 AND 0x0F == 5", V(0x27), 7, 0x0F, 0x05, false},
    {"0x21 OR 0x10 == 0x31", V(0x21), 8, 0x10, 0x31, true},
    {"0x21 OR 0x10 == 0x30", V(0x21), 8, 0x10, 0x30, false},
    {"0x0F XOR 0x03 == 0x0C", V(0x0F), 9, 0x03, 0x0C, true},
    {"0x0F XOR 0x03 == 0x0F", V(0x0F), 9, 0x03, 0x0F, false},
    {"BYTE 0xF0 AND -1 == 0xF0", CVxkData(BYTE(0xF0), M(1)), 7, -1, 0xF0, true},
    // Floats compare as they are; the masked operators always hold for them.
    {"float 12.5 > 12.4", CVxkData(12.5f, M(1)), 1, 12.4f, 0, true},
    {"float 12.5 > 12.7", CVxkData(12.5f, M(1)), 1, 12.7f, 0, false},
    {"float 0.1 == 0.1", CVxkData(0.1f, M(1)), 5, 0.1f, 0, true},
    {"float 0.1 == 0.1000001", CVxkData(0.1f, M(1)), 5, 0.1000001f, 0, false},
    {"float 15.5 in 15.5..16", CVxkData(15.5f, M(1)), 13, 15.5f, 16, true},
    {"float 16.5 in 15.5..16", CVxkData(16.5f, M(1)), 13, 15.5f, 16, false},
    {"float AND always", CVxkData(0.0f, M(1)), 7, 1, 2, true},
    {"float OR always", CVxkData(0.0f, M(1)), 8, 1, 2, true},
    {"float XOR always", CVxkData(0.0f, M(1)), 9, 1, 2, true},
    // Operators without a test hold always.
    {"mask 0", V(1), 0, 5, 0, true},
    {"mask 10", V(1), 10, 5, 0, true},
    {"mask 12", V(1), 12, 5, 0, true},
    {"mask 14", V(1), 14, 5, 0, true},
    // Types without a comparison hold whenever present.
    {"double not compared", CVxkData(1.0, M(1)), 1, 100, 0, true},
    {"text not compared", CVxkData("abc", M(1)), 5, 1, 0, true},
};

TEST(WarnProcessTest, ConditionTable) {
  for (const Case& c : kCases) {
    CWarnProcess def(nullptr, 1, 0);
    def.AddCond(1, c.mask, c.a, c.b, DATA_KIND_MEASURE);
    CVxkDataGroup g;
    g.Add(c.value);
    EXPECT_EQ(def.Evaluate(g, kDev), c.holds ? 1 : 0) << c.name;
  }
}

TEST(WarnProcessTest, EveryConditionMustHoldOnPresentValues) {
  CWarnProcess def(nullptr, 3, 0);
  def.AddCond(1, 1, 260, 0, DATA_KIND_MEASURE);  // value 1 above 260
  def.AddCond(2, 3, 10, 0, DATA_KIND_MEASURE);   // value 2 below 10
  CVxkDataGroup g;
  g.Add(300, M(1));
  EXPECT_EQ(def.Evaluate(g, kDev), 0) << "value 2 not reported yet";
  g.Add(5, M(2));
  EXPECT_EQ(def.Evaluate(g, kDev), 1);
  g.Add(20, M(2));
  EXPECT_EQ(def.Evaluate(g, kDev), 0);
  EXPECT_EQ(def.Evaluate(g, kDev + 1), 0) << "another device's values are not these";

  // The kind is part of the id: a link state is kind 15.
  CWarnProcess link(nullptr, 995, 0);
  link.AddCond(0x1005, 5, 1, 0, DATA_KIND_SYSTEM);
  g.Add(1, VxMakeDataID(kDev, DATA_KIND_MEASURE, 0x1005));
  EXPECT_EQ(link.Evaluate(g, kDev), 0);
  g.Add(1, VxMakeDataID(kDev, DATA_KIND_SYSTEM, 0x1005));
  EXPECT_EQ(link.Evaluate(g, kDev), 1);
}

TEST(WarnProcessTest, ValidityWords) {
  struct V {
    const char* name;
    UINT code;
    std::function<void(CVxkDataGroup&)> words;
    bool holds;
  };
  const V cases[] = {
      {"state without its word is valid", 0x8005, [](CVxkDataGroup&) {}, true},
      {"state with bit 5 of 0x7701 clear", 0x8005, [](CVxkDataGroup& g) { g.Add(int(~(1u << 5)), M(0x7701)); }, false},
      {"state with bit 5 of 0x7701 set", 0x8005, [](CVxkDataGroup& g) { g.Add(1 << 5, M(0x7701)); }, true},
      {"0x8025 is bit 5 of 0x7702", 0x8025,
       [](CVxkDataGroup& g) {
         g.Add(0, M(0x7701));
         g.Add(1 << 5, M(0x7702));
       },
       true},
      {"measure 8 with bit 7 of 0x7301 clear", 8, [](CVxkDataGroup& g) { g.Add(0x7F, M(0x7301)); }, false},
      {"measure 8 with bit 7 of 0x7301 set", 8, [](CVxkDataGroup& g) { g.Add(0x80, M(0x7301)); }, true},
      {"measure 33 is bit 0 of 0x7302", 33,
       [](CVxkDataGroup& g) {
         g.Add(-1, M(0x7301));
         g.Add(0, M(0x7302));
       },
       false},
      {"measure 32 is bit 31 of 0x7301", 32, [](CVxkDataGroup& g) { g.Add(int(0x80000000u), M(0x7301)); }, true},
      {"word of another device does not count", 8,
       [](CVxkDataGroup& g) { g.Add(0, VxMakeDataID(kDev + 1, DATA_KIND_MEASURE, 0x7301)); }, true},
  };
  for (const V& c : cases) {
    CWarnProcess def(nullptr, 4, 0);
    def.AddCond(int(c.code), 5, 1, 0, DATA_KIND_MEASURE);
    CVxkDataGroup g;
    g.Add(1, M(c.code));
    c.words(g);
    EXPECT_EQ(def.Evaluate(g, kDev), c.holds ? 1 : 0) << c.name;
  }
  // Values of other kinds have no validity bit.
  CWarnProcess state(nullptr, 5, 0);
  state.AddCond(0x8005, 5, 1, 0, DATA_KIND_SYSTEM);
  CVxkDataGroup g;
  g.Add(1, VxMakeDataID(kDev, DATA_KIND_SYSTEM, 0x8005));
  g.Add(0, M(0x7701));
  EXPECT_EQ(state.Evaluate(g, kDev), 1);
}

TEST(WarnProcessTest, SetCondValueChangesTheFirstConditionOnTheParameter) {
  CWarnProcess def(nullptr, 991, 0);
  def.AddCond(128, 3, 20, 7, DATA_KIND_MEASURE);
  def.AddCond(128, 1, 5, 9, DATA_KIND_MEASURE);
  def.AddCond(127, 3, 30, 0, DATA_KIND_MEASURE);
  def.SetCondValue(128, 35.5f);
  def.SetCondValue(126, 99);  // no such condition: nothing changes
  const auto& c = def.GetConds();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].wc_value1, 35.5f);
  EXPECT_EQ(c[0].wc_value2, 0.0f);
  EXPECT_EQ(c[1].wc_value1, 5.0f);
  EXPECT_EQ(c[1].wc_value2, 9.0f);
  EXPECT_EQ(c[2].wc_value1, 30.0f);
}

}  // namespace
