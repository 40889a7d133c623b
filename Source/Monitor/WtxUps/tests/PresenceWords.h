// Presence words with the given parameters set, as an adapter reports them.
#pragma once

#include <initializer_list>
#include <vector>

#include "PlugCore/Presence.h"

namespace upstest {

inline std::vector<DWORD> Words(std::initializer_list<int> params) {
  std::vector<DWORD> w(plugcore::kPresenceWords, 0);
  for (int p : params) {
    int k = p >= 1 && p < 32768 ? p - 1 : p;
    w[size_t(k / 32)] |= 1u << (k % 32);
  }
  return w;
}

}  // namespace upstest
