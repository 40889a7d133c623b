#include "dez_idederu.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

CDezTrace::~CDezTrace() {
  if (gs_hVxTP.nPipeFd >= 0) close(gs_hVxTP.nPipeFd);
}

std::string PreparePrivateFolder(const std::string& path) {
  // Without its trailing '/', so a link in the folder's place is seen as a link.
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return "no folder";
  if (mkdir(folder.c_str(), 0700) < 0 && errno != EEXIST) return folder + ": " + std::strerror(errno);
  struct stat st {};
  if (lstat(folder.c_str(), &st) < 0) return folder + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return folder + ": not a folder";
  if (st.st_uid != geteuid()) return folder + ": not owned by the agent's user";
  if (st.st_mode & 077) return folder + ": open to other users";
  return {};
}

int CDezTrace::VxTraceInit(const char* param, const char* pipeName) {
  VxTParamInit(param);
  if (!pipeName || !*pipeName) return 1;
  if (gs_hVxTP.nPipeFd >= 0) close(gs_hVxTP.nPipeFd), gs_hVxTP.nPipeFd = -1;
  std::string path = pipeName;
  std::string folder = path.substr(0, path.rfind('/') + 1);
  m_strPipeError = PreparePrivateFolder(folder.empty() ? "./" : folder);
  if (!m_strPipeError.empty()) return 1;
  unlink(pipeName);
  if (mkfifo(pipeName, 0600) < 0 || chmod(pipeName, 0600) < 0) {
    m_strPipeError = path + ": " + std::strerror(errno);
    return 1;
  }
  int fd = open(pipeName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) < 0) {
    m_strPipeError = path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return 1;
  }
  if (!S_ISFIFO(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 0777) != 0600) {
    m_strPipeError = path + ": not the agent's private pipe";
    close(fd);
    return 1;
  }
  gs_hVxTP.nPipeFd = fd;
  return 1;
}

void CDezTrace::VxTParamInit(const char* param) { ApplyParams(param, false); }

void CDezTrace::SetFile(const std::string& value, bool fromPipe) {
  TRACE_PIPE_CTRL& c = gs_hVxTP;
  std::string name = value.substr(0, 254);
  if (fromPipe && !name.empty()) {
    // Through the pipe only a file of the log folder can be named: a bare name, or a
    // full path whose folder is the log folder.
    size_t slash = name.rfind('/');
    bool ok = name.find("..") == std::string::npos &&
              (slash == std::string::npos || name.substr(0, slash + 1) == m_strLogFolder) &&
              slash + 1 < name.size();
    if (!ok) {
      VxTrace(0, "Trace file refused, not in the log folder: %s\r\n", name.c_str());
      return;
    }
    if (slash == std::string::npos) name = (m_strLogFolder + name).substr(0, 254);
  }
  if (name.empty()) {
    c.szFilePath[0] = 0;
    c.pFileSwitch = nullptr;
    return;
  }
  std::snprintf(c.szFilePath, sizeof c.szFilePath, "%s0", name.c_str());
  c.pFileSwitch = c.szFilePath + std::strlen(c.szFilePath) - 1;
  c.nFileSize = 0;
}

void CDezTrace::ApplyParams(const char* param, bool fromPipe) {
  if (!param) return;
  TRACE_PIPE_CTRL& c = gs_hVxTP;
  const char* p = param;
  while (*p) {
    const char* end = std::strchr(p, ';');
    if (!end) end = p + std::strlen(p);
    char cmd = *p;
    const char* v = p + 1;
    if (v < end && *v == ':') ++v;
    std::string value;
    for (; v < end && value.size() < 4095; ++v)
      if (static_cast<unsigned char>(*v) >= 0x20 && *v != 0x7F) value += *v;
    switch (cmd) {
      case 'e':
      case 'd':
        ParseLvlString(value.c_str(), cmd == 'e');
        break;
      case 'a':
      case 'A':
        for (char f : value) {
          uint8_t bit = f == 'D' ? TRACE_FLAG_DATE : f == 'S' ? TRACE_FLAG_STDOUT : f == 'T' ? TRACE_FLAG_TIME : 0;
          if (cmd == 'a')
            c.nFlags |= bit;
          else
            c.nFlags &= uint8_t(~bit);
        }
        break;
      case 'f':
        SetFile(value, fromPipe);
        break;
      case 's': {
        char* unit = nullptr;
        unsigned long long n = std::strtoull(value.c_str(), &unit, 10);
        if (unit && (*unit == 'K' || *unit == 'k')) n <<= 10;
        if (unit && (*unit == 'M' || *unit == 'm')) n <<= 20;
        if (unit && (*unit == 'G' || *unit == 'g')) n <<= 30;
        if (n > UINT32_MAX) n = UINT32_MAX;
        if (n) c.nMaxFileSize = uint32_t(n);
        break;
      }
      case 'E':
        if (value == "xit") std::exit(1);
        break;
      default:
        break;
    }
    p = *end ? end + 1 : end;
  }
}

