// E-mail sender of the alarm actions, over CMailDispatch.
#pragma once

#include <memory>
#include <mutex>

class CMailDispatch;

class CVxEmailMsg {
 public:
  CVxEmailMsg();
  virtual ~CVxEmailMsg();
  // The object owns its dispatcher: it is not copied.
  CVxEmailMsg(const CVxEmailMsg&) = delete;
  CVxEmailMsg& operator=(const CVxEmailMsg&) = delete;

  // Sets up the dispatcher once: a later call returns 1 and changes nothing. A null user
  // means no login; the password may be in its protected form. 1 when ready.
  int Init(const char* smtpServer, const char* senderAddress, const char* user, const char* password);
  // One message, no attachment: 1 when the server accepted it.
  int SendMsg(const char* mailBox, const char* topic, const char* content);
  // May be called from any thread: a dialogue in progress ends at once with failure, and
  // so does every later one.
  void Stop();

 private:
  int m_bInit = 0;
  std::unique_ptr<CMailDispatch> m_pMailDispatch;
  // Stop may come from another thread while the dispatcher is replaced.
  std::mutex m_stopLock;
  bool m_bStopped = false;
};
