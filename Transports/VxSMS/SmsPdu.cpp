#include "SmsPdu.h"

#include <iconv.h>

#include <cstdio>
#include <vector>

#include "VxPlatform/ProgramFolder.h"
#include "VxSMS.h"

namespace vxsms {
namespace {

constexpr size_t kMaxOctets = 140;
constexpr char kTooLong[] = "长度超过有效长度";

std::string_view Digits(std::string_view number) {
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  return number;
}

void AppendHex(std::string& out, unsigned value, const char* format) {
  char buf[8];
  std::snprintf(buf, sizeof buf, format, value);
  out += buf;
}

// Semi-octets: the digits 1234567 are written 214365F7.
void AppendSwapped(std::string& out, std::string_view digits) {
  for (size_t i = 0; i < digits.size(); i += 2) {
    out += i + 1 < digits.size() ? digits[i + 1] : 'F';
    out += digits[i];
  }
}

// UTF-8 to UTF-16 code units; false on text that is not UTF-8.
bool ToUtf16(std::string_view text, std::vector<uint16_t>& units) {
  iconv_t cd = iconv_open("UTF-16BE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<unsigned char> out(text.size() * 4 + 4);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPtr = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size();
  size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || inLeft != 0) return false;
  size_t bytes = out.size() - outLeft;
  units.clear();
  for (size_t i = 0; i + 1 < bytes; i += 2) units.push_back(static_cast<uint16_t>(out[i] << 8 | out[i + 1]));
  return true;
}

SmsPdu Fail(int result, std::string error) {
  SmsPdu pdu;
  pdu.result = result;
  pdu.error = std::move(error);
  return pdu;
}

}  // namespace

bool IsPhoneNumber(std::string_view number) {
  std::string_view digits = Digits(number);
  if (digits.empty() || digits.size() > 20) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return true;
}

SmsPdu BuildSmsPdu(const SmsPduRequest& r) {
  if (!IsPhoneNumber(r.phone)) return Fail(SMS_BAD_INPUT, "invalid phone number");
  if (!r.centre.empty() && !IsPhoneNumber(r.centre)) return Fail(SMS_BAD_INPUT, "invalid SMS centre number");
  if (r.text.empty()) return Fail(SMS_BAD_INPUT, "empty message");

  SmsPdu pdu;
  std::string& t = pdu.text;
  if (r.centre.empty()) {
    t += "00";
  } else {
    std::string_view digits = Digits(r.centre);
    // Octets: the type octet and the digit pairs. Hexadecimal, as the length always is.
    AppendHex(t, static_cast<unsigned>(1 + (digits.size() + 1) / 2), "%02x");
    t += r.centre.front() == '+' ? "91" : "81";
    AppendSwapped(t, digits);
  }
  t += r.statusReport ? "3100" : "1100";
  std::string_view phone = Digits(r.phone);
  AppendHex(t, static_cast<unsigned>(phone.size()), "%02x");
  t += r.phone.front() == '+' ? "91" : "81";
  AppendSwapped(t, phone);
  t += r.coding == SmsCoding::Data8 ? "00f5" : "0008";
  t += "A7";
  pdu.headerLength = t.size();

  if (r.coding == SmsCoding::Data8) {
    std::string_view text = r.text;
    if (text.size() > kMaxOctets) {
      if (!r.trimEnd) return Fail(SMS_TOO_LONG, kTooLong);
      text = vxp::Utf8Prefix(text, kMaxOctets);
    }
    pdu.userDataOctets = static_cast<int>(text.size());
    AppendHex(t, static_cast<unsigned>(text.size()), "%02x");
    for (unsigned char c : text) AppendHex(t, c, "%02x");
  } else {
    std::vector<uint16_t> units;
    if (!ToUtf16(r.text, units)) return Fail(SMS_BAD_INPUT, "text is not valid UTF-8");
    constexpr size_t kMaxUnits = kMaxOctets / 2;
    if (units.size() > kMaxUnits) {
      if (!r.trimEnd) return Fail(SMS_TOO_LONG, kTooLong);
      size_t n = kMaxUnits;
      if (units[n] >= 0xDC00 && units[n] <= 0xDFFF) --n;  // keep a surrogate pair whole
      units.resize(n);
    }
    pdu.userDataOctets = static_cast<int>(units.size() * 2);
    AppendHex(t, static_cast<unsigned>(pdu.userDataOctets), "%02x");
    for (uint16_t u : units) AppendHex(t, u, "%04x");
  }
  pdu.tpduLength = pdu.userDataOctets + static_cast<int>((phone.size() + 1) / 2) + 8;
  t += "\x1a\r";
  return pdu;
}

}  // namespace vxsms
