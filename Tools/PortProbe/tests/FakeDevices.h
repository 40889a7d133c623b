// Fake devices for the engine's tests: a boot loader that speaks ProbeCmd frames over a
// pseudo-terminal or UDP on 127.0.0.2, and a chip ROM that speaks the serial
// in-system-programming dialogue, with a synthetic flash loader. Keys are invented.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProbeCom.h"
#include "ProbeFrame.h"
#include "ProbeLinks.h"
#include "ProbeTestSupport.h"
#include "VxDes/StandardDes.h"
#include "VxPlatform/Archive.h"

namespace probetest {

inline const char kUnlock[] = "WeBQYFdkfw";

// Serves the far end of a pseudo-terminal on a thread: every chunk read goes to the
// handler, and what it returns is written back.
class PtyDevice {
 public:
  PtyDevice() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    path_ = ptsname(master_);
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);  // keeps the line up between opens
    termios tio {};
    tcgetattr(slave_, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
    if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
  }
  ~PtyDevice() {
    Stop();
    close(slave_);
    close(master_);
    close(stop_[0]);
    close(stop_[1]);
  }
  const std::string& Path() const { return path_; }
  void Start(std::function<std::string(const std::string&)> handler) {
    handler_ = std::move(handler);
    thread_ = std::thread([this] { Loop(); });
  }
  void Stop() {
    if (!thread_.joinable()) return;
    char c = 0;
    if (write(stop_[1], &c, 1) != 1) {
    }
    thread_.join();
  }

