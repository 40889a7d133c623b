#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <random>
#include <string>

#include "RtfReader.h"

namespace {

QString Text(const QTextDocument& doc) { return doc.toPlainText(); }

// Format of the character at `pos` of the document's text.
QTextCharFormat FormatAt(QTextDocument& doc, int pos) {
  QTextCursor c(&doc);
  c.setPosition(pos + 1);
  return c.charFormat();
}

QColor Fg(QTextDocument& doc, int pos) {
  QBrush b = FormatAt(doc, pos).foreground();
  return b.style() == Qt::NoBrush ? QColor() : b.color();
}

struct RtfCase {
  const char* name;
  QByteArray rtf;
  std::function<void(QTextDocument&)> check;
};

void PrintTo(const RtfCase& c, std::ostream* os) { *os << c.name; }

class RtfReaderCases : public ::testing::TestWithParam<RtfCase> {};

TEST_P(RtfReaderCases, Reads) {
  QTextDocument doc;
  CRtfReader::Read(GetParam().rtf, &doc);
  GetParam().check(doc);
}

const RtfCase kCases[] = {
    {"ColourTableColoursOnlyTheMarkedCharacters",
     R"({\rtf1\ansi{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}a\cf2 bc\cf0 d\cf1 e})",
     [](QTextDocument& d) {
       EXPECT_EQ(Text(d), "abcde");
       EXPECT_FALSE(Fg(d, 0).isValid());
       EXPECT_EQ(Fg(d, 1), QColor(0, 0, 255));
       EXPECT_EQ(Fg(d, 2), QColor(0, 0, 255));
       EXPECT_FALSE(Fg(d, 3).isValid());
       EXPECT_EQ(Fg(d, 4), QColor(255, 0, 0));
     }},
    {"BackgroundAndHighlight",
     R"({\rtf1{\colortbl ;\red0\green255\blue0;}\cb1 a\cb0 b\highlight1 c})",
     [](QTextDocument& d) {
       EXPECT_EQ(FormatAt(d, 0).background().color(), QColor(0, 255, 0));
       EXPECT_EQ(FormatAt(d, 1).background().style(), Qt::NoBrush);
       EXPECT_EQ(FormatAt(d, 2).background().color(), QColor(0, 255, 0));
     }},
    {"BoldItalicUnderlineStrikeRuns",
     R"({\rtf1 x\b y\b0 \i z\i0 \ul w\ulnone \strike s\strike0 v})",
     [](QTextDocument& d) {
       EXPECT_EQ(Text(d), "xyzwsv");
       EXPECT_EQ(FormatAt(d, 0).fontWeight(), QFont::Normal);
       EXPECT_EQ(FormatAt(d, 1).fontWeight(), QFont::Bold);
       EXPECT_EQ(FormatAt(d, 2).fontWeight(), QFont::Normal);
       EXPECT_TRUE(FormatAt(d, 2).fontItalic());
       EXPECT_FALSE(FormatAt(d, 3).fontItalic());
       EXPECT_TRUE(FormatAt(d, 3).fontUnderline());
       EXPECT_FALSE(FormatAt(d, 4).fontUnderline());
       EXPECT_TRUE(FormatAt(d, 4).fontStrikeOut());
       EXPECT_FALSE(FormatAt(d, 5).fontStrikeOut());
     }},
    {"GroupEndRestoresFormatAndPlainResets",
     R"({\rtf1 {\b\i a}b\b\i c\plain d})",
     [](QTextDocument& d) {
       EXPECT_EQ(Text(d), "abcd");
       EXPECT_EQ(FormatAt(d, 0).fontWeight(), QFont::Bold);
       EXPECT_EQ(FormatAt(d, 1).fontWeight(), QFont::Normal);
       EXPECT_TRUE(FormatAt(d, 2).fontItalic());
       EXPECT_FALSE(FormatAt(d, 3).fontItalic());
       EXPECT_EQ(FormatAt(d, 3).fontWeight(), QFont::Normal);
     }},
    {"ParagraphsAndAlignment",
     R"({\rtf1\pard a\par\qc b\par\pard\qr c\par\qj d})",
     [](QTextDocument& d) {
       ASSERT_EQ(d.blockCount(), 4);
       EXPECT_EQ(d.findBlockByNumber(0).text(), "a");
       EXPECT_EQ(d.findBlockByNumber(1).text(), "b");
       EXPECT_TRUE(d.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignLeft);
       EXPECT_TRUE(d.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHCenter);
       EXPECT_TRUE(d.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignRight);
       EXPECT_TRUE(d.findBlockByNumber(3).blockFormat().alignment() & Qt::AlignJustify);
     }},
    {"HexByteUnder1252", R"({\rtf1\ansi \'e4\'80})",
     [](QTextDocument& d) { EXPECT_EQ(Text(d), QString::fromUtf8("ä€")); }},
    {"HexBytesUnder936AreGb18030", R"({\rtf1\ansi\ansicpg936 \'c4\'e3\'ba\'c3})",
     [](QTextDocument& d) { EXPECT_EQ(Text(d), QString::fromUtf8("你好")); }},
    {"FontCharsetDecidesTheCodePage",
     R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\fnil\fcharset134 \'cb\'ce\'cc\'e5;}}\f1 \'c4\'e3\f0 \'e4})",
     [](QTextDocument& d) {
       EXPECT_EQ(Text(d), QString::fromUtf8("你ä"));
       EXPECT_EQ(FormatAt(d, 0).fontFamilies().toStringList(), QStringList{QString::fromUtf8("宋体")});
       EXPECT_EQ(FormatAt(d, 1).fontFamilies().toStringList(), QStringList{"Arial"});
     }},
    {"UnicodeWithItsFallbackSkipped", R"({\rtf1\uc1\u20320?{\uc2\u22909\'ba\'c3}\u-3?!})",
     [](QTextDocument& d) { EXPECT_EQ(Text(d), QString::fromUtf8("你好") + QChar(0xFFFD) + "!"); }},
    {"IgnorableDestinationAndPictureLeaveNoText",
     R"({\rtf1 a{\*\generator Writer 1.0;}b{\pict\wmetafile8\picw10 0102ff}c{\info{\title T}}d{\header H}e})",
     [](QTextDocument& d) { EXPECT_EQ(Text(d), "abcde"); }},
    {"BinaryDataIsSkipped", "{\\rtf1 a{\\pict\\bin4 }{x}b}c}",
     [](QTextDocument& d) { EXPECT_EQ(Text(d), "ac"); }},
    {"EscapesAndNamedCharacters",
     R"({\rtf1 \{\}\\\lquote\rquote\ldblquote\rdblquote\emdash\endash\bullet\tab x\line y})",
     [](QTextDocument& d) {
       EXPECT_EQ(d.toRawText(), QString::fromUtf8("{}\\‘’“”—–•\tx") + QChar(0x2028) + "y");
     }},
    {"FontSizeInHalfPoints", R"({\rtf1 \fs40 a\fs0 b})",
     [](QTextDocument& d) {
       EXPECT_DOUBLE_EQ(FormatAt(d, 0).fontPointSize(), 20.0);
       EXPECT_FALSE(FormatAt(d, 1).hasProperty(QTextFormat::FontPointSize));
     }},
    {"TextWithoutHeadIsPlain", "plain {text} \\b here",
     [](QTextDocument& d) { EXPECT_EQ(Text(d), "plain {text} \\b here"); }},
    {"GroupsBeyondTheDepthLimitAreSkipped",
     QByteArray("{\\rtf1 ") + QByteArray(9, '{') + "A" + QByteArray(300, '{') + "B" + QByteArray(300, '}') + "C" +
         QByteArray(9, '}') + "D}",
     [](QTextDocument& d) { EXPECT_EQ(Text(d), "ACD"); }},
    {"TextAfterTheClosingBraceIsIgnored", R"({\rtf1 a}b)",
     [](QTextDocument& d) { EXPECT_EQ(Text(d), "a"); }},
};

INSTANTIATE_TEST_SUITE_P(Rtf, RtfReaderCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtfReader, ReadsAtMostTheByteLimit) {
  QTextDocument doc;
  CRtfReader::Read(QByteArray(CRtfReader::kMaxBytes + 1000, 'a'), &doc);
  EXPECT_EQ(doc.characterCount() - 1, CRtfReader::kMaxBytes);
}

TEST(RtfReader, ReplacesTheFormerContent) {
  QTextDocument doc;
  CRtfReader::Read(R"({\rtf1 first})", &doc);
  CRtfReader::Read(R"({\rtf1 second})", &doc);
  EXPECT_EQ(doc.toPlainText(), "second");
}

// Damaged files show what was read before the damage.
TEST(RtfReader, TruncatedFilesShowTheTextReadSoFar) {
  const QByteArray full =
      R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}{\colortbl ;\red200\green0\blue0;})"
      R"(\qc\b\fs32\cf1 Wattlore setup\b0\par\ql\fs20 Insert the disc and choose {\i Install}.\par)"
      R"( Caf\'e9 {\ul notes} follow.\par})";
  QTextDocument ref;
  CRtfReader::Read(full, &ref);
  const QString all = ref.toPlainText();
  ASSERT_TRUE(all.startsWith("Wattlore setup"));
  // Shorter than the head is plain text; the sample has no word that a cut turns into
  // another (as \pard into \par).
  for (int n = 5; n <= full.size(); ++n) {
    QTextDocument doc;
    CRtfReader::Read(full.left(n), &doc);
    ASSERT_TRUE(all.startsWith(doc.toPlainText())) << "prefix " << n << ": " << doc.toPlainText().toStdString();
  }
}

