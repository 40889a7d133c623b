// The SMS-SUBMIT transfer unit as the hexadecimal text a modem takes in PDU mode.
#pragma once

#include <string>
#include <string_view>

namespace vxsms {

enum class SmsCoding { Data8, Ucs2 };

struct SmsPduRequest {
  std::string_view centre;  // empty: the modem's own service centre
  std::string_view phone;
  std::string_view text;    // Data8: sent byte for byte; Ucs2: UTF-8, converted
  SmsCoding coding = SmsCoding::Data8;
  bool statusReport = false;
  bool trimEnd = true;      // cut a text that is too long instead of refusing it
};

struct SmsPdu {
  int result = 0;             // 0: built; otherwise the send result (VxSMS.h)
  std::string error;          // the last-error text when not built
  std::string text;           // hex digits, then Ctrl-Z and carriage return
  size_t headerLength = 0;    // digits in front of the user data length
  int userDataOctets = 0;
  int tpduLength = 0;         // octets from the first octet to the end of the user data
};

// "+" at most once, in front, then 1 to 20 digits: nothing else may reach the modem.
bool IsPhoneNumber(std::string_view number);

SmsPdu BuildSmsPdu(const SmsPduRequest& request);

}  // namespace vxsms
