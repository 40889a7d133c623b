// The channel workers: one thread per notification channel that carries out the jobs
// the dispatcher queues, so that a modem call, an SMTP dialogue, an HTTP request or a
// sound played to its end never holds the dispatcher. Every blocking send can be
// stopped: a worker's destructor stops its sender before it waits for the thread.
#pragma once

#include <memory>

#include "QueueThreadProc.h"
#include "TextGateway.h"
#include "VxBpMsg.h"
#include "VxEmailMsg.h"
#include "VxNetMsg.h"
#include "VxSMSMsg.h"
#include "WarnConfig.h"
#include "WarnJobs.h"
#include "WarnWorkers.h"
#include "WorkerSender.h"

// What a worker needs besides the settings; tests shorten the waits.
struct tagWORKER_TIMING {
  int nBpSendTimeoutMs = 30000;
};

class CBpThreadProc : public CQueueThreadProc<tagWARN_BP_JOB> {
 public:
  explicit CBpThreadProc(const tagWARN_CONFIG& config, tagWORKER_TIMING timing = {});
  ~CBpThreadProc() override;
  int Init() override;

 protected:
  void OnPass() override;
  int IdleWaitMs() override;
  void OnJob(std::unique_ptr<tagWARN_BP_JOB> job) override;

 private:
  CVxBpMsg* OpenPort();
  const tagWARN_CONFIG& m_config;
  tagWORKER_TIMING m_timing;
  CWorkerSender<CVxBpMsg> m_sender;
  int m_nIdle = 0;
};

class CEmailThreadProc : public CQueueThreadProc<tagWARN_EMAIL_JOB> {
 public:
  explicit CEmailThreadProc(const tagWARN_CONFIG& config);
  ~CEmailThreadProc() override;
  int Init() override;

 protected:
  void OnJob(std::unique_ptr<tagWARN_EMAIL_JOB> job) override;

 private:
  int InitSender(CVxEmailMsg& sender);
  const tagWARN_CONFIG& m_config;
  CWorkerSender<CVxEmailMsg> m_sender;
};

class CNetThreadProc : public CQueueThreadProc<tagWARN_MSG_JOB> {
 public:
  explicit CNetThreadProc(const tagWARN_CONFIG& config);
  ~CNetThreadProc() override;
  int Init() override;

 protected:
  void OnJob(std::unique_ptr<tagWARN_MSG_JOB> job) override;

 private:
  const tagWARN_CONFIG& m_config;
  CWorkerSender<CVxNetMsg> m_sender;
};

class CSMSThreadProc : public CQueueThreadProc<tagWARN_SMS_JOB> {
 public:
  explicit CSMSThreadProc(const tagWARN_CONFIG& config);
  ~CSMSThreadProc() override;
  int Init() override;

 protected:
  void OnPass() override;
  int IdleWaitMs() override;
  void OnJob(std::unique_ptr<tagWARN_SMS_JOB> job) override;

 private:
  int InitModem(CVxSMSMsg& modem);
  int InitGateway(CTextGateway& gateway);
  const tagWARN_CONFIG& m_config;
  CWorkerSender<CVxSMSMsg> m_modem;
  CWorkerSender<CTextGateway> m_gateway;
  int m_nIdle = 0;
};

// The module's workers from the settings record.
std::shared_ptr<CWarnWorkerFactory> MakeChannelWorkerFactory(tagWORKER_TIMING timing = {});
