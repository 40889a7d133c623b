#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "EventXml.h"
#include "WattloreTesting/TestSupport.h"

namespace {

class EventXmlTest : public wtest::ProgramFolderTest {};

// The local date and time a value stands for, as text.
std::string Local(std::time_t t) { return FormatEventTime(t); }

TEST(ParseEventTime, Table) {
  struct Case {
    const char* text;
    const char* local;
  } cases[] = {
      {"2024-03-05 07:03:09", "2024-03-05 07:03:09"},
      {"  2024-3-5 7:3:9 \r\n", "2024-03-05 07:03:09"},  // no leading zeros, blanks around
      {"2024-12-31 23:59:59", "2024-12-31 23:59:59"},
      {"2024/03/05 07:03:09", "1970-01-01 12:00:00"},  // slashes: separators missing
      {"2024-03-05", "1970-01-01 12:00:00"},
      {"2024-03-05 07:03", "1970-01-01 12:00:00"},
      {"", "1970-01-01 12:00:00"},
      {"1969-00-00 00:00:00", "1970-01-01 12:00:00"},
      {"1960-05-06 07:08:09", "1970-05-06 07:08:09"},  // only the year is raised
      {"1970-01-01 00:30:00", "1970-01-01 12:30:00"},
      {"2024-00-05 00:00:00", "2023-12-05 00:00:00"},  // no range checks after 1970
      {"2024-01-05 10:00:75", "2024-01-05 10:01:15"},
  };
  for (const auto& c : cases) EXPECT_EQ(Local(ParseEventTime(c.text)), c.local) << "[" << c.text << "]";
  EXPECT_EQ(Local(ParseEventTime(nullptr)), "1970-01-01 12:00:00");
}

struct Item {
  int number;
  std::string time, parameter, value;
};

// What the loop over a loaded file gives: number, time, p_id, value, description.
std::vector<std::string> Items(CEventXml& xml) {
  std::vector<std::string> out;
  for (xml.First(); !xml.IsAtEnd(); xml.Next())
    out.push_back(std::to_string(xml.GetItemNumber()) + " " + Local(xml.GetItemTime()) + " " +
                  std::to_string(xml.GetItemParameter()) + " " + std::to_string(xml.GetItemValue()) + " [" +
                  xml.GetItemDescription() + "]");
  return out;
}

TEST_F(EventXmlTest, ReadsTheItemsOfAnAdapterFile) {
  folder_.WriteFile("e.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<histevent>\n"
                    "  <AlarmTolCount> 3 </AlarmTolCount>\n"
                    "  <T00001>2024-03-05 07:03:09</T00001><A00001>2</A00001><C00001>1</C00001>"
                    "<DES00001>Mains &amp; <b>input</b></DES00001>\n"
                    "  <T00002>2024-03-05 08:00:00</T00002><A00002>2</A00002><C00002>0</C00002>\n"
                    "  <A00002>9</A00002>\n"  // only the first of a name counts
                    "  <T00003>2024-03-06 01:00:00</T00003>\n"
                    "  <A00004>3</A00004>\n"  // beyond the count
                    "</histevent>\n");
  CEventXml xml;
  ASSERT_TRUE(xml.Load(folder_.File("e.xml").c_str()));
  EXPECT_EQ(xml.GetItemCount(), 3);
  EXPECT_EQ(Items(xml), (std::vector<std::string>{
                            "1 2024-03-05 07:03:09 32770 1 [Mains & input]",
                            "2 2024-03-05 08:00:00 32770 0 []",
                            "3 2024-03-06 01:00:00 -1 -1 []",
                        }));
}

TEST_F(EventXmlTest, ItemNumbersAsTheFileWritesThem) {
  // Three digits at least, more from item 1000 on; a sparse file and a huge count are
  // read by the items present, not by counting up to the count.
  folder_.WriteFile("e.xml",
                    "<r><AlarmTolCount>2000000000</AlarmTolCount>"
                    "<A001000>5</A001000><A0001000>6</A0001000><A00999>7</A00999>"
                    "<C001500000>1</C001500000><A00000>8</A00000></r>");
  CEventXml xml;
  ASSERT_TRUE(xml.Load(folder_.File("e.xml").c_str()));
  EXPECT_EQ(Items(xml), (std::vector<std::string>{
                            "999 1970-01-01 12:00:00 32775 -1 []",
                            "1000 1970-01-01 12:00:00 32773 -1 []",
                            "1500000 1970-01-01 12:00:00 -1 1 []",
                        }));
}

TEST_F(EventXmlTest, CountsThatGiveNoItems) {
  for (const char* count : {"", "<AlarmTolCount>0</AlarmTolCount>", "<AlarmTolCount>-4</AlarmTolCount>",
                            "<AlarmTolCount>x</AlarmTolCount>", "<x><AlarmTolCount>1</AlarmTolCount></x>"}) {
    SCOPED_TRACE(count);
    folder_.WriteFile("e.xml",
                      std::string("<r>") + count + "<T00001>2024-01-01 00:00:00</T00001><A00001>1</A00001></r>");
    CEventXml xml;
    ASSERT_TRUE(xml.Load(folder_.File("e.xml").c_str()));
    EXPECT_TRUE(Items(xml).empty());
  }
  folder_.WriteFile("e.xml", "<r><A00001>1</A00001></r>");
  CEventXml xml;
  ASSERT_TRUE(xml.Load(folder_.File("e.xml").c_str()));
  EXPECT_EQ(xml.GetItemCount(), -1);
}

TEST_F(EventXmlTest, RefusesWhatIsNotADocument) {
  const char* files[] = {
      "<r><AlarmTolCount>1</AlarmTolCount>",  // not closed
      "",
      "just text",
      "<r></s>",
  };
  for (const char* f : files) {
    SCOPED_TRACE(f);
    folder_.WriteFile("e.xml", f);
    CEventXml xml;
    EXPECT_FALSE(xml.Load(folder_.File("e.xml").c_str()));
    EXPECT_TRUE(xml.IsAtEnd());
  }
  CEventXml xml;
  EXPECT_FALSE(xml.Load(folder_.File("missing.xml").c_str()));
}

// An element's text is all the text inside it, in document order, however deep the
// nesting goes: a file from the network may nest as deep as its size allows.
TEST_F(EventXmlTest, TextOfDeeplyNestedElements) {
  auto nested = [](int depth, const std::string& inner) {
    std::string out;
    out.reserve(size_t(depth) * 7 + inner.size());
    for (int i = 0; i < depth; ++i) out += "<a>";
    out += inner;
    for (int i = 0; i < depth; ++i) out += "</a>";
    return out;
  };
  struct Case {
    const char* what;
    int depth;
    std::string time, parameter;
    const char* item;
  } cases[] = {
      {"text split over nested elements", 3, "2024-03-<b>05</b> 07:<c/>03:09", "<x>1</x><y><z>2</z></y>",
       "1 2024-03-05 07:03:09 32780 -1 [after]"},
      {"200000 levels", 200000, "2024-03-05 07:03:09", "12", "1 2024-03-05 07:03:09 32780 -1 [after]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.WriteFile("e.xml", "<r><AlarmTolCount>1</AlarmTolCount><T00001>" + nested(c.depth, c.time) +
                                   "</T00001><A00001>" + nested(c.depth, c.parameter) + "</A00001><X>" +
                                   nested(c.depth, "") + "</X><DES00001>after</DES00001></r>");
    CEventXml xml;
    ASSERT_TRUE(xml.Load(folder_.File("e.xml").c_str()));
    EXPECT_EQ(Items(xml), std::vector<std::string>{c.item});
  }
}

TEST_F(EventXmlTest, EntitiesOfADocumentTypeAreNotExpanded) {
  folder_.WriteFile("secret.txt", "7");
  folder_.WriteFile("e.xml", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + folder_.File("secret.txt") +
                                 "\"><!ENTITY n \"5\">]>"
                                 "<r><AlarmTolCount>1</AlarmTolCount><A00001>&n;&x;</A00001></r>");
  CEventXml xml;
  ASSERT_TRUE(xml.Load(folder_.File("e.xml").c_str()));  // the document type is skipped
  xml.First();
  ASSERT_FALSE(xml.IsAtEnd());
  EXPECT_EQ(xml.GetItemParameter(), 0x8000);  // neither 5 nor 7 came in
}

}  // namespace

