// Base64 (RFC 4648, with padding): the one encoder of the suite's text protocols.
#pragma once

#include <string>
#include <string_view>

namespace vxp {

std::string Base64Encode(std::string_view data);

}  // namespace vxp
