// Shared pieces of the history writer tests: an engine on a private channel with a
// test clock, a second engine that sends to it, and row look-ups.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <string>

#include "MsgEngine.h"
#include "VxLMsg.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"

namespace dbsrvtest {

// 1700000100 is a multiple of 300: the first second of a five-minute window.
inline constexpr std::time_t kWindowStart = 1700000100;

inline std::string UniqueChannel() {
  static std::atomic<int> n{0};
  return "DBSrvTest_" + std::to_string(::getpid()) + "_" + std::to_string(n++);
}

class EngineTest : public wtest::ProgramFolderTest {
 protected:
  // Opens the engine and a sender on a new channel and loads from the database, on
  // the test server or at `serverText` (a relay in front of it).
  void Start(const wtest::TestDatabase& server, wtest::SchemaDatabase& db, const std::string& serverText = "") {
    channel_ = UniqueChannel();
    engine_ = std::make_unique<CMsgEngine>();
    engine_->SetClock([this] { return now_.load(); });
    ASSERT_EQ(engine_->InitEngine(channel_.c_str(), {}, nullptr, 0, 1000, 128), 1);
    sender_ = std::make_unique<CVxLMsg>();
    ASSERT_EQ(sender_->InitEngine(channel_.c_str(), {}, nullptr, 0, 1000, 128), 1);
    std::string host = serverText.empty() ? server.Server() : serverText;
    ASSERT_EQ(engine_->Initialize(db.Name().c_str(), host.c_str(), server.user.c_str(), server.password.c_str()), 1);
  }
  void TearDown() override {
    engine_.reset();
    sender_.reset();
  }

  // Sends the group on the channel and returns once the engine has handled it: a
  // device record that follows it in a group of its own shows that.
  void Deliver(const CVxkDataGroup& group) {
    ASSERT_EQ(sender_->SendMsg(group, 0), 1);
    int marker = nextMarker_--;
    CVxkDataGroup sync;
    sync.Add(4095, VxMakeDataID(UINT(marker), DATA_KIND_SYSTEM, 0x100C));
    sync.Add(0, VxMakeDataID(UINT(marker), DATA_KIND_SYSTEM, 0x1015));
    ASSERT_EQ(sender_->SendMsg(sync, 0), 1);
    tagHISTORY_DEVICE dev;
    ASSERT_TRUE(wtest::WaitFor([&] { return engine_->GetDevice(marker, dev); }));
    engine_->RemoveDevice(marker);
  }
  void DeliverInt(int value, UINT id) {
    CVxkDataGroup g;
    g.Add(value, id);
    Deliver(g);
  }

  std::atomic<std::time_t> now_{kWindowStart};
  std::string channel_;
  std::unique_ptr<CMsgEngine> engine_;
  std::unique_ptr<CVxLMsg> sender_;
  int nextMarker_ = 2999;
};

inline int Count(wtest::SchemaDatabase& db, const std::string& sql) {
  auto v = db.Scalar(sql);
  return v ? std::stoi(*v) : -1;
}

}  // namespace dbsrvtest
