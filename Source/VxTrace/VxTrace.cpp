#include "VxTrace/VxTrace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "VxAPI.h"
#include "VxPlatform/NamedObject.h"
#include "VxPlatform/ProgramFolder.h"

static_assert(std::endian::native == std::endian::little, "the trace block is little-endian");

namespace {

// Layout of the trace block; the same bytes are the shared memory and the saved file.
constexpr size_t kBlockSize = 36384;
constexpr uint32_t kMagic = 0x55AA5AA5;
constexpr size_t kMagicAt = 0, kChecksumAt = 4, kLoadSavedAt = 12, kOnAt = 16, kOneFileAt = 20;
constexpr size_t kFolderAt = 24, kExeAt = 284, kTextSize = 260;
constexpr size_t kModulesAt = 544, kModules = 64, kEntrySize = 560;
constexpr size_t kNameSize = 48, kDebuggerMaskAt = 48, kFileMaskAt = 304;
constexpr int kBits = 2048;
constexpr size_t kMaxText = 65535;
static_assert(kModulesAt + kModules * kEntrySize == kBlockSize);

// Other processes read and write the block word by word without a lock.
std::atomic_ref<uint32_t> Word(uint8_t* block, size_t offset) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(block + offset));
}

uint32_t Checksum(const uint8_t* block) {
  uint32_t sum = 0;
  for (size_t i = kModulesAt; i < kBlockSize; ++i) sum += block[i];
  return sum;
}

// A text field of the block; a field without its NUL is read to its end.
std::string_view Text(const uint8_t* field, size_t size) {
  const char* p = reinterpret_cast<const char*>(field);
  return std::string_view(p, strnlen(p, size));
}

void PutText(uint8_t* field, size_t size, std::string_view text) {
  std::string_view cut = vxp::Utf8Prefix(text, size - 1);
  memset(field, 0, size);
  memcpy(field, cut.data(), cut.size());
}

uint8_t* Entry(uint8_t* block, size_t index) { return block + kModulesAt + index * kEntrySize; }

// First entry with that name, or -1. Registration and the control tool both pick the
// first, so a switch set from outside reaches the entry the module traces with.
int FindEntry(uint8_t* block, std::string_view name) {
  if (name.empty()) return -1;
  for (size_t i = 0; i < kModules; ++i)
    if (Text(Entry(block, i), kNameSize) == name) return static_cast<int>(i);
  return -1;
}

std::string Stem(const std::string& exe) {
  size_t dot = exe.rfind('.');
  return dot == std::string::npos ? exe : exe.substr(0, dot);
}

// The saved block when it is complete, stamped, consistent and asks to be loaded.
bool ReadSaved(const std::string& path, std::vector<uint8_t>& out) {
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) >= kBlockSize;
  out.assign(kBlockSize, 0);
  size_t done = 0;
  while (ok && done < kBlockSize) {
    ssize_t n = read(fd, out.data() + done, kBlockSize - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  if (!ok || done != kBlockSize) return false;
  uint8_t* b = out.data();
  return Word(b, kMagicAt).load() == kMagic && Word(b, kChecksumAt).load() == Checksum(b) &&
         Word(b, kLoadSavedAt).load() != 0;
}

// Writes a new file beside `path` and renames it over, so a starting program never
// reads half a block.
bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size) {
  std::string tmp = path + ".XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0640) == 0;
  size_t done = 0;
  while (ok && done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmp.c_str(), path.c_str()) == 0) return true;
  unlink(tmp.c_str());
  return false;
}

// This process's block: the named object, or private memory when the named one cannot
// be trusted (another user's, or unavailable), so a planted block never steers us.
struct ProcessBlock {
  pid_t pid = 0;
  std::unique_ptr<vxp::NamedObject> named;
  std::unique_ptr<uint32_t[]> own;
  uint8_t* data = nullptr;
  std::string folder, exe, savedFile, logFolder;
  std::mutex logLock;
  int line = 0;  // running line number of the per-module files
};

struct Global {
  std::mutex lock;
  std::weak_ptr<ProcessBlock> block;
  std::atomic<bool> millis {false};
};

Global& G() {
  static Global* g = new Global;  // never destroyed: trace objects die in static destructors
  return *g;
}

