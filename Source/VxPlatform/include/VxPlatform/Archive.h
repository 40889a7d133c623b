// Byte archive: the bounded little-endian reader/writer behind every Serialize of the
// suite. A storing archive appends to its own buffer; a loading archive reads a given
// byte range and never past it. A read that does not fit, or a reader that met bad
// data, marks the archive failed; every later read then fails too, so one check after
// a whole Serialize tells whether the bytes were sound.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "VxPlatform/WinTypes.h"

static_assert(std::endian::native == std::endian::little, "the suite's formats are little-endian");

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };

  // A storing archive.
  CArchive() = default;
  // A loading archive over `size` bytes at `data`; the bytes must outlive it.
  CArchive(const void* data, size_t size)
      : m_pIn(static_cast<const BYTE*>(data)), m_nInSize(data ? size : 0), m_bLoading(true) {}

  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsStoring() const { return !m_bLoading; }
  bool IsLoading() const { return m_bLoading; }

  // Storing: appends the bytes (ignored on a loading archive).
  void Write(const void* data, size_t size) {
    if (m_bLoading || size == 0) return;
    const BYTE* p = static_cast<const BYTE*>(data);
    m_out.insert(m_out.end(), p, p + size);
  }
  // Loading: copies the next `size` bytes, or nothing and marks the archive failed.
  bool Read(void* data, size_t size) {
    if (!m_bLoading || m_bFailed || size > Remaining()) {
      m_bFailed = true;
      return false;
    }
    if (size) std::memcpy(data, m_pIn + m_nPos, size);
    m_nPos += size;
    return true;
  }

  // Bytes stored so far (storing) or the whole input (loading).
  const std::vector<BYTE>& GetBuffer() const { return m_out; }
  std::vector<BYTE> Detach() { return std::move(m_out); }
  // Loading: bytes consumed and bytes left.
  size_t GetPosition() const { return m_bLoading ? m_nPos : m_out.size(); }
  size_t Remaining() const { return m_bLoading ? m_nInSize - m_nPos : 0; }

  bool IsFailed() const { return m_bFailed; }
  // A reader that found the bytes unsound fails the whole read.
  void SetFailed() { m_bFailed = true; }

  // Fixed-width numbers, little-endian. `long` is left out on purpose: it is 32 bits
  // in every format of the suite and 64 bits here.
  template <typename T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, long> &&
           !std::is_same_v<T, unsigned long>) CArchive&
  operator<<(T value) {
    Write(&value, sizeof value);
    return *this;
  }
  template <typename T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, long> &&
           !std::is_same_v<T, unsigned long>) CArchive&
  operator>>(T& value) {
    T v{};
    if (Read(&v, sizeof v)) value = v;
    return *this;
  }

 private:
  std::vector<BYTE> m_out;
  const BYTE* m_pIn = nullptr;
  size_t m_nInSize = 0;
  size_t m_nPos = 0;
  bool m_bLoading = false;
  bool m_bFailed = false;
};
