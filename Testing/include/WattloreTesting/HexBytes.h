// Hex notation for expected bytes: "D7 09 1F 00", with "00*37" for a run of 37 zeros.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "VxPlatform/WinTypes.h"

inline std::vector<BYTE> Hex(const std::string& text) {
  std::vector<BYTE> out;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    size_t star = tok.find('*');
    BYTE b = BYTE(std::strtoul(tok.substr(0, star).c_str(), nullptr, 16));
    size_t n = star == std::string::npos ? 1 : std::strtoul(tok.c_str() + star + 1, nullptr, 10);
    out.insert(out.end(), n, b);
  }
  return out;
}

inline std::string ToHex(const std::vector<BYTE>& v) {
  std::string s;
  char b[4];
  for (BYTE x : v) {
    std::snprintf(b, sizeof b, "%02X ", x);
    s += b;
  }
  return s;
}
