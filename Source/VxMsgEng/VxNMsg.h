// Network message engine: value groups between computers over TCP. Every engine
// listens on one port; a message is queued for a peer address, and the engine's worker
// connects to that address on the same port, sends the message as one PDU and closes
// the connection. Each received PDU is handed to a window message and to OnReceive.
//
// PDU, little-endian and packed: magic D7 09 D7 09, header length u16 (15), data
// length u16 (the group's archive form and the end mark), order u16, version u8,
// command u32, the group's archive form, end mark FF FF, checksum u16 (always 0, not
// checked). A PDU is at most 65536 bytes long. A peer that sends anything else loses
// its connection.
//
// Nothing starts an engine: it runs only where a program creates one.
#pragma once

#include "VxData.h"
#include "VxPlatform/Window.h"

inline constexpr int NMSG_HEAD_SIZE = 15;
inline constexpr int NMSG_MAX_PDU = 65536;
// The largest archive form that fits a PDU beside the head, end mark and checksum.
inline constexpr int NMSG_MAX_GROUP = NMSG_MAX_PDU - NMSG_HEAD_SIZE - 4;
// Data length of an empty group: its item count and the end mark.
inline constexpr int NMSG_MIN_DATA = 6;
inline constexpr int NMSG_MAX_QUEUE = 20;
inline constexpr int NMSG_MAX_ADDRESS = 29;
inline constexpr int NMSG_DEFAULT_CONNECTIONS = 64;
inline constexpr DWORD NMSG_SEND_TIMEOUT = 3000;
inline constexpr DWORD NMSG_IDLE_TIMEOUT = 30000;

// A head given to SendMsg. On the wire the spare byte is left out.
struct tagVxk_PDU_HEAD {
  char szMagic[4];
  WORD wHeadLen;
  WORD wDataLen;
  WORD wOrder;
  BYTE byVersion;
  BYTE bySpare;
  DWORD dwCommand;
};

// The peer a PDU came from.
struct tagVxk_SOCK {
  char szAddr[20];  // dotted text
  int nPort;
};

// The PDU checksum: always 0; receivers do not check it.
WORD GetCheckSum(BYTE* data, int length);

class CVxkMsgThread;

class CVxNMsg {
 public:
  CVxNMsg();
  // Stops the worker, ends every open connection and waits for their handlers; the
  // calling thread keeps handling its messages meanwhile, so a window message sent to
  // it can complete. Not to be called from OnReceive or the window's handler. The
  // connections run until here, after a derived class's members are gone: what a
  // derived OnReceive touches must outlive the engine.
  virtual ~CVxNMsg();
  CVxNMsg(const CVxNMsg&) = delete;
  CVxNMsg& operator=(const CVxNMsg&) = delete;

  // Called for every PDU received, after the window message, on the receiving
  // connection's own thread (so concurrently for different peers). Both pointers are
  // valid during the call only.
  virtual void OnReceive(CVxkDataGroup* group, tagVxk_SOCK* peer);

  // Listens on `port` of the loopback address only: the engine takes no messages from
  // other computers unless its owner names an address with the form below. With
  // `window` and `message` both set, every received PDU is also sent to that window
  // (first parameter: the group, second: the peer). Once per object; 1 on success.
  int InitEngine(int port, HWND window, UINT message);
  // As above, on the dotted local `address` ("0.0.0.0": every address).
  int InitEngine(const char* address, int port, HWND window, UINT message);

  // Queues a copy of the group for `address` (dotted text or host name, at most 29
  // characters), sent to the same port this engine listens on. With a head whose magic
  // is right, its order, version and command are sent; the lengths always describe
  // the PDU. 1 when queued; 0 before InitEngine, without an address, or while 20
  // messages wait. A message that cannot be delivered is dropped.
  int SendMsg(CVxkDataGroup group, const char* address, tagVxk_PDU_HEAD* head = nullptr);

  // Connections served at once (default 64). A peer beyond them is reset before
  // anything is read from it, so it sees its send fail. A connection counts until its
  // peer closes it.
  void SetMaxConnections(int connections);
  // A connection that completes no PDU for `ms` milliseconds since it was accepted or
  // since its last PDU is closed (default 30 s; 0: never), so stalled peers cannot
  // hold every slot. Closures are counted and written to the watch log at most once
  // a minute.
  void SetIdleTimeout(DWORD ms);

 private:
  friend struct NMsgTestAccess;
  CVxkMsgThread* m_pThread;
};
