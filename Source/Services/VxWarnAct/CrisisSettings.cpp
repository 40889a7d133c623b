#include "CrisisSettings.h"

#include "VxCrisis/CrisisChannel.h"
#include "VxPlatform/Profile.h"

namespace {

BYTE LowByte(long value) { return static_cast<BYTE>(value & 0xFF); }

}  // namespace

tagCRISIS_SETTINGS ReadCrisisSettings(const std::string& iniFile) {
  auto read = [&](const char* key, int def) { return vxp::ini::ReadInt(iniFile, "ServiceCrisis", key, def); };
  tagCRISIS_SETTINGS s;
  s.byActType = LowByte(read("shutdown_type", 0));
  s.bIsAC = LowByte(read("bIsAC", 1));
  s.nACDelay = static_cast<UINT>(read("ACTime", 60));
  s.bIsBatLow = LowByte(read("bIsBatVolLow", 1));
  s.nBatLowDelay = static_cast<UINT>(read("BatVolLowTime", 60));
  s.bIsUpsOff = LowByte(read("bIsShutUPS", 1));
  s.nUpsOffDelay = static_cast<UINT>(read("ShutUPSTime", 60));
  s.bAutoSave = LowByte(read("bIsAutoSave", 1));
  return s;
}

tagCRISIS_SETTINGS CrisisSettingsFromMonitor(const CVxkDataGroup& group) {
  auto value = [&](UINT id) -> long {
    const int i = group.GetIndex(id);
    return i < 0 ? 0 : group.GetAt(i).Get_long();
  };
  tagCRISIS_SETTINGS s;
  s.byActType = LowByte(value(MSGID_CRISIS_ACTTYPE));
  s.bIsAC = LowByte(value(MSGID_CRISIS_IS_AC));
  s.bIsBatLow = LowByte(value(MSGID_CRISIS_IS_BATLOW));
  s.bIsUpsOff = LowByte(value(MSGID_CRISIS_IS_UPSOFF));
  s.nACDelay = static_cast<UINT>(value(MSGID_CRISIS_AC_DELAY));
  s.nBatLowDelay = static_cast<UINT>(value(MSGID_CRISIS_BATLOW_DELAY));
  s.nUpsOffDelay = static_cast<UINT>(value(MSGID_CRISIS_UPSOFF_DELAY));
  s.bAutoSave = LowByte(value(MSGID_CRISIS_MANAGED));
  return s;
}

CVxkDataGroup CrisisSettingsGroup(const tagCRISIS_SETTINGS& s) {
  CVxkDataGroup g;
  g.Add(static_cast<unsigned char>(0), MSGID_CRISIS_MANAGED);
  g.Add(s.byActType, MSGID_CRISIS_ACTTYPE);
  g.Add(s.bIsAC, MSGID_CRISIS_IS_AC);
  g.Add(s.bIsBatLow, MSGID_CRISIS_IS_BATLOW);
  g.Add(s.bIsUpsOff, MSGID_CRISIS_IS_UPSOFF);
  g.Add(s.nACDelay, MSGID_CRISIS_AC_DELAY);
  g.Add(s.nBatLowDelay, MSGID_CRISIS_BATLOW_DELAY);
  g.Add(s.nUpsOffDelay, MSGID_CRISIS_UPSOFF_DELAY);
  g.Add(s.bAutoSave, MSGID_CRISIS_AUTOSAVE);
  return g;
}
