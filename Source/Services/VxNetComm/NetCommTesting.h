// Hooks for the tests of the adapter link and of the programs that host it; not for
// production code.
#pragma once

#include "DataProcess.h"
#include "VxNetComm.h"

struct NetCommTestAccess {
  // Changes the waits and the polling; before Run.
  static void SetTiming(CVxNetComm& link, const netcomm::NetCommTiming& timing);
  // The working object, null before Run.
  static netcomm::CDataProcess* Process(CVxNetComm& link) { return link.m_pDataProcess; }
  // One poll cycle on the caller's thread; false before Run.
  static bool RunCycle(CVxNetComm& link);
};
