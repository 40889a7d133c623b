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
  static CMsgEngine* Engine(CVxWarnAct& act);
  static CWarnListWindow* AlarmWindow(CVxWarnAct& act);
  // Messages the engine has taken from the channel, ready or not.
  static int Handled(CMsgEngine& engine);
  static const tagWARN_CONFIG& Config(CMsgEngine& engine);
  static void SetReady(CMsgEngine& engine, bool ready);
  static void PutDevice(CMsgEngine& engine, const tagWARN_DEVICE& device);
  static void PutDefine(CMsgEngine& engine, const tagWARN_DEFINE& define);
  static void PutReceiver(CMsgEngine& engine, const tagWARN_RECEIVER& receiver);
  static std::optional<tagWARN_DEVICE> Device(CMsgEngine& engine, int id);
  static std::optional<tagWARN_DEFINE> Define(CMsgEngine& engine, int type, int wdId);
  static std::map<int, tagWARN_RECEIVER> Receivers(CMsgEngine& engine);
  static int CrisisDevice(CMsgEngine& engine);
  static std::map<UINT, int> CrisisDefines(CMsgEngine& engine);
  // Which workers exist: pager, e-mail, network message, SMS, sound.
  static bool HasBp(CMsgEngine& engine) { return engine.m_bp.Exists(); }
  static bool HasEmail(CMsgEngine& engine) { return engine.m_email.Exists(); }
  static bool HasNet(CMsgEngine& engine) { return engine.m_net.Exists(); }
  static bool HasSms(CMsgEngine& engine) { return engine.m_sms.Exists(); }
  static bool HasSound(CMsgEngine& engine) { return engine.m_sound.Exists(); }
};
