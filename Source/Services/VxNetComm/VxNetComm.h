// The service module that talks to the network adapters: it polls every adapter that
// the other modules announce on the service channel, publishes the values of each
// accepted reply with the adapter's link state, reports silent adapters offline,
// follows adapters that announce their MAC address from a new address, and sends
// control commands from the channel to the adapters.
#pragma once

#include <memory>

namespace netcomm {
class CDataProcess;
class CPollThread;
struct NetCommTiming;
}  // namespace netcomm

class CVxNetComm {
 public:
  CVxNetComm();
  virtual ~CVxNetComm();
  // Owning pointers: a copy would delete them twice.
  CVxNetComm(const CVxNetComm&) = delete;
  CVxNetComm& operator=(const CVxNetComm&) = delete;

  // Opens the service channel and the UDP socket ([BASE] Port of WattloreSE.ini) and
  // starts polling. 1 on success, 0 on failure.
  int Run();
  // From now on replies are decoded; the host calls it once all modules have started.
  // 0 before Run.
  int SetReceiveSockt();
  // Two diagnostic switches; 1.
  int SetDebugActive(int first, int second);

 private:
  friend struct NetCommTestAccess;

  netcomm::CDataProcess* m_pDataProcess = nullptr;
  netcomm::CPollThread* m_pPollThread = nullptr;
  int m_nDebug[2] = {0, 0};
  std::unique_ptr<netcomm::NetCommTiming> m_pTiming;
};
