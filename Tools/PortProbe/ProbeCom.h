// The probe's command engine: one object per firmware operation. It owns the link to
// one device (a serial port, the adapter's USB HID interface or UDP), runs each posted
// command on its own worker and reports progress and the result to the probe window
// with blocking SendMessage calls, so a record and what its pointers reach stay valid
// while the window formats them.
#pragma once

#include <termios.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ProbeContainer.h"
#include "ProbeFrame.h"
#include "ProbeKeys.h"
#include "ProbeLinks.h"
#include "VxPlatform/Window.h"
#include "VxThread.h"

namespace probe {

constexpr UINT WM_PROBE_REPORT = 0x464;
constexpr uint32_t PROBE_CMD_ISP = 0x102;
constexpr uint32_t PROBE_CMD_UPDATE = 0x103;
constexpr uint32_t PROBE_CMD_RAW = 0xFFFFFFFF;  // sent at once, never queued

enum : uint32_t {
  PROBE_REPORT_DONE = 0,
  PROBE_REPORT_PROGRESS = 1,
  PROBE_REPORT_VERSION = 2,
  PROBE_REPORT_MAC = 256,
  PROBE_REPORT_SAME_VERSION = 257,
};

// Option bits of parameter word 0.
constexpr uint32_t PROBE_OPTION_MAC = 0x01;
constexpr uint32_t PROBE_OPTION_CLOCK = 0x02;

// Result codes of report 0.
enum : uint32_t {
  PROBE_OK = 0,
  PROBE_FILE_MISSING = 1,
  PROBE_FILE_MALFORMED = 2,
  PROBE_FILE_CORRUPT = 3,
  PROBE_NO_START = 4,
  PROBE_WRITE_FAILED = 5,
  PROBE_FINISH_FAILED = 6,
};

constexpr size_t kProbePathSize = 1016;

// The command and report record: queued whole and handed back as the report block.
struct ProbeCmdRecord {
  uint32_t command;
  uint32_t reserved;
  uint32_t params[8];
  uint32_t reportKind;
  uint32_t reportValue;
  uint32_t reportValue2;
  const void* reportData1;
  const void* reportData2;
  uint32_t reserved2[3];
  char path[kProbePathSize];  // UTF-8, NUL-terminated
  uint32_t pathLength;        // bytes copied into path, the NUL included
};

// The flash sector of an address in the adapters' 512 KB flash; 0xFFFFFF for none.
uint32_t FlashSector(uint32_t address);

// The waits of the engine, in milliseconds. Tests shorten them.
struct ProbeTimings {
  DWORD replyWaitMs = 0;           // per frame attempt; 0: each command's own wait
  int serialUnlockWaitMs = 300;    // after the unlock text on the serial port
  int networkBootWaitMs = 4000;    // after the device confirmed the unlock on the network
  DWORD networkUnlockWaitMs = 1000;
  int usbBootWaitMs = 5000;
  int usbRetryMs = 100;
  DWORD ispReplyWaitMs = 500;      // per text command of the in-system programming
  DWORD rawReplyWaitMs = 2000;     // PostCommand's raw send
};

struct ProbeComEnvironment {
  ProbeTimings timings;
  std::string loaderFolder;  // where ProbeLoader.bin is; empty: the program folder
  HidEnvironment hid;
  // The local time for the device clock; empty: the system's.
  std::function<std::tm()> localTime;
};

constexpr char kLoaderFile[] = "ProbeLoader.bin";

// Reads `folder`ProbeLoader.bin (the program folder when empty), the flash loader that
// the in-system programming puts into the chip. Null on success, else the failure.
const char* ReadLoaderFile(const std::string& folder, std::vector<uint8_t>& image);

}  // namespace probe

class CProbeCom : public CJexCom, public CVxThread {
 public:
  explicit CProbeCom(const probe::ProbeLinkSettings& settings, probe::ProbeComEnvironment environment = {});
  ~CProbeCom() override;

  // Frame and container keys for the operations (LoadProbeKeys).
  void SetKeys(const probe::ProbeKeys& keys);

  // 1 when the link is open: 2048 USB (opened by the update), 2049 network, else that
  // COM port at `baud` in `readMode`.
  int OpenDev(int link, int baud, int readMode);
  // A serial port given as a descriptor (tests).
  int OpenDev(PortHandle handle, int baud, int readMode);
  void SetNotifyWnd(HWND window) { m_hNotifyWnd.store(window); }

