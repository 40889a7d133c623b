#include <gtest/gtest.h>

#include "VxByteStream.h"

namespace {

TEST(ByteStream, LittleEndianRoundTrip) {
  BYTE buf[19] = {};
  CVxByteWriter w(buf, sizeof buf);
  ASSERT_TRUE(w.Put8(0x01) && w.Put16(0x0302) && w.Put32(0x07060504) && w.PutFloat(1.5f) && w.PutBytes("ab", 2) &&
              w.PutZeros(4));
  EXPECT_EQ(w.Pos(), 17u);
  const BYTE want[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x00, 0xC0, 0x3F, 'a', 'b', 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(buf, want, sizeof want));

  CVxByteReader r(buf, w.Pos());
  BYTE b = 0;
  WORD s = 0;
  DWORD d = 0, f = 0;
  ASSERT_TRUE(r.Get8(b) && r.Get16(s) && r.Get32(d) && r.Get32(f));
  EXPECT_EQ(b, 0x01);
  EXPECT_EQ(s, 0x0302);
  EXPECT_EQ(d, 0x07060504u);
  EXPECT_EQ(std::bit_cast<float>(f), 1.5f);
  EXPECT_EQ(r.Remaining(), 6u);
}

TEST(ByteStream, BoundsAreStickyAndChangeNothing) {
  BYTE buf[3] = {9, 9, 9};
  CVxByteWriter w(buf, sizeof buf);
  EXPECT_TRUE(w.Put16(0x1111));
  EXPECT_FALSE(w.Put16(0x2222));
  EXPECT_EQ(buf[2], 9) << "a failed write leaves the buffer alone";
  EXPECT_FALSE(w.Put8(0x33)) << "failure is sticky";
  EXPECT_FALSE(w.Good());

  CVxByteWriter p(buf, sizeof buf);
  p.Put8(1);
  EXPECT_FALSE(p.Patch16(0, 5)) << "patch only over written bytes";

  CVxByteReader r(buf, sizeof buf);
  DWORD d = 0xAAAA;
  EXPECT_FALSE(r.Get32(d));
  EXPECT_EQ(d, 0xAAAAu);
  WORD s;
  EXPECT_FALSE(r.Get16(s));
  CVxByteReader seek(buf, sizeof buf);
  EXPECT_FALSE(seek.Seek(4));
  CVxByteReader none(nullptr, 10);
  BYTE b;
  EXPECT_FALSE(none.Get8(b));
}

}  // namespace
