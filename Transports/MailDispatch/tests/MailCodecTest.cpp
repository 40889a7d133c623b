#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "MailCodec.h"

using namespace maildispatch;

namespace {

// OpenSSL's decoder as an independent check of ours.
std::string DecodeBase64(const std::string& text) {
  std::string out(text.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return "<invalid>";
  size_t pad = 0;
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

struct Case {
  std::string in, out;
};

TEST(MailCodecTest, Base64MatchesTheStandardVectors) {
  const Case cases[] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},
                        {"foo", "Zm9v"},   {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const Case& c : cases) EXPECT_EQ(Base64(c.in), c.out) << c.in;
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(DecodeBase64(Base64(all)), all);
}

TEST(MailCodecTest, AttachmentLinesHoldSeventySixCharacters) {
  EXPECT_EQ(Base64Lines(""), "");
  std::string exact(57, 'x');  // 76 characters
  EXPECT_EQ(Base64Lines(exact), Base64(exact) + "\r\n");
  std::string longer(58, 'x');
  std::string flat = Base64(longer);
  EXPECT_EQ(Base64Lines(longer), flat.substr(0, 76) + "\r\n" + flat.substr(76) + "\r\n");
}

TEST(MailCodecTest, QuotedPrintable) {
  const Case cases[] = {
      {"plain text", "plain text"},
      {"a=b", "a=3Db"},
      {"tail \r\nnext\t\r\n", "tail=20\r\nnext=09\r\n"},
      {"inner space stays", "inner space stays"},
      {"Gr\xc3\xbc\xc3\x9f" "e", "Gr=C3=BC=C3=9Fe"},
      {"bell\x07", "bell=07"},
      {std::string(80, 'a'), std::string(75, 'a') + "=\r\n" + std::string(5, 'a')},
      // A code is never split by a soft break.
      {std::string(74, 'a') + "=", std::string(74, 'a') + "=\r\n=3D"},
      {"line\r\n\r\nend", "line\r\n\r\nend"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedPrintable(c.in), c.out) << c.in;
}

TEST(MailCodecTest, LineEndsAndDotTransparency) {
  const Case ends[] = {{"a\nb", "a\r\nb"}, {"a\rb", "a\r\nb"}, {"a\r\nb\n", "a\r\nb\r\n"}, {"\n\n", "\r\n\r\n"}};
  for (const Case& c : ends) EXPECT_EQ(NormalizeLineEnds(c.in), c.out) << c.in;
  const Case dots[] = {
      {".first\r\n", "..first\r\n"},
      {"a\r\n.\r\nb", "a\r\n..\r\nb"},
      {"a.b\r\n..c", "a.b\r\n...c"},
      {"no dot", "no dot"},
  };
  for (const Case& c : dots) EXPECT_EQ(DotStuff(c.in), c.out) << c.in;
}

TEST(MailCodecTest, SubjectLosesLineBreaksAndEncodesUtf8InWholeCharacters) {
  EXPECT_EQ(EncodeSubject("UPS alarm\r\nBcc: everyone@example.test"), "UPS alarmBcc: everyone@example.test");
  EXPECT_EQ(EncodeSubject("\xe5\x91\x8a\xe8\xad\xa6"), "=?UTF-8?B?5ZGK6K2m?=");

  std::string subject;
  for (int i = 0; i < 40; ++i) subject += "\xe5\x91\x8a";  // 120 bytes of three-byte characters
  subject += "\r\n end";
  std::string encoded = EncodeSubject(subject);
  std::string decoded;
  size_t pos = 0;
  while (pos < encoded.size()) {
    size_t end = encoded.find("\r\n ", pos);
    if (end == std::string::npos) end = encoded.size();
    std::string word = encoded.substr(pos, end - pos);
    ASSERT_LE(word.size(), 75u);
    ASSERT_EQ(word.rfind("=?UTF-8?B?", 0), 0u) << word;
    ASSERT_EQ(word.substr(word.size() - 2), "?=");
    std::string part = DecodeBase64(word.substr(10, word.size() - 12));
    // Every word holds whole characters.
    EXPECT_NE(static_cast<unsigned char>(part[0]) & 0xC0, 0x80u);
    decoded += part;
    pos = end + 3;
  }
  for (int i = 0; i < 40; ++i) EXPECT_EQ(decoded.substr(i * 3, 3), "\xe5\x91\x8a");
  EXPECT_EQ(decoded.substr(120), " end");
}

TEST(MailCodecTest, UnsafeAddressesAreRecognised) {
  for (const char* ok : {"ops@example.test", "a@x.test;b@y.test", "first.last+tag@example.test", ""})
    EXPECT_TRUE(IsSafeAddress(ok)) << ok;
  for (const char* bad : {"ops@example.test\r\nRCPT TO:<x@y.test>", "ops@example.test\n", "a b@x.test",
                          "a\t@x.test", "<ops@example.test>", "ops@example.test> SIZE=1"})
    EXPECT_FALSE(IsSafeAddress(bad)) << bad;
}

}  // namespace
