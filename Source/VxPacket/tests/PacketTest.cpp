#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "WattloreTesting/HexBytes.h"
#include "VxPacket.h"

namespace {

using Bytes = std::vector<BYTE>;

// Builds one datagram into a generous buffer and returns exactly the bytes to send.
Bytes Build(const std::function<size_t(BYTE*, size_t)>& fill) {
  Bytes buf(1500, 0xCC);  // filler must be written as zero, not left over
  size_t n = fill(buf.data(), buf.size());
  buf.resize(n);
  return buf;
}

constexpr PduMark kZeroMark = {0, 0, 0, 0};

const char* const kClientHead =
    "D7 09 D7 09 25 00 %s 00 00 0A 00 00 %s 00 00 00 00 "
    "4B 45 53 54 52 45 4C 50 4C 4F 57 4D 41 5A 45 00 00*6 ";
const char* const kClientSettingsItems =
    "01 00 07 04 01 00 00 00 02 00 07 04 2C 01 00 00 03 00 07 04 3C 00 00 00 04 00 07 04 00 00 00 00 "
    "05 00 07 04 01 00 00 00 06 00 07 04 00 00 00 00 07 00 07 04 01 00 00 00 08 00 07 04 B4 00 00 00 "
    "FF FF 00 00";
const char* const kAgentQueryItems =
    "01 00 07 04 FF 00 00 00 02 00 07 04 00 00 00 00 03 00 07 04 00 00 00 00 04 00 07 04 FF FF FF FF ";

std::string ClientSettings_(const char* dataLen, const char* cmd) {
  char head[256];
  std::snprintf(head, sizeof head, kClientHead, dataLen, cmd);
  return std::string(head) + kClientSettingsItems;
}

const ClientSettings kSettings = {1, 300, 60, 0, 1, 0, 1, 180};

struct GoldenCase {
  const char* name;
  std::function<size_t(BYTE*, size_t)> build;
  std::string hex;
  size_t length;
};

TEST(PduGolden, EverySenderBuildsItsExactDatagram) {
  const GoldenCase cases[] = {
      {"service rating query",
       [](BYTE* b, size_t n) {
         CVxPduWriter w(b, n);
         w.BuildHead(PDU_SERVICE_QUERY, 10, NET_CMD_QUERY_RATING, 7, "abc", 5);
         AppendRatingQueryItem(w);
         return w.Finish();
       },
       "D7 09 D7 09 1F 00 2F 00 05 00 0A 0A 00 01 00 07 00 00 00 61 62 63 00*13 "
       "FF EF 05 04 FF EF 00 00 FF FF 00*37",
       82},
      {"service data query, device 7 of type 10, interval 20",
       [](BYTE* b, size_t n) {
         CVxPduWriter w(b, n);
         w.BuildHead(PDU_SERVICE_QUERY, 10, NET_CMD_QUERY_DATA, 7, "abc", 6);
         AppendDataQueryItems(w, 10, 1, 20, -1);
         return w.Finish();
       },
       "D7 09 D7 09 1F 00 47 00 06 00 0A 0A 00 02 00 07 00 00 00 61 62 63 00*13 "
       "01 00 07 04 0A 00 00 00 02 00 07 04 01 00 00 00 03 00 07 04 14 00 00 00 04 00 07 04 FF FF FF FF "
       "FF FF 00*37",
       106},
      {"service control command",
       [](BYTE* b, size_t n) {
         CVxPduWriter w(b, n);
         w.BuildHead(PDU_SERVICE_CONTROL, 10, NET_CMD_CONTROL, 7, "abc", 0);
         w.AppendLong(2, 120);
         return w.Finish();
       },
       "D7 09 D7 09 1F 00 0A 00 00 00 10 0A 00 04 00 07 00 00 00 61 62 63 00*13 "
       "02 00 07 04 78 00 00 00 FF FF 00 00",
       47},
      {"client report",
       [](BYTE* b, size_t n) { return BuildClientSettingsPdu(b, n, NET_CMD_QUERY_DATA, kSettings); },
       ClientSettings_("3E 00", "02 00"), 109},
      {"configure",
       [](BYTE* b, size_t n) { return BuildClientSettingsPdu(b, n, NET_CMD_CONTROL, kSettings); },
       ClientSettings_("3E 00", "04 00"), 109},
      {"client leave", [](BYTE* b, size_t n) { return BuildClientExitPdu(b, n); },
       [] {
         char head[256];
         std::snprintf(head, sizeof head, kClientHead, "06 00", "03 00");
         return std::string(head) + "01 00 07 04 01 00 00 00 FF FF 00 00";
       }(),
       53},
      {"client's adapter query",
       [](BYTE* b, size_t n) {
         CVxPduWriter w(b, n);
         w.BuildHead(PDU_CLIENT_ADAPTER_QUERY, 0xFFFF, NET_CMD_QUERY_DATA, 0, "ABCDEFGHIJ", 0);
         AppendDataQueryItems(w, 255, 0, 0, -1);
         return w.Finish();
       },
       std::string("D7 09 D7 09 25 00 22 00 00 00 01 FF FF 02 00 00 00 00 00 41 42 43 44 45 46 47 48 00*8 00*6 ") +
           kAgentQueryItems + "FF FF 00 00",
       77},
      {"agent's data query with the second mark",
       [](BYTE* b, size_t n) {
         CVxPduWriter w(b, n);
         w.BuildHead(PDU_AGENT, 0xFFFF, NET_CMD_QUERY_DATA, 1, "0123456789ABCDEF", 2, NET_HEAD_MARK_A5);
         AppendDataQueryItems(w, 255, 0, 0, -1);
         return w.Finish();
       },
       std::string("D7 09 D7 A5 25 00 4D 00 02 00 0A FF FF 02 00 01 00 00 00 "
                   "30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 00*6 ") +
           kAgentQueryItems + "FF FF 00*37",
       112},
      {"agent's rating query",
       [](BYTE* b, size_t n) {
         CVxPduWriter w(b, n);
         w.BuildHead(PDU_AGENT, 0xFFFF, NET_CMD_QUERY_RATING, 1, "MAPLEKIT", 2);
         AppendRatingQueryItem(w);
         return w.Finish();
       },
       "D7 09 D7 09 25 00 35 00 02 00 0A FF FF 01 00 01 00 00 00 4D 41 50 4C 45 4B 49 54 00*8 00*6 "
       "FF EF 05 04 FF EF 00 00 FF FF 00*37",
       88},
      {"adapter's data reply, nothing after the end marker",
       [](BYTE* b, size_t n) {
         CVxPduWriter w(b, n);
         w.BuildHead(PduAdapterReply(NET_HEAD_MAC), 0xFFFF, NET_CMD_DATA_REPLY, 1, "", 9, NET_HEAD_MARK_A5);
         w.AppendShort(0x8007, 1);
         return w.Finish();
       },
       "D7 09 D7 A5 25 00 08 00 09 00 0A FF FF 06 00 01 00 00 00 00*16 00*6 07 80 03 02 01 00 FF FF", 49},
      {"agent's turn-off with no mark adopted",
       [](BYTE* b, size_t n) {
         CVxPduWriter w(b, n);
         w.BuildHead(PDU_AGENT, 0xFFFF, NET_CMD_CONTROL, 1, "MAPLEKIT", 0, kZeroMark);
         w.AppendLong(2, 120);
         return w.Finish();
       },
       "00 00 00 00 25 00 35 00 00 00 0A FF FF 04 00 01 00 00 00 4D 41 50 4C 45 4B 49 54 00*8 00*6 "
       "02 00 07 04 78 00 00 00 FF FF 00*37",
       88},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes got = Build(c.build);
    EXPECT_EQ(got.size(), c.length);
    EXPECT_EQ(ToHex(got), ToHex(Hex(c.hex)));
  }
}

TEST(PduWriter, PasswordIsCutPerSender) {
  struct Case {
    const PduProfile* profile;
    std::string_view password;
    const char* field;
  } cases[] = {
      {&PDU_SERVICE_QUERY, "ABCDEFGHIJKLMNO", "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 00"},
      {&PDU_SERVICE_QUERY, "ABCDEFGHIJKLMNOPQRST", "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 00"},
      {&PDU_AGENT, "ABCDEFGHIJKLMNOPQRST", "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50"},
      {&PDU_CLIENT_ADAPTER_QUERY, "ABCDE", "41 42 43 44 45 00*11"},
      {&PDU_SERVICE_QUERY, "", "00*16"},
      // Whatever follows a NUL is not part of the code.
      {&PDU_AGENT, std::string_view("AB\0CD", 5), "41 42 00*14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.password));
    Bytes got = Build([&](BYTE* b, size_t n) {
      CVxPduWriter w(b, n);
      w.BuildHead(*c.profile, 0, 2, 0, c.password, 0);
      return w.Finish();
    });
    ASSERT_GE(got.size(), NET_OFS_PASSWORD + 16);
    EXPECT_EQ(ToHex(Bytes(got.begin() + NET_OFS_PASSWORD, got.begin() + NET_OFS_PASSWORD + 16)), ToHex(Hex(c.field)));
  }
}

TEST(PduWriter, RefusesWhatDoesNotFit) {
  BYTE big[300] = {};
  std::string text254(254, 'x');
  struct Case {
    const char* name;
    size_t capacity;
    std::function<void(CVxPduWriter&)> items;
    bool fits;
  } cases[] = {
      {"255 value bytes", 1500, [&](CVxPduWriter& w) { w.AppendItem(9, NET_TYPE_BUFFER, big, 255); }, true},
      {"256 value bytes", 1500, [&](CVxPduWriter& w) { w.AppendItem(9, NET_TYPE_BUFFER, big, 256); }, false},
      {"text of 254 with its NUL", 1500, [&](CVxPduWriter& w) { w.AppendString(9, text254); }, true},
      {"text of 255", 1500, [&](CVxPduWriter& w) { w.AppendString(9, text254 + "y"); }, false},
      {"end marker as an item id", 1500, [&](CVxPduWriter& w) { w.AppendLong(NET_PARA_END, 1); }, false},
      // 35 + 8 + 2 bytes fit, but the 37 zero bytes the service sends behind them do not.
      {"filler beyond the buffer", 60, [&](CVxPduWriter& w) { AppendRatingQueryItem(w); }, false},
      {"exactly the buffer", 82, [&](CVxPduWriter& w) { AppendRatingQueryItem(w); }, true},
      {"item beyond the buffer", 40, [&](CVxPduWriter& w) { AppendRatingQueryItem(w); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes buf(c.capacity);
    CVxPduWriter w(buf.data(), buf.size());
    ASSERT_TRUE(w.BuildHead(PDU_SERVICE_QUERY, 1, 2, 3, "", 4));
    c.items(w);
    size_t n = w.Finish();
    EXPECT_EQ(n != 0, c.fits) << n;
  }
  BYTE small[20];
  CVxPduWriter w(small, sizeof small);
  EXPECT_FALSE(w.BuildHead(PDU_AGENT, 1, 2, 3, "", 4));
  EXPECT_EQ(w.Finish(), 0u);
}

// A reply as an adapter sends it: PduDataLen is its item list with the end marker.
Bytes Reply(NetHeadForm form, const std::string& items, WORD dataLen, WORD cmd = NET_CMD_DATA_REPLY) {
  Bytes b = Hex("D7 09 D7 09");
  b.push_back(BYTE(form));
  b.push_back(0);
  b.push_back(BYTE(dataLen));
  b.push_back(BYTE(dataLen >> 8));
  Bytes rest = Hex("34 12 0A FF FF");
  b.insert(b.end(), rest.begin(), rest.end());
  b.push_back(BYTE(cmd));
  b.push_back(0);
  rest = Hex("07 00 00 00 00*16");
  b.insert(b.end(), rest.begin(), rest.end());
  if (form == NET_HEAD_MAC) {
    rest = Hex("00 1A 2B 3C 4D 5E");
    b.insert(b.end(), rest.begin(), rest.end());
  }
  rest = Hex(items);
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

struct Walked {
  std::vector<WORD> ids;
  bool endMarker = false;
};

Walked Walk(const Bytes& d, long budget = CVxPduItemWalk::NO_BUDGET) {
  CVxPduReader r(d.data(), d.size());
  Walked w;
  CVxPduItemWalk it = r.Items(budget);
  NET_PDU_DATA item;
  while (it.Next(item)) w.ids.push_back(item.ParaId);
  w.endMarker = it.AtEndMarker();
  return w;
}

TEST(PduReader, ReadsBothHeadForms) {
  const std::string items = "03 00 07 04 10 27 00 00 07 80 03 02 01 00 FF FF";
  for (NetHeadForm form : {NET_HEAD_SHORT, NET_HEAD_MAC}) {
    SCOPED_TRACE(int(form));
    Bytes d = Reply(form, items, 16);
    CVxPduReader r(d.data(), d.size());
    ASSERT_TRUE(r.HeadValid());
    EXPECT_TRUE(r.HasMark(NET_HEAD_MARK));
    EXPECT_FALSE(r.HasMark(NET_HEAD_MARK_A5));
    EXPECT_EQ(r.ItemOffset(), form == NET_HEAD_MAC ? 41u : 35u);
    EXPECT_EQ(r.Head().Order, 0x1234);
    EXPECT_EQ(r.Head().Control, 0xFFFF);
    EXPECT_EQ(r.Head().CommandId, NET_CMD_DATA_REPLY);
    EXPECT_EQ(r.Head().PduHeadEx.SrcAddr, 7);
    EXPECT_EQ(r.Head().PduHeadEx.Mac[1], form == NET_HEAD_MAC ? 0x1A : 0);

    CVxPduItemWalk it = r.Items(r.Head().PduDataLen);
    NET_PDU_DATA a, b, c;
    ASSERT_TRUE(it.Next(a));
    ASSERT_TRUE(it.Next(b));
    EXPECT_FALSE(it.Next(c));
    EXPECT_TRUE(it.AtEndMarker());
    int32_t v = 0;
    int16_t s = 0;
    EXPECT_TRUE(PduItemValue(a, v));
    EXPECT_EQ(v, 10000);
    EXPECT_EQ(b.ParaId, 0x8007);
    EXPECT_TRUE(PduItemValue(b, s));
    EXPECT_EQ(s, 1);
  }
}

TEST(PduReader, ItemWalkStopsSafely) {
  struct Case {
    const char* name;
    std::string items;
    long budget;
    std::vector<WORD> ids;
    bool endMarker;
  } cases[] = {
      {"plain list", "01 00 07 04 01 00 00 00 02 00 07 04 02 00 00 00 FF FF", 18, {1, 2}, true},
      {"unknown type is walked over", "01 00 63 02 AA BB 02 00 07 04 02 00 00 00 FF FF", 16, {1, 2}, true},
      {"item running past the datagram", "01 00 07 04 01 00 00 00 02 00 0B 20 41 42", 99, {1}, false},
      {"item head cut", "01 00 07 04 01 00 00 00 02 00 07", 99, {1}, false},
      {"only part of a ParaId", "01 00 07 04 01 00 00 00 02", 99, {1}, false},
      {"no end marker", "01 00 07 04 01 00 00 00", 99, {1}, false},
      {"budget used up", "01 00 07 04 01 00 00 00 02 00 07 04 02 00 00 00 FF FF", 8, {1}, false},
      {"budget part of an item still reads it", "01 00 07 04 01 00 00 00 02 00 07 04 02 00 00 00", 9, {1, 2}, false},
      {"zero budget", "01 00 07 04 01 00 00 00 FF FF", 0, {}, false},
      {"empty list", "FF FF", 2, {}, true},
      {"zero-length value", "05 00 0C 00 06 00 07 04 01 00 00 00 FF FF", 99, {5, 6}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Walked w = Walk(Reply(NET_HEAD_MAC, c.items, 0), c.budget);
    EXPECT_EQ(w.ids, c.ids);
    EXPECT_EQ(w.endMarker, c.endMarker);
  }
}

TEST(PduReader, HeadChecks) {
  Bytes full = Reply(NET_HEAD_SHORT, "FF FF", 2);
  struct Case {
    const char* name;
    Bytes data;
    bool valid;
  } cases[] = {
      {"complete short head", full, true},
      {"one byte short of the head", Bytes(full.begin(), full.begin() + 34), false},
      {"mark only", Hex("D7 09 D7 09"), false},
      {"head length below the short form", [&] { Bytes b = full; b[4] = 30; return b; }(), false},
      // A longer head only moves the items; they then lie beyond the datagram.
      {"longer head", [&] { Bytes b = full; b[4] = 200; return b; }(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CVxPduReader r(c.data.data(), c.data.size());
    EXPECT_EQ(r.HeadValid(), c.valid);
    NET_PDU_DATA item;
    EXPECT_FALSE(r.Items().Next(item));
  }
  CVxPduReader none(nullptr, 50);
  EXPECT_FALSE(none.HeadValid());
  EXPECT_EQ(none.MarkWord(), 0u);
  Bytes a5 = Hex("D7 09 D7 A5");
  EXPECT_EQ(CVxPduReader(a5.data(), a5.size()).MarkWord(), 0xA5D709D7u);
}

TEST(PduReader, ItemValues) {
  Bytes d = Reply(NET_HEAD_SHORT,
                  "01 00 0B 05 41 42 43 44 45 "  // text without NUL: all five bytes
                  "02 00 0B 06 4D 58 00 59 5A 00 "  // text up to its NUL
                  "03 00 03 02 FE FF "               // short -2
                  "04 00 09 04 00 00 C0 3F "         // float 1.5
                  "05 00 07 02 01 02",               // LONG with two bytes, at the datagram's end
                  99);
  CVxPduReader r(d.data(), d.size());
  CVxPduItemWalk it = r.Items();
  NET_PDU_DATA i1, i2, i3, i4, i5;
  ASSERT_TRUE(it.Next(i1) && it.Next(i2) && it.Next(i3) && it.Next(i4) && it.Next(i5));
  EXPECT_EQ(PduItemText(i1), "ABCDE");
  EXPECT_EQ(PduItemText(i2), "MX");
  int16_t s = 0;
  EXPECT_TRUE(PduItemValue(i3, s));
  EXPECT_EQ(s, -2);
  float f = 0;
  EXPECT_TRUE(PduItemValue(i4, f));
  EXPECT_EQ(f, 1.5f);
  int32_t v = 0;
  EXPECT_FALSE(PduItemValue(i5, v)) << "a natural width past the datagram is not read";
}

TEST(PduClient, SettingsAreReadByPosition) {
  BYTE buf[200];
  size_t n = BuildClientSettingsPdu(buf, sizeof buf, NET_CMD_CONTROL, kSettings);
  ASSERT_EQ(n, 109u);
  // Ids that say otherwise do not matter: the word at offset 45 is item 1.
  buf[41] = 0x08;
  buf[49] = 0x33;
  ClientSettings got{};
  ASSERT_TRUE(ReadClientSettings(buf, n, got));
  EXPECT_EQ(got, kSettings);

  EXPECT_TRUE(ReadClientSettings(buf, CLIENT_SETTINGS_MIN_LEN, got));
  EXPECT_FALSE(ReadClientSettings(buf, CLIENT_SETTINGS_MIN_LEN - 1, got));
  buf[3] = 0xA5;
  EXPECT_FALSE(ReadClientSettings(buf, n, got));
}

bool SameRecord(const tagCLIENTCFG& a, const tagCLIENTCFG& b) {
  return a.strIP == b.strIP && a.bIsAcFailed == b.bIsAcFailed && a.bIsBatLow == b.bIsBatLow &&
         a.bIsUpsTurnoff == b.bIsUpsTurnoff && a.byActType == b.byActType && a.nACDelayTime == b.nACDelayTime &&
         a.nBatDelayTime == b.nBatDelayTime && a.nUpsOffDelayTime == b.nUpsOffDelayTime && a.bAutoSave == b.bAutoSave;
}

// Item k carries k, so a field mapped to the wrong item shows at once.
TEST(PduClient, RecordFieldsMapToTheirItems) {
  struct Case {
    const char* name;
    ClientSettings items;
    tagCLIENTCFG record;
    ClientSettings back;  // the items the record gives again
  };
  const Case cases[] = {
      {"items 1 to 8", {1, 2, 3, 4, 5, 6, 7, 8}, {"10.0.0.9", 1, 5, 7, 4, 2, 3, 8, 6}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"flags and type above 255 keep their low byte",
       {0x101, 70000, -1, 0x1FF, 0x100, 0x206, 0x307, -2},
       {"10.0.0.9", 0x01, 0x00, 0x07, 0xFF, 70000, 0xFFFFFFFF, 0xFFFFFFFE, 0x06},
       {1, 70000, -1, 255, 0, 6, 7, -2}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameRecord(FromClientSettings(c.items, "10.0.0.9"), c.record)) << c.name;
    EXPECT_EQ(ToClientSettings(c.record), c.back) << c.name;
  }

  // On the wire: item k of a configure datagram is the word at 45 + 8 (k - 1).
  const tagCLIENTCFG& record = cases[0].record;
  BYTE buf[200];
  ASSERT_EQ(BuildClientSettingsPdu(buf, sizeof buf, NET_CMD_CONTROL, ToClientSettings(record)), 109u);
  for (DWORD k = 1; k <= 8; ++k) EXPECT_EQ(ReadLE32(buf + 45 + 8 * (k - 1)), k) << "item " << k;
  ClientSettings read{};
  ASSERT_TRUE(ReadClientSettings(buf, 109, read));
  EXPECT_TRUE(SameRecord(FromClientSettings(read, record.strIP), record));
}

// Random and cut datagrams: the reader never reaches outside what it was given (the
// sanitizers watch the reads) and every item it yields lies inside the datagram.
TEST(PduReader, RandomDatagrams) {
  std::mt19937 rng(20);
  Bytes seed = Reply(NET_HEAD_MAC, "01 00 07 04 01 00 00 00 02 00 0B 03 41 42 00 FF FF", 17);
  for (int round = 0; round < 20000; ++round) {
    Bytes d;
    if (round % 2) {
      d = seed;
      d.resize(rng() % (seed.size() + 1));
      for (int k = int(rng() % 4); k > 0 && !d.empty(); --k) d[rng() % d.size()] = BYTE(rng());
    } else {
      d.resize(rng() % 120);
      for (auto& b : d) b = BYTE(rng());
      if (d.size() > 6 && round % 4 == 0) d[4] = BYTE(31 + rng() % 10), d[5] = 0;
    }
    // Exactly sized heap copy, so any read past the end is caught.
    std::unique_ptr<BYTE[]> exact(new BYTE[d.size() ? d.size() : 1]);
    std::copy(d.begin(), d.end(), exact.get());
    CVxPduReader r(exact.get(), d.size());
    CVxPduItemWalk it = r.Items(long(rng() % 300));
    NET_PDU_DATA item;
    while (it.Next(item)) {
      ASSERT_LE(item.ParaData + item.ParaLen, exact.get() + d.size());
      ASSERT_EQ(size_t(exact.get() + d.size() - item.ParaData), item.Avail);
      PduItemText(item);
      double x;
      PduItemValue(item, x);
    }
  }
}

}  // namespace
