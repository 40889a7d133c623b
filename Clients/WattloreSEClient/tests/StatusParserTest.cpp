#include <gtest/gtest.h>

#include <random>

#include "StatusParser.h"
#include "VxPacket.h"
#include "WattloreTesting/SimAdapter.h"

namespace {

using wtest::Bytes;
using wtest::SimItem;

// A status reply in the long head form, as adapters send it.
Bytes Reply(const std::vector<SimItem>& items, WORD command = NET_CMD_DATA_REPLY) {
  Bytes b(1024);
  CVxPduWriter w(b.data(), b.size());
  w.BuildHead(PduAdapterReply(NET_HEAD_MAC), 0, command, 1, "", 0);
  for (const auto& i : items) w.AppendItem(i.id, i.type, i.value.data(), i.value.size());
  b.resize(w.Finish());
  return b;
}

void SetDataLen(Bytes& b, WORD v) {
  b[NET_OFS_DATALEN] = BYTE(v);
  b[NET_OFS_DATALEN + 1] = BYTE(v >> 8);
}

Bytes HeadOnly() {
  Bytes b = Reply({});
  b.resize(NET_HEAD_MAC_SIZE);
  return b;
}

TEST(StatusParser, Table) {
  const std::vector<SimItem> measurements = {SimItem::Long(1, 23000), SimItem::Long(3, 22000)};
  Bytes truncated = Reply({SimItem::Short(0x8007, 1), SimItem::Short(0x8006, 0)});
  truncated.resize(truncated.size() - 5);
  Bytes pastEnd = Reply({SimItem::Short(0x8007, 1)});
  SetDataLen(pastEnd, 0x4000);
  Bytes zeroLen = Reply({SimItem::Short(0x8007, 1)});
  SetDataLen(zeroLen, 0);
  Bytes shortList = Reply({SimItem::Short(0x8007, 1), SimItem::Short(0x8006, 1)});
  SetDataLen(shortList, WORD(2 + 6 + 3));  // ends inside the second item
  Bytes wrongMark = Reply({SimItem::Short(0x8007, 1)});
  wrongMark[3] = 0xA5;

  const struct {
    const char* name;
    Bytes data;
    int result;
    BYTE flags;
  } cases[] = {
      {"mains failure, battery normal", Reply({SimItem::Short(0x8007, 1), SimItem::Short(0x8006, 0)}), 1, 1},
      {"three-phase mains failure and turn-off", Reply({SimItem::Short(0x8011, 1), SimItem::Short(0x8016, 1)}), 1, 5},
      {"battery low as a long", Reply({SimItem::Long(0x8021, 1)}), 1, 2},
      {"all normal", Reply({SimItem::Short(0x8001, 0), SimItem::Short(0x8007, 0)}), 1, 0},
      {"measurements only", Reply(measurements), 0, 0},
      {"truncated datagram", truncated, 0, 0},
      {"list length past the datagram", pastEnd, 0, 0},
      {"list length 0", zeroLen, 0, 0},
      {"list ends inside an item", shortList, 0, 0},
      {"rating reply", Reply({SimItem::Short(0x8007, 1)}, NET_CMD_RATING_REPLY), 0, 0},
      {"wrong mark", wrongMark, 0, 0},
      {"status as a buffer only", Reply({SimItem::Raw(0x8007, NET_TYPE_BUFFER, {1, 0})}), 0, 0},
      {"buffer status beside a short one",
       Reply({SimItem::Raw(0x8007, NET_TYPE_BUFFER, {1, 0}), SimItem::Short(0x8006, 1)}), 1, 2},
      {"the head alone", HeadOnly(), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE flags = 0xEE;
    EXPECT_EQ(ParseUpsStatus(c.data.data(), c.data.size(), flags), c.result);
    if (c.result) {
      EXPECT_EQ(flags, c.flags);
    }
  }
}

// Random and mutated datagrams: the parser reads nothing outside them (ASan watches).
TEST(StatusParser, SurvivesRandomInput) {
  std::mt19937 rng(46);
  const Bytes base = Reply({SimItem::Short(0x8007, 1), SimItem::Long(1, 5), SimItem::Short(0x8016, 0)});
  for (int round = 0; round < 20000; ++round) {
    Bytes b;
    if (round % 2) {
      b.resize(rng() % 200);
      for (auto& x : b) x = BYTE(rng());
      if (b.size() >= 4 && round % 4 == 1) std::copy(NET_HEAD_MARK.begin(), NET_HEAD_MARK.end(), b.begin());
    } else {
      b = base;
      for (int k = 0; k < 3; ++k) b[rng() % b.size()] = BYTE(rng());
      b.resize(rng() % (b.size() + 1));
    }
    auto heap = std::make_unique<BYTE[]>(b.size());  // exact size: an over-read hits the redzone
    std::copy(b.begin(), b.end(), heap.get());
    BYTE flags = 0;
    int r = ParseUpsStatus(heap.get(), b.size(), flags);
    ASSERT_TRUE(r == 0 || r == 1);
    ASSERT_EQ(flags & ~7, 0);
  }
}

}  // namespace
