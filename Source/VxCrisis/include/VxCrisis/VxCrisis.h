// Crisis handling: follows the crisis channel of this computer and shuts the computer
// down when a crisis lasts. A trigger (mains failure, low battery, UPS turn-off) whose
// cause is switched on starts that cause's countdown; when a countdown ends, or a
// shutdown request arrives while one is pending, the [Power] command of the shutdown
// kind runs (power off, or hibernate). The end of that crisis alarm or the user's
// cancel drops it. Each cause's start time (local seconds since midnight, -1 none) is
// sent on the channel when it changes, and -1 for all three at Initalize. Only
// triggers that arrive after Initalize count; the settings already on the channel are
// taken at Initalize. The power commands are read at Initalize.
#pragma once

#include <memory>

class CVxCrisisImpl;

class CVxCrisis {
 public:
  CVxCrisis();
  virtual ~CVxCrisis();
  CVxCrisis(const CVxCrisis&) = delete;
  CVxCrisis& operator=(const CVxCrisis&) = delete;

  // On the service computer (the argument is not used); nonzero on success.
  int Initalize(int nUnused);
  // On a shutdown client; nonzero on success.
  int Initalize();

 private:
  friend struct CrisisTestAccess;
  int Open(const char* channel);

  std::unique_ptr<CVxCrisisImpl> m_pImpl;
};
