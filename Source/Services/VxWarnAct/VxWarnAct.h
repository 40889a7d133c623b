// The alarm action module of the service: turns every alarm raised or ended on the
// service channel into notices, sounds, network messages, programs, jobs to the alarm
// receivers (pager, SMS, e-mail), crisis triggers and repeats.
#pragma once

#include "VxPlatform/WinTypes.h"

namespace warnact {
class CVxWarnAgent;
}

class CVxWarnAct {
 public:
  CVxWarnAct();
  // Tears the module down; on the thread that called InitWarnAct.
  virtual ~CVxWarnAct();
  // A copy would delete the agent a second time.
  CVxWarnAct(const CVxWarnAct&) = delete;
  CVxWarnAct& operator=(const CVxWarnAct&) = delete;

  // Starts the module on the calling thread, which must go on handling its window
  // messages (the repeat timer). 1 running, 0 failed.
  int InitWarnAct();
  // Every later message is ignored; threads and windows stay until the destructor.
  DWORD CloseWarnAct();

 private:
  friend struct WarnActTestAccess;
  warnact::CVxWarnAgent* m_pVxWarnAgent = nullptr;
};