namespace {

// Adapters and the network may hand over anything: cut and scrambled files load or
// are refused, and the item loop ends within the elements the file has.
TEST_F(EventXmlTest, SurvivesCutAndScrambledFiles) {
  const std::string good =
      "<?xml version=\"1.0\"?><histevent><AlarmTolCount>3</AlarmTolCount>"
      "<T00001>2024-03-05 07:03:09</T00001><A00001>2</A00001><C00001>1</C00001><DES00001>x</DES00001>"
      "<T00002>2024-3-5 8:0:0</T00002><A00002>-99999999999</A00002><C00002>99999999999</C00002>"
      "<T00003>9999-99-99 99:99:99</T00003><A00003>2147483647</A00003></histevent>";
  std::mt19937 random(19);
  std::vector<std::string> files;
  for (size_t cut = 0; cut <= good.size(); ++cut) files.push_back(good.substr(0, cut));
  for (int i = 0; i < 300; ++i) {
    std::string f = good;
    for (int k = 0; k < 4; ++k) f[random() % f.size()] = static_cast<char>(random() % 256);
    files.push_back(f);
  }
  for (const auto& f : files) {
    folder_.WriteFile("e.xml", f);
    CEventXml xml;
    if (!xml.Load(folder_.File("e.xml").c_str())) continue;
    int items = 0;
    for (xml.First(); !xml.IsAtEnd(); xml.Next()) {
      ++items;
      xml.GetItemTime();
      xml.GetItemParameter();
      xml.GetItemValue();
      xml.GetItemDescription();
    }
    EXPECT_LE(items, 3) << f;
  }
  for (int i = 0; i < 2000; ++i) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = "0123456789-: /x"[random() % 15];
    ParseEventTime(text.c_str());
  }
}

}  // namespace
