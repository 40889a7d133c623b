// The client configuration library as the monitor uses it: the network shutdown
// clients that reported within their life time, and new settings sent to one of them.
#pragma once

#include <vector>

#include "VxPlatform/WinTypes.h"

struct tagCLIENTCFG;  // one client computer, beside the adapter codec (VxPacket)

class IClientManage {
 public:
  virtual ~IClientManage() = default;
  // Binds the server socket on [BASE] Serve_Port; 0 on failure.
  virtual int Initialize() = 0;
  // bServer not 0: rebinds the server socket on nPort; else nPort is the clients' port.
  virtual int ChangePort(int nPort, BYTE bServer) = 0;
  // Appends every known client; 0 (clients unchanged) before a successful Initialize.
  virtual int GetAllClient(std::vector<tagCLIENTCFG>& clients) = 0;
  // Sends the record's settings to its client; 0 for null or before Initialize.
  virtual int CfgClient(tagCLIENTCFG* client) = 0;
};

// The library's factory; null when the library is not there.
extern "C" IClientManage* CreateClientManage();