 private:
  void Loop() {
    char buffer[8192];
    for (;;) {
      pollfd p[2] = {{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0) continue;
      if (p[1].revents) return;
      if (!(p[0].revents & POLLIN)) {
        usleep(1000);  // the slave side is closed between opens
        continue;
      }
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      const std::string reply = handler_(std::string(buffer, static_cast<size_t>(n)));
      for (size_t done = 0; done < reply.size();) {
        ssize_t w = write(master_, reply.data() + done, reply.size() - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
      }
    }
  }

  int master_ = -1, slave_ = -1;
  int stop_[2] = {-1, -1};
  std::string path_;
  std::function<std::string(const std::string&)> handler_;
  std::thread thread_;
};

// One request as the boot loader understood it.
struct BootRequest {
  uint8_t id = 0;
  uint8_t params[3] = {};
  uint32_t sequence = 0;
  bool sequenceEchoed = false;  // carries the number of the device's last reply
  bool tripleDes = false;       // the cipher it was read with
  std::vector<uint8_t> data;
};

struct FlashWrite {
  uint32_t address;
  uint32_t length;
};

// The device side of the update: takes request frames, answers them, keeps a flash.
class FakeBootLoader {
 public:
  struct Options {
    size_t startDataLength = 140;  // 140 gives L = 155, 136 gives L = 147
    uint32_t ver = 600;
    std::string version = "VxBoot $Rev: 600 $ APPROM:$Rev: 1234 $-VxEXV:1F";
    int silentAt = -1;  // a command id the device does not answer
    bool unlockFirst = true;  // serial: the unlock text comes before the frames
  };
  FakeBootLoader() : FakeBootLoader(Options()) {}
  explicit FakeBootLoader(Options options) : options_(std::move(options)), flash_(512 * 1024, 0xFF) {}

  // Serial: the bytes as they come; the replies to write.
  std::string Feed(const std::string& bytes) {
    std::lock_guard<std::mutex> l(lock_);
    stream_ += bytes;
    std::string out;
    if (!unlocked_ && !options_.unlockFirst) unlocked_ = true;
    if (!unlocked_) {
      const size_t at = stream_.find(kUnlock);
      if (at == std::string::npos) return out;
      unlockOffset_ = static_cast<int>(consumed_ + at);
      unlocked_ = true;
      stream_.erase(0, at + 10);
      consumed_ += at + 10;
    }
    for (;;) {
      const size_t sync = stream_.find('\x5A');
      if (sync == std::string::npos) {
        stream_.clear();
        return out;
      }
      stream_.erase(0, sync);
      if (stream_.size() < 4) return out;
      const size_t l = ReadLE16(reinterpret_cast<const uint8_t*>(&stream_[2]));
      if (stream_.size() < 4 + l) return out;
      out += Handle(std::string(stream_, 0, 4 + l));
      stream_.erase(0, 4 + l);
    }
  }
  // UDP: one datagram; the reply datagram or empty.
  std::string Datagram(const std::string& packet) {
    std::lock_guard<std::mutex> l(lock_);
    if (packet == kUnlock) {
      ++unlockDatagrams_;
      return packet;
    }
    return Handle(packet);
  }

  std::vector<BootRequest> Requests() const {
    std::lock_guard<std::mutex> l(lock_);
    return requests_;
  }
  std::vector<uint8_t> Ids() const {
    std::lock_guard<std::mutex> l(lock_);
    std::vector<uint8_t> ids;
    for (const auto& r : requests_) ids.push_back(r.id);
    return ids;
  }
  std::vector<FlashWrite> Writes() const {
    std::lock_guard<std::mutex> l(lock_);
    return writes_;
  }
  std::vector<uint8_t> Flash(uint32_t address, size_t n) const {
    std::lock_guard<std::mutex> l(lock_);
    return std::vector<uint8_t>(flash_.begin() + address, flash_.begin() + address + n);
  }
  std::vector<uint8_t> UpdateKey() const {
    std::lock_guard<std::mutex> l(lock_);
    return std::vector<uint8_t>(key_, key_ + 16);
  }
  int UnlockOffset() const {
    std::lock_guard<std::mutex> l(lock_);
    return unlockOffset_;
  }
  int UnlockDatagrams() const {
    std::lock_guard<std::mutex> l(lock_);
    return unlockDatagrams_;
  }

 private:
  std::string Handle(const std::string& frameText) {
    std::vector<uint8_t> f(frameText.begin(), frameText.end());
    const size_t l = ReadLE16(&f[2]);
    if (f.size() != 4 + l || f[3 + l] != probe::kFrameEnd || (l - 3) % 8) return {};
    uint8_t* block = &f[4];
    const size_t b = l - 3;
    if (probe::FrameChecksum(block, b / 2) != ReadLE16(&f[l + 1])) return {};
    const uint8_t* key = (f[1] & probe::kFlagUpdateKey) ? key_ : kFrameKey;
    if (triple_)
      TripleDesDecrypt(block, static_cast<int>(b), key);
    else
      probe::DesDecipher(block, static_cast<int>(b), key);
    BootRequest r;
    r.id = block[0];
    std::memcpy(r.params, block + 1, 3);
    r.sequence = ReadLE32(block + 4);
    r.sequenceEchoed = r.sequence == sequence_;
    r.tripleDes = triple_;
    r.data.assign(block + 8, block + b);
    requests_.push_back(r);
    if (r.id == options_.silentAt) return {};
    std::vector<uint8_t> reply;
    switch (r.id) {
      case probe::PROBE_CMD_START: {
        std::memcpy(key_, block + 8, 8);
        std::memcpy(key_ + 8, block + 20, 8);
        std::vector<uint8_t> start(options_.startDataLength, 0x33);
        if (start.size() >= 136) WriteLE32(&start[132], options_.ver);
        if (start.size() >= 140) WriteLE32(&start[136], 7);
        sequence_ = 0x1000;
        std::string out = Reply(0, r.id, start);
        if ((8 + start.size() + 7) / 8 * 8 + 3 > 147 && options_.ver > probe::kTripleDesBootRevision)
          triple_ = true;
        return out;
      }
      case probe::PROBE_CMD_VERSION:
        reply.assign(options_.version.begin(), options_.version.end());
        reply.push_back(0);
        break;
      case probe::PROBE_CMD_WRITE_FLASH: {
        const uint32_t address = ReadLE32(&r.data[0]), length = ReadLE32(&r.data[4]);
        if (address + length > flash_.size() || 8 + length > r.data.size()) return {};
        std::memcpy(&flash_[address], &r.data[8], length);
        writes_.push_back({address, length});
        break;
      }
      default:
        break;
    }
    return Reply(probe::kFlagUpdateKey, r.id, reply);
  }

  std::string Reply(uint8_t flags, uint8_t id, const std::vector<uint8_t>& data) {
    ++sequence_;
    const size_t b = (8 + data.size() + 7) / 8 * 8;
    std::vector<uint8_t> f(b + 7, 0);
    uint8_t* block = &f[4];
    block[0] = id;
    WriteLE32(block + 4, sequence_);
    if (!data.empty()) std::memcpy(block + 8, data.data(), data.size());
    if (flags & probe::kFlagUpdateKey) {
      if (triple_)
        TripleDesEncrypt(block, static_cast<int>(b), key_);
      else
        probe::DesEncipher(block, static_cast<int>(b), key_);
    }
    f[0] = probe::kFrameSync;
    f[1] = flags;
    WriteLE16(&f[2], static_cast<uint16_t>(b + 3));
    WriteLE16(&f[4 + b], probe::FrameChecksum(block, b / 2));
    f[6 + b] = probe::kFrameEnd;
    return std::string(f.begin(), f.end());
  }

  Options options_;
  mutable std::mutex lock_;
  std::string stream_;
  size_t consumed_ = 0;
  bool unlocked_ = false;
  int unlockOffset_ = -1;
  int unlockDatagrams_ = 0;
  bool triple_ = false;
  uint8_t key_[16] = {};
  uint32_t sequence_ = 0;
  std::vector<uint8_t> flash_;
  std::vector<BootRequest> requests_;
  std::vector<FlashWrite> writes_;
};

// The boot loader on UDP 127.0.0.2; it answers only datagrams it takes for its own.
class UdpBootLoader {
 public:
  explicit UdpBootLoader(FakeBootLoader::Options options = {}) : device(std::move(options)) {
    sock_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = Address();
    bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
    thread_ = std::thread([this] { Loop(); });
  }
  ~UdpBootLoader() {
    char c = 0;
    if (write(stop_[1], &c, 1) != 1) {
    }
    thread_.join();
    close(sock_);
    close(stop_[0]);
    close(stop_[1]);
  }
  static uint32_t Address() { return inet_addr("127.0.0.2"); }
  uint16_t Port() const { return port_; }
  FakeBootLoader device;

 private:
  void Loop() {
    std::vector<char> buffer(65536);
    for (;;) {
      pollfd p[2] = {{sock_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0) continue;
      if (p[1].revents) return;
      sockaddr_in from {};
      socklen_t n = sizeof from;
      ssize_t got = recvfrom(sock_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &n);
      if (got <= 0) continue;
      const std::string reply = device.Datagram(std::string(buffer.data(), static_cast<size_t>(got)));
      if (!reply.empty()) sendto(sock_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), n);
    }
  }
  int sock_ = -1;
  int stop_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
};

// ---- in-system programming ----

// A synthetic flash loader: NOP filler, parts A and B, a 64-byte block stub and the
// trailer. Nothing in it runs; the fake ROM acts out what its pieces would do.
struct SyntheticLoader {
  static constexpr uint32_t kLoad = 0x40001000;
  static constexpr uint32_t kCheck = 0x5EC0A11E;
  static constexpr uint32_t kPartA = kLoad + 0x10;
  static constexpr uint32_t kPartB = kLoad + 0x42;  // not word-aligned: taken down to 0x40
  static constexpr uint32_t kEntry = kLoad + 0x80;
  static constexpr uint32_t kStub = kLoad + 0x100;
  static constexpr uint32_t kStubLength = 64;
  std::vector<uint8_t> bytes;

  SyntheticLoader() : bytes(1024) {
    for (size_t i = 0; i < bytes.size(); i += 4) WriteLE32(&bytes[i], 0xE1A00000 + static_cast<uint32_t>(i));
    WriteLE32(&bytes[0x10 + 12], 0x55AA1234);
    WriteLE32(&bytes[0x40 + 8], 0x55AA1235);
    WriteLE32(&bytes[0x100 + kStubLength - 4], 0x43435435);
    const uint32_t trailer[] = {kStub, kEntry, kPartB, kPartA, kCheck, kLoad, 0x55AA5AA5};
    for (size_t i = 0; i < 7; ++i) WriteLE32(&bytes[0x3E0 + 4 * i], trailer[i]);
  }
  std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

struct IspBlock {
  uint32_t offset;
  uint32_t length;
  bool stubAddressOk;  // the stub's second-to-last word points at the control block
  bool stubMarkerOk;   // its last word is control word 1 XOR the check word
};

// The chip's ROM dialogue, with 32 KiB of RAM at 0x40000000 and a 32 KiB flash.
class FakeIspRom {
 public:
  struct Options {
    bool ignoreFirstQuestion = false;
    bool keepEcho = false;  // repeats each command and sum line before its answer
    std::string failPrefix;  // a command answered with failReply instead of 0
    std::string failReply = "10";
  };
  FakeIspRom() : FakeIspRom(Options()) {}
  explicit FakeIspRom(Options options) : options_(std::move(options)), ram_(0x8000, 0), flash_(0x8000, 0xFF) {}

  std::string Feed(const std::string& bytes) {
    std::lock_guard<std::mutex> l(lock_);
    std::string out;
    for (char c : bytes) {
      received_ += c;
      if (state_ == kAutoBaud) {
        if (c != '?') continue;
        if (++questions_ == 1 && options_.ignoreFirstQuestion) continue;
        out += "Synchronized\r\n";
        state_ = kSync;
        continue;
      }
      line_ += c;
      if (c != '\n') continue;
      std::string line = line_;
      lines_.push_back(line);
      line_.clear();
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      out += Line(line);
    }
    return out;
  }

  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> l(lock_);
    return lines_;
  }
  void ClearLines() {
    std::lock_guard<std::mutex> l(lock_);
    lines_.clear();
  }
  std::vector<IspBlock> Blocks() const {
    std::lock_guard<std::mutex> l(lock_);
    return blocks_;
  }
  std::vector<uint8_t> Flash(size_t n) const {
    std::lock_guard<std::mutex> l(lock_);
    return std::vector<uint8_t>(flash_.begin(), flash_.begin() + n);
  }
  std::vector<uint8_t> Ram(uint32_t address, size_t n) const {
    std::lock_guard<std::mutex> l(lock_);
    return std::vector<uint8_t>(ram_.begin() + (address - kRam), ram_.begin() + (address - kRam) + n);
  }
  int Questions() const {
    std::lock_guard<std::mutex> l(lock_);
    return questions_;
  }
  bool SumsOk() const {
    std::lock_guard<std::mutex> l(lock_);
    return sumsOk_;
  }

 private:
  static constexpr uint32_t kRam = 0x40000000;
  enum State { kAutoBaud, kSync, kCrystal, kEcho, kCommand, kData };

  std::string Answer(const std::string& line, const std::string& code) {
    const std::string echo = echo_ ? line + "\r\n" : "";
    if (!options_.failPrefix.empty() && line.rfind(options_.failPrefix, 0) == 0) return echo + options_.failReply + "\r\n";
    return echo + code + "\r\n";
  }

  std::string Line(const std::string& line) {
    switch (state_) {
      case kSync:
        if (line != "Synchronized") return {};
        state_ = kCrystal;
        return "Synchronized\r\nOK\r\n";
      case kCrystal:
        if (line != "12000") return {};
        state_ = kEcho;
        return "12000\r\nOK\r\n";
      case kEcho:
        if (line != "A 0") return {};
        state_ = kCommand;
        {
          std::string out = Answer(line, "0");
          echo_ = options_.keepEcho;
          return out;
        }
      case kData:
        return DataLine(line);
      default:
        break;
    }
    unsigned a = 0, b = 0;
    if (std::sscanf(line.c_str(), "W %u %u", &a, &b) == 2) {
      if (a < kRam || a + b > kRam + ram_.size()) return Answer(line, "14");
      writeAt_ = a - kRam;
      writeLeft_ = b;
      linesSinceSum_ = 0;
      sum_ = 0;
      const bool refused = !options_.failPrefix.empty() && line.rfind(options_.failPrefix, 0) == 0;
      if (!refused) state_ = b ? kData : kCommand;
      return Answer(line, "0");
    }
    if (std::sscanf(line.c_str(), "G %u A", &a) == 1) {
      Go(a);
      return Answer(line, "0");
    }
    return Answer(line, "0");
  }

  std::string DataLine(const std::string& line) {
    if (linesSinceSum_ == 20 || (writeLeft_ == 0 && linesSinceSum_ > 0)) {
      const bool ok = std::to_string(sum_) == line;
      sumsOk_ = sumsOk_ && ok;
      linesSinceSum_ = 0;
      sum_ = 0;
      if (writeLeft_ == 0) state_ = kCommand;
      return Answer(line, ok ? "OK" : "RESEND");
    }
    if (line.empty()) return {};
    auto six = [](char c) { return static_cast<uint32_t>((c - 32) & 63); };
    const uint32_t n = six(line[0]);
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i + 3 < line.size() + 0 && bytes.size() < n; i += 4) {
      const uint32_t v = (six(line[i]) << 18) | (six(line[i + 1]) << 12) | (six(line[i + 2]) << 6) | six(line[i + 3]);
      bytes.push_back(static_cast<uint8_t>(v >> 16));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
      bytes.push_back(static_cast<uint8_t>(v));
    }
    bytes.resize(n);
    for (uint8_t x : bytes) {
      if (writeLeft_ == 0 || writeAt_ >= ram_.size()) break;
      ram_[writeAt_++] = x;
      --writeLeft_;
      sum_ += x;
    }
    ++linesSinceSum_;
    return {};
  }

  // A go to the block stub (0x40000200 + block length) acts out the stub: it finds the
  // control block, deciphers it and the block, and writes the block into the flash.
  void Go(uint32_t address) {
    gos_.push_back(address);
    if (address <= 0x40000200 || address >= SyntheticLoader::kLoad) return;
    const SyntheticLoader loader;
    const uint32_t at = address - kRam;
    if (std::memcmp(&ram_[at], &loader.bytes[0x100], 8) != 0) return;
    const uint32_t stubLength = SyntheticLoader::kStubLength;
    const uint32_t control = ReadLE32(&ram_[at + stubLength - 8]);
    IspBlock b {};
    b.stubAddressOk = control == address + stubLength;
    if (control < kRam || control + 64 > kRam + ram_.size()) return;
    uint8_t c[64];
    std::memcpy(c, &ram_[control - kRam], 64);
    b.stubMarkerOk = ReadLE32(&ram_[at + stubLength - 4]) == (ReadLE32(c + 4) ^ SyntheticLoader::kCheck);
    TripleDesDecrypt(c, 64, kFrameKey);
    b.length = ReadLE32(c + 20);
    b.offset = ReadLE32(c + 24);
    if (ReadLE32(c + 16) != 0x40000200 || b.length > 1024 || b.offset + b.length > flash_.size()) return;
    std::vector<uint8_t> data(&ram_[0x200], &ram_[0x200] + b.length);
    TripleDesDecrypt(data.data(), static_cast<int>(data.size()), c);
    std::memcpy(&flash_[b.offset], data.data(), data.size());
    blocks_.push_back(b);
  }

  Options options_;
  mutable std::mutex lock_;
  State state_ = kAutoBaud;
  bool echo_ = true;
  int questions_ = 0;
  std::string line_;
  std::string received_;
  std::vector<std::string> lines_;
  std::vector<uint8_t> ram_, flash_;
  uint32_t writeAt_ = 0, writeLeft_ = 0, linesSinceSum_ = 0, sum_ = 0;
  bool sumsOk_ = true;
  std::vector<uint32_t> gos_;
  std::vector<IspBlock> blocks_;
};

// The adapter on USB: a fake hidraw tree with the running firmware (0925:1235) and,
// when asked, its boot loader (0925:1236), whose nodes open as SOCK_SEQPACKET pairs.
// The boot loader takes output reports (id byte, 64 bytes) and answers in 64-byte
// input reports.
class UsbBootLoader {
 public:
  UsbBootLoader(const std::string& folder, bool bootLoader) : device(Options()), folder_(folder) {
    Add("hidraw1", "0003:00000925:00001235");
    if (bootLoader) Add("hidraw2", "0003:00000925:00001236");
    if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
  }
  ~UsbBootLoader() {
    char c = 0;
    if (write(stop_[1], &c, 1) != 1) {
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : fds_) close(fd);
    close(stop_[0]);
    close(stop_[1]);
    std::error_code ignored;
    std::filesystem::remove_all(folder_ + "sys", ignored);
  }
  HidEnvironment Environment() {
    HidEnvironment env;
    env.sysRoot = folder_ + "sys";
    env.devRoot = "/dev";
    env.opener = [this](const std::string& path) {
      int pair[2];
      if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -1;
      std::lock_guard<std::mutex> l(lock_);
      fds_.push_back(pair[1]);
      if (path == "/dev/hidraw1") {
        application_ = pair[1];
      } else if (!thread_.joinable()) {
        const int peer = pair[1];
        thread_ = std::thread([this, peer] { Serve(peer); });
      }
      return pair[0];
    };
    return env;
  }
  // The reports the running firmware got.
  std::vector<std::vector<uint8_t>> ApplicationReports() {
    std::vector<std::vector<uint8_t>> out;
    std::lock_guard<std::mutex> l(lock_);
    for (;;) {
      std::vector<uint8_t> r(512);
      ssize_t n = recv(application_, r.data(), r.size(), MSG_DONTWAIT);
      if (n <= 0) return out;
      r.resize(static_cast<size_t>(n));
      out.push_back(r);
    }
  }
  FakeBootLoader device;

