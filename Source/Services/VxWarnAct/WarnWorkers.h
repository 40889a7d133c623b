// The channel workers as the module holds them: a factory that makes them from the
// settings, and one slot per channel through which the dispatcher queues jobs.
#pragma once

#include <memory>
#include <mutex>

#include "QueueThreadProc.h"
#include "WarnConfig.h"
#include "WarnJobs.h"

using CBpWorker = CWarnQueue<tagWARN_BP_JOB>;
using CEmailWorker = CWarnQueue<tagWARN_EMAIL_JOB>;
using CNetWorker = CWarnQueue<tagWARN_MSG_JOB>;
using CSmsWorker = CWarnQueue<tagWARN_SMS_JOB>;
using CSoundWorker = CWarnQueue<tagWARN_MSG_JOB>;

// Makes the worker of a channel; null when it cannot be made. The workers read the
// settings record, which outlives them, directly.
class CWarnWorkerFactory {
 public:
  virtual ~CWarnWorkerFactory() = default;
  virtual std::unique_ptr<CBpWorker> CreateBp(const tagWARN_CONFIG& config) = 0;
  virtual std::unique_ptr<CEmailWorker> CreateEmail(const tagWARN_CONFIG& config) = 0;
  virtual std::unique_ptr<CNetWorker> CreateNet(const tagWARN_CONFIG& config) = 0;
  virtual std::unique_ptr<CSmsWorker> CreateSms(const tagWARN_CONFIG& config) = 0;
  virtual std::unique_ptr<CSoundWorker> CreateSound(const tagWARN_CONFIG& config) = 0;
};

// The factory of the module's real workers.
std::shared_ptr<CWarnWorkerFactory> DefaultWarnWorkerFactory();

// A channel's worker as the settings messages (engine thread) replace it and the
// dispatcher (engine and scheduler threads) queues to it. A job reaches a live worker
// or none: the slot's lock is held while a job is queued, and a replaced worker is
// deleted outside it.
template <class Job>
class CWarnWorkerSlot {
 public:
  using Worker = CWarnQueue<Job>;

  bool Exists() const {
    std::lock_guard<std::mutex> l(m_cs);
    return m_pWorker != nullptr;
  }
  // True when a worker took the job; else the job is freed.
  bool Enqueue(std::unique_ptr<Job> job) {
    std::lock_guard<std::mutex> l(m_cs);
    if (!m_pWorker) return false;
    m_pWorker->Enqueue(std::move(job));
    return true;
  }
  // Puts `worker` in the slot and hands back the one it held.
  std::unique_ptr<Worker> Exchange(std::unique_ptr<Worker> worker) {
    std::lock_guard<std::mutex> l(m_cs);
    m_pWorker.swap(worker);
    return worker;
  }

 private:
  mutable std::mutex m_cs;
  std::unique_ptr<Worker> m_pWorker;
};
