// Free loopback ports for tests and benchmarks (no test framework needed).
#pragma once

#include <cstdint>

namespace wtest {

// A loopback port of that socket type (SOCK_STREAM, SOCK_DGRAM) that was free when asked,
// never the same one twice in a process; 0 when none was found.
uint16_t FreeLoopbackPort(int socketType);

}  // namespace wtest
