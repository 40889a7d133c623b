// The two keys of the probe: the frame key that the adapters' boot loaders share and
// the key under which firmware containers are made. They are supplied with the
// adapters in <program folder>ProbeKeys.ini and read before each operation; they are
// never built in, traced or shown.
#pragma once

#include <cstdint>
#include <string>

namespace probe {

struct ProbeKeys {
  uint8_t frameKey[16] = {};
  uint8_t containerKey[16] = {};

  ProbeKeys() = default;
  ProbeKeys(const ProbeKeys&) = default;
  ProbeKeys& operator=(const ProbeKeys&) = default;
  ~ProbeKeys();  // wipes both keys
};

constexpr char kProbeKeysFile[] = "ProbeKeys.ini";

// Reads [KEYS] FrameKey and ContainerKey (32 hexadecimal digits each) from
// `folder`ProbeKeys.ini (the program folder by default). 1 on success; 0 with a reason
// text (naming no key value) and both keys zeroed when the file is missing, is not a
// regular file (a symbolic link included), can be read by others or written by anyone
// but its owner, or a key is missing or malformed.
int LoadProbeKeys(ProbeKeys& keys, std::string& reason, const std::string& folder = {});

}  // namespace probe