void InitFresh(ProcessBlock& p) {
  uint8_t* b = p.data;
  std::vector<uint8_t> saved;
  if (ReadSaved(p.savedFile, saved))
    memcpy(b, saved.data(), kBlockSize);
  else
    memset(b, 0, kBlockSize);
  PutText(b + kFolderAt, kTextSize, p.folder);
  PutText(b + kExeAt, kTextSize, p.exe);
}

// A block that was already there is kept only when it is ours and looks like one:
// never saved (magic 0), or stamped with a matching checksum.
bool Trusted(uint8_t* b) {
  uint32_t magic = Word(b, kMagicAt).load();
  return magic == 0 || (magic == kMagic && Word(b, kChecksumAt).load() == Checksum(b));
}

std::shared_ptr<ProcessBlock> OpenOwnBlock() {
  auto p = std::make_shared<ProcessBlock>();
  p->pid = getpid();
  p->folder = vxp::ProgramFolder();
  p->exe = vxp::ExecutableName();
  if (!p->folder.empty()) {  // never relative to the working folder
    p->savedFile = p->folder + Stem(p->exe) + ".dbg";
    p->logFolder = p->folder + "log/";
  }
  auto named = vxp::NamedObject::Create("Global\\" + std::to_string(p->pid), kBlockSize, 0600);
  if (named && named->OwnerUid() == geteuid()) {
    p->data = static_cast<uint8_t*>(named->Data());
    if (named->IsNew() || !Trusted(p->data)) InitFresh(*p);
    p->named = std::move(named);
  } else {
    named.reset();
    p->own.reset(new uint32_t[kBlockSize / 4]);
    p->data = reinterpret_cast<uint8_t*>(p->own.get());
    InitFresh(*p);
  }
  if (!p->logFolder.empty()) mkdir(p->logFolder.c_str(), 0770);
  return p;
}

std::string ModuleName(const void* object, const void* caller) {
  char name[256];
  // An object outside any module's memory (heap, stack) belongs to the module that built it.
  if (GetModuleName(name, sizeof name, object) > 0) return name;
  if (GetModuleName(name, sizeof name, caller) > 0) return name;
  return {};
}

void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

struct CVxTrace::Impl {
  std::shared_ptr<ProcessBlock> own;        // objects of this process
  std::unique_ptr<vxp::NamedObject> other;  // a control tool's view of another block
  uint8_t* block = nullptr;
  int module = -1;    // registered entry, which DbgTrace uses
  int selected = -1;  // entry the switch calls act on
  std::string moduleName;
  std::string savedFile;

  bool Bit(int entry, size_t maskAt, int bit) const {
    uint32_t w = Word(Entry(block, static_cast<size_t>(entry)), maskAt + 4 * static_cast<size_t>(bit / 32)).load();
    return (w >> (bit % 32)) & 1;
  }
  void SetBit(int entry, size_t maskAt, int bit, bool on) {
    auto w = Word(Entry(block, static_cast<size_t>(entry)), maskAt + 4 * static_cast<size_t>(bit / 32));
    uint32_t m = 1u << (bit % 32);
    if (on) w.fetch_or(m);
    else w.fetch_and(~m);
  }
};

CVxTrace::CVxTrace() : m_pImpl(new Impl) {
  const void* caller = __builtin_return_address(0);
  Impl& d = *m_pImpl;
  Global& g = G();
  std::lock_guard<std::mutex> guard(g.lock);
  d.own = g.block.lock();
  if (!d.own || d.own->pid != getpid()) {  // none yet, or inherited over fork
    d.own = OpenOwnBlock();
    g.block = d.own;
  }
  d.block = d.own->data;
  d.savedFile = d.own->savedFile;
  std::string name(vxp::Utf8Prefix(ModuleName(this, caller), kNameSize - 1));
  int entry = FindEntry(d.block, name);
  if (entry < 0 && !name.empty()) {
    for (size_t i = 0; i < kModules; ++i)
      if (Entry(d.block, i)[0] == 0) {
        PutText(Entry(d.block, i), kNameSize, name);
        entry = static_cast<int>(i);
        break;
      }
  }
  if (entry >= 0) d.moduleName = name;
  d.module = d.selected = entry;
}

