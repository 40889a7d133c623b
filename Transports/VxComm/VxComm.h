// Serial port of the modem senders. A port is opened by its COM number (see
// VxPlatform/SerialPort.h), set to raw 8N1 at the given speed, written with a time
// limit, and read either by a reader thread into a receive ring (buffered mode) or on
// the caller's thread (direct mode).
#pragma once

#include <termios.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "VxPlatform/WinTypes.h"

// Time-outs in milliseconds; 0 means no limit of that kind. A read in direct mode ends
// when ReadIntervalTimeout passes after a byte without a further one; the totals, when
// set, bound a direct read (multiplier × bytes + constant) and a write likewise.
// Flags of PurgeComm: abort pending writes or reads, drop what waits in the output or
// input queue (the receive ring included).
constexpr DWORD PURGE_TXABORT = 0x0001;
constexpr DWORD PURGE_RXABORT = 0x0002;
constexpr DWORD PURGE_TXCLEAR = 0x0004;
constexpr DWORD PURGE_RXCLEAR = 0x0008;

struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};

class CVxComm {
 public:
  // ReadBuffered: a reader thread fills the receive ring; any other value reads on
  // the caller's thread.
  enum ComReadType { ReadDirect = 0, ReadBuffered = 1 };
  // An open file descriptor handed to the handle form of Initialize.
  enum class PortHandle : int { Invalid = -1 };

  CVxComm();
  virtual ~CVxComm();
  // The object owns a thread and a descriptor: it is not copied.
  CVxComm(const CVxComm&) = delete;
  CVxComm& operator=(const CVxComm&) = delete;

  // Opens COM `port` exclusively and configures it. 0 when a port is already open or
  // it cannot be opened or configured.
  int Initialize(int port, int baud, ComReadType readType);
  // Configures an open descriptor, which the object then owns (closed on failure too).
  // 0 unless it is a terminal device.
  int Initialize(PortHandle handle, int baud, ComReadType readType);

  // Writes `length` bytes (0: `data` is a NUL-terminated text) within 30 s. 1 when all
  // were written.
  int SendData(const BYTE* data, DWORD length);
  // The same after purging the port with `purgeFlags` (0: no purge).
  int SendData(const BYTE* data, DWORD length, DWORD purgeFlags);
  // Sets the open port to `baud`, raw 8N1, with the read-interval time-out, offering
  // both to the hooks below; then purges both queues. 0 without a port or for a speed
  // the line cannot take (the port then keeps its old speed).
  int SetBaud(int baud);
  // Drops queued output and/or input as the PURGE_ flags say. 0 without a port.
  int PurgeComm(DWORD flags);
  // Up to `size` received bytes, waiting at most about `timeoutMs` in all.
  DWORD GetData(BYTE* buffer, DWORD size, DWORD timeoutMs);
  // Reads until the bytes of `terminator` have arrived in order (others may stand
  // between them) or `timeoutMs` passes: 1 when seen, else 0. Up to `capacity` of the
  // bytes read are stored in `buffer` and counted in *length; later bytes are still
  // matched. In buffered mode the last matched byte stays in the ring for the next call.
  DWORD WaitForStr(BYTE* buffer, DWORD capacity, DWORD* length, const BYTE* terminator, DWORD terminatorLength,
                   DWORD timeoutMs);

  // A descriptor whose readability ends every wait of this port at once (the owner's
  // stop request, an eventfd say), so a stop never waits out a time-out; -1: none.
  // Not owned. Set it before the port is used.
  void SetStopHandle(int fd) { m_hStop = fd; }

  int GetCurrentPort() const { return m_nCurrentPort; }
  int GetCurrentBaud() const { return m_nCurrentBaud; }
  // Received bytes dropped because the receive ring was full.
  DWORD GetOverrunCount() const { return m_dwOverrun.load(std::memory_order_relaxed); }

 protected:
  // Called on the reader thread with each chunk read; by default appends to the ring.
  virtual void onDataReady(const BYTE* data, DWORD length);
  // Called with the time-outs and the line settings before they take effect.
  virtual void onSetCommTimeouts(COMMTIMEOUTS& timeouts);
  virtual void onSetCommState(termios& settings);
  // Receives the port's failure and progress texts (each ends in a line break), so a
  // subclass can write them to its own trace. Failures also go to the watch log.
  virtual void onTrace(const char* text);
  // The open port's descriptor (-1 when closed), for line controls a subclass sets
  // from its hooks.
  int GetPortHandle() const { return m_hComm; }

 private:
  class CReadThread;
  static constexpr unsigned kRingSize = 4096;

  bool RingEmpty() const;
  BYTE RingPeek() const;
  void RingAdvance();
  // Direct mode: up to n bytes; -1 on failure or when nothing came in time.
  long DirectRead(BYTE* data, DWORD n, DWORD timeoutMs);
  void ClosePort();
  // Buffered mode: waits one poll step, or less on a stop; false on a stop.
  bool IdleStep() const;
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A failure: a watch line, standard error and the trace hook.
  void Fail(const char* text, int error);

  DWORD m_dwReadInterval = 250;
  int m_nCurrentPort = 0;
  int m_nCurrentBaud = 0;
  int m_hComm = -1;
  int m_hStop = -1;
  bool m_bLocked = false;  // we set the terminal's exclusive mode
  COMMTIMEOUTS m_timeouts {};
  std::unique_ptr<CReadThread> m_pReadThread;
  bool m_bWriterReady = false;
  bool m_bDirect = false;
  // Single producer (the reader thread), single consumer (the caller). One slot stays
  // free, so equal indices mean empty.
  std::array<BYTE, kRingSize> m_ring {};
  std::atomic<unsigned> m_nReadIndex {0};
  std::atomic<unsigned> m_nWriteIndex {0};
  std::atomic<DWORD> m_dwOverrun {0};
};

// The COM numbers of the serial ports present, ascending.
void EnumerateSerialPorts(std::vector<UINT>& ports);
