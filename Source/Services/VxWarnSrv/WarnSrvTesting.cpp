#include "WarnSrvTesting.h"

using namespace warnsrv;

void WarnSrvTestAccess::SetSendGate(CMsgEngine& engine, std::function<bool(const CVxkDataGroup&)> gate) {
  std::lock_guard<std::mutex> g(engine.m_lock);
  engine.m_fnSendGate = std::move(gate);
}

std::optional<std::vector<tagWarnCond>> WarnSrvTestAccess::Conds(CMsgEngine& engine, int wd_index) {
  std::lock_guard<std::mutex> g(engine.m_lock);
  auto it = engine.m_hWarnProcessArr.find(wd_index);
  if (it == engine.m_hWarnProcessArr.end()) return std::nullopt;
  return it->second->GetConds();
}

std::optional<WarnSrvTestAccess::tagDeviceView> WarnSrvTestAccess::Device(CMsgEngine& engine, int ab_id) {
  std::lock_guard<std::mutex> g(engine.m_lock);
  auto it = engine.m_hDevProcessArr.find(ab_id);
  if (it == engine.m_hDevProcessArr.end()) return std::nullopt;
  const CDevProcess& p = *it->second;
  tagDeviceView view{p.m_nArea, p.m_nType, p.m_dwPowerSwitchMask, p.m_dwSignalMask, {}};
  for (const tagDevWarnDef& def : p.m_hWarnDefs) view.warnIDs.push_back(def.pWarnProcess->GetWarnID());
  return view;
}

CDevProcess* WarnSrvTestAccess::Process(CMsgEngine& engine, int ab_id) {
  auto it = engine.m_hDevProcessArr.find(ab_id);
  return it == engine.m_hDevProcessArr.end() ? nullptr : it->second.get();
}
