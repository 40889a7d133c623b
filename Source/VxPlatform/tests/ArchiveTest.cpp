#include "VxPlatform/Archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Writing into a fixed buffer. The buffer is preset with a guard value beyond its
// capacity too, so a stray byte anywhere shows.
struct StoreCase {
  const char* name;
  size_t capacity;
  std::function<void(CArchive&)> write;
  Bytes want;  // what is written, from the start; everything after stays untouched
  bool failed;
};

Bytes ManyWords() {
  Bytes b;
  for (DWORD i = 0; i < 1000; ++i)
    for (int k = 0; k < 4; ++k) b.push_back(BYTE(i >> (8 * k)));
  return b;
}

const StoreCase kStoreCases[] = {
    {"every width little-endian", 29,
     [](CArchive& a) {
       a << BYTE(0x01) << WORD(0x0302) << DWORD(0x07060504) << 1.5f << int16_t(-2) << 0x1122334455667788ULL;
       a.Write("ab", 2);
       a.WriteZeros(3);
     },
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x00, 0xC0, 0x3F, 0xFE, 0xFF, 0x88, 0x77, 0x66, 0x55, 0x44,
      0x33, 0x22, 0x11, 'a', 'b', 0, 0, 0},
     false},
    {"double", 8, [](CArchive& a) { a << -2.0; }, {0, 0, 0, 0, 0, 0, 0, 0xC0}, false},
    {"exactly full", 4, [](CArchive& a) { a << DWORD(0xA1B2C3D4); }, {0xD4, 0xC3, 0xB2, 0xA1}, false},
    {"a field that does not fit writes nothing and sticks", 3,
     [](CArchive& a) {
       a << WORD(0x1111) << WORD(0x2222);
       a << BYTE(0x33);  // would fit, but the archive has failed
     },
     {0x11, 0x11}, true},
    {"bytes that do not fit", 4,
     [](CArchive& a) {
       a << BYTE(9);
       a.Write("abcd", 4);
     },
     {9}, true},
    {"zeros that do not fit", 4,
     [](CArchive& a) {
       a << BYTE(9);
       a.WriteZeros(4);
     },
     {9}, true},
    {"patch over written bytes keeps the position", 4,
     [](CArchive& a) {
       a << DWORD(0);
       EXPECT_TRUE(a.PatchAt(1, WORD(0xBBAA)));
       a.WriteZeros(0);
     },
     {0, 0xAA, 0xBB, 0}, false},
    {"patch beyond the written bytes", 4,
     [](CArchive& a) {
       a << BYTE(1);
       a.PatchAt(0, WORD(5));
     },
     {1}, true},
    {"patch at an offset past the end", 8,
     [](CArchive& a) {
       a << WORD(1);
       a.PatchAt(SIZE_MAX, BYTE(5));  // the offset must not wrap the bound
     },
     {1, 0}, true},
    {"reading a storing archive", 4,
     [](CArchive& a) {
       BYTE b = 0;
       a >> b;
       a << BYTE(1);
     },
     {}, true},
    {"grows past its first allocation", 4000,
     [](CArchive& a) {
       for (DWORD i = 0; i < 1000; ++i) a << i;
     },
     ManyWords(), false},
};

TEST(Archive, StoreIntoAFixedBuffer) {
  constexpr BYTE kGuard = 0x5A;
  for (const StoreCase& c : kStoreCases) {
    Bytes buf(c.capacity + 16, kGuard);
    CArchive a(CArchive::store, buf.data(), c.capacity);
    ASSERT_TRUE(a.IsStoring());
    c.write(a);
    EXPECT_EQ(a.IsFailed(), c.failed) << c.name;
    EXPECT_EQ(a.GetPosition(), c.want.size()) << c.name;
    EXPECT_EQ(a.Remaining(), c.capacity - c.want.size()) << c.name;
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + long(c.want.size())), c.want) << c.name;
    EXPECT_EQ(Bytes(buf.begin() + long(c.want.size()), buf.end()), Bytes(buf.size() - c.want.size(), kGuard))
        << c.name << ": bytes after the written ones changed";
  }
}

