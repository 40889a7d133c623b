// The probe's three ways to an adapter: its serial port (CJexCom, the suite's serial
// port with the probe's names), its USB HID interface through hidraw, and UDP. Every
// wait also wakes on the owner's stop request (CProbeStop), so a stop never waits out
// a time-out.
#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VxComm.h"
#include "VxPlatform/WinTypes.h"

namespace probe {

// The worker's stop request as a descriptor that every link wait polls.
class CProbeStop {
 public:
  CProbeStop();
  ~CProbeStop();
  CProbeStop(const CProbeStop&) = delete;
  CProbeStop& operator=(const CProbeStop&) = delete;

  void Request();
  void Reset();
  bool IsRequested() const;
  int Handle() const { return m_hEvent; }

 private:
  int m_hEvent;
};

// Waits until `fd` has the `events` or `timeoutMs` (negative: no limit) passes, waking
// on `stopFd` too (-1: none). 1 ready, 0 timed out, -1 stopped or failed.
int WaitDescriptor(int fd, short events, int timeoutMs, int stopFd);

}  // namespace probe

// The serial port. Read mode 1 reads on a reader thread into the receive ring, any
// other value reads on the caller's thread when asked.
class CJexCom : public CVxComm {
 public:
  CJexCom() = default;
  ~CJexCom() override;

  int Initialize(int port, int baud, int readMode);
  // A descriptor form; PortHandle::Invalid is refused like a port already open.
  int Initialize(PortHandle handle, int baud, int readMode);
  // As the suite's port, but in read-thread mode the matched bytes are all taken, so
  // the next read starts after them.
  DWORD WaitForStr(BYTE* buffer, DWORD capacity, DWORD* length, const BYTE* expected, DWORD expectedLength,
                   DWORD timeoutMs);

 protected:
  void onTrace(const char* text) override;
  // The probe's line: no parity, one stop bit, no flow control, no replacement of bad
  // characters, DTR and RTS dropped. For an onSetCommState override.
  void SetProbeLineState(termios& settings);

 private:
  bool m_bReadThread = false;
};

// Where hidraw devices are found, and how one is opened; tests replace all three.
struct HidEnvironment {
  std::string sysRoot = "/sys/class/hidraw";
  std::string devRoot = "/dev";
  // Opens a device node for reading and writing; -1 on failure. Empty: open(2).
  std::function<int(const std::string& path)> opener;
  // How long one output report may wait for the device.
  int writeWaitMs = 2000;
};

// Input and output report lengths (the report id byte included, as the HID calls count
// them) from a report descriptor; false when it names neither.
bool HidReportLengths(const uint8_t* descriptor, size_t size, DWORD& inputLength, DWORD& outputLength);

// One USB HID device on hidraw. Only the engine's worker uses it (no lock).
class CUsbHidDevice {
 public:
  static constexpr WORD kVendor = 0x0925;
  static constexpr WORD kApplicationProduct = 0x1235;
  static constexpr WORD kBootLoaderProduct = 0x1236;
  // When the report descriptor cannot be read: 64 data bytes and the id byte.
  static constexpr DWORD kDefaultReportLength = 65;

  explicit CUsbHidDevice(HidEnvironment environment = {});
  ~CUsbHidDevice();
  CUsbHidDevice(const CUsbHidDevice&) = delete;
  CUsbHidDevice& operator=(const CUsbHidDevice&) = delete;

  // Finds the first hidraw device with these ids and opens it. 1 when opened.
  int Open(WORD vendor, WORD product);
  void Close();
  // Sends `length` bytes in output reports (report id 0, the piece, zero fill). The
  // bytes written, or 0 (a report timed out), -1 (no device) or -2 (device gone).
  int Write(const BYTE* data, DWORD length);
  // Reads reports until `n` bytes are collected. The bytes read, or 0 (a report timed
  // out or the wait was stopped), -1 (no device) or -2 (device gone).
  int Read(BYTE* buffer, DWORD n, DWORD timeoutMs);

  bool IsConnected() const { return m_bConnected; }
  DWORD InputReportLength() const { return m_dwInputLength; }
  DWORD OutputReportLength() const { return m_dwOutputLength; }
  void SetStopHandle(int fd) { m_hStop = fd; }

 private:
  // The /dev path of the first device whose uevent names these ids, or empty.
  std::string FindDevice(WORD vendor, WORD product) const;
  void ReadReportLengths();
  int Gone();

  HidEnvironment m_env;
  int m_hDevice = -1;
  int m_hStop = -1;
  bool m_bConnected = false;
  WORD m_wVendor = 0;
  WORD m_wProduct = 0;
  DWORD m_dwInputLength = kDefaultReportLength;
  DWORD m_dwOutputLength = kDefaultReportLength;
  uint64_t m_tLastOpen = 0;  // monotonic milliseconds of the last open attempt
};

// The handle the engine holds: one device object.
class CUsbHid {
 public:
  explicit CUsbHid(HidEnvironment environment = {}) : m_device(std::move(environment)) {}
  int Open(WORD vendor, WORD product) { return m_device.Open(vendor, product); }
  int Write(const BYTE* data, DWORD length) { return m_device.Write(data, length); }
  int Read(BYTE* buffer, DWORD n, DWORD timeoutMs) { return m_device.Read(buffer, n, timeoutMs); }
  CUsbHidDevice& Device() { return m_device; }

 private:
  CUsbHidDevice m_device;
};

namespace probe {

// The COM numbers of the serial ports present ([COMPORTS] maps numbers to devices).
void EnumComPorts(std::vector<UINT>& ports);

// Option bits of CreateUdpSocket.
constexpr UINT UDP_OPTION_REUSEADDR = 0x04;
constexpr UINT UDP_OPTION_BROADCAST = 0x20;

// Makes a socket of `family` and `type` bound to any local address and `port` (0: any),
// with the option bits above; `sock` receives it. 1/0 (nothing is left open on 0).
int CreateUdpSocket(int& sock, UINT port, int family, int type, UINT options);
// Waits up to `timeoutMs` for the socket to be writable, then sends one datagram to the
// IPv4 `address` (network order) and `port`. 1 when sent; 0 without a socket or address.
int SendUdp(int sock, const BYTE* data, DWORD length, uint32_t address, UINT port, DWORD timeoutMs, int stopFd = -1);

}  // namespace probe
