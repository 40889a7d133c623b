// What the alarm action tests share: recording workers, a module started on a test
// database, and a sender on the service channel.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LMsgTesting.h"
#include "RecordingWorkers.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxLMsg.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSettings/RegSetting.h"
#include "VxWarnAct.h"
#include "WarnActTesting.h"
#include "WattloreTesting/RecordingPower.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace warntest {

using warnact::CMsgEngine;
using warnact::tagWARN_RECEIVER;

// Every group another engine sent on a channel. On the crisis channel the crisis
// library's own start-time groups can be left out.
class Listener : public CVxLMsg {
 public:
  enum Keep { kAll, kWithoutStartTimes };
  explicit Listener(Keep keep = kAll) : keep_(keep) {}
  void OnReceive(CVxkDataGroup* g, UINT) override {
    if (keep_ == kWithoutStartTimes && OnlyStartTimes(*g)) return;
    std::lock_guard<std::mutex> l(m_);
    groups_.push_back(*g);
  }
  std::vector<CVxkDataGroup> Groups() {
    std::lock_guard<std::mutex> l(m_);
    return groups_;
  }
  bool WaitCount(size_t n) {
    return wtest::WaitFor([&] { return Groups().size() >= n; });
  }

 private:
  static bool OnlyStartTimes(const CVxkDataGroup& g) {
    for (int i = 0; i < g.GetSize(); ++i)
      if (g.GetID(i) < MSGID_CRISIS_AC_START || g.GetID(i) > MSGID_CRISIS_UPSOFF_START) return false;
    return g.GetSize() > 0;
  }
  Keep keep_;
  std::mutex m_;
  std::vector<CVxkDataGroup> groups_;
};

inline std::string HostName() {
  char h[256] = {};
  gethostname(h, sizeof h - 1);
  return h;
}

inline CVxkDataGroup One(UINT device, UINT code, int value) {
  CVxkDataGroup g;
  g.Add(value, VxSystemID(device, code));
  return g;
}

// A program folder whose watch log writes every line of the module.
class WarnActTest : public wtest::ProgramFolderTest {
 protected:
  WarnActTest() {
    folder_.WriteFile(vxp::ExecutableName() + "_VxDebug.ini", "[VxWarnAct.dll]\r\nLEVEL=100\r\n");
  }
  wtest::WatchCapture watch_;
  wtest::RecordingPower power_{folder_};
  std::shared_ptr<Recorder> rec_ = std::make_shared<Recorder>();
};

// The module started on a fresh database with the suite's fixtures, with recording
// workers, and a sender of our own on its channel.
class ModuleTest : public WarnActTest {
 protected:
  void SetUp() override {
    WTEST_REQUIRE_DATABASE(server);
    db_ = std::make_unique<wtest::SchemaDatabase>(server);
    ASSERT_EQ(db_->Error(), "");
    const std::string ini = folder_.File("WattloreSE.ini");
    vxp::ini::WriteString(ini, "DATABASE", "DB_NAME", db_->Name());
    vxp::ini::WriteString(ini, "DATABASE", "DB_HOST", server.Server());
    vxp::ini::WriteString(ini, "DATABASE", "DB_USER", server.user);
    vxp::ini::WriteString(ini, "DATABASE", "DB_PASS", server.password);
    WarnActTestAccess::SetWorkerFactory(std::make_shared<RecordingFactory>(rec_));
    channel_ = CRegSetting().GetServiceMsgName();
    ASSERT_EQ(sender_.InitEngine(channel_.c_str(), {}, nullptr, 0, 1000, 128), 1);
  }
  void TearDown() override {
    act_.reset();
    WarnActTestAccess::SetWorkerFactory(nullptr);
  }

  // Starts the module and waits until it has taken its own start-up settings.
  void Start() {
    act_ = std::make_unique<CVxWarnAct>();
    ASSERT_EQ(act_->InitWarnAct(), 1);
    engine_ = WarnActTestAccess::Engine(*act_);
    ASSERT_NE(engine_, nullptr);
    ASSERT_TRUE(wtest::WaitFor([&] { return WarnActTestAccess::Handled(*engine_) >= 1; }));
  }

  // Sends a group on the service channel and waits until the engine is done with it
  // (handled, or passed over when it holds nothing for the engine).
  void Send(const CVxkDataGroup& g) {
    ASSERT_EQ(sender_.SendMsg(g, 0), 1);
    ASSERT_TRUE(wtest::WaitFor([&] { return LMsgTestAccess::CaughtUp(*engine_); }));
  }

  std::string Sql(const std::string& sql) { return db_->Execute(sql); }

  std::unique_ptr<wtest::SchemaDatabase> db_;
  std::string channel_;
  CVxLMsg sender_;
  std::unique_ptr<CVxWarnAct> act_;
  CMsgEngine* engine_ = nullptr;
};

}  // namespace warntest
