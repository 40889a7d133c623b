// The shutdown countdown on the desktop: a topmost dialog that counts the pending
// countdowns (mains failure, low battery, UPS turn-off) down once a second, shows the
// smallest with its reason, asks the crisis library for the shutdown at zero and lets
// the user cancel. The countdowns change on the crisis engine's thread; the widgets and
// the timer only on the GUI thread, to which every display change is queued.
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <mutex>
#include <string>

#include "VxData.h"

class QLabel;
class QPushButton;
class QGroupBox;
class CCrisisEngine;

class CShutdownDlg : public QDialog {
 public:
  enum { IDD = 1001, IDC_TIME = 1000, IDC_REASON = 1001, IDC_DONT = 1002, IDC_NOTE = 1003, IDC_MESSAGE = 1004 };
  enum { TYPE_AC = 1, TYPE_BATLOW = 2, TYPE_UPSOFF = 3 };

  CShutdownDlg();
  ~CShutdownDlg() override;

  // The engine whose channel the cancel goes on (not owned), and whether to show.
  void SetEngine(CCrisisEngine* crisis, int showUI);
  // Centres, makes topmost, clears the countdowns and translates; stays hidden.
  BOOL OnInitDialog();

  // Any thread. Negative seconds change nothing; a countdown of that type still
  // running is kept (the alarm repeats its trigger while the crisis lasts).
  void SetCountdown(BYTE actType, int type, int seconds, const char* reason);
  // Any thread: that countdown (-1 cancels it).
  void SetAcDelay(int seconds);
  void SetBatLowDelay(int seconds);
  void SetUpsOffDelay(int seconds);
  void SetAutoSave(int autoSave);

  // GUI thread: one tick of timer 1, and the button.
  void OnTimer();
  void OnDontShutdown();

  // Ticks come from the test instead of the 1000 ms timer.
  void UseManualTimer() { m_bManualTimer = true; }
  bool TimerActive() const { return m_bTimerOn; }
  // The message box of a failed shutdown request (tests answer it).
  void SetMessageBox(std::function<void(const QString&)> box) { m_box = std::move(box); }

  int TimeLeft() const;
  int Countdown(int type) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SetDelay(int type, int seconds);
  // Under m_cs, on the GUI thread.
  void UpdateDisplay();
  // Queues UpdateDisplay (and, when asked, the timer start) to the GUI thread.
  void QueueDisplay(bool startTimer);
  void StartTimer();
  void StopTimer();
  // False when the channel cannot be opened (the watch line is written).
  bool SendShutdown();

  mutable std::recursive_mutex m_cs;
  std::array<int, 3> m_nDelay{-1, -1, -1};  // by type - 1
  std::array<std::string, 3> m_strReason;
  int m_nTimeLeft = -1;
  BYTE m_byActType = 0;
  int m_nAutoSave = 0;
  CCrisisEngine* m_pCrisis = nullptr;
  int m_bShowUI = 0;

  QTimer m_timer;
  bool m_bManualTimer = false;
  bool m_bTimerOn = false;
  std::function<void(const QString&)> m_box;

  QLabel* m_pTime;
  QLabel* m_pReason;
  QLabel* m_pNote;
  QGroupBox* m_pMessage;
  QPushButton* m_pDont;
};
