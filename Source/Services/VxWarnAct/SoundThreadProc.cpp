#include "SoundThreadProc.h"

#include "VxAPI.h"

CSoundThreadProc::CSoundThreadProc(tagSOUND_WORKER params) : m_params(std::move(params)) {}

CSoundThreadProc::~CSoundThreadProc() {
  m_sender.Stop();
  StopWorker();
}

int CSoundThreadProc::Init() {
  if (m_sender.Make()) return 1;
  InitWatch(m_params.module, WATCH_ERROR);
  Watch("CVxSoundMsg instence construct fail!");
  return 0;
}

void CSoundThreadProc::OnJob(std::unique_ptr<tagWARN_MSG_JOB> job) {
  if (!m_params.isOn || !m_params.isOn()) {
    if (m_params.offLine) {
      InitWatch(m_params.module, WATCH_INFO);
      Watch("%s", m_params.offLine);
    }
    return;
  }
  CVxSoundMsg* sender = m_sender.Get();
  if (!sender) sender = m_sender.Make();
  const bool ok = sender && sender->SendMsg(job->szText, job->byCount) >= 0;
  InitWatch(m_params.module, WATCH_INFO);
  Watch(ok ? "\nsend info sound alert succeed!" : "\nsend info sound alert data fail");
}
