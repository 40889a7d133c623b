// What the exported class owns: the crisis library, the engine, the plain sender on
// the service channel, and the alarm window (a hidden message window: a service has
// no desktop; its rows stay for the companion).
#pragma once

#include <memory>
#include <string>

#include "MsgEngine.h"
#include "VxCrisis/VxCrisis.h"
#include "VxLMsg.h"
#include "WarnList.h"

namespace warnact {

class CVxWarnAgent {
 public:
  explicit CVxWarnAgent(std::shared_ptr<CWarnWorkerFactory> factory);
  // Deletes the engine, the plain sender, the crisis library, then the alarm window.
  virtual ~CVxWarnAgent();

  int Start();
  void Close();
  CMsgEngine* Engine() { return m_pMsgEngine.get(); }
  CWarnListWindow* AlarmWindow() { return m_pWndMsg.get(); }

 private:
  std::shared_ptr<CWarnWorkerFactory> m_pFactory;
  std::unique_ptr<CVxCrisis> m_pCrisis;
  std::unique_ptr<CMsgEngine> m_pMsgEngine;
  std::unique_ptr<CVxLMsg> m_pSender;
  std::unique_ptr<CWarnListWindow> m_pWndMsg;
};

}  // namespace warnact

// The factory the next agents use; null brings the module's own back (tests).
void SetWarnWorkerFactoryOverride(std::shared_ptr<CWarnWorkerFactory> factory);
