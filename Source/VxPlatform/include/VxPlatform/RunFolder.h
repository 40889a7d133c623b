// The run folder holds the suite's sockets and pid files: $WATTLORE_RUN_DIR, else
// /run/wattlore/ for root, else $XDG_RUNTIME_DIR/wattlore/, else <program folder>run/.
#pragma once

#include <string>

namespace vxp {

// The folder with a trailing '/', created (mode 0770) when missing; empty on failure.
std::string RunFolder();

}  // namespace vxp
