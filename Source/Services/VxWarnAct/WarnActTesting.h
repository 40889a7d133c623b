// Hooks for the tests of the alarm action module; not for production code.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "MsgEngine.h"
#include "VxWarnAct.h"
#include "WarnList.h"
#include "WarnWorkers.h"

struct WarnActTestAccess {
  // The worker factory of the modules started from now on; null: the module's own.
  static void SetWorkerFactory(std::shared_ptr<CWarnWorkerFactory> factory);
  static warnact::CMsgEngine* Engine(CVxWarnAct& act);
  static CWarnListWindow* AlarmWindow(CVxWarnAct& act);
  // Messages the engine has taken from the channel, ready or not.
  static int Handled(warnact::CMsgEngine& engine);
  static const tagWARN_CONFIG& Config(warnact::CMsgEngine& engine);
  static void SetReady(warnact::CMsgEngine& engine, bool ready);
  static void PutDevice(warnact::CMsgEngine& engine, const tagWARN_DEVICE& device);
  static void PutDefine(warnact::CMsgEngine& engine, const tagWARN_DEFINE& define);
  static void PutReceiver(warnact::CMsgEngine& engine, const warnact::tagWARN_RECEIVER& receiver);
  static std::optional<tagWARN_DEVICE> Device(warnact::CMsgEngine& engine, int id);
  static std::optional<tagWARN_DEFINE> Define(warnact::CMsgEngine& engine, int type, int wdId);
  static std::map<int, warnact::tagWARN_RECEIVER> Receivers(warnact::CMsgEngine& engine);
  static int CrisisDevice(warnact::CMsgEngine& engine);
  static std::map<UINT, int> CrisisDefines(warnact::CMsgEngine& engine);
  // Which workers exist: pager, e-mail, network message, SMS, sound.
  static bool HasBp(warnact::CMsgEngine& engine) { return engine.m_bp.Exists(); }
  static bool HasEmail(warnact::CMsgEngine& engine) { return engine.m_email.Exists(); }
  static bool HasNet(warnact::CMsgEngine& engine) { return engine.m_net.Exists(); }
  static bool HasSms(warnact::CMsgEngine& engine) { return engine.m_sms.Exists(); }
  static bool HasSound(warnact::CMsgEngine& engine) { return engine.m_sound.Exists(); }
};
