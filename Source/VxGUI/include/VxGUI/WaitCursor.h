// The hourglass while a long operation runs on the user-interface thread.
#pragma once

namespace vxgui {

class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  // Shows the cursor of before early (a box opens in the middle of the operation).
  void Restore();

 private:
  bool m_bShown = false;
};

}  // namespace vxgui