// The archive's own growing buffer gives the same bytes wherever the fixed one had room.
TEST(Archive, GrowingArchiveWritesTheSameBytes) {
  for (const StoreCase& c : kStoreCases) {
    if (c.failed) continue;
    CArchive a;
    c.write(a);
    EXPECT_FALSE(a.IsFailed()) << c.name;
    EXPECT_EQ(a.GetBuffer(), c.want) << c.name;
    a << BYTE(0xEE);  // writing on after GetBuffer appends
    Bytes more = c.want;
    more.push_back(0xEE);
    EXPECT_EQ(a.Detach(), more) << c.name;
    EXPECT_EQ(a.GetPosition(), 0u) << c.name;
  }
  CArchive none(CArchive::store, nullptr, 8);
  EXPECT_FALSE(none.Write("x", 1)) << "a null buffer holds nothing";
}

// Reading: the values read in order, the failure and what is left.
struct LoadCase {
  const char* name;
  Bytes in;
  std::function<std::vector<long long>(CArchive&)> read;
  std::vector<long long> want;
  bool failed;
  size_t remaining;
};

const LoadCase kLoadCases[] = {
    {"every width little-endian",
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x00, 0xC0, 0x3F, 0xFE, 0xFF, 'a', 'b', 'c'},
     [](CArchive& a) {
       BYTE b = 0;
       WORD w = 0;
       DWORD d = 0;
       float f = 0;
       int16_t s = 0;
       char t[2] = {};
       a >> b >> w >> d >> f >> s;
       a.Read(t, 2);
       return std::vector<long long>{b, w, d, static_cast<long long>(f * 10), s, t[0], t[1]};
     },
     {0x01, 0x0302, 0x07060504, 15, -2, 'a', 'b'}, false, 1},
    {"a read that does not fit leaves the value and sticks", {1, 2, 3},
     [](CArchive& a) {
       DWORD d = 0xAAAA;
       WORD w = 0xBBBB;
       a >> d >> w;  // the word would fit, but the archive has failed
       return std::vector<long long>{d, w};
     },
     {0xAAAA, 0xBBBB}, true, 3},
    {"bytes that do not fit", {1, 2, 3},
     [](CArchive& a) {
       BYTE t[4] = {7, 7, 7, 7};
       a.Read(t, 4);
       return std::vector<long long>{t[0], t[3]};
     },
     {7, 7}, true, 3},
    {"skip and seek within the bytes", {1, 2, 3, 4},
     [](CArchive& a) {
       BYTE x = 0, y = 0;
       a.Skip(2);
       a >> x;
       a.Seek(0);
       a >> y;
       return std::vector<long long>{x, y};
     },
     {3, 1}, false, 3},
    {"skip past the end", {1, 2},
     [](CArchive& a) {
       a.Skip(3);
       return std::vector<long long>{};
     },
     {}, true, 2},
    {"seek past the end", {1, 2, 3},
     [](CArchive& a) {
       a.Seek(4);
       return std::vector<long long>{};
     },
     {}, true, 3},
    {"seek to the end", {1, 2, 3},
     [](CArchive& a) {
       a.Seek(3);
       return std::vector<long long>{};
     },
     {}, false, 0},
    {"a reader that found bad data fails the rest", {1, 2},
     [](CArchive& a) {
       BYTE b = 9;
       a.SetFailed();
       a >> b;
       return std::vector<long long>{b};
     },
     {9}, true, 2},
    {"writing a loading archive", {1, 2},
     [](CArchive& a) {
       a << BYTE(5);
       BYTE b = 0;
       a >> b;
       return std::vector<long long>{b};
     },
     {0}, true, 2},
};

TEST(Archive, LoadFromBytes) {
  for (const LoadCase& c : kLoadCases) {
    Bytes in = c.in;
    CArchive a(in.data(), in.size());
    ASSERT_TRUE(a.IsLoading());
    EXPECT_EQ(c.read(a), c.want) << c.name;
    EXPECT_EQ(a.IsFailed(), c.failed) << c.name;
    EXPECT_EQ(a.Remaining(), c.remaining) << c.name;
    EXPECT_EQ(in, c.in) << c.name << ": the input changed";
  }
  CArchive none(nullptr, 10);
  BYTE b = 0;
  EXPECT_FALSE(none.Read(&b, 1)) << "null data holds nothing";
  EXPECT_EQ(none.Remaining(), 0u);
}

}  // namespace
