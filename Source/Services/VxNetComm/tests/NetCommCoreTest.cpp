// The link's decisions on bytes and tables alone: order window, reply decoding, the
// datagrams it builds, device records and the reconciliation of announcements.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "NetCommCore.h"
#include "VxSecret/VxSecret.h"
#include "WattloreTesting/HexBytes.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace netcomm;

using Bytes = std::vector<BYTE>;

UINT Id(UINT device, UINT kind, UINT code) { return VxMakeDataID(device, kind, code); }

// A reply as an adapter sends it, with PduDataLen = its item bytes and the end marker.
Bytes Reply(WORD cmd, const std::string& items, NetHeadForm form = NET_HEAD_SHORT, int dataLen = -1) {
  Bytes item = Hex(items);
  Bytes b(1500);
  CVxPduWriter w(b.data(), b.size());
  w.BuildHead(PduAdapterReply(form), 1, cmd, 7, "", 3);
  b.resize(w.Finish());  // head and end marker only
  b.insert(b.end() - 2, item.begin(), item.end());
  WORD len = WORD(dataLen >= 0 ? dataLen : int(item.size()) + 2);
  WriteLE16(&b[NET_OFS_DATALEN], len);
  return b;
}

CVxkDataGroup Decode(const Bytes& d, UINT device = 7) {
  CVxkDataGroup g;
  DecodeReplyItems(CVxPduReader(d.data(), d.size()), device, g);
  return g;
}

std::vector<UINT> Ids(const CVxkDataGroup& g) {
  std::vector<UINT> ids;
  for (int i = 0; i < g.GetSize(); ++i) ids.push_back(g.GetID(i));
  return ids;
}

TEST(OrderWindow, SignedSixteenBitDifference) {
  struct Case {
    int stored;
    WORD received;
    bool taken;
  } cases[] = {
      {5, 5, true},         {15, 5, true},     {16, 5, false},   {5, 15, true},  {5, 16, false},
      {0x10002, 65534, true},  // 4 across the wrap; only the low 16 bits are compared
      {2, 65527, false},       // 11 across the wrap
      {65535, 4, true},        {0x8005, 5, false},  // half the range apart
  };
  for (const Case& c : cases) EXPECT_EQ(OrderInWindow(c.stored, c.received), c.taken) << c.stored << " " << c.received;
}

TEST(ReplyDecode, EveryItemTypeBecomesItsValueType) {
  // One item of each type, then an unknown type that is walked over.
  Bytes d = Reply(NET_CMD_DATA_REPLY,
                  "01 00 01 01 FE "                       // CHAR -2
                  "02 00 02 01 FE "                       // BYTE 254
                  "03 00 03 02 FE FF "                    // SHORT -2
                  "04 00 04 02 FE FF "                    // WORD 65534
                  "05 00 05 04 FE FF FF FF "              // INT -2
                  "06 00 06 04 FE FF FF FF "              // UINT
                  "07 00 07 04 FE FF FF FF "              // LONG -2
                  "08 00 08 04 FE FF FF FF "              // DWORD
                  "09 00 09 04 00 00 C0 3F "              // FLOAT 1.5
                  "0A 00 0A 08 00 00 00 00 00 00 F8 3F "  // DOUBLE 1.5
                  "0B 00 0B 04 41 42 00 43 "              // STRING "AB"
                  "0C 00 0C 03 01 02 03 "                 // BUFFER
                  "0D 00 63 02 AA BB "                    // unknown type
                  "0E 00 07 04 2A 00 00 00");
  CVxkDataGroup g = Decode(d);
  struct Want {
    WORD code;
    BYTE type;
    double value;
  } want[] = {{1, RD_char, -2},   {2, RD_BYTE, 254},   {3, RD_short, -2},  {4, RD_WORD, 65534},
              {5, RD_int, -2},    {6, RD_UINT, 4294967294.0}, {7, RD_long, -2}, {8, RD_DWORD, 4294967294.0},
              {9, RD_float, 1.5}, {10, RD_double, 1.5}, {14, RD_long, 42}};
  for (const Want& w : want) {
    SCOPED_TRACE(w.code);
    const CVxkData& v = g[Id(7, 6, w.code)];
    EXPECT_EQ(v.GetType(), w.type);
    EXPECT_EQ(v.Get_double(), w.value);
  }
  EXPECT_STREQ(g[Id(7, 6, 11)].Get_string(), "AB");
  BYTE buf[3] = {};
  EXPECT_EQ(g[Id(7, 6, 12)].Get_Buffer(buf, sizeof buf), 3);
  EXPECT_EQ(buf[2], 3);
  EXPECT_EQ(g.GetIndex(Id(7, 6, 13)), -1) << "an unknown type yields no value";
  EXPECT_EQ(g.GetSize(), 13);
}

