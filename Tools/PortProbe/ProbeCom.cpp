#include "ProbeCom.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "ProbeTrace.h"
#include "VxDes/StandardDes.h"
#include "VxPlatform/Archive.h"
#include "VxPlatform/ProgramFolder.h"

using namespace probe;

namespace {

// The devices' own unlock text: it makes a running firmware start its boot loader.
constexpr char kUnlockText[] = "WeBQYFdkfw";
constexpr size_t kUnlockLength = 10;
constexpr uint32_t kBlockLoadAddress = 0x40000200;
constexpr uint32_t kIspUnlockCode = 23130;
constexpr uint32_t kIspLastSector = 27;
constexpr uint32_t kIspMaxImage = 32768;
constexpr int kIspRestartMs = 500;
constexpr size_t kMaxLoaderSize = 64 * 1024;
constexpr size_t kMaxStubSize = 16320;
constexpr uint32_t kTrailerMarker = 0x55AA5AA5;
constexpr uint32_t kPartAMarker = 0x55AA1234;
constexpr uint32_t kPartBMarker = 0x55AA1235;
constexpr uint32_t kStubMarker = 0x43435435;
constexpr uint32_t kClockRegisters = 0xE0024020;
constexpr uint32_t kMacRegisters = 0xE008422C;
constexpr uint32_t kOldestSettingsRevision = 533;
constexpr uint32_t kTripleDesStartLength = 147;

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool AllErased(const uint8_t* data, size_t n) {
  return std::all_of(data, data + n, [](uint8_t b) { return b == 0xFF; });
}

// The block length that carries a piece of `n` bytes (n below the block size).
uint32_t CarrierLength(uint32_t n, bool upTo4096) {
  if (n <= 256) return 256;
  if (n <= 512) return 512;
  if (n <= 1024 || !upTo4096) return 1024;
  return 4096;
}

// The text as UTF-8, each byte that starts no valid sequence replaced by U+FFFD.
std::string ValidUtf8(const uint8_t* s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n;) {
    const uint8_t b = s[i];
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
    if (ok && len == 2) ok = b >= 0xC2;
    if (ok && len == 3) {
      const uint32_t cp = ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      ok = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (ok && len == 4) {
      const uint32_t cp = ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
      ok = cp >= 0x10000 && cp <= 0x10FFFF;
    }
    if (ok) {
      out.append(reinterpret_cast<const char*>(s + i), len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace

namespace probe {

uint32_t FlashSector(uint32_t address) {
  if (address < 0x8000) return address / 4096;
  if (address < 0x78000) return (address - 0x8000) / 32768 + 8;
  if (address < 0x7E000) return (address - 0x78000) / 4096 + 22;
  return 0xFFFFFF;
}

}  // namespace probe

CProbeCom::CProbeCom(const ProbeLinkSettings& settings, ProbeComEnvironment environment)
    : m_env(std::move(environment)) {
  m_frames.m_link = settings;
  m_frames.m_pCom = this;
  m_frames.m_hStop = m_stop.Handle();
  SetStopHandle(m_stop.Handle());
  ProbeTrace(0, "CProbeCom::CProbeCom()!");
  m_bWorkerStarted = CreateThread(0) == 1;
}

CProbeCom::~CProbeCom() {
  m_hNotifyWnd.store(nullptr);  // no new reports
  {
    std::lock_guard<std::mutex> l(m_queueLock);
    m_bStop = true;
  }
  m_work.notify_all();
  m_stop.Request();  // wakes every link wait of a running operation
  // A report the worker is already sending to a window of this thread is handled
  // while we wait, so the worker can end (within the thread's stop bound).
  const uint64_t since = NowMs();
  while (m_bWorkerStarted && !m_bWorkerEnded.load() && NowMs() - since < 10000)
    vxp::WaitForMessages(std::chrono::milliseconds(10));
  SetStopTimeout(static_cast<int>(std::max<int64_t>(1, 10000 - static_cast<int64_t>(NowMs() - since))));
  ShutdownThread();
  if (m_frames.m_hUdp >= 0) {
    shutdown(m_frames.m_hUdp, SHUT_RDWR);
    close(m_frames.m_hUdp);
    m_frames.m_hUdp = -1;
  }
  m_frames.m_pUsb = nullptr;
  m_pUsbDevice.reset();
}

void CProbeCom::SetKeys(const ProbeKeys& keys) {
  m_keys = keys;
  std::memcpy(m_frames.m_frameKey, keys.frameKey, 16);
}

void CProbeCom::onSetCommState(termios& settings) { SetProbeLineState(settings); }

int CProbeCom::OpenDev(int link, int baud, int readMode) {
  m_frames.m_nLinkKind = link;
  m_dwBlockSize = 4096;
  if (link == kLinkUsb) return 1;
  if (link == kLinkNetwork) {
    // No neighbour-cache flush: it needs root, and Linux probes a silent neighbour again.
    if (m_frames.m_hUdp < 0 &&
        !CreateUdpSocket(m_frames.m_hUdp, 0, AF_INET, SOCK_DGRAM, UDP_OPTION_REUSEADDR | UDP_OPTION_BROADCAST))
      return 0;
    m_dwBlockSize = 512;
    return 1;
  }
  return Initialize(link, baud, readMode);
}

int CProbeCom::OpenDev(PortHandle handle, int baud, int readMode) {
  m_frames.m_nLinkKind = 1;
  m_dwBlockSize = 4096;
  return Initialize(handle, baud, readMode);
}

int CProbeCom::PostCommand(const void* data, int length, uint32_t command, const uint32_t* params, int paramCount) {
  ProbeCmdRecord record {};
  if (data && length > 0 && static_cast<size_t>(length) <= kProbePathSize) {
    std::memcpy(record.path, data, static_cast<size_t>(length));
    record.pathLength = static_cast<uint32_t>(length);
  }
  if (command == PROBE_CMD_RAW) {
    if (!data || length <= 0 || !SendData(static_cast<const BYTE*>(data), static_cast<DWORD>(length), 0)) return 0;
    static const BYTE kOk[] = {'#', 'O', 'K', '!', 0x06};
    BYTE seen[64];
    DWORD seenLength = 0;
    return WaitForStr(seen, sizeof seen, &seenLength, kOk, sizeof kOk, m_env.timings.rawReplyWaitMs) ? 1 : 0;
  }
  record.command = command;
  if (params)
    for (int i = 0; i < std::min(paramCount, 8); ++i) record.params[i] = params[i];
  {
    std::lock_guard<std::mutex> l(m_queueLock);
    m_queue.push_back(record);
  }
  m_work.notify_one();
  return 0;
}

int CProbeCom::Run() {
  size_t count;
  {
    std::unique_lock<std::mutex> l(m_queueLock);
    m_work.wait(l, [this] { return m_bStop || !m_queue.empty(); });
    if (m_bStop) {
      ProbeTrace(0, "CProbeCom::Run()\n");
      return 0;
    }
    count = m_queue.size();
  }
  for (size_t i = 0; i < count; ++i) {
    ProbeCmdRecord record;
    {
      std::lock_guard<std::mutex> l(m_queueLock);
      if (m_queue.empty()) break;
      record = m_queue.front();
      m_queue.erase(m_queue.begin());
    }
    ProbeTrace(0, "CProbeCom::Run()-->HandleProbeCmd CmdID:%X\n", record.command);
    HandleProbeCmd(record);
  }
  return 1;
}

void CProbeCom::ThreadExit() {
  CVxThread::ThreadExit();
  m_bWorkerEnded.store(true);
}

void CProbeCom::HandleProbeCmd(ProbeCmdRecord& record) {
  if (record.command == PROBE_CMD_ISP)
    IspHWProgram(record);
  else if (record.command == PROBE_CMD_UPDATE)
    UpdateHWProgram(record);
}

// Waits on the engine's own stop request, which the destructor sets before it waits for
// the worker (the thread's request comes only with ShutdownThread).
int CProbeCom::SleepMs(int ms) {
  if (m_stop.IsRequested()) return 0;
  return ms <= 0 ? 1 : WaitDescriptor(m_stop.Handle(), POLLIN, ms, -1) == 0;
}

void CProbeCom::Report(ProbeCmdRecord& record, uint32_t kind, uint32_t value, uint32_t value2, const void* data1,
                       const void* data2) {
  record.reportKind = kind;
  record.reportValue = value;
  record.reportValue2 = value2;
  record.reportData1 = data1;
  record.reportData2 = data2;
  if (HWND window = m_hNotifyWnd.load())
    SendMessage(window, WM_PROBE_REPORT, reinterpret_cast<WPARAM>(&record), reinterpret_cast<LPARAM>(&record));
}

void CProbeCom::Finish(ProbeCmdRecord& record, uint32_t result, uint64_t startMs) {
  if (m_frames.m_nLinkKind == kLinkUsb) {
    m_frames.m_pUsb = nullptr;
    m_pUsbDevice.reset();
  }
  const uint64_t elapsed = NowMs() - startMs;
  Report(record, PROBE_REPORT_DONE, result, static_cast<uint32_t>(elapsed));
  ProbeTrace(12, "UpdateHWProgram() 总用时%.2f秒\n", elapsed / 1000.0);
}

uint32_t CProbeCom::ReadImage(const ProbeCmdRecord& record, std::vector<uint8_t>& image, uint32_t& revision) {
  const size_t bound = std::min<size_t>(record.pathLength, kProbePathSize);
  const std::string path(record.path, strnlen(record.path, bound));
  if (path.empty()) return PROBE_FILE_MISSING;
  const int r = ReadProbeContainer(path, m_keys.containerKey, image);
  if (r != kContainerOk) return static_cast<uint32_t>(r);
  ProbeTrace(11, "升级代码长度:%d-%X-%.2fK\n", static_cast<int>(image.size()), static_cast<unsigned>(image.size()),
             image.size() / 1024.0);
  m_frames.m_dwBootRevision = m_dwAppRevision = m_dwExtension = m_dwSpare = 0;
  if (!CheckImage(image.data(), image.size(), revision)) return PROBE_FILE_MALFORMED;
  image.resize((image.size() + 3) / 4 * 4, 0xFF);
  return PROBE_OK;
}

void CProbeCom::UpdateHWProgram(ProbeCmdRecord& record) {
  const uint64_t start = NowMs();
  std::vector<uint8_t> image;
  uint32_t revision = 0;
  uint32_t result = ReadImage(record, image, revision);
  if (result == PROBE_OK) {
    const uint32_t load = ImageLoadAddress(image.data(), image.size());
    if (!BeginDeviceUpdate(record, load)) {
      result = PROBE_NO_START;
    } else {
      if (IsSameVersion(m_frames.m_dwBootRevision, revision, load)) {
        Report(record, PROBE_REPORT_SAME_VERSION, m_frames.m_dwBootRevision, 0, &m_frames.m_dwBootRevision);
      } else if (!WriteFlash(record, image.data(), load, static_cast<uint32_t>(image.size()), true)) {
        result = PROBE_WRITE_FAILED;
      }
      if (result == PROBE_OK) {
        ApplyDeviceSettings(record);
        if (!FinishUpdate()) result = PROBE_FINISH_FAILED;
      }
    }
  }
  Finish(record, result, start);
}

void CProbeCom::IspHWProgram(ProbeCmdRecord& record) {
  const uint64_t start = NowMs();
  uint32_t result = PROBE_OK;
  std::vector<uint8_t> image;
  uint32_t revision = 0;
  if (m_frames.m_nLinkKind >= kLinkUsb)
    result = PROBE_FINISH_FAILED;
  else if (!IspSync())
    result = PROBE_NO_START;
  else if ((result = ReadImage(record, image, revision)) != PROBE_OK)
    ;
  else if (ImageLoadAddress(image.data(), image.size()) != 0 || image.size() > kIspMaxImage)
    result = PROBE_FILE_MALFORMED;
  else if (!IspDownload(record, image.data(), static_cast<uint32_t>(image.size())))
    result = PROBE_WRITE_FAILED;
  Finish(record, result, start);
}

int CProbeCom::Command(uint8_t id, const uint8_t* params, const uint8_t* data, size_t length, uint8_t* reply) {
  const ProbeCommand* c = FindProbeCommand(id);
  if (!c) return 0;
  const DWORD wait = m_env.timings.replyWaitMs ? m_env.timings.replyWaitMs : c->timeoutMs;
  return m_frames.SendProbeCmd(c->flags, id, params, data, length, reply, wait, c->tries);
}

// ---- update sequence ----

void CProbeCom::FillRandom(uint8_t* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = getrandom(buffer + done, count - done, 0);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR)
      abort();  // no entropy source at all: never go on with a guessable key
  }
}

int CProbeCom::EnterIspMode() {
  const int link = m_frames.m_nLinkKind;
  if (link == kLinkUsb) {
    {
      CUsbHid running(m_env.hid);
      running.Device().SetStopHandle(m_stop.Handle());
      if (running.Open(CUsbHidDevice::kVendor, CUsbHidDevice::kApplicationProduct)) {
        BYTE report[64] = {0x04, 0x01, 0xFF};
        running.Write(report, sizeof report);
        BYTE answer[64];
        running.Read(answer, sizeof answer, 100);  // its content is not used
      }
    }
    return InitUSB(m_env.timings.usbBootWaitMs);
  }
  if (link == kLinkNetwork) {
    if (InitISPNet(3)) SleepMs(m_env.timings.networkBootWaitMs);
    return 1;
  }
  SendData(reinterpret_cast<const BYTE*>(kUnlockText), kUnlockLength, 0);
  SleepMs(m_env.timings.serialUnlockWaitMs);
  SetBaud(115200);
  return 1;
}

int CProbeCom::InitUSB(int timeoutMs) {
  const uint64_t start = NowMs();
  m_frames.m_pUsb = nullptr;
  m_pUsbDevice = std::make_unique<CUsbHid>(m_env.hid);
  m_pUsbDevice->Device().SetStopHandle(m_stop.Handle());
  m_frames.m_pUsb = m_pUsbDevice.get();
  int r = 0;
  for (;;) {
    r = m_pUsbDevice->Open(CUsbHidDevice::kVendor, CUsbHidDevice::kBootLoaderProduct);
    if (r || NowMs() - start > static_cast<uint64_t>(std::max(timeoutMs, 0))) break;
    if (!SleepMs(m_env.timings.usbRetryMs)) break;
  }
  ProbeTrace(100, "InitUSB((0x925, 0x1236) reutrn %d Used Tick:%d\r\n", r, static_cast<int>(NowMs() - start));
  return r;
}

int CProbeCom::InitISPNet(int tries) {
  const int sock = m_frames.m_hUdp;
  if (sock < 0) return 0;
  for (int t = 0; t < tries; ++t) {
    if (!SendUdp(sock, reinterpret_cast<const BYTE*>(kUnlockText), kUnlockLength, m_frames.m_link.address,
                 m_frames.m_link.port, 1000, m_stop.Handle()))
      continue;
    const int ready = WaitDescriptor(sock, POLLIN, static_cast<int>(m_env.timings.networkUnlockWaitMs), m_stop.Handle());
    if (ready == 0) {
      ProbeTrace(0, "InitISPNet(%d)--网络没有应答数据返回!\n", tries);
      continue;
    }
    if (ready < 0) return 0;
    BYTE packet[64];
    sockaddr_in from {};
    socklen_t fromLength = sizeof from;
    ssize_t got = recvfrom(sock, packet, sizeof packet, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return 0;
    if (got == static_cast<ssize_t>(kUnlockLength) && from.sin_family == AF_INET &&
        from.sin_addr.s_addr == m_frames.m_link.address && std::memcmp(packet, kUnlockText, kUnlockLength) == 0)
      return 1;
  }
  return 0;
}

void CProbeCom::ParseVersion(const uint8_t* bytes, size_t length) {
  const std::string text(reinterpret_cast<const char*>(bytes), length);  // NUL-terminated for the scans
  const size_t dollar = text.find('$');
  if (dollar == std::string::npos) return;
  int value = 0;
  if (dollar + 4 <= text.size() && std::sscanf(text.c_str() + dollar + 4, ":%d", &value) == 1)
    m_frames.m_dwBootRevision = static_cast<uint32_t>(value);
  if (dollar + 5 > text.size()) return;
  const size_t app = text.find("APPROM:", dollar + 5);
  if (app == std::string::npos || app + 8 > text.size()) return;
  int revision = 0;
  unsigned extension = 0;
  const int n = std::sscanf(text.c_str() + app + 8, "Rev: %d $-VxEXV:%X", &revision, &extension);
  if (n >= 1) m_dwAppRevision = static_cast<uint32_t>(revision);
  if (n >= 2) m_dwExtension = extension;
}

int CProbeCom::BeginDeviceUpdate(ProbeCmdRecord& record, uint32_t loadAddress) {
  if (!EnterIspMode()) return 0;
  m_frames.m_pEncipher = DesEncipher;
  m_frames.m_pDecipher = DesDecipher;
  m_frames.m_dwSequence = 0;
  uint8_t* key = m_frames.m_updateKey;
  FillRandom(key, 16);

  uint8_t data[24];
  std::memcpy(data, key, 8);
  WriteLE32(data + 8, (loadAddress ? loadAddress : 0x8000) + 64);
  std::memcpy(data + 12, key + 8, 8);
  WriteLE32(data + 20, m_frames.m_link.toolRevision);
  const uint8_t params[3] = {key[8], key[9], key[10]};
  std::vector<uint8_t> reply(kReplyBufferSize);
  const int sent = Command(PROBE_CMD_START, params, data, sizeof data, reply.data());
  explicit_bzero(data, sizeof data);
  if (!sent) return 0;

  const uint32_t l = ReadLE16(&reply[2]);
  const size_t dataLength = l - 3 - 8;  // the block less its head; CheckReply bounded L
  const uint32_t ver = dataLength >= 136 ? ReadLE32(&reply[kReplyDataOffset + 132]) : 0;
  ProbeTrace(13, "初始化应答长度:%d-%X 应答版本号:%u-%X\r\n", l, l, ver, ver);
  if (l > kTripleDesStartLength && ver > kTripleDesBootRevision) {
    m_frames.m_pEncipher = TripleDesEncrypt;
    m_frames.m_pDecipher = TripleDesDecrypt;
  }
  m_startReply.assign(&reply[kReplyDataOffset], &reply[kReplyDataOffset] + dataLength);

  if (!Command(PROBE_CMD_VERSION, nullptr, nullptr, 0, reply.data())) return 0;
  const size_t textSpace = ReadLE16(&reply[2]) - 3 - 8;
  const uint8_t* text = &reply[kReplyDataOffset];
  const size_t textLength = std::min<size_t>(strnlen(reinterpret_cast<const char*>(text), textSpace), 2048);
  ParseVersion(text, textLength);
  m_strVersion = ValidUtf8(text, textLength);
  ProbeTrace(12, "下位机程序版本:[%s]\n", m_strVersion.c_str());
  Report(record, PROBE_REPORT_VERSION, 0, 0, m_startReply.data(), m_strVersion.c_str());
  return 1;
}

int CProbeCom::WriteFlash(ProbeCmdRecord& record, const uint8_t* image, uint32_t address, uint32_t count,
                          bool progress) {
  const uint32_t blockSize = m_dwBlockSize;
  std::vector<uint8_t> reply(kReplyBufferSize);
  const uint8_t erase[3] = {static_cast<uint8_t>(FlashSector(address)),
                            static_cast<uint8_t>(FlashSector(address + count - 1)), 0};
  if (!Command(PROBE_CMD_ERASE, erase, nullptr, 0, reply.data())) return 0;
  const uint32_t total = (count + blockSize - 1) / blockSize;
  uint32_t done = 0;
  if (progress) Report(record, PROBE_REPORT_PROGRESS, 0, total);
  std::vector<uint8_t> data(8 + 4096);
  while (count > 0) {
    const uint32_t r = count % blockSize;
    const uint32_t piece = r ? r : blockSize;
    const uint32_t block = r ? CarrierLength(r, true) : blockSize;
    const uint32_t offset = count - piece;
    if (!AllErased(image + offset, piece)) {
      WriteLE32(&data[0], address + offset);
      WriteLE32(&data[4], block);
      std::memcpy(&data[8], image + offset, piece);
      std::memset(&data[8 + piece], 0xFF, block - piece);
      if (!Command(PROBE_CMD_WRITE_FLASH, nullptr, data.data(), 8 + block, reply.data())) return 0;
    }
    count = offset;
    if (progress) Report(record, PROBE_REPORT_PROGRESS, ++done, total);
  }
  return 1;
}

int CProbeCom::ApplyDeviceSettings(ProbeCmdRecord& record) {
  if (m_frames.m_dwBootRevision <= kOldestSettingsRevision) return 1;
  int result = 1;
  std::vector<uint8_t> reply(kReplyBufferSize);
  if (record.params[0] & PROBE_OPTION_CLOCK) {
    std::tm t {};
    if (m_env.localTime) {
      t = m_env.localTime();
    } else {
      const time_t now = time(nullptr);
      localtime_r(&now, &t);
    }
    const uint32_t words[8] = {static_cast<uint32_t>(t.tm_sec),  static_cast<uint32_t>(t.tm_min),
                               static_cast<uint32_t>(t.tm_hour), static_cast<uint32_t>(t.tm_mday),
                               static_cast<uint32_t>(t.tm_wday), static_cast<uint32_t>(t.tm_yday),
                               static_cast<uint32_t>(t.tm_mon + 1), static_cast<uint32_t>(t.tm_year + 1900)};
    uint8_t data[8 + 32];
    WriteLE32(data, kClockRegisters);
    WriteLE32(data + 4, 32);
    for (int i = 0; i < 8; ++i) WriteLE32(data + 8 + 4 * i, words[i]);
    if (!Command(PROBE_CMD_WRITE_MEMORY, nullptr, data, sizeof data, reply.data())) result = 0;
  }
  if ((record.params[0] & PROBE_OPTION_MAC) && m_frames.m_nLinkKind != kLinkNetwork) {
    uint8_t data[16];
    WriteLE32(data, kMacRegisters);
    WriteLE32(data + 4, 8);
    WriteLE32(data + 8, record.params[1]);
    WriteLE32(data + 12, record.params[2]);
    const bool ok = Command(PROBE_CMD_WRITE_MEMORY, nullptr, data, sizeof data, reply.data()) &&
                    Command(PROBE_CMD_AFTER_MAC, nullptr, nullptr, 0, reply.data());
    Report(record, PROBE_REPORT_MAC, ok ? 1 : 0);
    if (!ok) result = 0;
  }
  return result;
}

int CProbeCom::FinishUpdate() {
  std::vector<uint8_t> reply(kReplyBufferSize);
  return Command(PROBE_CMD_FINISH, nullptr, nullptr, 0, reply.data());
}

// ---- serial in-system programming ----

int CProbeCom::SendText(const std::string& text) {
  return SendData(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()), 0);
}

int CProbeCom::WaitText(const char* expected, DWORD timeoutMs) {
  BYTE seen[256];
  DWORD seenLength = 0;
  return WaitForStr(seen, sizeof seen, &seenLength, reinterpret_cast<const BYTE*>(expected),
                    static_cast<DWORD>(std::strlen(expected)), timeoutMs)
             ? 1
             : 0;
}

int CProbeCom::ReadLine(std::string& line, uint64_t deadlineMs) {
  line.clear();
  for (;;) {
    const uint64_t now = NowMs();
    if (now >= deadlineMs || line.size() > 256) return 0;
    BYTE b;
    if (GetData(&b, 1, static_cast<DWORD>(deadlineMs - now)) != 1) return 0;
    if (b == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return 1;
    }
    line += static_cast<char>(b);
  }
}

int CProbeCom::WaitCode(const std::string& sent, const char* expected) {
  const uint64_t deadline = NowMs() + m_env.timings.ispReplyWaitMs;
  std::string echo = sent;
  while (!echo.empty() && (echo.back() == '\n' || echo.back() == '\r')) echo.pop_back();
  std::string line;
  if (!ReadLine(line, deadline)) return 0;
  if (line == echo && !ReadLine(line, deadline)) return 0;
  return line == expected ? 1 : 0;
}

int CProbeCom::IspCommand(const std::string& text) { return SendText(text) && WaitCode(text, "0"); }

int CProbeCom::IspSync() {
  const DWORD wait = m_env.timings.ispReplyWaitMs;
  if (!SendText("?")) return 0;
  if (!WaitText("Synchronized\r\n", wait)) {
    if (!SendText("?") || !WaitText("Synchronized\r\n", wait)) return 0;
  }
  return SendText("Synchronized\r\n") && WaitText("Synchronized\r\nOK\r\n", wait) && SendText("12000\r\n") &&
         WaitText("12000\r\nOK\r\n", wait) && SendText("A 0\r\n") && WaitText("A 0\r\n0\r\n", wait);
}

int CProbeCom::IspGo(uint32_t address) {
  char go[48];
  std::snprintf(go, sizeof go, "G %u A\r\n", address);
  return IspCommand("U " + std::to_string(kIspUnlockCode) + "\r\n") && IspCommand(go);
}

std::string CProbeCom::UuEncodeLine(const uint8_t* data, size_t n) {
  auto ch = [](unsigned v) { return static_cast<char>(v ? v + 32 : 0x60); };
  std::string out;
  for (size_t i = 0; i < n; i += 3) {
    const unsigned b0 = data[i], b1 = i + 1 < n ? data[i + 1] : 0, b2 = i + 2 < n ? data[i + 2] : 0;
    out += ch(b0 >> 2);
    out += ch(((b0 & 3) << 4) | (b1 >> 4));
    out += ch(((b1 & 15) << 2) | (b2 >> 6));
    out += ch(b2 & 63);
  }
  return out;
}

int CProbeCom::IspWriteRam(const uint8_t* data, uint32_t address, uint32_t n) {
  if (!IspCommand("W " + std::to_string(address) + " " + std::to_string(n) + "\r\n")) return 0;
  unsigned lines = 0;
  uint32_t sum = 0;
  auto sendSum = [&] {
    const std::string text = std::to_string(sum) + "\r\n";
    sum = 0;
    return SendText(text) && WaitCode(text, "OK");
  };
  for (uint32_t off = 0; off < n; off += 45) {
    const uint32_t k = std::min<uint32_t>(45, n - off);
    std::string line(1, static_cast<char>(k + 32));
    line += UuEncodeLine(data + off, k);
    line += "\r\n";
    if (!SendText(line)) return 0;
    for (uint32_t i = 0; i < k; ++i) sum += data[off + i];
    if (++lines % 20 == 0 && !sendSum()) return 0;
  }
  if (lines % 20 != 0 && !sendSum()) return 0;
  return 1;
}

int CProbeCom::IspWriteRamLong(const uint8_t* data, uint32_t address, uint32_t n, uint32_t partA) {
  uint64_t last = NowMs();
  for (uint32_t off = 0; off < n;) {
    const uint32_t piece = std::min(m_dwBlockSize, n - off);
    if (NowMs() - last > static_cast<uint64_t>(kIspRestartMs)) {
      if (!IspGo(partA)) return 0;
      last = NowMs();
    }
    if (!IspWriteRam(data + off, address + off, piece)) return 0;
    off += piece;
  }
  return 1;
}

namespace probe {

const char* ReadLoaderFile(const std::string& folder, std::vector<uint8_t>& image) {
  image.clear();
  const std::string path = (folder.empty() ? vxp::ProgramFolder() : folder) + kLoaderFile;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "Couldn't locate driver binary in the resources!\r\n";
  if (st.st_size == 0) return "Size of image is 0!";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || static_cast<uint64_t>(st.st_size) > kMaxLoaderSize) {
    if (fd >= 0) close(fd);
    return "Couldn't load binary image from resources!\r\n";
  }
  image.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < image.size()) {
    ssize_t n = read(fd, image.data() + got, image.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got != image.size()) {
    image.clear();
    return "Couldn't lock binary image from resources!\r\n";
  }
  return nullptr;
}

}  // namespace probe

int CProbeCom::FindLoaderImage(std::vector<uint8_t>& image) {
  if (const char* failure = ReadLoaderFile(m_env.loaderFolder, image)) {
    ProbeTrace(0, "%s", failure);
    return 0;
  }
  return 1;
}

namespace {

// A piece of the loader: from `offset` up to and including the first word `marker`.
// 0 when the marker does not follow within `limit` bytes.
size_t PieceLength(const std::vector<uint8_t>& loader, size_t offset, uint32_t marker, size_t limit) {
  for (size_t i = offset; i + 4 <= loader.size() && i + 4 - offset <= limit; i += 4)
    if (ReadLE32(&loader[i]) == marker) return i + 4 - offset;
  return 0;
}

}  // namespace

int CProbeCom::IspDownload(ProbeCmdRecord& record, const uint8_t* image, uint32_t length) {
  const std::string unlock = "U " + std::to_string(kIspUnlockCode) + "\r\n";
  const std::string sectors = std::to_string(kIspLastSector) + "\r\n";
  if (!IspCommand(unlock) || !IspCommand("P 0 " + sectors) || !IspCommand("E 0 " + sectors)) return 0;

  std::vector<uint8_t> loader;
  if (!FindLoaderImage(loader)) return 0;
  size_t marker = 0;
  while (marker + 4 <= loader.size() && ReadLE32(&loader[marker]) != kTrailerMarker) marker += 4;
  if (marker + 4 > loader.size() || marker < 24) return 0;
  const uint32_t load = ReadLE32(&loader[marker - 4]);
  const uint32_t check = ReadLE32(&loader[marker - 8]);
  const uint32_t partA = ReadLE32(&loader[marker - 12]);
  const uint32_t partB = ReadLE32(&loader[marker - 16]);
  const uint32_t entry = ReadLE32(&loader[marker - 20]);
  const uint32_t stubAddress = ReadLE32(&loader[marker - 24]);
  auto offsetOf = [&](uint32_t address) { return static_cast<size_t>((address - load) & ~3u); };
  const size_t offA = offsetOf(partA), offB = offsetOf(partB), offStub = offsetOf(stubAddress);
  const size_t lenA = PieceLength(loader, offA, kPartAMarker, loader.size());
  const size_t lenB = PieceLength(loader, offB, kPartBMarker, loader.size());
  const size_t lenStub = PieceLength(loader, offStub, kStubMarker, kMaxStubSize);
  if (!lenA || !lenB || !lenStub || offA + lenA + 8 > loader.size() || offB + lenB + 8 > loader.size()) return 0;

  if (!IspWriteRam(&loader[offA], partA & ~3u, static_cast<uint32_t>(lenA + 8)) ||
      !IspWriteRam(&loader[offB], partB & ~3u, static_cast<uint32_t>(lenB + 8)) || !IspGo(partB))
    return 0;
  const uint32_t total = (length + 1023) / 1024;
  uint32_t done = 0;
  Report(record, PROBE_REPORT_PROGRESS, 0, total);
  if (!IspWriteRamLong(loader.data(), load, static_cast<uint32_t>(loader.size()), partA)) return 0;
  char go[48];
  std::snprintf(go, sizeof go, "G %u A\r\n", entry);
  if (!IspCommand(go)) return 0;

  std::vector<uint8_t> buffer;
  uint32_t remaining = length;
  while (remaining > 0) {
    if (!IspCommand(unlock)) return 0;
    const uint32_t piece = remaining % 1024 ? remaining % 1024 : 1024;
    const uint32_t block = CarrierLength(piece, false);
    const uint32_t offset = remaining - piece;
    uint8_t control[64] = {};
    FillRandom(control, 16);
    uint8_t blockKey[16];
    std::memcpy(blockKey, control, 16);
    WriteLE32(control + 16, kBlockLoadAddress);
    WriteLE32(control + 20, block);
    WriteLE32(control + 24, offset);
    TripleDesEncrypt(control, sizeof control, m_keys.frameKey);
    if (!AllErased(image + offset, piece)) {
      buffer.assign(image + offset, image + offset + piece);
      buffer.resize(block, 0xFF);
      TripleDesEncrypt(buffer.data(), static_cast<int>(block), blockKey);
      const size_t stubAt = buffer.size();
      buffer.insert(buffer.end(), loader.begin() + offStub, loader.begin() + offStub + lenStub);
      WriteLE32(&buffer[stubAt + lenStub - 8], kBlockLoadAddress + block + static_cast<uint32_t>(lenStub));
      WriteLE32(&buffer[stubAt + lenStub - 4], ReadLE32(control + 4) ^ check);
      buffer.insert(buffer.end(), control, control + sizeof control);
      const bool ok = IspWriteRam(buffer.data(), kBlockLoadAddress, static_cast<uint32_t>(buffer.size())) &&
                      IspGo(kBlockLoadAddress + block);
      explicit_bzero(blockKey, sizeof blockKey);
      if (!ok) return 0;
    }
    explicit_bzero(blockKey, sizeof blockKey);
    remaining = offset;
    Report(record, PROBE_REPORT_PROGRESS, ++done, total);
  }
  return 1;
}