  // Queues a command (0) or, for PROBE_CMD_RAW, sends `data` at once and waits for
  // "#OK!" 0x06 (1 when it came).
  int PostCommand(const void* data, int length, uint32_t command, const uint32_t* params, int paramCount);

  int LinkKind() const { return m_frames.m_nLinkKind; }
  uint32_t BlockSize() const { return m_dwBlockSize; }

  // The update sequence and the in-system programming, on the worker.
  int EnterIspMode();
  int InitUSB(int timeoutMs);
  int InitISPNet(int tries);
  int BeginDeviceUpdate(probe::ProbeCmdRecord& record, uint32_t loadAddress);
  int WriteFlash(probe::ProbeCmdRecord& record, const uint8_t* image, uint32_t address, uint32_t count,
                 bool progress);
  int ApplyDeviceSettings(probe::ProbeCmdRecord& record);
  int FinishUpdate();

  int IspSync();
  int IspGo(uint32_t address);
  int IspWriteRam(const uint8_t* data, uint32_t address, uint32_t n);
  int IspWriteRamLong(const uint8_t* data, uint32_t address, uint32_t n, uint32_t partA);
  int FindLoaderImage(std::vector<uint8_t>& image);
  int IspDownload(probe::ProbeCmdRecord& record, const uint8_t* image, uint32_t length);

  // 45 or fewer bytes as UU groups (without the length character).
  static std::string UuEncodeLine(const uint8_t* data, size_t n);
  // Random bytes for keys (getrandom).
  static void FillRandom(uint8_t* buffer, size_t count);

  uint32_t BootRevision() const { return m_frames.m_dwBootRevision; }
  uint32_t AppRevision() const { return m_dwAppRevision; }
  uint32_t ExtensionValue() const { return m_dwExtension; }

 protected:
  int Run() override;
  void ThreadExit() override;
  void onSetCommState(termios& settings) override;

 private:
  void HandleProbeCmd(probe::ProbeCmdRecord& record);
  void UpdateHWProgram(probe::ProbeCmdRecord& record);
  void IspHWProgram(probe::ProbeCmdRecord& record);
  // Reads and checks the container; a result code.
  uint32_t ReadImage(const probe::ProbeCmdRecord& record, std::vector<uint8_t>& image, uint32_t& revision);
  void Report(probe::ProbeCmdRecord& record, uint32_t kind, uint32_t value, uint32_t value2 = 0,
              const void* data1 = nullptr, const void* data2 = nullptr);
  void Finish(probe::ProbeCmdRecord& record, uint32_t result, uint64_t startMs);
  int Command(uint8_t id, const uint8_t* params, const uint8_t* data, size_t length, uint8_t* reply);
  int SleepMs(int ms);
  // Serial text dialogue.
  int SendText(const std::string& text);
  int WaitText(const char* expected, DWORD timeoutMs);
  // After echo is off: one line that repeats `sent` may come first, then `expected`.
  int WaitCode(const std::string& sent, const char* expected);
  int ReadLine(std::string& line, uint64_t deadlineMs);
  int IspCommand(const std::string& text);
  void ParseVersion(const uint8_t* text, size_t length);

  probe::CProbeFrames m_frames;
  probe::ProbeKeys m_keys;
  probe::ProbeComEnvironment m_env;
  std::atomic<HWND> m_hNotifyWnd {nullptr};
  std::atomic<bool> m_bWorkerEnded {false};
  bool m_bWorkerStarted = false;
  std::mutex m_queueLock;
  std::condition_variable m_work;
  bool m_bStop = false;
  std::vector<probe::ProbeCmdRecord> m_queue;
  uint32_t m_dwBlockSize = 4096;
  uint32_t m_dwAppRevision = 0;
  uint32_t m_dwExtension = 0;
  uint32_t m_dwSpare = 0;
  std::vector<uint8_t> m_startReply;  // the data of the last start reply
  std::string m_strVersion;           // the device's version text, UTF-8
  probe::CProbeStop m_stop;
  std::unique_ptr<CUsbHid> m_pUsbDevice;
};
