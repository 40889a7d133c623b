// The update scanner: asks the update server named in local.ini whether newer versions
// of the suite's files exist, downloads them into <program folder>update/, starts the
// updater program and asks the calling program to close so the files can be replaced.
#pragma once

#include <string>

#include "VxPlatform/Window.h"

// Filled with zeros by the caller, then passed by value.
struct tagUPDATESCAN {
  HWND hOwner;           // gets WM_CLOSE (1, 0) after an update; null: never start the updater
  char szExePath[128];   // full path of the calling program
  char szProgram[64];    // program name
  char szPostText[128];  // content of the check request
  char szPostText2[64];  // kept, not sent
  char szPostText3[64];  // kept, not sent
};

// Registers a scan that checks at once and then once per period. The scan id, or 0
// when a scan of the same program file is already registered.
UINT StartupScan(tagUPDATESCAN scan);
// Stops and forgets a scan, waiting for a check in progress. 1 in every case.
int StopScan(UINT scanId);
// Period of n tenths of a day (at least one). 0 for id 0, else 1.
int SetUpdateFreq(UINT scanId, int n);
// Wakes a scan for a check now. 1 when the id is registered.
int UpdateNow(UINT scanId);
// One check on a thread of its own; returns 0 at once.
int UpdateAtOnce(tagUPDATESCAN scan);

// What a download shows to a person. Called on the download thread.
class IUpdateProgress {
 public:
  virtual ~IUpdateProgress() = default;
  virtual void ShowProgress() = 0;
  // `position` 0 to 100 for the file `name`.
  virtual void Progress(const std::string& name, int position) = 0;
  virtual void HideProgress() = 0;
};
// The progress display of this process (not owned; null: none). Set it before the
// first scan and clear it before it is destroyed.
void SetUpdateProgress(IUpdateProgress* progress);
