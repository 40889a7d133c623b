// The kinds of file that a program running as root may or may not run: only what root
// alone can change runs.
#pragma once

#include <sys/types.h>

namespace wtest {

struct RootFileCase {
  const char* name;
  mode_t mode;
  uid_t owner;
  bool runs;
};

inline constexpr RootFileCase kRootFileCases[] = {
    {"root, 0755", 0755, 0, true},
    {"group may write", 0775, 0, false},
    {"anyone may write", 0757, 0, false},
    {"another owner", 0755, 1000, false},
};

}  // namespace wtest
