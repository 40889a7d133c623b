// The agent's adapter link: decoding replies, the battery capacity, the query pattern.
#include <gtest/gtest.h>

#include <cstring>

#include "TendrelFixture.h"

namespace {

using wtest::Bytes;
using wtest::SimItem;

TEST(UpsBatVolToCap, Table) {
  struct Case {
    float v, rated;
    int type, cap;
  } cases[] = {
      {54.00f, 0, 0, 100},  // clamped
      {2.00f, 0, 0, 55},    // (2 - 1.667) / 0.6 = 55.5 %
      {1.00f, 0, 0, 0},     // below empty
      {2.30f, 0, 0, 100},
      {90.0f, 96, 1, 34},   // (90 - 96 * 20/24) / (96 * 7.2/24) = 34.7 %
      {94.4f, 96, 1, 50},
      {80.0f, 96, 1, 0},
      {200.0f, 96, 1, 100},
      {54.0f, 0, 1, 0},     // no rating yet: no capacity, not a division by zero
      {54.0f, 48, 2, 0},    // unknown type
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " " << c.rated << " " << c.type);
    EXPECT_EQ(UpsBatVolToCap(c.v, c.rated, c.type), c.cap);
  }
}

// Decoding without a socket: replies are handed to the receive check directly.
class Decode : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    shm.delete_shm();
    shm.create_shm();
    link.m_pUPS_DATA = &rec;
    link.TaskVar.nOrder = 100;
  }
  void TearDown() override { shm.delete_shm(); }

  // A reply of `cmd` with the items (already encoded) and the order number.
  Bytes Reply(WORD cmd, const std::vector<SimItem>& items, WORD order = 100, const PduMark& mark = NET_HEAD_MARK,
              NetHeadForm form = NET_HEAD_MAC) {
    Bytes buf(1500);
    CVxPduWriter w(buf.data(), buf.size());
    w.BuildHead(PduAdapterReply(form), 0xFFFF, cmd, 1, "", order, mark);
    for (const auto& i : items) w.AppendItem(i.id, i.type, i.value.data(), i.value.size());
    buf.resize(w.Finish());
    return buf;
  }
  int Take(const Bytes& d) { return link.TraceRcvNetPdu(d.data(), int(d.size()), &link.TaskVar, "127.0.0.2", 7001); }

  CShmSem shm;
  ttest::ManualClock clock;
  TendrelTiming timing;
  ttest::CapturedTrace log;
  CUdpCtrl link{log.trace, shm, clock, timing};
  UPS_DATA_Status rec{};
};

