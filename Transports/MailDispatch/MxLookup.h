// Mail exchanger look-up: the DNS query and a bounded reader of the reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace maildispatch {

constexpr uint16_t kMxQueryId = 0x4646;
constexpr size_t kMaxExchangers = 20;

// The domain of a mail address: the text behind the first "@", or the whole text.
std::string_view MailDomain(std::string_view email);

// The MX query message for `domain` (without the TCP length prefix); empty when the
// domain cannot be a DNS name (an empty or over-long label, more than 253 bytes).
std::string BuildMxQuery(std::string_view domain);

struct MxEntry {
  std::string owner;
  int preference = 0;
  std::string exchanger;
};

// The MX answers of a reply, at most kMaxExchangers of them (other answer types are
// skipped). Nothing when the reply is an error, is not the answer to our query, or is
// malformed: a read past the message, a name over 255 bytes, a label that is not a
// host-name label, or more compression pointers than a name can need.
std::optional<std::vector<MxEntry>> ParseMxReply(std::string_view message);

// The entry of lowest preference up to 100, the later one on equal preference; the
// first entry when none is that low. Empty when there are no entries.
std::string ChooseExchanger(const std::vector<MxEntry>& entries);

}  // namespace maildispatch
