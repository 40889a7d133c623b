// Network pop-up messages. The messenger record (sender, a zero byte, the target host
// or "*", a zero byte, the text, a zero byte; one more zero byte when a host is named)
// goes as one UDP datagram per copy to the receiver configured in WattloreSE.ini
// [NetSend] (Host, Port). Without that setting network messages are off.
#pragma once

#include <string>

class CVxNetMsg {
 public:
  // A record is at most this long; a longer text is cut to fit.
  static constexpr size_t kMaxRecord = 512;
  // Target host names are at most this long.
  static constexpr size_t kMaxHost = 44;

  CVxNetMsg();
  virtual ~CVxNetMsg();

  // Sends the record `count` times: the number sent, or -1 when no receiver is
  // configured, it cannot be reached, or the host name is too long.
  int SendMsg(const char* from, const char* text, const char* toHost, int count);
};

namespace vxwarn {
// The record as SendMsg sends it; empty when it cannot be built (host too long, or the
// sender alone does not fit).
std::string BuildNetRecord(const char* from, const char* text, const char* toHost);
}  // namespace vxwarn
