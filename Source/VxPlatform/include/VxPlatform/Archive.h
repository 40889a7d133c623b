// Byte archive: the bounded little-endian reader/writer behind every Serialize and
// every wire or file format of the suite. A storing archive appends to its own growing
// buffer or writes into a caller's fixed buffer; a loading archive reads a given byte
// range. Nothing is ever read or written past the end: an access that does not fit
// changes nothing and marks the archive failed, and every later access then fails too,
// so one check after a whole Serialize or a whole datagram tells whether it was sound.
// Fields go one by one, never by copying a struct, so widths and order are exact.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "VxPlatform/WinTypes.h"

static_assert(std::endian::native == std::endian::little, "the suite's formats are little-endian");

// Little-endian fields at a known place of a buffer the caller has checked.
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

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };

  // A storing archive with a buffer of its own that grows as needed.
  CArchive() = default;
  // A loading archive over `size` bytes at `data`; the bytes must outlive it.
  CArchive(const void* data, size_t size) : CArchive(load, const_cast<void*>(data), size) {}
  // Over a caller's fixed buffer of `size` bytes: `store` writes into it (never past
  // its end), `load` reads it. A null buffer holds nothing.
  CArchive(Mode mode, void* buffer, size_t size)
      : m_pData(static_cast<BYTE*>(buffer)), m_pCur(m_pData), m_pEnd(buffer ? m_pData + size : m_pData),
        m_bLoading(mode == load), m_bFixed(true), m_nAccess(mode == load ? kLoad : kStore) {}

  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsStoring() const { return !m_bLoading; }
  bool IsLoading() const { return m_bLoading; }

  // Storing: appends the bytes.
  bool Write(const void* data, size_t size) {
    if (!Room(size)) return false;
    if (size) std::memcpy(m_pCur, data, size);
    m_pCur += size;
    return true;
  }
  // Storing: room for `size` bytes and `slack` more after them, taken at once; the
  // caller writes the `size` bytes (it may scribble on the slack, which stays spare).
  // Null when the room is not there (a fixed buffer then stays as it was, not failed).
  BYTE* Take(size_t size, size_t slack) {
    if (m_nAccess != kStore) return nullptr;
    if (size + slack > Left()) {
      if (m_bFixed) return nullptr;
      Grow(size + slack);
    }
    BYTE* at = m_pCur;
    m_pCur += size;
    return at;
  }
  // Storing: appends `size` zero bytes.
  bool WriteZeros(size_t size) {
    if (!Room(size)) return false;
    if (size) std::memset(m_pCur, 0, size);
    m_pCur += size;
    return true;
  }
  // Storing: overwrites a field already written (a length known only at the end)
  // without moving the position.
  template <typename T>
  requires std::is_arithmetic_v<T> bool PatchAt(size_t offset, T value) {
    if (m_nAccess != kStore || offset > GetPosition() || GetPosition() - offset < sizeof value) return Fail();
    std::memcpy(m_pData + offset, &value, sizeof value);
    return true;
  }

  // Loading: copies the next `size` bytes, or nothing and marks the archive failed.
  bool Read(void* data, size_t size) {
    if (m_nAccess != kLoad || size > Left()) return Fail();
    if (size) std::memcpy(data, m_pCur, size);
    m_pCur += size;
    return true;
  }
  // Loading: the next bytes where they lie, and how many there are (none once the
  // archive failed), for a reader that takes fields in place and then Skips them.
  const BYTE* Peek(size_t& left) const {
    left = m_nAccess == kLoad ? Left() : 0;
    return m_pCur;
  }
  // Loading: steps over `size` bytes, or to the absolute position `pos`.
  bool Skip(size_t size) {
    if (m_nAccess != kLoad || size > Left()) return Fail();
    m_pCur += size;
    return true;
  }
  bool Seek(size_t pos) {
    if (m_nAccess != kLoad || pos > size_t(m_pEnd - m_pData)) return Fail();
    m_pCur = m_pData + pos;
    return true;
  }

  // A growing storing archive: the bytes stored so far (empty for the other kinds).
  const std::vector<BYTE>& GetBuffer() const {
    if (!m_bLoading && !m_bFixed) {
      m_out.resize(GetPosition());  // drops only spare room; the next write grows it again
      m_pEnd = m_pCur;
    }
    return m_out;
  }
  std::vector<BYTE> Detach() {
    GetBuffer();
    std::vector<BYTE> out = std::move(m_out);
    m_out.clear();
    m_pData = m_pCur = m_pEnd = nullptr;
    return out;
  }
  // Bytes stored or consumed so far.
  size_t GetPosition() const { return size_t(m_pCur - m_pData); }
  // Loading: bytes left to read. Storing into a fixed buffer: room left; a growing
  // archive has no limit of its own.
  size_t Remaining() const { return m_bLoading || m_bFixed ? Left() : SIZE_MAX - GetPosition(); }

  bool IsFailed() const { return m_nAccess == kNone; }
  // A reader that found the bytes unsound fails the whole read.
  void SetFailed() { m_nAccess = kNone; }

  // Fixed-width numbers, little-endian. `long` is left out on purpose: it is 32 bits
  // in every format of the suite and 64 bits here.
  template <typename T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, long> &&
           !std::is_same_v<T, unsigned long>) CArchive&
  operator<<(T value) {
    Write(&value, sizeof value);
    return *this;
  }
  // A failed read leaves `value` as it was.
  template <typename T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, long> &&
           !std::is_same_v<T, unsigned long>) CArchive&
  operator>>(T& value) {
    T v{};
    if (Read(&v, sizeof v)) value = v;
    return *this;
  }

 private:
  size_t Left() const { return size_t(m_pEnd - m_pCur); }
  bool Fail() {
    m_nAccess = kNone;
    return false;
  }
  bool Room(size_t size) {
    if (m_nAccess == kStore && size <= Left()) return true;
    if (m_nAccess != kStore || m_bFixed) return Fail();
    Grow(size);
    return true;
  }
  // Kept out of the inlined write path.
  [[gnu::noinline]] void Grow(size_t size) {
    const size_t pos = GetPosition();
    m_out.resize(std::max({pos + size, 2 * m_out.size(), size_t(256)}));
    m_pData = m_out.data();
    m_pCur = m_pData + pos;
    m_pEnd = m_pData + m_out.size();
  }

  // A growing archive's bytes; its size runs ahead of the position until GetBuffer.
  mutable std::vector<BYTE> m_out;
  BYTE* m_pData = nullptr;  // the bytes read or written: m_out's or the caller's
  BYTE* m_pCur = nullptr;   // the position
  mutable BYTE* m_pEnd = nullptr;
  bool m_bLoading = false;
  bool m_bFixed = false;
  // What the archive may still do: its direction while sound, nothing once failed.
  enum : BYTE { kNone, kStore, kLoad };
  BYTE m_nAccess = kStore;
};