TEST_F(Decode, StatusItems) {
  struct Case {
    const char* name;
    std::vector<SimItem> items;
    std::function<void(const UPS_DATA_Status&)> check;
  } cases[] = {
      {"analog values in hundredths",
       {SimItem::Long(1, 23050), SimItem::Long(3, 22000), SimItem::Long(4, 4500), SimItem::Long(5, 5000),
        SimItem::Long(7, 3125)},
       [](const UPS_DATA_Status& r) {
         EXPECT_FLOAT_EQ(r.fAcInValue, 230.5f);
         EXPECT_FLOAT_EQ(r.fAcOutValue, 220);
         EXPECT_FLOAT_EQ(r.fLoad, 45);
         EXPECT_FLOAT_EQ(r.fAcFreValue, 50);
         EXPECT_FLOAT_EQ(r.fUpsTemp, 31.25f);
       }},
      {"state words and their second ids",
       {SimItem::Short(0x8000, 1), SimItem::Short(0x8016, 1), SimItem::Short(0x8024, 1), SimItem::Short(0x8020, 1),
        SimItem::Short(0x8022, 1), SimItem::Short(0x8021, 1), SimItem::Short(0x8011, 2), SimItem::Short(0xF000, 1)},
       [](const UPS_DATA_Status& r) {
         EXPECT_EQ(r.sBuzzerState, 1);
         EXPECT_EQ(r.sShutdownState, 1);
         EXPECT_EQ(r.sTestState, 1);
         EXPECT_EQ(r.sFaultState, 1);
         EXPECT_EQ(r.sByPassState, 1);
         EXPECT_EQ(r.sBatLowState, 1);
         EXPECT_EQ(r.sAcFailState, 2);
         EXPECT_EQ(r.sDisConnState, 1);
       }},
      {"a state word of another type is skipped",
       {SimItem::Long(0x8007, 1), SimItem::Raw(1, NET_TYPE_SHORT, {0x10, 0x27})},
       [](const UPS_DATA_Status& r) {
         EXPECT_EQ(r.sAcFailState, 0);
         EXPECT_EQ(r.fAcInValue, 0);
       }},
      {"battery on a type-0 UPS, clamped", {SimItem::Long(6, 5400)},
       [](const UPS_DATA_Status& r) { EXPECT_EQ(r.fDcValue, 100); }},
      {"battery before the type word uses the type known before",
       {SimItem::Long(6, 200), SimItem::Short(0x8003, 1)},
       [](const UPS_DATA_Status& r) {
         EXPECT_EQ(r.fDcValue, 55);
         EXPECT_EQ(r.sUpsTypeState, 1);
       }},
      {"unknown ids and the ratings' ids are skipped", {SimItem::Long(2, 99), SimItem::Text(0x7000, "x")},
       [](const UPS_DATA_Status& r) { EXPECT_EQ(r.fAcInValue, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rec = UPS_DATA_Status{};
    link.TaskVar.nUpsType = 0;
    ASSERT_EQ(Take(Reply(NET_CMD_DATA_REPLY, c.items)), 1);
    c.check(rec);
  }
  // The type word stays known for later replies: a type-1 UPS without its battery
  // rating shows no capacity.
  Take(Reply(NET_CMD_DATA_REPLY, {SimItem::Short(0x8003, 1)}));
  Take(Reply(NET_CMD_DATA_REPLY, {SimItem::Long(6, 5400)}));
  EXPECT_EQ(link.TaskVar.nUpsType, 1);
  EXPECT_EQ(rec.fDcValue, 0);
}

TEST_F(Decode, RatingItems) {
  Bytes d = Reply(NET_CMD_RATING_REPLY,
                  {SimItem::Text(1, "A maker with a long name"), SimItem::Raw(2, NET_TYPE_BUFFER, {'M', 'X'}),
                   SimItem::Text(3, "V1.2"), SimItem::Text(4, "220"), SimItem::Text(5, "3000.5"),
                   SimItem::Raw(6, NET_TYPE_LONG, {'9', '6', '.', '7'}), SimItem::Text(7, "50")});
  ASSERT_EQ(Take(d), 1);
  EXPECT_STREQ(rec.cCompanyName, "A maker with a lo") << "cut to its 18-byte field";
  // A text is never taken beyond its ParaLen, though bytes of the next item follow.
  EXPECT_STREQ(rec.cUpsModel, "MX");
  EXPECT_STREQ(rec.cVersion, "V1.2");
  EXPECT_FLOAT_EQ(rec.fRate_AcIn, 220);
  EXPECT_FLOAT_EQ(rec.fRate_Load, 3000.5f);
  EXPECT_FLOAT_EQ(rec.fRate_DcValue, 96.7f);
  EXPECT_EQ(link.TaskVar.nBatRatVol, 96);
  EXPECT_FLOAT_EQ(rec.fRate_AcFre, 50);
  EXPECT_TRUE(link.m_bRatingsReceived);
}

TEST_F(Decode, AcceptanceOfReplies) {
  struct Case {
    const char* name;
    Bytes data;
    int taken;
    DWORD headAfter;
  } cases[] = {
      {"second mark is adopted", Reply(6, {SimItem::Short(0x8007, 1)}, 100, NET_HEAD_MARK_A5), 1, 0xA5D709D7},
      {"first mark is adopted", Reply(6, {SimItem::Short(0x8007, 1)}, 100, NET_HEAD_MARK), 1, 0x09D709D7},
      {"short head form is read too", Reply(6, {SimItem::Short(0x8007, 1)}, 95, NET_HEAD_MARK, NET_HEAD_SHORT), 1,
       0x09D709D7},
      {"order 10 behind", Reply(6, {SimItem::Short(0x8007, 1)}, 90), 1, 0x09D709D7},
      {"order 11 behind", Reply(6, {SimItem::Short(0x8007, 1)}, 89), 0, 0},
      {"order 11 ahead", Reply(6, {SimItem::Short(0x8007, 1)}, 111), 0, 0},
      {"foreign mark", [&] { Bytes b = Reply(6, {SimItem::Short(0x8007, 1)}); b[3] = 0x0A; return b; }(), 0, 0},
      {"mark only", Bytes{0xD7, 0x09, 0xD7, 0x09}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rec = UPS_DATA_Status{};
    link.gs_PHead = PduMark{};
    EXPECT_EQ(Take(c.data), c.taken);
    EXPECT_EQ(ReadLE32(link.gs_PHead.data()), c.headAfter);
    EXPECT_EQ(rec.sAcFailState, c.taken);
  }
  EXPECT_NE(log.Text().find("Sync head error! Head:0AD709D7"), std::string::npos);
}

TEST_F(Decode, EveryAcceptedReplyIsCountedAndPublished) {
  Take(Reply(6, {}));
  Take(Reply(9, {SimItem::Short(0x8007, 1)}));  // any command counts, only 5 and 6 are decoded
  EXPECT_EQ(rec.nMesgLen, 1);
  EXPECT_EQ(rec.sAcFailState, 0);
  UPS_DATA_Status shared{};
  shm.read_shm(&shared);
  EXPECT_EQ(shared.nMesgLen, 1);
  // A cut item list keeps what was decoded before the cut.
  Bytes cut = Reply(6, {SimItem::Long(1, 23000), SimItem::Long(3, 22000)});
  cut.resize(cut.size() - 5);
  Take(cut);
  EXPECT_FLOAT_EQ(rec.fAcInValue, 230);
  EXPECT_EQ(rec.fAcOutValue, 0);
  EXPECT_EQ(rec.nMesgLen, 2);
}

// What goes out while no head is adopted: a data query with the second mark each pass,
// and at most once in 3 s a query with the first mark, every third of them for ratings.
using Link = ttest::AgentFixture;

TEST_F(Link, QueryPatternWhileSearching) {
  sim.SetSilent(true);
  Start(std::chrono::milliseconds(10));
  Passes(7, 1);
  ASSERT_TRUE(sim.WaitReceived(10));
  std::vector<std::string> got;
  for (const auto& d : sim.Received()) {
    CVxPduReader r = d.Pdu();
    char text[32];
    std::snprintf(text, sizeof text, "%s%d/%u", r.HasMark(NET_HEAD_MARK_A5) ? "A5:" : "09:", r.Head().CommandId,
                  unsigned(r.Head().Order));
    got.push_back(text);
  }
  std::vector<std::string> want = {"A5:2/2", "09:2/3",  // +1 s
                                   "A5:2/4",            // +2
                                   "A5:2/5",            // +3
                                   "A5:2/6", "09:2/7",  // +4
                                   "A5:2/8",            // +5
                                   "A5:2/9",            // +6
                                   "A5:2/10", "09:1/10"};  // +7: the third second query asks for ratings
  EXPECT_EQ(got, want);
  for (const auto& d : sim.Received()) {
    EXPECT_EQ(d.data.size(), d.Pdu().Head().CommandId == 1 ? 88u : 112u);
    EXPECT_EQ(d.Pdu().Head().Control, 0xFFFF);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.Pdu().Head().PduHeadEx.Password)), "MAPLEKIT");
  }
  EXPECT_EQ(log.Text().find("MAPLEKIT"), std::string::npos) << "the verify code is never traced";
}

}  // namespace
