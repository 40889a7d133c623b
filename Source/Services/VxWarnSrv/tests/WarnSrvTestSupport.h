// What the module tests share: a test database with the alarm fixture, a peer engine
// on the service channel that sends groups and records what the module sends, and
// the ids of the module's messages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MsgEngine.h"
#include "VxLMsg.h"
#include "WarnSrvTesting.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace warntest {

using namespace warnsrv;

// One value the module sent, in the order sent.
struct Item {
  UINT id;
  long long value;
  bool operator==(const Item&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << VxFormatDataID(i.id) << "=" << i.value;
}
using Items = std::vector<Item>;

inline Item Status(int device, int wd_id, int status) { return {MSGID_WARN_STATUS(device, wd_id), status}; }
inline Item Count(int number, DWORD count) { return {VxMakeDataID(number, DATA_KIND_SYSTEM, MSGID_WARN_COUNT), count}; }
inline constexpr UINT M(int device, UINT code) { return VxMakeDataID(device, DATA_KIND_MEASURE, code); }
inline constexpr UINT F(int number, UINT code) { return VxMakeDataID(number, DATA_KIND_SYSTEM, code); }

// A program on the channel beside the module. What it received outlives it: the
// engine thread runs until the base destructor.
class Peer {
 public:
  explicit Peer(const std::string& channel) : engine_(inbox_) {
    ok_ = engine_.InitEngine(channel.c_str(), {}, nullptr, 0, 1000, 128) == 1;
  }
  bool ok() const { return ok_; }
  int Send(const CVxkDataGroup& g) { return engine_.SendMsg(g, 0); }
  // Waits for `n` items and takes them; fewer when they do not come.
  Items Take(size_t n) {
    wtest::WaitFor([&] { return inbox_.Size() >= n; });
    return inbox_.Take(n);
  }
  size_t Pending() { return inbox_.Size(); }

 private:
  class Inbox {
   public:
    void Add(const CVxkDataGroup& g) {
      std::lock_guard<std::mutex> l(m_);
      for (int i = 0; i < g.GetSize(); ++i) {
        const CVxkData& d = g.GetAt(i);
        items_.push_back({d.GetID(), d.GetType() == RD_DWORD ? (long long)d.Get_DWORD() : (long long)d.Get_int()});
      }
    }
    size_t Size() {
      std::lock_guard<std::mutex> l(m_);
      return items_.size();
    }
    Items Take(size_t n) {
      std::lock_guard<std::mutex> l(m_);
      n = std::min(n, items_.size());
      Items out(items_.begin(), items_.begin() + long(n));
      items_.erase(items_.begin(), items_.begin() + long(n));
      return out;
    }

   private:
    std::mutex m_;
    Items items_;
  };
  class Engine : public CVxLMsg {
   public:
    explicit Engine(Inbox& inbox) : inbox_(inbox) {}
    void OnReceive(CVxkDataGroup* g, UINT) override { inbox_.Add(*g); }

   private:
    Inbox& inbox_;
  };
  Inbox inbox_;
  Engine engine_;
  bool ok_;
};

template <typename T>
CVxkDataGroup Group(std::initializer_list<std::pair<UINT, T>> items) {
  CVxkDataGroup g;
  for (auto [id, v] : items) g.Add(v, id);
  return g;
}

// The test database with the schema's fixtures and the alarm fixture.
class WarnDbTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    auto server = wtest::FindTestDatabase();
    if (!server) {
      if (wtest::RunningInCI()) FAIL() << "test database missing: run scripts/test-db start";
      GTEST_SKIP() << "no test database (WATTLORE_TEST_DB_* unset; run scripts/test-db start)";
    }
    server_ = *server;
    db_ = std::make_unique<wtest::SchemaDatabase>(server_);
    ASSERT_EQ(db_->Error(), "");
    ASSERT_EQ(db_->Execute(wtest::ReadWholeFile(WARNSRV_TEST_DIR "/alarm_fixture.sql")), "");
    // Every line of the module, information included.
    folder_.WriteFile("VxWarnSrv_tests_VxDebug.ini", "[VxWarnSrv.dll]\r\nLEVEL=100\r\n");
    channel_ = std::string("WarnSrv_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void WriteOptions(int power, int signal) {
    folder_.WriteFile("WattloreSE.ini", "[SGINALENVI]\r\nPower_Switch=" + std::to_string(power) +
                                            "\r\n[envi_signal]\r\nsignal_exe=" + std::to_string(signal) + "\r\n");
  }
  int LoadEngine(CMsgEngine& engine) {
    return engine.Load(db_->Name().c_str(), server_.Server().c_str(), server_.user.c_str(), server_.password.c_str());
  }

  wtest::TestDatabase server_;
  std::unique_ptr<wtest::SchemaDatabase> db_;
  std::string channel_;
};

}  // namespace warntest
