#include "VxAPI.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

#include "VxPlatform/NamedObject.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Profile.h"

namespace {

constexpr int kDefaultLevel = 400;
constexpr size_t kMaxMessage = 65535;

// The configuration cache: 50 entries of 256 bytes, shared by every process of one
// program name.
constexpr size_t kEntries = 50;
constexpr size_t kEntrySize = 256;
constexpr size_t kFileOffset = 4, kFileSize = 200;
constexpr size_t kModuleOffset = 204, kModuleSize = 52;
static_assert(kEntries * kEntrySize == 12800);

struct ModuleConfig {
  int level = kDefaultLevel;
  std::string file;
};

struct State {
  std::recursive_mutex lock;
  std::string module;
  int level = kDefaultLevel;
  bool cacheTried = false;
  std::unique_ptr<vxp::NamedObject> cache;  // null: not available, read the INI directly
  std::mutex sinkLock;
  std::function<void(std::string_view)> sink;
};

State& S() {
  static State* s = new State;  // never destroyed: libraries may log from static destructors
  return *s;
}

thread_local int tHeld = 0;  // log-lock depth this thread took in InitWatch

std::string ExeStem() {
  std::string exe = vxp::ExecutableName();
  if (exe.size() > 4 && strcasecmp(exe.c_str() + exe.size() - 4, ".exe") == 0) exe.resize(exe.size() - 4);
  return exe;
}

std::string ConfigFile() {
  std::string folder = vxp::ProgramFolder();
  if (folder.empty()) return {};
  return folder + ExeStem() + "_VxDebug.ini";
}

ModuleConfig ReadConfig(const std::string& module) {
  ModuleConfig c;
  std::string ini = ConfigFile();
  if (ini.empty()) return c;
  c.level = vxp::ini::ReadInt(ini, module, "LEVEL", kDefaultLevel);
  c.file = vxp::ini::ReadString(ini, module, "FILE_NAME", "");
  return c;
}

void CopyField(char* dst, size_t size, std::string_view text) {
  std::string_view cut = vxp::Utf8Prefix(text, size - 1);
  memcpy(dst, cut.data(), cut.size());
  dst[cut.size()] = 0;
}

std::string Field(const char* src, size_t size) { return std::string(src, strnlen(src, size)); }

// At exit the cache is closed, so the last process of a program removes it.
void CloseCache() {
  State& s = S();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  s.cache.reset();
}

// Called under the log lock.
ModuleConfig LookUp(State& s) {
  if (s.module.empty()) return {};
  if (!s.cacheTried) {
    s.cacheTried = true;
    // Shared only between processes of this user: a cache planted by someone else
    // is ignored and the INI is read directly.
    auto obj = vxp::NamedObject::Create("VxDebug_" + vxp::ExecutableName(), kEntries * kEntrySize, 0600);
    if (obj && obj->OwnerUid() == geteuid()) {
      s.cache = std::move(obj);
      std::atexit(CloseCache);
    }
  }
  if (!s.cache) return ReadConfig(s.module);
  char* base = static_cast<char*>(s.cache->Data());
  for (size_t i = 0; i < kEntries; ++i) {
    char* e = base + i * kEntrySize;
    if (e[kModuleOffset] && Field(e + kModuleOffset, kModuleSize) == s.module) {
      ModuleConfig c;
      int32_t level;
      memcpy(&level, e, sizeof level);
      c.level = level;
      c.file = Field(e + kFileOffset, kFileSize);
      return c;
    }
  }
  ModuleConfig c = ReadConfig(s.module);
  if (s.module.size() >= kModuleSize) return c;  // a cut name would never match again
  for (size_t i = 0; i < kEntries; ++i) {
    char* e = base + i * kEntrySize;
    if (e[kModuleOffset]) continue;
    int32_t level = c.level;
    memcpy(e, &level, sizeof level);
    CopyField(e + kFileOffset, kFileSize, c.file);
    CopyField(e + kModuleOffset, kModuleSize, s.module);
    break;
  }
  return c;
}

void DebugOutput(State& s, std::string_view text) {
  {
    std::lock_guard<std::mutex> g(s.sinkLock);
    if (s.sink) {
      s.sink(text);
      return;
    }
  }
  const char* env = std::getenv("WATTLORE_DEBUG_OUTPUT");
  if (env && std::strcmp(env, "1") == 0) {
    ssize_t r = write(STDERR_FILENO, text.data(), text.size());
    (void)r;
  }
}

void AppendToFile(const std::string& name, const std::string& message) {
  std::string path = vxp::ResolveInProgramFolder(name);
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  char head[64];
  std::snprintf(head, sizeof head, "[%04d-%02d-%02d,%02d:%02d:%02d]:", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string line = head;
  line.reserve(line.size() + message.size() + 16);
  // The log is a text file: line ends are CR LF.
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\n' && (i == 0 || message[i - 1] != '\r')) line += '\r';
    line += message[i];
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (fd < 0) return;
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = write(fd, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

// Writes one message under the lock; `text` is already formatted.
void Emit(State& s, const ModuleConfig& c, const std::string& text) {
  if (s.level < c.level) return;
  DebugOutput(s, text);
  if (!c.file.empty()) AppendToFile(c.file, text);
}
void Emit(State& s, const std::string& text) { Emit(s, LookUp(s), text); }

// Holds the log lock for one Watch: the one InitWatch took on this thread, or its own.
class WatchScope {
 public:
  WatchScope() : own_(tHeld == 0) {
    if (own_) S().lock.lock();
  }
  ~WatchScope() {
    if (!own_) --tHeld;
    S().lock.unlock();
  }
  WatchScope(const WatchScope&) = delete;
  WatchScope& operator=(const WatchScope&) = delete;

 private:
  bool own_;
};

int FolderAndName(std::string& folder, std::string& name) {
  std::string full = vxp::ExecutablePath();
  size_t slash = full.rfind('/');
  if (slash == std::string::npos) return -1;
  folder = full.substr(0, slash + 1);
  name = full.substr(slash + 1);
  return static_cast<int>(full.size());
}

}  // namespace

int InitWatch(const char* module, int level) {
  State& s = S();
  s.lock.lock();
  ++tHeld;
  if (!module) return 0;
  s.module = module;
  s.level = level;
  return 1;
}

void Watch(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  WatchV(format, ap);
  va_end(ap);
}

void WatchV(const char* format, va_list args) {
  WatchScope scope;
  State& s = S();
  if (!format) return;
  // A message below the module's level is not even formatted (the database layer
  // traces every value it reads); most messages are short, so a buffer of the
  // message's size is made only for a long one.
  const ModuleConfig c = LookUp(s);
  if (s.level < c.level) return;
  char shortText[1024];
  va_list ap;
  va_copy(ap, args);
  int n = std::vsnprintf(shortText, sizeof shortText, format, ap);
  va_end(ap);
  if (n < 0) return;
  std::string text;
  if (static_cast<size_t>(n) < sizeof shortText) {
    text.assign(shortText, static_cast<size_t>(n));
  } else {
    text.resize(std::min(static_cast<size_t>(n), kMaxMessage) + 1);
    va_copy(ap, args);
    std::vsnprintf(text.data(), text.size(), format, ap);
    va_end(ap);
    text.resize(text.size() - 1);
  }
  Emit(s, c, text);
}

void Watch(const BYTE* data, int length, const char* /*unused*/) {
  WatchScope scope;
  Emit(S(), vxapi::FormatHexDump(data, length));
}

void WatchErrorReport(const char* module, const char* file, int line, const char* text) {
  InitWatch(module, WATCH_ERROR);
  Watch("-----WATCH_ERROR_BEGIN-----\n");
  InitWatch(module, WATCH_ERROR);
  Watch("%s(%i):%s\n", file ? file : "", line, text ? text : "");
  InitWatch(module, WATCH_ERROR);
  Watch("-----WATCH_ERROR_END-----\n");
}

int GetProcessPath(char* out, int size) {
  if (!out || size <= 0) return -1;
  std::string folder, name;
  int full = FolderAndName(folder, name);
  if (full < 0 || size < full + 1) return -1;
  memcpy(out, folder.c_str(), folder.size() + 1);
  return full;
}

int GetProcessExeName(char* out, int size) {
  if (!out || size <= 0) return -1;
  std::string folder, name;
  int full = FolderAndName(folder, name);
  if (full < 0 || size < full + 1) return -1;
  memcpy(out, name.c_str(), name.size() + 1);
  return full;
}

int GetModuleName(char* out, DWORD size, HINSTANCE module) {
  if (!out) return -1;
  std::string full;
  if (!module) {
    full = vxp::ExecutablePath();
  } else {
    Dl_info info {};
    if (!dladdr(module, &info) || !info.dli_fname) return -1;
    full = info.dli_fname;
    // The main program's own addresses resolve to its name as started.
    if (full.empty() || full[0] != '/') full = vxp::ExecutablePath();
  }
  if (full.size() > 200) return -1;
  size_t slash = full.rfind('/');
  if (slash == std::string::npos || size < full.size()) return -1;
  std::string name = full.substr(slash + 1);
  memcpy(out, name.c_str(), name.size() + 1);
  return static_cast<int>(name.size());
}

namespace vxapi {

void DebugOutput(std::string_view text) { ::DebugOutput(S(), text); }

void SetDebugOutputSink(std::function<void(std::string_view)> sink) {
  std::lock_guard<std::mutex> g(S().sinkLock);
  S().sink = std::move(sink);
}

std::string FormatHexDump(const BYTE* data, int length) {
  std::string out;
  char buf[128];
  std::snprintf(buf, sizeof buf, "[buf_begin:[%p:% 8d]------------------------------\n",
                static_cast<const void*>(data), length);
  out += buf;
  int n = (data && length > 0) ? length : 0;
  // Rows go on until one has a position past the end, so a multiple of 16 ends with
  // a row of blanks.
  for (int row = 0;; row += 16) {
    std::snprintf(buf, sizeof buf, "%08Xh:", static_cast<unsigned>(row));
    out += buf;
    std::string chars;
    bool pastEnd = false;
    for (int i = row; i < row + 16; ++i) {
      if (i < n) {
        std::snprintf(buf, sizeof buf, " %02X", data[i]);
        out += buf;
        chars += (data[i] >= 0x20 && data[i] < 0x7F) ? static_cast<char>(data[i]) : '.';
      } else {
        out += "   ";
        pastEnd = true;
      }
    }
    out += "; " + chars + "\n";
    if (pastEnd) break;
  }
  out += "[buf_end]--------------------------------\n";
  return out;
}

}  // namespace vxapi
