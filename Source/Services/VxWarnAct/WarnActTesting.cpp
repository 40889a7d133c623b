#include "WarnActTesting.h"

#include "WarnAgent.h"

void WarnActTestAccess::SetWorkerFactory(std::shared_ptr<CWarnWorkerFactory> factory) {
  SetWarnWorkerFactoryOverride(std::move(factory));
}
warnact::CMsgEngine* WarnActTestAccess::Engine(CVxWarnAct& act) {
  return act.m_pVxWarnAgent ? act.m_pVxWarnAgent->Engine() : nullptr;
}
CWarnListWindow* WarnActTestAccess::AlarmWindow(CVxWarnAct& act) {
  return act.m_pVxWarnAgent ? act.m_pVxWarnAgent->AlarmWindow() : nullptr;
}
int WarnActTestAccess::Handled(warnact::CMsgEngine& engine) { return engine.m_nHandled; }
const tagWARN_CONFIG& WarnActTestAccess::Config(warnact::CMsgEngine& engine) { return engine.m_config; }
void WarnActTestAccess::SetReady(warnact::CMsgEngine& engine, bool ready) { engine.SetReady(ready); }
void WarnActTestAccess::PutDevice(warnact::CMsgEngine& engine, const tagWARN_DEVICE& device) {
  std::lock_guard<std::mutex> l(engine.m_csDevice);
  engine.m_devices[device.ab_id] = device;
}
void WarnActTestAccess::PutDefine(warnact::CMsgEngine& engine, const tagWARN_DEFINE& define) {
  std::lock_guard<std::mutex> l(engine.m_csDefine);
  engine.m_defines[WarnDefineKey(define.ab_t_id, define.wd_id)] = define;
}
void WarnActTestAccess::PutReceiver(warnact::CMsgEngine& engine, const warnact::tagWARN_RECEIVER& receiver) {
  std::lock_guard<std::mutex> l(engine.m_csReceiver);
  engine.m_receivers[receiver.uw_id] = receiver;
}
std::optional<tagWARN_DEVICE> WarnActTestAccess::Device(warnact::CMsgEngine& engine, int id) {
  std::lock_guard<std::mutex> l(engine.m_csDevice);
  auto it = engine.m_devices.find(id);
  if (it == engine.m_devices.end()) return std::nullopt;
  return it->second;
}
std::optional<tagWARN_DEFINE> WarnActTestAccess::Define(warnact::CMsgEngine& engine, int type, int wdId) {
  std::lock_guard<std::mutex> l(engine.m_csDefine);
  auto it = engine.m_defines.find(WarnDefineKey(type, wdId));
  if (it == engine.m_defines.end()) return std::nullopt;
  return it->second;
}
std::map<int, warnact::tagWARN_RECEIVER> WarnActTestAccess::Receivers(warnact::CMsgEngine& engine) {
  std::lock_guard<std::mutex> l(engine.m_csReceiver);
  return engine.m_receivers;
}
int WarnActTestAccess::CrisisDevice(warnact::CMsgEngine& engine) {
  std::lock_guard<std::mutex> l(engine.m_csCrisis);
  return engine.m_nCrisisDevice;
}
std::map<UINT, int> WarnActTestAccess::CrisisDefines(warnact::CMsgEngine& engine) { return engine.m_crisisDefines; }
