// The sound worker, shared by the alarm action module and the companion window.
#pragma once

#include <functional>

#include "QueueThreadProc.h"
#include "VxSoundMsg.h"
#include "WarnJobs.h"
#include "WorkerSender.h"

// The sound worker of the module and of the companion window: each has its own sound
// switch, its own watch log, and its own line for a job whose sound is off.
struct tagSOUND_WORKER {
  std::function<bool()> isOn;
  const char* module;
  const char* offLine = nullptr;  // none: the job is dropped without a line
};

class CSoundThreadProc : public CQueueThreadProc<tagWARN_MSG_JOB> {
 public:
  explicit CSoundThreadProc(tagSOUND_WORKER params);
  ~CSoundThreadProc() override;
  int Init() override;

 protected:
  void OnJob(std::unique_ptr<tagWARN_MSG_JOB> job) override;

 private:
  tagSOUND_WORKER m_params;
  CWorkerSender<CVxSoundMsg> m_sender;
};
