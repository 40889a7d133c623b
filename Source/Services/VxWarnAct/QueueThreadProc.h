// The channel workers: the interface the alarm dispatcher queues jobs to, and the
// worker base on CVxThread with its bounded queue.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "VxThread.h"

inline constexpr size_t kWarnQueueMax = 20;

template <class Job>
class CWarnQueue {
 public:
  virtual ~CWarnQueue() = default;
  // Prepares the worker's sender from the settings; 1 on success.
  virtual int Init() = 0;
  // Takes the job. At most kWarnQueueMax wait: a burst loses its oldest jobs.
  virtual void Enqueue(std::unique_ptr<Job> job) = 0;
};

// A worker thread that takes the queued jobs one by one, oldest first; with the queue
// empty it sleeps until a job or the stop wakes it (or the subclass's idle wait ends).
// It is created suspended; the first job resumes it.
template <class Job>
class CQueueThreadProc : public CVxThread, public CWarnQueue<Job> {
 public:
  CQueueThreadProc() { CreateThread(1); }
  // A subclass calls StopWorker first in its own destructor, before its sender goes.
  ~CQueueThreadProc() override { StopWorker(); }

  void Enqueue(std::unique_ptr<Job> job) override {
    if (!job) return;
    std::lock_guard<std::mutex> l(m_csQueue);
    while (m_queue.size() >= kWarnQueueMax) m_queue.pop_front();
    m_queue.push_back(std::move(job));
    ResumeThread();
    WakeThread();
  }

  size_t Waiting() const {
    std::lock_guard<std::mutex> l(m_csQueue);
    return m_queue.size();
  }

 protected:
  // One job, on the worker thread; the job is freed after it.
  virtual void OnJob(std::unique_ptr<Job> job) = 0;
  // Called first in every pass, idle or not (the modem workers count idle passes).
  virtual void OnPass() {}
  // How long an idle pass waits for a job, in ms; -1: until one comes.
  virtual int IdleWaitMs() { return -1; }

  int Run() override {
    OnPass();
    if (m_bStop) return 0;
    std::unique_ptr<Job> job;
    {
      std::lock_guard<std::mutex> l(m_csQueue);
      if (!m_queue.empty()) {
        job = std::move(m_queue.front());
        m_queue.pop_front();
      }
    }
    if (job)
      OnJob(std::move(job));
    else
      Sleep(IdleWaitMs());
    return 1;
  }

  // Sets the worker's own stop flag and stops the thread; waiting jobs are freed.
  void StopWorker() {
    m_bStop = true;
    ShutdownThread();
    std::lock_guard<std::mutex> l(m_csQueue);
    m_queue.clear();
  }

 private:
  std::deque<std::unique_ptr<Job>> m_queue;
  mutable std::mutex m_csQueue;
  std::atomic<bool> m_bStop{false};
};