TEST(ReplyDecode, WhatTheWalkTakes) {
  struct Case {
    const char* name;
    Bytes data;
    std::vector<UINT> ids;
  } cases[] = {
      {"rating reply: 0xF000 ends the walk",
       Reply(NET_CMD_RATING_REPLY,
             "01 00 0B 02 41 00 02 00 0B 02 42 00 00 F0 0C 06 00 1A 2B 3C 4D 5E 03 00 0B 02 43 00"),
       {Id(7, 5, 1), Id(7, 5, 2)}},
      {"data reply: 0xF000 is a value", Reply(NET_CMD_DATA_REPLY, "01 00 07 04 01 00 00 00 00 F0 03 02 01 00"),
       {Id(7, 6, 1), Id(7, 6, 0xF000)}},
      {"state report: only the adapter's own codes",
       Reply(NET_CMD_STATE_REPLY, "05 10 05 04 00 00 00 00 15 10 05 04 00 00 00 00 02 F0 05 04 01 00 00 00"),
       {Id(7, 15, 0xF002)}},
      {"MAC form: items after the MAC field",
       Reply(NET_CMD_DATA_REPLY, "01 00 07 04 01 00 00 00", NET_HEAD_MAC), {Id(7, 6, 1)}},
      {"PduDataLen bounds the walk",
       Reply(NET_CMD_DATA_REPLY, "01 00 07 04 01 00 00 00 02 00 07 04 02 00 00 00", NET_HEAD_SHORT, 8),
       {Id(7, 6, 1)}},
      {"item running past the datagram",
       [] {
         Bytes b = Reply(NET_CMD_DATA_REPLY, "01 00 07 04 01 00 00 00 02 00 0B 20 41 42");
         b.resize(b.size() - 2);  // no end marker: the text would need 32 bytes
         return b;
       }(),
       {Id(7, 6, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ids(Decode(c.data)), c.ids);
  }
}

TEST(ReplyDecode, TextWithoutNulIsTheWholeItem) {
  std::string longest = "04 00 0B FF";  // the longest text an item can carry, no NUL
  for (int i = 0; i < 255; ++i) longest += " 5A";
  CVxkDataGroup g =
      Decode(Reply(NET_CMD_RATING_REPLY, "02 00 0B 05 31 32 33 34 35 03 00 0B 02 41 00 " + longest));
  EXPECT_STREQ(g[Id(7, 5, 2)].Get_string(), "12345");
  EXPECT_STREQ(g[Id(7, 5, 3)].Get_string(), "A");
  EXPECT_EQ(std::string(g[Id(7, 5, 4)].Get_string()), std::string(255, 'Z'));
}

TEST(ReplyDecode, StateWordRewrites) {
  struct Case {
    const char* name;
    const char* items;
    std::vector<std::pair<WORD, long>> values;  // in group order
  } cases[] = {
      {"0x7301 loses bit 7", "01 73 07 04 FF 00 00 80", {{0x7301, long(int32_t(0x8000007F))}}},
      {"0x7304, bit 31 clear: derived 1 first", "04 73 07 04 01 00 00 00", {{0x806F, 1}, {0x7304, 1}}},
      {"0x7304, bit 31 set: derived 0", "04 73 07 04 00 00 00 80", {{0x806F, 0}, {0x7304, long(INT32_MIN)}}},
      {"0x7704 gains bits 14 and 15", "04 77 07 04 01 00 00 00", {{0x7704, 0xC001}}},
      {"other words stay", "02 73 07 04 FF 00 00 00", {{0x7302, 0xFF}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVxkDataGroup g = Decode(Reply(NET_CMD_DATA_REPLY, c.items));
    ASSERT_EQ(g.GetSize(), int(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(g.GetID(int(i)), Id(7, 6, c.values[i].first));
      EXPECT_EQ(g.GetAt(int(i)).Get_long(), c.values[i].second);
    }
  }
  // The derived value is an int, beside the long state word.
  CVxkDataGroup g = Decode(Reply(NET_CMD_DATA_REPLY, "04 73 07 04 01 00 00 00"));
  EXPECT_EQ(g[Id(7, 6, 0x806F)].GetType(), RD_int);
  EXPECT_EQ(g[Id(7, 6, 0x7304)].GetType(), RD_long);
}

TEST(Announcement, MacIsTheSixByteItem) {
  std::string mac;
  Bytes d = Reply(NET_CMD_DATA_REPLY, "01 00 07 04 01 00 00 00 00 F0 0C 06 00 1A 2B 3C 4D 5E");
  ASSERT_TRUE(FindAnnouncedMac(CVxPduReader(d.data(), d.size()), mac));
  EXPECT_EQ(mac, "00-1A-2B-3C-4D-5E");
  Bytes five = Reply(NET_CMD_DATA_REPLY, "00 F0 0C 05 00 1A 2B 3C 4D");
  EXPECT_FALSE(FindAnnouncedMac(CVxPduReader(five.data(), five.size()), mac));
}

CVxkDataGroup Record(UINT dev) {
  CVxkDataGroup g;
  auto id = [&](UINT code) { return Id(dev, DATA_KIND_SYSTEM, code); };
  g.Add(3001, id(MSGID_DEV_AREA));
  g.Add("127.0.0.9", id(MSGID_DEV_IP));
  g.Add(10, id(MSGID_DEV_TYPE));
  g.Add(7001, id(MSGID_DEV_PORT));
  g.Add(20, id(MSGID_DEV_INTERVAL));
  g.Add("secret", id(MSGID_DEV_PWD));
  g.Add("00-1A-2B-3C-4D-5E", id(MSGID_DEV_MAC));
  g.Add(0, id(MSGID_DEV_ADD));
  return g;
}

TEST(DeviceRecord, FieldsByIdentifier) {
  tagAmbrelInfo e = ReadDeviceRecord(Record(7), 7);
  EXPECT_EQ(e.ab_id, 7);
  EXPECT_EQ(e.a_id, 3001);
  EXPECT_EQ(e.ab_ip, "127.0.0.9");
  EXPECT_EQ(e.ab_t_id, 10);
  EXPECT_EQ(e.ab_port, 7001);
  EXPECT_EQ(e.ab_clock, 20);
  EXPECT_EQ(e.ab_pwd, "secret");
  EXPECT_EQ(e.ab_mac, "00-1A-2B-3C-4D-5E");

  // Another device's fields, and fields of the wrong type, count as missing.
  CVxkDataGroup g = Record(8);
  g.Add(5, Id(7, DATA_KIND_SYSTEM, MSGID_DEV_IP));
  g.Add("x", Id(7, DATA_KIND_SYSTEM, MSGID_DEV_PORT));
  e = ReadDeviceRecord(g, 7);
  EXPECT_EQ(e.ab_id, 7);
  EXPECT_EQ(e.ab_ip, "");
  EXPECT_EQ(e.ab_port, 0);
  EXPECT_EQ(e.ab_mac, "");
  EXPECT_EQ(e.a_id, 0);
}

class DeviceRecordCode : public wtest::ProgramFolderTest {};

TEST_F(DeviceRecordCode, ProtectedOrClear) {
  const std::string earlierKey = ProtectSecret("old").value_or("");
  ASSERT_EQ(unlink(SecretKeyPath().c_str()), 0);  // protected under a key that is gone
  const std::string protectedCode = ProtectSecret("s3cret").value_or("");
  ASSERT_TRUE(IsProtectedSecret(protectedCode));
  struct Case {
    std::string sent, expected;
    bool readable;
  } cases[] = {
      {"s3cret", "s3cret", true},
      {"", "", true},
      {protectedCode, "s3cret", true},
      {"enc1:AAAA", "", false},
      {earlierKey, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    CVxkDataGroup g = Record(7);
    g.Add(c.sent.c_str(), Id(7, DATA_KIND_SYSTEM, MSGID_DEV_PWD));  // replaces "secret"
    std::string error;
    tagAmbrelInfo e = ReadDeviceRecord(g, 7, &error);
    EXPECT_EQ(e.ab_pwd, c.expected);
    EXPECT_EQ(error.empty(), c.readable) << error;
    EXPECT_EQ(e.ab_ip, "127.0.0.9") << "the rest of the record stands";
  }
}

tagAmbrelInfo Entry(int id, std::string ip, std::string mac, std::string pwd = "abc") {
  tagAmbrelInfo e;
  e.ab_id = id;
  e.ab_ip = std::move(ip);
  e.ab_mac = std::move(mac);
  e.ab_t_id = 10;
  e.ab_port = 7001;
  e.ab_clock = 20;
  e.ab_pwd = std::move(pwd);
  return e;
}

TEST(Datagrams, QueriesOfTheLink) {
  BYTE b[NETCOMM_SEND_BUFFER];
  size_t n = BuildDataQuery(b, sizeof b, Entry(7, "127.0.0.9", ""), 0x1234);
  EXPECT_EQ(ToHex(Bytes(b, b + n)),
            ToHex(Hex("D7 09 D7 09 1F 00 47 00 34 12 0A 0A 00 02 00 07 00 00 00 61 62 63 00*13 "
                      "01 00 07 04 0A 00 00 00 02 00 07 04 01 00 00 00 03 00 07 04 14 00 00 00 04 00 07 04 FF FF FF FF "
                      "FF FF 00*37")));
  n = BuildRatingQuery(b, sizeof b, Entry(7, "127.0.0.9", "", "ABCDEFGHIJKLMNOPQRST"), 0x1234);
  EXPECT_EQ(ToHex(Bytes(b, b + n)),
            ToHex(Hex("D7 09 D7 09 1F 00 2F 00 34 12 0A 0A 00 01 00 07 00 00 00 "
                      "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 00 FF EF 05 04 FF EF 00 00 FF FF 00*37")));
}

TEST(Datagrams, ControlCommandFromAGroup) {
  CVxkDataGroup g;
  g.Add(long(120), Id(7, DATA_KIND_COMMAND, 2));
  g.Add("on", Id(7, DATA_KIND_COMMAND, 0x30));
  g.Add(short(-2), Id(7, DATA_KIND_COMMAND, 0x31));
  g.Add(1.5, Id(7, DATA_KIND_COMMAND, 0x32));
  BYTE b[NETCOMM_SEND_BUFFER];
  std::string why;
  size_t n = BuildControlCommand(b, sizeof b, Entry(7, "127.0.0.9", ""), g, why);
  EXPECT_EQ(ToHex(Bytes(b, b + n)),
            ToHex(Hex("D7 09 D7 09 1F 00 23 00 00 00 10 0A 00 04 00 07 00 00 00 61 62 63 00*13 "
                      "02 00 07 04 78 00 00 00 30 00 0B 03 6F 6E 00 31 00 03 02 FE FF "
                      "32 00 0A 08 00 00 00 00 00 00 F8 3F FF FF 00 00")));
  EXPECT_EQ(n, size_t(0x23 + 37));
}

TEST(Datagrams, ControlCommandThatDoesNotFitIsRefused) {
  struct Case {
    const char* name;
    CVxkDataGroup group;
    bool sent;
  } cases[] = {
      {"a text of 254 characters", [] {
         CVxkDataGroup g;
         g.Add(std::string(254, 'x').c_str(), Id(7, 4, 1));
         return g;
       }(), true},
      {"a text of 255 characters", [] {
         CVxkDataGroup g;
         g.Add(std::string(255, 'x').c_str(), Id(7, 4, 1));
         return g;
       }(), false},
      {"a buffer of 256 bytes", [] {
         CVxkDataGroup g;
         BYTE big[256] = {};
         g.Add(big, WORD(sizeof big), Id(7, 4, 1));
         return g;
       }(), false},
      {"more than the send buffer", [] {
         CVxkDataGroup g;
         for (UINT i = 1; i <= 9; ++i) g.Add(std::string(250, 'x').c_str(), Id(7, 4, i));
         return g;
       }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE b[NETCOMM_SEND_BUFFER];
    std::memset(b, 0xCC, sizeof b);
    std::string why;
    size_t n = BuildControlCommand(b, sizeof b, Entry(7, "127.0.0.9", ""), c.group, why);
    EXPECT_EQ(n != 0, c.sent) << why;
    EXPECT_EQ(why.empty(), c.sent);
  }
}

TEST(Announcement, Reconciliation) {
  const std::string mac = "00-1A-2B-3C-4D-5E", other = "00-00-00-00-00-01";
  const std::string ip = "127.0.0.9";
  using S = AnnounceStep;
  struct Step {
    S step;
    int device;
  };
  struct Case {
    const char* name;
    std::vector<tagAmbrelInfo> table;
    std::vector<Step> steps;
    std::vector<std::pair<std::string, std::string>> after;  // ip and MAC of each entry
  } cases[] = {
      {"known MAC at its address", {Entry(1, ip, mac)}, {{S::SameAddress, 1}}, {{ip, mac}}},
      {"known MAC from a new address", {Entry(1, "127.0.0.8", mac)}, {{S::TakeAddress, 1}}, {{ip, mac}}},
      {"known MAC takes the address of another adapter",
       {Entry(1, "127.0.0.8", mac), Entry(2, ip, other)},
       {{S::LoseAddress, 2}, {S::TakeAddress, 1}},
       {{ip, mac}, {"", other}}},
      {"two devices at one address: the other loses it",
       {Entry(1, ip, other), Entry(2, ip, mac)},
       {{S::LoseAddress, 1}, {S::SameAddress, 2}},
       {{"", other}, {ip, mac}}},
      {"unknown MAC: an entry without MAC at the address learns it",
       {Entry(1, ip, ""), Entry(2, "127.0.0.8", "")},
       {{S::LearnMac, 1}},
       {{ip, mac}, {"127.0.0.8", ""}}},
      {"unknown MAC: an entry with another MAC at the address loses it",
       {Entry(1, ip, other)}, {{S::LoseAddress, 1}}, {{"", other}}},
      {"nothing at that MAC or address", {Entry(1, "127.0.0.8", other)}, {}, {{"127.0.0.8", other}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AnnounceAction> got = ReconcileAnnouncement(c.table, mac, ip);
    ASSERT_EQ(got.size(), c.steps.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].step, c.steps[i].step) << i;
      EXPECT_EQ(got[i].device, c.steps[i].device) << i;
    }
    for (size_t i = 0; i < c.table.size(); ++i) {
      EXPECT_EQ(c.table[i].ab_ip, c.after[i].first) << i;
      EXPECT_EQ(c.table[i].ab_mac, c.after[i].second) << i;
    }
  }
}

TEST(StrayReplies, AtMostOneLineAMinutePerAddress) {
  using namespace std::chrono;
  const auto t0 = StrayReplyCounter::Clock::time_point{} + hours(1);
  StrayReplyCounter c;
  struct Step {
    uint32_t address;
    int atSeconds;
    std::optional<long> line;
  } steps[] = {
      {1, 0, 1},              // the first is written at once
      {1, 1, std::nullopt},   // then counted
      {1, 59, std::nullopt},  //
      {2, 59, 1},             // another address has its own minute
      {1, 60, 3},             // a minute after the line: the count since it
      {1, 61, std::nullopt},  //
      {1, 200, 2},            //
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.address) + " at " + std::to_string(s.atSeconds));
    EXPECT_EQ(c.Note(s.address, t0 + seconds(s.atSeconds)), s.line);
  }
  EXPECT_EQ(c.Total(), 7);
}

TEST(StrayReplies, ForgedSourcesDoNotGrowTheTableWithoutEnd) {
  using namespace std::chrono;
  const auto t0 = StrayReplyCounter::Clock::time_point{} + hours(1);
  StrayReplyCounter c;
  for (uint32_t a = 1; a <= StrayReplyCounter::kAddresses; ++a) ASSERT_EQ(c.Note(a, t0), 1);
  // Full: within the minute address 1 is still followed ...
  EXPECT_EQ(c.Note(1, t0 + seconds(30)), std::nullopt);
  // ... and a minute on, a new address makes room by forgetting the quiet ones.
  EXPECT_EQ(c.Note(0xFFFF, t0 + seconds(90)), 1);
  EXPECT_EQ(c.Note(1, t0 + seconds(91)), 1) << "forgotten with its count, so it starts afresh";
  EXPECT_EQ(c.Note(0xFFFF, t0 + seconds(92)), std::nullopt);
}

}  // namespace
