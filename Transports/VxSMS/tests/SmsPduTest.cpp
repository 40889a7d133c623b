#include <gtest/gtest.h>

#include <string>

#include "SmsPdu.h"
#include "VxSMS.h"

namespace {

using vxsms::SmsCoding;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kEnd = "\x1a\r";
const std::string kChinese = "\xe4\xb8\xad";  // 中, U+4E2D
const std::string kGrin = "\xf0\x9f\x98\x80";  // U+1F600, a surrogate pair in UTF-16

struct PduCase {
  const char* name;
  std::string centre, phone, text;
  SmsCoding coding;
  bool statusReport;
  bool trimEnd;
  int result;
  std::string pdu;  // expected text, or expected error when result != 0
  int tpduLength;
};

TEST(SmsPdu, BuildsSubmitUnits) {
  const PduCase cases[] = {
      {"plain", "", "123", "AB", SmsCoding::Data8, false, true, 0,
       "00" "1100" "03" "81" "21F3" "00f5" "A7" "02" "4142" + kEnd, 12},
      {"international centre, odd digits", "+123", "123", "AB", SmsCoding::Data8, false, true, 0,
       "03" "91" "21F3" "1100" "03" "81" "21F3" "00f5" "A7" "02" "4142" + kEnd, 12},
      {"centre of two digits", "+12", "123", "AB", SmsCoding::Data8, false, true, 0,
       "02" "91" "21" "1100" "03" "81" "21F3" "00f5" "A7" "02" "4142" + kEnd, 12},
      {"national centre", "8613800100500", "123", "A", SmsCoding::Data8, false, true, 0,
       "08" "81" "683108100005F0" "1100" "03" "81" "21F3" "00f5" "A7" "01" "41" + kEnd, 11},
      // Ten octets: the length is hexadecimal, not "10".
      {"long centre", "+12345678901234567", "123", "A", SmsCoding::Data8, false, true, 0,
       "0a" "91" "2143658709214365F7" "1100" "03" "81" "21F3" "00f5" "A7" "01" "41" + kEnd, 11},
      {"international phone", "", "+12", "AB", SmsCoding::Data8, false, true, 0,
       "00" "1100" "02" "91" "21" "00f5" "A7" "02" "4142" + kEnd, 11},
      {"status report", "", "123", "AB", SmsCoding::Data8, true, true, 0,
       "00" "3100" "03" "81" "21F3" "00f5" "A7" "02" "4142" + kEnd, 12},
      {"high byte", "", "123", "\xe9", SmsCoding::Data8, false, true, 0,
       "00" "1100" "03" "81" "21F3" "00f5" "A7" "01" "e9" + kEnd, 11},
      {"141 bytes cut to 140", "", "123", std::string(141, 'a'), SmsCoding::Data8, false, true, 0,
       "00" "1100" "03" "81" "21F3" "00f5" "A7" "8c" + Repeat("61", 140) + kEnd, 150},
      {"141 bytes refused", "", "123", std::string(141, 'a'), SmsCoding::Data8, false, false, SMS_TOO_LONG,
       "长度超过有效长度", 0},
      {"cut keeps a character whole", "", "123", std::string(139, 'a') + "\xc3\xa9", SmsCoding::Data8, false, true,
       0, "00" "1100" "03" "81" "21F3" "00f5" "A7" "8b" + Repeat("61", 139) + kEnd, 149},
      {"chinese", "", "123", "\xe4\xb8\xad\xe6\x96\x87", SmsCoding::Ucs2, false, true, 0,
       "00" "1100" "03" "81" "21F3" "0008" "A7" "04" "4e2d6587" + kEnd, 14},
      {"71 characters cut to 70", "", "123", Repeat(kChinese, 71), SmsCoding::Ucs2, false, true, 0,
       "00" "1100" "03" "81" "21F3" "0008" "A7" "8c" + Repeat("4e2d", 70) + kEnd, 150},
      {"71 characters refused", "", "123", Repeat(kChinese, 71), SmsCoding::Ucs2, false, false, SMS_TOO_LONG,
       "长度超过有效长度", 0},
      {"cut keeps a surrogate pair whole", "", "123", Repeat(kChinese, 69) + kGrin, SmsCoding::Ucs2, false, true, 0,
       "00" "1100" "03" "81" "21F3" "0008" "A7" "8a" + Repeat("4e2d", 69) + kEnd, 148},
      {"surrogate pair inside the limit", "", "123", kGrin, SmsCoding::Ucs2, false, true, 0,
       "00" "1100" "03" "81" "21F3" "0008" "A7" "04" "d83dde00" + kEnd, 14},
      {"more than 256 characters", "", "123", Repeat(kChinese, 300), SmsCoding::Ucs2, false, true, 0,
       "00" "1100" "03" "81" "21F3" "0008" "A7" "8c" + Repeat("4e2d", 70) + kEnd, 150},
      {"not UTF-8", "", "123", "a\xff", SmsCoding::Ucs2, false, true, SMS_BAD_INPUT, "text is not valid UTF-8", 0},
      {"empty text", "", "123", "", SmsCoding::Data8, false, true, SMS_BAD_INPUT, "empty message", 0},
  };
  for (const PduCase& c : cases) {
    SCOPED_TRACE(c.name);
    vxsms::SmsPduRequest r;
    r.centre = c.centre;
    r.phone = c.phone;
    r.text = c.text;
    r.coding = c.coding;
    r.statusReport = c.statusReport;
    r.trimEnd = c.trimEnd;
    vxsms::SmsPdu pdu = vxsms::BuildSmsPdu(r);
    EXPECT_EQ(pdu.result, c.result);
    if (c.result == 0) {
      EXPECT_EQ(pdu.text, c.pdu);
      EXPECT_EQ(pdu.tpduLength, c.tpduLength);
    } else {
      EXPECT_EQ(pdu.error, c.pdu);
      EXPECT_TRUE(pdu.text.empty());
    }
  }
}

TEST(SmsPdu, OnlyPlainNumbersReachTheModem) {
  const struct {
    const char* number;
    bool valid;
  } cases[] = {
      {"123", true},       {"+8613800100500", true}, {"12345678901234567890", true},
      {"", false},         {"+", false},             {"++1", false},
      {"1+2", false},      {"123456789012345678901", false},
      {"12\r3", false},    {"12\n", false},          {"12\x1a", false},
      {"12 34", false},    {"12a", false},           {"AT+CMGS", false},
  };
  for (const auto& c : cases) EXPECT_EQ(vxsms::IsPhoneNumber(c.number), c.valid) << c.number;

  vxsms::SmsPduRequest r;
  r.phone = "123";
  r.text = "A";
  r.centre = "123\r";
  EXPECT_EQ(vxsms::BuildSmsPdu(r).result, SMS_BAD_INPUT);
  r.centre = "";
  r.phone = "123\x1a";
  EXPECT_EQ(vxsms::BuildSmsPdu(r).result, SMS_BAD_INPUT);
}

}  // namespace
