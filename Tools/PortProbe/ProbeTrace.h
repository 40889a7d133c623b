// The port probe's trace: every line goes to the probe's CVxTrace object (WriteTrace)
// under its bit, and the process's trace files get millisecond heads. Tests may watch
// the lines as they are formatted.
#pragma once

#include <functional>
#include <string>

namespace probe {

__attribute__((format(printf, 2, 3))) int ProbeTrace(int bit, const char* format, ...);

// Receives every formatted line with its bit, whether or not the bit is switched on;
// an empty function removes the observer. Meant for tests.
void SetTraceObserver(std::function<void(int bit, const std::string& text)> observer);

}  // namespace probe
