// The power events in an adapter's status reply.
#pragma once

#include <cstddef>

#include "VxPlatform/WinTypes.h"

enum : BYTE { UPS_EVENT_AC_FAIL = 0x01, UPS_EVENT_BAT_LOW = 0x02, UPS_EVENT_UPS_OFF = 0x04 };

// 1 when `data` is a status reply (command 6) whose item list holds at least one of
// the six status ids and is walked exactly to its end; `flags` then holds the events.
// The list is PduDataLen - 2 bytes from offset 41; one that would reach past the
// datagram gives 0. Items of a type outside 1 to 9 are passed over.
int ParseUpsStatus(const BYTE* data, size_t len, BYTE& flags);
