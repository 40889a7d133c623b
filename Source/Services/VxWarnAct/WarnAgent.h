// What the exported class owns: the crisis library, the engine, the plain sender on
// the service channel, and (with the alarm window) the window's title.
#pragma once

#include <memory>
#include <string>

#include "MsgEngine.h"
#include "VxCrisis/VxCrisis.h"
#include "VxLMsg.h"

class CVxWarnAgent {
 public:
  explicit CVxWarnAgent(std::shared_ptr<CWarnWorkerFactory> factory);
  // Deletes the engine, the plain sender, then the crisis library.
  virtual ~CVxWarnAgent();

  int Start();
  void Close();
  CMsgEngine* Engine() { return m_pMsgEngine.get(); }

 private:
  std::shared_ptr<CWarnWorkerFactory> m_pFactory;
  std::unique_ptr<CVxCrisis> m_pCrisis;
  std::unique_ptr<CMsgEngine> m_pMsgEngine;
  std::unique_ptr<CVxLMsg> m_pSender;
  std::string m_strWindowTitle;
};

// The factory the next agents use; null brings the module's own back (tests).
void SetWarnWorkerFactoryOverride(std::shared_ptr<CWarnWorkerFactory> factory);
