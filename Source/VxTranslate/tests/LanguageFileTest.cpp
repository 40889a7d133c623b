#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "VxTranslate/VxTranslate.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// UTF-16LE with its byte-order mark.
std::string Utf16(const std::u16string& text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

struct FileCase {
  const char* name;
  std::string bytes;
  Pairs pairs;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class LanguageFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(LanguageFileTest, Pairs) { EXPECT_EQ(vxtranslate::ParseLanguageFile(GetParam().bytes), GetParam().pairs); }

const std::string k1023(1023, 'x'), k1024(1024, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileTest,
    ::testing::Values(
        FileCase{"Utf16WithMark", Utf16(u"|Open||Öffnen|\r\n"), {{"Open", "Öffnen"}}},
        FileCase{"Utf8", "|Open||Öffnen|\n", {{"Open", "Öffnen"}}},
        FileCase{"Utf8MarkIsTextOutsideFields", "\xEF\xBB\xBF|Open||Öffnen|", {{"Open", "Öffnen"}}},
        FileCase{"EscapedBar", "|A\\|B||X|", {{"A|B", "X"}}},
        FileCase{"UnpairedTrailingField", "|Open||Öffnen|\n|Save||Sichern", {{"Open", "Öffnen"}}},
        FileCase{"TranslationAfterOtherText", "; menu\n|退出|  -> \n  |Exit|\n", {{"退出", "Exit"}}},
        FileCase{"RepeatedSourceInOrder", "|a||1||a||2|", {{"a", "1"}, {"a", "2"}}},
        FileCase{"EmptyTranslationKept", "|Hide||||b||B|", {{"Hide", ""}, {"b", "B"}}},
        FileCase{"Utf16SurrogatePair", Utf16(u"|😀||smile|"), {{"😀", "smile"}}},
        FileCase{"Utf16LoneSurrogateEndsField", Utf16(u"|ab\xD800" u"cd||X|"), {{"ab", "X"}}},
        FileCase{"Utf16OddLastByte", Utf16(u"|a||b|") + "|", {{"a", "b"}}},
        FileCase{"MalformedUtf8EndsField", "|ab\xFF" "cd||X|", {{"ab", "X"}}},
        FileCase{"LongestField", "|" + k1023 + "||" + k1023 + "|", {{k1023, k1023}}},
        FileCase{"TooLongSourceIsDropped", "|" + k1024 + "||y||a||b|", {{"a", "b"}}},
        // An empty translation would hide the text: the pair is left out.
        FileCase{"TooLongTranslationIsDropped", "|y||" + k1024 + "||a||b|", {{"a", "b"}}},
        FileCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

bool ValidUtf8(const std::string& s) {
  // Decoding must give the same bytes back, so only well-formed text comes out.
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8() == QByteArray(s.data(), s.size());
}

// Any bytes give well-formed, bounded fields, in either encoding.
TEST(LanguageFileFuzz, RandomBytesGiveBoundedWellFormedFields) {
  std::mt19937 rng(20240607);
  const char alphabet[] = {'|', '|', '\\', 'a', '\xC3', '\xA4', '\xFF', '\xED', '\xA0', '\x80', '\x00', '\xD8', '\xDC'};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes = round % 2 ? "\xFF\xFE" : "";
    size_t n = rng() % 3000;
    for (size_t i = 0; i < n; ++i) bytes += alphabet[rng() % sizeof alphabet];
    for (const auto& [source, translation] : vxtranslate::ParseLanguageFile(bytes)) {
      EXPECT_FALSE(source.empty());
      EXPECT_LE(source.size(), 1023u);
      EXPECT_LE(translation.size(), 1023u);
      ASSERT_TRUE(ValidUtf8(source) && ValidUtf8(translation)) << "round " << round;
    }
  }
}

class TranslateTableTest : public wtest::ProgramFolderTest {};

TEST_F(TranslateTableTest, LoadedTextsAreTranslatedOthersReturnedAsTheyAre) {
  folder_.WriteFile("de.lng", Utf16(u"|Table Open||Öffnen|"));
  ASSERT_EQ(SetLocalLang("de", 0), 1);
  EXPECT_STREQ(GetTranslateText("Table Open"), "Öffnen");
  const char* other = "Table Untranslated";
  EXPECT_EQ(GetTranslateText(other), other);
  EXPECT_STREQ(GetTranslateText(nullptr), "");
  EXPECT_STREQ(GetTranslateText(""), "");
}

TEST_F(TranslateTableTest, LaterLoadAddsAndReplaces) {
  folder_.WriteFile("de.lng", "|Later Open||Öffnen||Later Close||Schließen|");
  folder_.WriteFile("fr.lng", "|Later Open||Ouvrir|");
  ASSERT_EQ(SetLocalLang("de"), 1);
  const char* close = GetTranslateText("Later Close");
  ASSERT_EQ(SetLocalLang("fr"), 1);
  EXPECT_STREQ(GetTranslateText("Later Open"), "Ouvrir");
  // An entry the second file does not name keeps its text where it was.
  EXPECT_EQ(GetTranslateText("Later Close"), close);
  EXPECT_STREQ(close, "Schließen");
}

TEST_F(TranslateTableTest, MissingFileKeepsWhatWasLoaded) {
  folder_.WriteFile("de.lng", "|Kept Open||Öffnen|");
  ASSERT_EQ(SetLocalLang("de"), 1);
  EXPECT_EQ(SetLocalLang("missing"), 0);
  EXPECT_STREQ(GetTranslateText("Kept Open"), "Öffnen");
}

TEST_F(TranslateTableTest, LanguageNames) {
  folder_.WriteFile("de.lng", "|Names Open||Öffnen|");
  ASSERT_EQ(mkdir(folder_.File("sub").c_str(), 0700), 0);
  folder_.WriteFile("sub/de.lng", "|Names Open||Auf|");
  EXPECT_EQ(SetLocalLang(nullptr), 0);
  EXPECT_EQ(SetLocalLang(""), 1);
  EXPECT_EQ(SetLocalLang("sub/de"), 0);
  EXPECT_EQ(SetLocalLang("sub\\de"), 0);
  EXPECT_EQ(SetLocalLang("../de"), 0);
  EXPECT_STREQ(GetTranslateText("Names Open"), "Names Open");
}

}  // namespace
