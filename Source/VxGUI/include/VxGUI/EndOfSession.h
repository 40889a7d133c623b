// The end of the desktop session for a Qt program: SIGTERM and SIGHUP (the desktop logs
// out) and the session manager's request reach the GUI thread as one call.
#pragma once

#include <functional>
#include <memory>

namespace vxgui {

class CEndOfSession {
 public:
  // Installs the signal handlers; `onEnd` runs on the GUI thread, once per request.
  explicit CEndOfSession(std::function<void()> onEnd);
  // Puts the default handlers back.
  ~CEndOfSession();
  CEndOfSession(const CEndOfSession&) = delete;
  CEndOfSession& operator=(const CEndOfSession&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};

}  // namespace vxgui
