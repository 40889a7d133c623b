// Shared by the value tests: bytes written as hex text and item builders.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "VxData.h"

namespace datatest {

inline std::string Hex(const BYTE* p, size_t n) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
    out += b;
  }
  return out;
}
inline std::string Hex(const std::vector<BYTE>& v) { return Hex(v.data(), v.size()); }

inline std::vector<BYTE> Bytes(const std::string& hex) {
  std::vector<BYTE> out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

template <typename T>
std::vector<BYTE> Archive(const T& value) {
  CArchive ar;
  const_cast<T&>(value).Serialize(ar);
  return ar.Detach();
}

inline std::vector<BYTE> Flat(const CVxkData& item) {
  std::vector<BYTE> out(item.GetLength() + 11u);
  out.resize(static_cast<size_t>(item.GetSerializeData(out.data(), static_cast<int>(out.size()))));
  return out;
}

// The item's text line, whatever its length.
inline std::string Line(const CVxkData& item) {
  for (size_t size : {size_t(512), size_t(VXDATA_TEXT_BUFFER + 100)}) {
    std::string text(size, '\0');
    const int n = item.Format(text.data(), static_cast<int>(size));
    if (n < 0) return {};
    text.resize(static_cast<size_t>(n));
    if (text.size() + 1 < size) return text;  // not cut
  }
  return {};
}

// An item as the archive reader makes it from a head with any type code.
inline CVxkData FromHead(UINT id, BYTE type, WORD length) {
  CArchive w;
  w << id << type << length;
  std::vector<BYTE> bytes = w.Detach();
  CVxkData item;
  CArchive r(bytes.data(), bytes.size());
  item.Serialize(r);
  return item;
}

}  // namespace datatest
