// The broken-down time record of the suite's interfaces and the local clock.
#pragma once

#include "VxPlatform/WinTypes.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1..12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// The current local time.
void GetLocalTime(SYSTEMTIME* st);
