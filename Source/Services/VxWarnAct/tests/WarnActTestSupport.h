// What the alarm action tests share: recording workers, a module started on a test
// database, and a sender on the service channel.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

enum Channel : int { BP, EMAIL, NET, SMS, SOUND, CHANNELS };

// Every job any worker of a channel took, and how often the channel's worker was made.
class Recorder {
 public:
  std::atomic<int> created[CHANNELS] = {};
  std::atomic<int> initResult[CHANNELS] = {1, 1, 1, 1, 1};
  std::atomic<bool> constructFails[CHANNELS] = {};
  std::atomic<int> bpPortAtInit{-1};  // the pager port the last pager worker took at Init

  template <class Job>
  void Add(Channel c, const Job& job) {
    std::lock_guard<std::mutex> l(m_);
    if constexpr (std::is_same_v<Job, tagWARN_BP_JOB>) bp.push_back(job);
    if constexpr (std::is_same_v<Job, tagWARN_EMAIL_JOB>) email.push_back(job);
    if constexpr (std::is_same_v<Job, tagWARN_SMS_JOB>) sms.push_back(job);
    if constexpr (std::is_same_v<Job, tagWARN_MSG_JOB>) (c == NET ? net : sound).push_back(job);
  }
  std::vector<tagWARN_BP_JOB> Bp() { return Copy(bp); }
  std::vector<tagWARN_EMAIL_JOB> Email() { return Copy(email); }
  std::vector<tagWARN_SMS_JOB> Sms() { return Copy(sms); }
  std::vector<tagWARN_MSG_JOB> Net() { return Copy(net); }
  std::vector<tagWARN_MSG_JOB> Sound() { return Copy(sound); }
  std::vector<std::string> SoundPaths() {
    std::vector<std::string> paths;
    for (const auto& j : Sound()) paths.push_back(j.szText);
    return paths;
  }
  size_t Jobs() {
    std::lock_guard<std::mutex> l(m_);
    return bp.size() + email.size() + sms.size() + net.size() + sound.size();
  }
  void Clear() {
    std::lock_guard<std::mutex> l(m_);
    bp.clear(), email.clear(), sms.clear(), net.clear(), sound.clear();
  }

 private:
  template <class T>
  std::vector<T> Copy(const std::vector<T>& v) {
    std::lock_guard<std::mutex> l(m_);
    return v;
  }
  std::mutex m_;
  std::vector<tagWARN_BP_JOB> bp;
  std::vector<tagWARN_EMAIL_JOB> email;
  std::vector<tagWARN_SMS_JOB> sms;
  std::vector<tagWARN_MSG_JOB> net, sound;
};

template <class Job>
class RecordingWorker : public CWarnQueue<Job> {
 public:
  RecordingWorker(std::shared_ptr<Recorder> r, Channel c, const tagWARN_CONFIG& config)
      : r_(std::move(r)), c_(c), config_(config) {}
  int Init() override {
    if (c_ == BP) r_->bpPortAtInit = config_.nBpCom.load();
    return r_->initResult[c_];
  }
  void Enqueue(std::unique_ptr<Job> job) override { r_->Add(c_, *job); }

 private:
  std::shared_ptr<Recorder> r_;
  Channel c_;
  const tagWARN_CONFIG& config_;
};

class RecordingFactory : public CWarnWorkerFactory {
 public:
  explicit RecordingFactory(std::shared_ptr<Recorder> r) : r_(std::move(r)) {}
  std::unique_ptr<CBpWorker> CreateBp(const tagWARN_CONFIG& c) override { return Make<tagWARN_BP_JOB>(BP, c); }
  std::unique_ptr<CEmailWorker> CreateEmail(const tagWARN_CONFIG& c) override {
    return Make<tagWARN_EMAIL_JOB>(EMAIL, c);
  }
  std::unique_ptr<CNetWorker> CreateNet(const tagWARN_CONFIG& c) override { return Make<tagWARN_MSG_JOB>(NET, c); }
  std::unique_ptr<CSmsWorker> CreateSms(const tagWARN_CONFIG& c) override { return Make<tagWARN_SMS_JOB>(SMS, c); }
  std::unique_ptr<CSoundWorker> CreateSound(const tagWARN_CONFIG& c) override {
    return Make<tagWARN_MSG_JOB>(SOUND, c);
  }

 private:
  template <class Job>
  std::unique_ptr<CWarnQueue<Job>> Make(Channel ch, const tagWARN_CONFIG& c) {
    if (r_->constructFails[ch]) return nullptr;
    ++r_->created[ch];
    return std::make_unique<RecordingWorker<Job>>(r_, ch, c);
  }
  std::shared_ptr<Recorder> r_;
};

// Every group another engine sent on a channel.
class Listener : public CVxLMsg {
 public:
  void OnReceive(CVxkDataGroup* g, UINT) override {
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
  std::mutex m_;
  std::vector<CVxkDataGroup> groups_;
};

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

  // Sends a group on the service channel and waits until the engine has handled it.
  void Send(const CVxkDataGroup& g) {
    const int before = WarnActTestAccess::Handled(*engine_);
    ASSERT_EQ(sender_.SendMsg(g, 0), 1);
    ASSERT_TRUE(wtest::WaitFor([&] { return WarnActTestAccess::Handled(*engine_) > before; }));
  }

  std::string Sql(const std::string& sql) { return db_->Execute(sql); }

  std::unique_ptr<wtest::SchemaDatabase> db_;
  std::string channel_;
  CVxLMsg sender_;
  std::unique_ptr<CVxWarnAct> act_;
  CMsgEngine* engine_ = nullptr;
};

}  // namespace warntest