const char* CDezTrace::ParseLvlString(const char* ranges, int on) {
  const char* p = ranges;
  for (;;) {
    char* after = nullptr;
    errno = 0;
    long start = std::strtol(p, &after, 10);
    if (after == p) return p;
    p = after;
    long end = start;
    bool last = false;
    if (*p == '-') {
      const char* second = p + 1;
      long e = std::strtol(second, &after, 10);
      if (after == second) {
        last = true;
        p = second;
      } else {
        end = e;
        p = after;
      }
    }
    for (long lv = std::max(start, 0L); lv <= end && lv <= long(TRACE_MAX_LEVEL); ++lv) {
      uint32_t bit = 1u << (lv % 32);
      if (on)
        gs_hVxTP.LevelMask[lv / 32] |= bit;
      else
        gs_hVxTP.LevelMask[lv / 32] &= ~bit;
    }
    if (last || !*p) return p;
    ++p;  // the separator
  }
}

void CDezTrace::PollPipe() {
  if (gs_hVxTP.nPipeFd < 0 || m_bApplying) return;
  char buf[4101];
  ssize_t n = read(gs_hVxTP.nPipeFd, buf, sizeof buf - 1);
  if (n <= 0) return;
  buf[n] = 0;
  m_bApplying = true;
  ApplyParams(buf, true);
  m_bApplying = false;
}

int CDezTrace::VxTrace(unsigned level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int rc = VxTraceV(level, format, args);
  va_end(args);
  return rc;
}

int CDezTrace::VxTraceV(unsigned level, const char* format, va_list args) {
  PollPipe();
  if (!LevelOn(level)) return 0;
  TRACE_PIPE_CTRL& c = gs_hVxTP;

  char stamp[48] = "";
  if (c.nFlags & (TRACE_FLAG_TIME | TRACE_FLAG_DATE)) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm t{};
    localtime_r(&tv.tv_sec, &t);
    char when[32];
    strftime(when, sizeof when, (c.nFlags & TRACE_FLAG_DATE) ? "[%y-%m-%d %H:%M:%S" : "[%H:%M:%S", &t);
    std::snprintf(stamp, sizeof stamp, "%s.%03lu]-", when, static_cast<unsigned long>(tv.tv_usec / 1000));
  }
  char text[8192];
  std::vsnprintf(text, sizeof text, format, args);

  if ((c.nFlags & TRACE_FLAG_STDOUT) && m_pEcho) {
    std::fprintf(m_pEcho, "%s%u-%s", stamp, level, text);
    std::fflush(m_pEcho);
  }
  if (c.szFilePath[0]) {
    FILE* f = std::fopen(c.szFilePath, c.nFileSize ? "a" : "w");
    if (!f) {
      c.szFilePath[0] = 0;
      c.pFileSwitch = nullptr;
      return 1;
    }
    int n = std::fprintf(f, "%s%u-%s", stamp, level, text);
    std::fclose(f);
    if (n > 0) c.nFileSize += uint32_t(n);
    if (c.nFileSize > c.nMaxFileSize && c.pFileSwitch) {
      *c.pFileSwitch = *c.pFileSwitch == '0' ? '1' : '0';
      c.nFileSize = 0;
    }
  }
  return 1;
}
