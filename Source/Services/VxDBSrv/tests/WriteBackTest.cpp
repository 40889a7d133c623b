#include <optional>

#include "DBSrvTestSupport.h"

using namespace dbsrvtest;

namespace {

UINT Rating(int code) { return VxMakeDataID(1, DATA_KIND_RATING, UINT(code)); }
UINT System(int device, int code) { return VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, UINT(code)); }

std::string Adapter1(wtest::SchemaDatabase& db) {
  return db.Scalar("select concat(ab_ip, ' ', ab_mac, ' ', ab_t_id) from t_ambrel where ab_id=1").value_or("?");
}

class WriteBackTest : public EngineTest {};

// The fixture holds adapter 1 as "127.0.0.11 00-11-22-33-44-01 1".
TEST_F(WriteBackTest, RatingReplyWritesOnlyWhatItCarries) {
  const BYTE mac[6] = {0xA0, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  const BYTE zero[6] = {};
  struct Case {
    const char* what;
    const BYTE* mac;
    std::optional<DWORD> address;
    std::optional<int> type;
    const char* row;
  } cases[] = {
      {"everything", mac, 0x2100007Fu, 10, "127.0.0.33 A0-1B-2C-3D-4E-5F 10"},
      {"nothing", nullptr, std::nullopt, std::nullopt, "127.0.0.11 00-11-22-33-44-01 1"},
      {"zero MAC and address", zero, 0u, std::nullopt, "127.0.0.11 00-11-22-33-44-01 1"},
      {"type only", nullptr, std::nullopt, 12, "127.0.0.11 00-11-22-33-44-01 12"},
      {"MAC only", mac, std::nullopt, std::nullopt, "127.0.0.11 A0-1B-2C-3D-4E-5F 1"},
  };
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Start(server, db);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(db.Execute("update t_ambrel set ab_ip='127.0.0.11', ab_mac='00-11-22-33-44-01', ab_t_id=1 where ab_id=1"),
              "");
    CVxkDataGroup g;
    if (c.mac) g.Add(c.mac, 6, Rating(0xF000));
    if (c.address) g.Add_DWORD(*c.address, Rating(0xF001));
    if (c.type) g.Add(*c.type, Rating(0xF003));
    g.Add(0, Rating(0xF006));
    // The group ends at 0xF006: this device record is not handled.
    g.Add(3001, System(2900, 0x100C));
    g.Add(0, System(2900, 0x1015));
    Deliver(g);
    EXPECT_EQ(Adapter1(db), c.row);
    tagHISTORY_DEVICE dev;
    EXPECT_FALSE(engine_->GetDevice(2900, dev));
  }
}

TEST_F(WriteBackTest, DiscoveryWritesOnlyAWellFormedAddressAndMac) {
  struct Case {
    const char* what;
    const char* address;  // null: absent
    const char* mac;
    const char* row;
  } cases[] = {
      {"both", "127.0.0.44", "0A-0B-0C-0D-0E-0F", "127.0.0.44 0A-0B-0C-0D-0E-0F 1"},
      {"no MAC", "127.0.0.44", nullptr, "127.0.0.11 00-11-22-33-44-01 1"},
      {"no address", nullptr, "0A-0B-0C-0D-0E-0F", "127.0.0.11 00-11-22-33-44-01 1"},
      {"quote in the MAC", "127.0.0.44", "0A-0B-0C-0D-0E-0F', ab_t_id=99 where 1=1 -- ", "127.0.0.11 00-11-22-33-44-01 1"},
      {"address out of range", "127.0.0.300", "0A-0B-0C-0D-0E-0F", "127.0.0.11 00-11-22-33-44-01 1"},
      {"lower-case MAC", "127.0.0.44", "0a-0b-0c-0d-0e-0f", "127.0.0.11 00-11-22-33-44-01 1"},
  };
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Start(server, db);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(db.Execute("update t_ambrel set ab_ip='127.0.0.11', ab_mac='00-11-22-33-44-01' where ab_id=1"), "");
    CVxkDataGroup g;
    g.Add(1, System(1, 0x1011));
    if (c.address) g.Add(c.address, System(1, 0x1012));
    if (c.mac) g.Add(c.mac, System(1, 0x1013));
    Deliver(g);
    EXPECT_EQ(Adapter1(db), c.row);
  }
  // Texts of another type than text are not taken either.
  CVxkDataGroup g;
  g.Add(1, System(1, 0x1011));
  g.Add(0x2C00007F, System(1, 0x1012));
  g.Add("0A-0B-0C-0D-0E-0F", System(1, 0x1013));
  Deliver(g);
  EXPECT_EQ(Adapter1(db), "127.0.0.11 00-11-22-33-44-01 1");
}

TEST_F(WriteBackTest, DeviceTableFollowsDeviceAndAreaMessages) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Start(server, db);
  tagHISTORY_DEVICE dev;
  ASSERT_TRUE(engine_->GetDevice(1, dev));
  EXPECT_EQ(dev.ab_mac, "00-11-22-33-44-01");
  EXPECT_FALSE(engine_->GetDevice(4, dev));  // removed adapter

  CVxkDataGroup changed;
  changed.Add("127.0.0.50", System(1, 0x1006));
  changed.Add(10, System(1, 0x1007));
  changed.Add(3002, System(1, 0x100C));
  changed.Add(15, System(1, 0x100D));
  changed.Add(0, System(1, 0x1016));
  Deliver(changed);
  ASSERT_TRUE(engine_->GetDevice(1, dev));
  EXPECT_EQ(dev.ab_t_id, 10);
  EXPECT_EQ(dev.a_id, 3002);
  EXPECT_EQ(dev.nSaveTime, 15);
  EXPECT_EQ(dev.ab_ip, "127.0.0.50");
  EXPECT_EQ(dev.ab_mac, "");

  // A record without type and area keeps what was known.
  CVxkDataGroup bare;
  bare.Add(0, System(1, 0x1016));
  Deliver(bare);
  ASSERT_TRUE(engine_->GetDevice(1, dev));
  EXPECT_EQ(dev.ab_t_id, 10);
  EXPECT_EQ(dev.a_id, 3002);
  EXPECT_EQ(dev.nSaveTime, 0);

  // Area 3002 now holds devices 1 and 3; adding or changing an area changes nothing.
  DeliverInt(0, System(3002, 0x1019));
  EXPECT_TRUE(engine_->GetDevice(3, dev));
  DeliverInt(0, System(3002, 0x101A));
  EXPECT_FALSE(engine_->GetDevice(1, dev));
  EXPECT_FALSE(engine_->GetDevice(3, dev));
  EXPECT_TRUE(engine_->GetDevice(2, dev));
  DeliverInt(0, System(2, 0x1017));
  EXPECT_FALSE(engine_->GetDevice(2, dev));
}

}  // namespace