CVxTrace::CVxTrace(int pid) : m_pImpl(new Impl) {
  Impl& d = *m_pImpl;
  if (pid <= 0) return;
  auto obj = vxp::NamedObject::OpenExisting("Global\\" + std::to_string(pid));
  // Only a block of our own user: its folder and name decide where Save writes.
  if (!obj || obj->OwnerUid() != geteuid() || obj->Size() < kBlockSize) return;
  d.block = static_cast<uint8_t*>(obj->Data());
  d.other = std::move(obj);
  std::string folder(Text(d.block + kFolderAt, kTextSize));
  std::string exe(Text(d.block + kExeAt, kTextSize));
  if (folder.size() > 1 && folder.front() == '/' && folder.back() == '/' && !exe.empty() &&
      exe.find('/') == std::string::npos)
    d.savedFile = folder + Stem(exe) + ".dbg";
}

CVxTrace::~CVxTrace() {
  {
    std::lock_guard<std::mutex> guard(G().lock);
    m_pImpl->own.reset();  // the last object of the process releases the block
  }
  delete m_pImpl;
}

bool CVxTrace::IsOn(int bit) const {
  const Impl& d = *m_pImpl;
  if (!d.block || !d.own || d.module < 0) return false;
  if (Word(d.block, kOnAt).load() == 0 || bit < 0 || bit >= kBits) return false;
  return d.Bit(d.module, kDebuggerMaskAt, bit) || d.Bit(d.module, kFileMaskAt, bit);
}

int CVxTrace::DbgTrace(int bit, const char* format, va_list args) {
  Impl& d = *m_pImpl;
  if (!format || !IsOn(bit)) return 0;
  bool toDebugger = d.Bit(d.module, kDebuggerMaskAt, bit);
  bool toFile = d.Bit(d.module, kFileMaskAt, bit);

  char head[64];
  int h = std::snprintf(head, sizeof head, "<%d>-[%d]", bit, static_cast<int>(gettid()));
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return 0;
  size_t room = kMaxText - static_cast<size_t>(h);
  std::string text(static_cast<size_t>(h) + std::min(static_cast<size_t>(n), room), '\0');
  memcpy(text.data(), head, static_cast<size_t>(h));
  std::string msg(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(msg.data(), msg.size(), format, args);
  memcpy(text.data() + h, msg.data(), text.size() - static_cast<size_t>(h));

  if (toDebugger) vxapi::DebugOutput(text);
  if (toFile && !d.own->logFolder.empty()) {
    ProcessBlock& p = *d.own;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm tm {};
    localtime_r(&now.tv_sec, &tm);
    bool oneFile = Word(d.block, kOneFileAt).load() != 0;
    // <pid>-<program>[_<module>]_<MM>_<DD>.log
    std::string path = p.logFolder + std::to_string(p.pid) + "-" + p.exe;
    if (!oneFile) path += "_" + d.moduleName;
    char date[32];
    std::snprintf(date, sizeof date, "_%02d_%02d.log", tm.tm_mon + 1, tm.tm_mday);
    path += date;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd >= 0) {
      std::lock_guard<std::mutex> guard(p.logLock);
      char stamp[32], lineHead[64];
      if (G().millis.load(std::memory_order_relaxed))
        std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d.%03d]", tm.tm_hour, tm.tm_min, tm.tm_sec,
                      static_cast<int>(now.tv_nsec / 1000000));
      else
        std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d]", tm.tm_hour, tm.tm_min, tm.tm_sec);
      if (oneFile)
        std::snprintf(lineHead, sizeof lineHead, "%s", stamp);
      else
        std::snprintf(lineHead, sizeof lineHead, "<%04d>%s", p.line++, stamp);
      std::string line = lineHead + text;
      size_t len = text.size();
      bool ends = text[len - 1] == '\n' || (len >= 2 && text[len - 2] == '\n');
      if (!ends) line += '\n';
      WriteAll(fd, line);
      close(fd);
    }
  }
  return static_cast<int>(text.size());
}

void CVxTrace::SetMillisecondStamps(bool on) { G().millis.store(on, std::memory_order_relaxed); }

int CVxTrace::AbetVxTrace(const char* module) {
  Impl& d = *m_pImpl;
  if (!d.block) return 0;
  return !module || FindEntry(d.block, module) >= 0;
}

