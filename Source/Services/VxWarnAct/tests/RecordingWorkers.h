// Recording channel workers: every job is kept, nothing is sent. Shared by the tests
// and the benchmark of the alarm action module.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "WarnWorkers.h"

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

}  // namespace warntest