TEST(RtfReader, SurvivesRandomAndHostileInput) {
  const char* const pieces[] = {"{", "}", "\\b", "\\b0", "\\u-5", "\\u99999999999", "\\uc9999", "\\'", "\\'zz",
                                "\\'c4", "\\bin", "\\bin99999999", "\\fs2147483647", "\\fs-5", "\\cf7", "\\cb99",
                                "\\f-1", "\\colortbl", "\\red999", ";", "\\fonttbl", "\\fcharset134", "\\*",
                                "\\pict", "\\par", "\\qc", "\\plain", "\\ansicpg936", "\\ansicpg-1", " ", "text",
                                "\\", "\\-", "\\~", "\n", "\x01", "\xff", "\xc4\xe3"};
  std::mt19937 rng(7);
  for (int round = 0; round < 1500; ++round) {
    QByteArray data = round % 3 ? "{\\rtf1 " : "";
    int n = static_cast<int>(rng() % 200);
    for (int i = 0; i < n; ++i) {
      if (rng() % 4 == 0) data.append(static_cast<char>(rng() % 256));
      else data.append(pieces[rng() % std::size(pieces)]);
    }
    QTextDocument doc;
    CRtfReader::Read(data, &doc);
  }
  QByteArray deep = "{\\rtf1 A" + QByteArray(10000, '{') + "x" + QByteArray(10000, '}') + "B}";
  QTextDocument doc;
  CRtfReader::Read(deep, &doc);
  EXPECT_EQ(doc.toPlainText(), "AB");
  QByteArray unbalanced = "{\\rtf1 A" + QByteArray(10000, '{') + "x";
  CRtfReader::Read(unbalanced, &doc);
  EXPECT_EQ(doc.toPlainText(), "A");
}

}  // namespace
