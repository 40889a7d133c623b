// TCP and UDP sockets with their own receive and dispatch threads.
//
// The receive thread waits on the socket and hands every packet to the dispatch
// thread, which calls OnDataReceived, so a slow handler never makes the system drop
// datagrams. When a connection ends, a clean-up thread shared by the process calls
// onClose, so that handler may delete its own object.
#pragma once

#include <memory>

#include "VxPlatform/WinTypes.h"

enum : int { VXSOCK_TCP = 1, VXSOCK_UDP = 2 };
// CreateSocket options.
enum : UINT { VXSOCK_REUSEADDR = 0x04, VXSOCK_BROADCAST = 0x20 };
constexpr DWORD VXSOCK_INFINITE = 0xFFFFFFFF;
// Received packets are at most this long; longer UDP datagrams are dropped.
constexpr DWORD VXSOCK_MAX_PACKET = 8192;

class CSocketComm;

class CVxSocket {
 public:
  CVxSocket();
  CVxSocket(const CVxSocket&) = delete;
  CVxSocket& operator=(const CVxSocket&) = delete;
  virtual ~CVxSocket();

  // Called on the clean-up thread after the connection ended (reason 0), once every
  // packet received before the end has been through OnDataReceived.
  virtual void onClose(int reason);
  // Called on the dispatch thread for every packet, in arrival order; `data` is
  // followed by a NUL.
  virtual void OnDataReceived(BYTE* const data, DWORD length, const char* peerAddress, UINT peerPort);
  // Called on the receive thread of a listening socket: nonzero when the handler took
  // the connection, 0 to serve it with this object instead.
  virtual int OnAccept(int socket);
  virtual void onSocketError(int error, const char* address, UINT port);

  // On an object that is open already, closes that socket first.
  int CreateSocket(UINT port, int type, UINT options);
  // As above, bound to the dotted local `address` (null or empty: every address).
  int CreateSocket(UINT port, int type, UINT options, const char* address);
  int ConnectTo(const char* host, UINT port, int type);
  int Accept(int socket);
  // Every wait for the socket to take more data is bounded by timeoutMs.
  int Send(BYTE* const data, DWORD length, DWORD timeoutMs);
  int SendTo(BYTE* const data, DWORD length, const char* address, UINT port, DWORD timeoutMs);
  int Close();
  // Ends a TCP connection from this side the way a peer's close does: packets already
  // received still reach OnDataReceived, then onClose follows on the clean-up thread.
  // May be called from OnDataReceived. 1 when a connection was shut down.
  int Disconnect();
  // Stops handing packets to OnDataReceived and the end of the connection to onClose
  // for good, and waits for such a call in progress (unless it is the caller's own). A
  // subclass that overrides either calls it first in its destructor, before its own
  // members are gone.
  void StopDispatch();
  // 1 while the object holds a socket; 0 once it was closed or its connection ended.
  int IsOpen();
  int GetPeerName(UINT& port, char* address, int size);
  int GetBuffDataSize();

  // Bound of the dispatch queue (default 10000): when full, the oldest packet is
  // dropped and counted.
  void SetQueueLimit(size_t packets);
  // Packets dropped because the queue was full, since the object was made.
  unsigned long GetDroppedCount();

 private:
  friend class CSocketComm;
  std::unique_ptr<CSocketComm> m_pComm;
};