 private:
  static FakeBootLoader::Options Options() {
    FakeBootLoader::Options o;
    o.unlockFirst = false;
    return o;
  }
  void Add(const std::string& name, const std::string& id) {
    const std::string dir = folder_ + "sys/" + name + "/device";
    if (system(("mkdir -p '" + dir + "'").c_str()) != 0) return;
    FILE* f = std::fopen((dir + "/uevent").c_str(), "w");
    if (!f) return;
    std::fprintf(f, "DRIVER=hid-generic\nHID_ID=%s\nHID_NAME=adapter\n", id.c_str());
    std::fclose(f);
  }
  void Serve(int peer) {
    for (;;) {
      pollfd p[2] = {{peer, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0) continue;
      if (p[1].revents) return;
      std::vector<char> report(512);
      ssize_t n = recv(peer, report.data(), report.size(), 0);
      if (n <= 0) return;
      const std::string reply = device.Feed(std::string(report.data() + 1, static_cast<size_t>(n - 1)));
      for (size_t at = 0; at < reply.size(); at += 64) {
        std::string piece = reply.substr(at, 64);
        piece.resize(64, '\0');
        send(peer, piece.data(), piece.size(), 0);
      }
    }
  }
  std::string folder_;
  std::mutex lock_;
  std::vector<int> fds_;
  int application_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

// A fake device serving the far end of a pseudo-terminal.
template <class Fake>
class OnPseudoTerminal {
 public:
  OnPseudoTerminal() : OnPseudoTerminal(typename Fake::Options()) {}
  explicit OnPseudoTerminal(typename Fake::Options options) : device(std::move(options)) {
    pty_.Start([this](const std::string& bytes) { return device.Feed(bytes); });
  }
  ~OnPseudoTerminal() { pty_.Stop(); }
  const std::string& Path() const { return pty_.Path(); }
  Fake device;

 private:
  PtyDevice pty_;
};

using SerialBootLoader = OnPseudoTerminal<FakeBootLoader>;
using SerialIspRom = OnPseudoTerminal<FakeIspRom>;

// The probe window's side of the reports: a message window on the caller's thread.
struct SeenReport {
  uint32_t command, kind, value, value2;
  std::string text;
};

class ReportSink {
 public:
  ReportSink() {
    hwnd_ = vxp::CreateMessageWindow(nullptr, nullptr, [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m != probe::WM_PROBE_REPORT) return DefWindowProc(h, m, w, l);
      const auto* r = reinterpret_cast<const probe::ProbeCmdRecord*>(w);
      SeenReport s {r->command, r->reportKind, r->reportValue, r->reportValue2, {}};
      if (r->reportKind == probe::PROBE_REPORT_VERSION && r->reportData2) s.text = static_cast<const char*>(r->reportData2);
      if (r->reportKind == probe::PROBE_REPORT_SAME_VERSION && r->reportData1)
        s.value2 = *static_cast<const uint32_t*>(r->reportData1);
      reports.push_back(s);
      return 0;
    });
  }
  ~ReportSink() { DestroyWindow(hwnd_); }
  HWND Handle() const { return hwnd_; }
  size_t Done() const {
    size_t n = 0;
    for (const auto& r : reports) n += r.kind == probe::PROBE_REPORT_DONE;
    return n;
  }
  // Handles the reports until `n` operations ended; the limit is an upper bound only.
  bool WaitDone(size_t n = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Done() < n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      vxp::WaitForMessages(std::chrono::milliseconds(20));
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    return true;
  }
  std::vector<uint32_t> Kinds() const {
    std::vector<uint32_t> k;
    for (const auto& r : reports) k.push_back(r.kind);
    return k;
  }
  uint32_t Result() const {
    for (const auto& r : reports)
      if (r.kind == probe::PROBE_REPORT_DONE) return r.value;
    return 0xDEAD;
  }
  std::vector<SeenReport> reports;

 private:
  HWND hwnd_;
};

}  // namespace probetest
