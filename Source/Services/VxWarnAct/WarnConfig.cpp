#include "WarnConfig.h"

#include <cstdio>

#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSecret/VxSecret.h"
#include "WarnLog.h"

std::string tagWARN_CONFIG::GetText(WARN_TEXT which) const {
  std::lock_guard<std::mutex> l(m_csText);
  return m_texts.at(which);
}

void tagWARN_CONFIG::SetText(WARN_TEXT which, std::string_view value) {
  std::lock_guard<std::mutex> l(m_csText);
  m_texts.at(which) = value;
}

namespace {

using S = tagWARN_SETTING;
using C = tagWARN_CONFIG;

// Each channel's switch comes after that channel's settings, so the worker it creates
// finds its port, server or account stored.
constexpr S kSettings[] = {
    {0x103A, "BASE", "FreeTimes", S::Int, 10, 0, &C::nFreeTimes, WARN_TEXT_COUNT},
    {0x1020, "BASE", "IsWarnWnd", S::Switch, 1, 0, &C::bIsWarnWnd, WARN_TEXT_COUNT},
    {0x1022, "BASE", "IsNetSend", S::Switch, 1, 0, &C::bIsNetSend, WARN_TEXT_COUNT},
    {0x1021, "BASE", "IsSound", S::Switch, 1, 0, &C::bIsSound, WARN_TEXT_COUNT},
    {0x1027, "BP", "BpCom", S::Int, 1, 0, &C::nBpCom, WARN_TEXT_COUNT},
    {0x1023, "BP", "IsBp", S::Switch, 0, 0, &C::bIsBp, WARN_TEXT_COUNT},
    {0x1033, "SMS", "LoginExt", S::Text, 0, 79, nullptr, WARN_TEXT_LOGINEXT},
    {0x1028, "SMS", "ByGSM", S::Int, 1, 0, &C::nByGSM, WARN_TEXT_COUNT},
    {0x1029, "SMS", "GsmModemCom", S::Int, 1, 0, &C::nGsmModemCom, WARN_TEXT_COUNT},
    {0x102A, "SMS", "Baud", S::Int, 2400, 0, &C::nBaud, WARN_TEXT_COUNT},
    {0x102B, "SMS", "SmsCenter", S::Text, 0, 29, nullptr, WARN_TEXT_SMSCENTER},
    {0x102C, "SMS", "IsAutoDail", S::Int, 1, 0, &C::bIsAutoDail, WARN_TEXT_COUNT},
    {0x102D, "SMS", "DailPhone", S::Text, 0, 29, nullptr, WARN_TEXT_DAILPHONE},
    {0x102E, "SMS", "DailUser", S::Text, 0, 29, nullptr, WARN_TEXT_DAILUSER},
    {0x102F, "SMS", "DailPass", S::Secret, 0, 0, nullptr, WARN_TEXT_DAILPASS},
    {0x1030, "SMS", "GateWay", S::Text, 0, 79, nullptr, WARN_TEXT_GATEWAY},
    {0x1031, "SMS", "LoginUser", S::Text, 0, 79, nullptr, WARN_TEXT_LOGINUSER},
    {0x1032, "SMS", "LoginPass", S::Secret, 0, 0, nullptr, WARN_TEXT_LOGINPASS},
    // Read at start too, so a configured gateway template is used after a restart.
    {0x103E, "SMS", "bIsURL", S::Int, 0, 0, &C::bIsURL, WARN_TEXT_COUNT},
    {0x1024, "SMS", "IsSms", S::Switch, 1, 0, &C::bIsSms, WARN_TEXT_COUNT},
    {0x1038, "Email", "Pass", S::Secret, 0, 0, nullptr, WARN_TEXT_EMAIL_PASS},
    {0x1034, "Email", "Smtp", S::Text, 0, 79, nullptr, WARN_TEXT_SMTP},
    {0x1035, "Email", "SendMailBox", S::Text, 0, 79, nullptr, WARN_TEXT_SENDMAILBOX},
    {0x1036, "Email", "IsConfirn", S::Int, 0, 0, &C::bIsConfirn, WARN_TEXT_COUNT},
    {0x1037, "Email", "User", S::Text, 0, 79, nullptr, WARN_TEXT_EMAIL_USER},
    {0x1025, "Email", "IsEmail", S::Switch, 0, 0, &C::bIsEmail, WARN_TEXT_COUNT},
    {0x1039, "Voice", "ModemNum", S::Int, 1, 0, &C::nModemNum, WARN_TEXT_COUNT},
    {0x1026, "Voice", "IsVoice", S::Unused, 0, 0, nullptr, WARN_TEXT_COUNT},
};

}  // namespace

const tagWARN_SETTING* WarnSettings(size_t* count) {
  *count = std::size(kSettings);
  return kSettings;
}

const tagWARN_SETTING* FindWarnSetting(UINT code) {
  for (const S& s : kSettings)
    if (s.code == code) return &s;
  return nullptr;
}

CVxkDataGroup ReadWarnSettings() {
  const std::string file = vxp::ProgramFolder() + "WattloreSE.ini";
  CVxkDataGroup group;
  for (const S& s : kSettings) {
    const UINT id = VxMakeDataID(0, DATA_KIND_SYSTEM, s.code);
    switch (s.kind) {
      case S::Int:
      case S::Switch:
      case S::Unused:
        group.Add(vxp::ini::ReadInt(file, s.section, s.key, s.def), id);
        break;
      case S::Text:
        group.Add(std::string(vxp::Utf8Prefix(vxp::ini::ReadString(file, s.section, s.key), s.width)).c_str(), id);
        break;
      case S::Secret: {
        std::string stored = vxp::ini::ReadString(file, s.section, s.key);
        if (!stored.empty() && !IsProtectedSecret(stored)) {
          std::string error;
          auto protectedForm = ProtectSecret(stored, &error);
          if (!protectedForm) {
            // Never on the channel in clear.
            WARNACT_WATCH(WATCH_ERROR, "[%s] %s cannot be protected (%s); sent empty\n", s.section, s.key,
                          error.c_str());
            stored.clear();
          } else {
            stored = *protectedForm;
          }
        }
        group.Add(stored.c_str(), id);
        break;
      }
    }
  }
  return group;
}

void WarnActMessageBox(const char* text) {
  WARNACT_WATCH(WATCH_ERROR, "%s\n", text);
  std::fprintf(stderr, "VxWarnAct: %s\n", text);
}
