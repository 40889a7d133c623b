// The countdowns of the crisis library, apart from its channel and thread so that the
// rules can be driven with a manual clock.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VxData.h"

struct tagCRISIS_RULES {
  BYTE byActType = 0;  // 0 power off, 1 hibernate
  std::array<BYTE, 3> byEnabled{1, 1, 1};    // by cause
  std::array<UINT, 3> nDelay{60, 60, 60};    // seconds, by cause
  BYTE byManaged = 0;
  BYTE byAutoSave = 1;
};

// The start times of the three causes, all "none" (-1).
CVxkDataGroup CrisisNoneStarted();

class CCrisisCore {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Seconds since local midnight: the start times on the channel are times of day.
  using TimeOfDay = std::function<int()>;
  // Sends a group on the crisis channel.
  using Announce = std::function<void(const CVxkDataGroup&)>;

  CCrisisCore();

  // Reads the power off and hibernate commands of the program folder.
  void LoadPowerCommands();
  void SetClock(Clock clock);
  void SetTimeOfDay(TimeOfDay timeOfDay);
  // Where the start time of each countdown goes (-1 when it ends or is dropped).
  void SetAnnounce(Announce announce);
  // Called, outside the core's lock, when a message asks for an evaluation.
  void SetWake(std::function<void()> wake);

  // Only the settings of a group (the channel's latest values).
  void TakeSettings(const CVxkDataGroup& group);
  // A message on the channel: settings and triggers.
  void OnMessage(const CVxkDataGroup& group);
  // Runs the shutdown when a countdown has ended or a shutdown was requested.
  void Evaluate();

  // How long until the nearest countdown ends; none while no countdown runs.
  std::optional<std::chrono::milliseconds> TimeToNextDue();

  tagCRISIS_RULES Settings();
  bool Pending(int cause);
  int Received() const;

 private:
  bool TakeSetting(const CVxkData& item);
  void Drop(int cause, const char* why, CVxkDataGroup& announce);
  void Send(const CVxkDataGroup& announce);

  mutable std::mutex m_cs;
  Clock m_clock;
  TimeOfDay m_timeOfDay;
  Announce m_announce;
  std::function<void()> m_wake;
  tagCRISIS_RULES m_settings;
  std::array<std::optional<std::chrono::steady_clock::time_point>, 3> m_due;
  bool m_bShutdownRequested = false;
  int m_nReceived = 0;
  std::vector<std::string> m_powerOff, m_hibernate;
  // Lock order: run, send, then m_cs. The send lock keeps the start times on the
  // channel in the order of the changes they tell.
  std::mutex m_csRun;  // one shutdown at a time, from the thread or a manual evaluation
  std::mutex m_csSend;
};
