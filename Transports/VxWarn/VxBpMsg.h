// Pager sender of the alarm actions: dials a paging service through a modem on a
// serial port, the page being the dial text itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "VxPlatform/WinTypes.h"

class CVxComm;

class CVxBpMsg {
 public:
  CVxBpMsg();
  virtual ~CVxBpMsg();
  // The object owns its port: it is not copied.
  CVxBpMsg(const CVxBpMsg&) = delete;
  CVxBpMsg& operator=(const CVxBpMsg&) = delete;

  // Opens COM `comPort` once (19200 baud): a later call returns 1 and changes nothing.
  int Init(short comPort);
  // Hangs up, then dials `dialText` (digits, '*', '#' and ',' only) up to `attempts`
  // times while the line is busy, waiting up to `timeoutMs` for each answer. 1 when a
  // dial was not answered "BUSY", "ERROR" or "NO DIALTONE" (pagers hang up without
  // connecting, so "NO CARRIER" and silence count as delivered); 0 otherwise.
  int SendMsg(const char* dialText, int attempts, int timeoutMs);
  // May be called from any thread: the call in progress ends with 0, and so does every
  // later one.
  void Stop();

 protected:
  // Waits of the dialogue, in milliseconds.
  struct Timings {
    DWORD hangUp = 3500;  // for the answer to the hang-up
    DWORD settle = 3000;  // between the hang-up and the first dial
  };
  Timings m_timings;

 private:
  // Up to `max` bytes of answer: returns once a final result line has arrived, the time
  // is up or a stop was requested.
  std::string ReadAnswer(size_t max, DWORD timeoutMs);
  bool Pause(DWORD ms);

  int m_bInit = 0;
  std::unique_ptr<CVxComm> m_pVxComm;
  std::atomic<bool> m_bStop{false};
  std::mutex m_stopLock;
  std::condition_variable m_stopped;  // ends a pause at once
};
