// Hooks for the tests of the alarm module; not for production code.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "MsgEngine.h"
#include "VxWarnSrv.h"

struct WarnSrvTestAccess {
  using CMsgEngine = warnsrv::CMsgEngine;
  using CDevProcess = warnsrv::CDevProcess;
  using WarnClock = warnsrv::WarnClock;
  using tagWarnCond = warnsrv::tagWarnCond;

  // Before Run: the wait before loading, the period of the delayed check, the clock.
  static void SetStartWait(CVxWarnSrv& srv, int ms) { srv.m_nStartWait = ms; }
  static void SetCheckInterval(CVxWarnSrv& srv, int ms) { srv.m_nCheckInterval = ms; }
  static void SetClock(CVxWarnSrv& srv, std::function<WarnClock::time_point()> clock) {
    srv.m_fnClock = std::move(clock);
  }
  static CMsgEngine* Engine(CVxWarnSrv& srv) { return srv.m_pMsgEngine.get(); }

  // A send the gate refuses fails as a full channel would.
  static void SetSendGate(CMsgEngine& engine, std::function<bool(const CVxkDataGroup&)> gate);

  // Copies taken under the engine's lock.
  static std::optional<std::vector<tagWarnCond>> Conds(CMsgEngine& engine, int wd_index);
  struct tagDeviceView {
    int nArea, nType;
    DWORD dwPowerSwitchMask, dwSignalMask;
    std::vector<int> warnIDs;  // wd_id of each definition state, in order
  };
  static std::optional<tagDeviceView> Device(CMsgEngine& engine, int ab_id);
  // The process itself, without the lock: only while no message can arrive.
  static CDevProcess* Process(CMsgEngine& engine, int ab_id);
};
