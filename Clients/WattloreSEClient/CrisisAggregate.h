// Turns the power events of the watched adapters into crisis triggers: an event is
// raised when every listed adapter is in it or in a graver one (UPS off is graver than
// battery low, which is graver than mains failure), and cancelled when that ends.
#pragma once

#include <string>
#include <vector>

#include "VxPlatform/WinTypes.h"

struct CrisisMessage {
  UINT id;
  int value;
  bool operator==(const CrisisMessage&) const = default;
};

class CCrisisAggregate {
 public:
  // Which events the settings switch on.
  struct Switches {
    bool upsOff = false;
    bool batLow = false;
    bool acFail = false;
  };

  // The list's length: (1 << n) - 1 for 1 to 8 adapters, 0 for none; a longer list
  // counts as eight.
  void SetAdapterCount(size_t count);
  BYTE AllAdaptersMask() const { return m_byAll; }

  // The flags of adapter `index`; the messages to send in order (UPS off, battery
  // low, mains failure), each with its watch line.
  std::vector<CrisisMessage> OnPowerEvent(int index, BYTE flags, const Switches& on,
                                          std::vector<std::string>* watchLines = nullptr);

 private:
  BYTE m_byAcMask = 0, m_byBatMask = 0, m_byOffMask = 0;
  BYTE m_byLastOff = 0, m_byLastLow = 0, m_byLastAc = 0;
  BYTE m_byAll = 0;
};
