// The ports and periods of the network shutdown client. The program uses the standard
// record; in-process tests build one with free ports and short periods.
#pragma once

#include "VxPlatform/WinTypes.h"

struct ClientTiming {
  UINT adapterLocalPort = 7001;  // the client's socket for adapter queries and replies
  UINT adapterPort = 7001;       // where the adapters listen; replies must come from it
  UINT configPort = 7003;        // configure datagrams arrive here; reports leave from it
  UINT serverPort = 7002;        // the monitor's client library at Server_IP
  UINT queryMs = 5000;           // timer 1: adapter queries
  UINT reportMs = 60000;         // timer 4: reports while managed
  UINT trayMs = 5000;            // timer 5: the tray icon is added again
  UINT managedReportDelayMs = 50;  // before the first report after "ok" turns managed on
};
