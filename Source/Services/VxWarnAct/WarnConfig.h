// The notification settings of the alarm action module: one record shared by the
// engine (which alone writes it) and the workers. Integers are atomic words; texts are
// read and replaced under the record's lock. Passwords are kept as they arrived, in
// the protected form; only a transport that needs one unprotects it.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "VxData.h"

enum WARN_TEXT : int {
  WARN_TEXT_SMTP,
  WARN_TEXT_SENDMAILBOX,
  WARN_TEXT_EMAIL_USER,
  WARN_TEXT_EMAIL_PASS,
  WARN_TEXT_SMSCENTER,
  WARN_TEXT_DAILPHONE,
  WARN_TEXT_DAILUSER,
  WARN_TEXT_DAILPASS,
  WARN_TEXT_GATEWAY,
  WARN_TEXT_LOGINUSER,
  WARN_TEXT_LOGINPASS,
  WARN_TEXT_LOGINEXT,
  WARN_TEXT_COUNT,
};

// Settings codes (data id 0xF0000 | code, device 0).
enum : UINT {
  MSGID_SETTINGS_FIRST = 0x1020,
  MSGID_SETTINGS_LAST = 0x103E,
  MSGID_SET_ISWARNWND = 0x1020,
  MSGID_SET_ISSOUND = 0x1021,
  MSGID_SET_ISNETSEND = 0x1022,
  MSGID_SET_ISBP = 0x1023,
  MSGID_SET_ISSMS = 0x1024,
  MSGID_SET_ISEMAIL = 0x1025,
  MSGID_SET_ISVOICE = 0x1026,
  MSGID_SET_EMAIL_RESET = 0x103B,
  MSGID_SET_SMS_RESET = 0x103C,
  MSGID_SET_BP_RESET = 0x103D,
};

struct tagWARN_CONFIG {
  std::atomic<int> nFreeTimes{0};  // idle passes before a modem port is released
  std::atomic<int> bIsWarnWnd{0};
  std::atomic<int> bIsNetSend{0};
  std::atomic<int> bIsBp{0};
  std::atomic<int> nBpCom{0};
  std::atomic<int> bIsEmail{0};
  std::atomic<int> bIsConfirn{0};  // SMTP authentication
  std::atomic<int> bIsSms{0};
  std::atomic<int> nGsmModemCom{0};
  std::atomic<int> nBaud{0};
  std::atomic<int> nByGSM{0};  // 0 GSM modem, 1 HTTP gateway
  std::atomic<int> bIsAutoDail{0};
  std::atomic<int> bIsURL{0};  // the gateway URL template is in use
  std::atomic<int> bIsSound{0};
  std::atomic<int> nModemNum{0};

  std::string GetText(WARN_TEXT which) const;
  void SetText(WARN_TEXT which, std::string_view value);

 private:
  mutable std::mutex m_csText;
  std::array<std::string, WARN_TEXT_COUNT> m_texts;
};

// How one settings code is read and stored.
struct tagWARN_SETTING {
  UINT code;
  const char* section;
  const char* key;
  enum Kind { Int, Switch, Text, Secret, Unused } kind;
  int def;    // integers
  int width;  // texts: bytes kept
  std::atomic<int> tagWARN_CONFIG::*field;
  WARN_TEXT text;
};

// The settings that have a code, in the order of the start-up group.
const tagWARN_SETTING* WarnSettings(size_t* count);
const tagWARN_SETTING* FindWarnSetting(UINT code);

// The settings of <program folder>WattloreSE.ini as the start-up group. Passwords go in
// the protected form; one that cannot be protected is sent empty (with a watch line).
CVxkDataGroup ReadWarnSettings();
