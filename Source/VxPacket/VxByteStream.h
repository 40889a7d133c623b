// Bounded little-endian byte reader and writer for wire and file formats. Fields are
// written one by one, never by copying a struct, so widths and order are exact on
// every platform. A failed access sets a sticky error and changes nothing.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#include "VxPlatform/WinTypes.h"

inline WORD ReadLE16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
inline DWORD ReadLE32(const BYTE* p) {
  return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}
inline void WriteLE16(BYTE* p, WORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}
inline void WriteLE32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}

class CVxByteWriter {
 public:
  CVxByteWriter(BYTE* data, size_t size) : m_pData(data), m_nSize(data ? size : 0) {}

  bool Put8(BYTE v) {
    if (!Room(1)) return false;
    m_pData[m_nPos++] = v;
    return true;
  }
  bool Put16(WORD v) {
    if (!Room(2)) return false;
    WriteLE16(m_pData + m_nPos, v);
    m_nPos += 2;
    return true;
  }
  bool Put32(DWORD v) {
    if (!Room(4)) return false;
    WriteLE32(m_pData + m_nPos, v);
    m_nPos += 4;
    return true;
  }
  bool Put64(uint64_t v) { return Put32(DWORD(v)) && Put32(DWORD(v >> 32)); }
  bool PutFloat(float v) { return Put32(std::bit_cast<DWORD>(v)); }
  bool PutDouble(double v) { return Put64(std::bit_cast<uint64_t>(v)); }
  bool PutBytes(const void* p, size_t n) {
    if (!Room(n)) return false;
    if (n) std::memcpy(m_pData + m_nPos, p, n);
    m_nPos += n;
    return true;
  }
  bool PutZeros(size_t n) {
    if (!Room(n)) return false;
    std::memset(m_pData + m_nPos, 0, n);
    m_nPos += n;
    return true;
  }
  // Overwrites an already written field without moving the position.
  bool Patch16(size_t offset, WORD v) {
    if (!m_bGood || offset > m_nPos || m_nPos - offset < 2) return Fail();
    WriteLE16(m_pData + offset, v);
    return true;
  }

  size_t Pos() const { return m_nPos; }
  size_t Size() const { return m_nSize; }
  bool Good() const { return m_bGood; }
  BYTE* Data() const { return m_pData; }

 private:
  bool Room(size_t n) {
    if (!m_bGood || n > m_nSize - m_nPos) return Fail();
    return true;
  }
  bool Fail() {
    m_bGood = false;
    return false;
  }

  BYTE* m_pData;
  size_t m_nSize;
  size_t m_nPos = 0;
  bool m_bGood = true;
};

class CVxByteReader {
 public:
  CVxByteReader(const BYTE* data, size_t size) : m_pData(data), m_nSize(data ? size : 0) {}

  bool Get8(BYTE& v) {
    if (!Have(1)) return false;
    v = m_pData[m_nPos++];
    return true;
  }
  bool Get16(WORD& v) {
    if (!Have(2)) return false;
    v = ReadLE16(m_pData + m_nPos);
    m_nPos += 2;
    return true;
  }
  bool Get32(DWORD& v) {
    if (!Have(4)) return false;
    v = ReadLE32(m_pData + m_nPos);
    m_nPos += 4;
    return true;
  }
  bool GetBytes(void* out, size_t n) {
    if (!Have(n)) return false;
    if (n) std::memcpy(out, m_pData + m_nPos, n);
    m_nPos += n;
    return true;
  }
  bool Skip(size_t n) {
    if (!Have(n)) return false;
    m_nPos += n;
    return true;
  }
  bool Seek(size_t pos) {
    if (!m_bGood || pos > m_nSize) return Fail();
    m_nPos = pos;
    return true;
  }

  size_t Pos() const { return m_nPos; }
  size_t Remaining() const { return m_nSize - m_nPos; }
  bool Good() const { return m_bGood; }

 private:
  bool Have(size_t n) {
    if (!m_bGood || n > m_nSize - m_nPos) return Fail();
    return true;
  }
  bool Fail() {
    m_bGood = false;
    return false;
  }

  const BYTE* m_pData;
  size_t m_nSize;
  size_t m_nPos = 0;
  bool m_bGood = true;
};