int CVxTrace::SetVxTraceModule(const char* module) {
  Impl& d = *m_pImpl;
  if (!d.block || !module) return 0;
  int entry = FindEntry(d.block, module);
  if (entry < 0) return 0;
  d.selected = entry;
  return 1;
}

int CVxTrace::SetVxTraceConfig(int bit, int toDebugger, int toFile) {
  Impl& d = *m_pImpl;
  if (!d.block || d.selected < 0 || bit < 0 || bit >= kBits) return 0;
  d.SetBit(d.selected, kDebuggerMaskAt, bit, toDebugger != 0);
  d.SetBit(d.selected, kFileMaskAt, bit, toFile != 0);
  return 1;
}

int CVxTrace::GetVxTraceConfig(int bit, int& toDebugger, int& toFile) {
  Impl& d = *m_pImpl;
  if (!d.block || d.selected < 0 || bit < 0 || bit >= kBits) return 0;
  toDebugger = d.Bit(d.selected, kDebuggerMaskAt, bit);
  toFile = d.Bit(d.selected, kFileMaskAt, bit);
  return 1;
}

int CVxTrace::SetVxTraceOption(DWORD flags, DWORD mask) {
  Impl& d = *m_pImpl;
  if (!d.block) return 0;
  const std::pair<DWORD, size_t> fields[] = {
      {VXTRACE_OPTION_ON, kOnAt}, {VXTRACE_OPTION_ONE_FILE, kOneFileAt}, {VXTRACE_OPTION_LOAD_SAVED, kLoadSavedAt}};
  for (auto [bit, at] : fields)
    if (mask & bit) Word(d.block, at).store((flags & bit) ? 1 : 0);
  return 1;
}

DWORD CVxTrace::GetVxTraceOption() {
  Impl& d = *m_pImpl;
  if (!d.block) return 0;
  DWORD out = 0;
  if (Word(d.block, kOnAt).load()) out |= VXTRACE_OPTION_ON;
  if (Word(d.block, kOneFileAt).load()) out |= VXTRACE_OPTION_ONE_FILE;
  if (Word(d.block, kLoadSavedAt).load()) out |= VXTRACE_OPTION_LOAD_SAVED;
  return out;
}

int CVxTrace::SaveVxTraceConfig() {
  Impl& d = *m_pImpl;
  if (!d.block || d.savedFile.empty()) return 0;
  Word(d.block, kChecksumAt).store(Checksum(d.block));
  Word(d.block, kMagicAt).store(kMagic);
  std::vector<uint8_t> copy(d.block, d.block + kBlockSize);
  return WriteFileAtomically(d.savedFile, copy.data(), copy.size()) ? 1 : 0;
}

int CVxTrace::TraceMem(std::string& out, const void* data, UINT length, UINT group, UINT perLine) {
  out.clear();
  if (!data || length == 0) return 0;
  if (perLine == 0) perLine = 8;
  if (group == 0) group = 1;
  if (group > perLine) group = perLine;
  uint64_t lines = (static_cast<uint64_t>(length) + perLine - 1) / perLine;
  uint64_t lineSize = 3ull * perLine + perLine / group + 7;
  if (lines * lineSize > static_cast<uint64_t>(INT_MAX)) return 0;
  out.reserve(static_cast<size_t>(lines * lineSize));
  const auto* bytes = static_cast<const uint8_t*>(data);
  static const char kHex[] = "0123456789ABCDEF";
  for (uint64_t start = 0; start < length; start += perLine) {
    UINT count = static_cast<UINT>(std::min<uint64_t>(perLine, length - start));
    for (UINT i = 0; i < perLine; ++i) {
      if (i < count) {
        out += kHex[bytes[start + i] >> 4];
        out += kHex[bytes[start + i] & 15];
      } else {
        out += "  ";
      }
      if ((i + 1) % group == 0) out += ' ';
    }
    out += "   *";
    for (UINT i = 0; i < count; ++i) {
      uint8_t c = bytes[start + i];
      out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
    }
    out.append(perLine - count, ' ');
    out += "*\r\n";
  }
  return static_cast<int>(out.size());
}

int CVxTrace::TraceMem(char* out, const void* data, UINT length, UINT group, UINT perLine) {
  std::string text;
  int n = TraceMem(text, data, length, group, perLine);
  if (out) memcpy(out, text.c_str(), text.size() + 1);
  return n;
}
