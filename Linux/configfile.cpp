#include "configfile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "VxPlatform/Archive.h"
#include "VxPlatform/Process.h"

extern char** environ;

void PackCfgData(const CfgData& c, BYTE (&out)[CFG_FILE_SIZE]) {
  CArchive w(CArchive::store, out, sizeof out);
  for (int v : {c.nIdentifyHead, c.nTimeAcFailDelay, c.nBatteryLowDelay, c.nUPSFailedDelay, c.nWarningInterval}) w << v;
  w.Write(c.cUpsIPAddress, sizeof c.cUpsIPAddress);
  w.Write(c.cAmbrelPWD, sizeof c.cAmbrelPWD);
  for (int v : {c.nTurnOffUPS, c.nTurnOffUPSTime, c.nComPort}) w << v;
}

void UnpackCfgData(const BYTE (&in)[CFG_FILE_SIZE], CfgData& c) {
  CArchive r(in, sizeof in);
  for (int* v : {&c.nIdentifyHead, &c.nTimeAcFailDelay, &c.nBatteryLowDelay, &c.nUPSFailedDelay, &c.nWarningInterval})
    r >> *v;
  r.Read(c.cUpsIPAddress, sizeof c.cUpsIPAddress);
  r.Read(c.cAmbrelPWD, sizeof c.cAmbrelPWD);
  for (int* v : {&c.nTurnOffUPS, &c.nTurnOffUPSTime, &c.nComPort}) r >> *v;
}

void SetDefaultValue(CfgData* p) {
  p->nIdentifyHead = CFG_IDENTIFY_HEAD;
  p->nTimeAcFailDelay = 300;
  p->nBatteryLowDelay = 60;
  p->nUPSFailedDelay = 180;
  p->nWarningInterval = 10;
  // Only the texts and their NUL are written; the rest of each field stays.
  std::memcpy(p->cUpsIPAddress, "192.168.0.1", sizeof "192.168.0.1");
  std::memcpy(p->cAmbrelPWD, "MAPLEKIT", sizeof "MAPLEKIT");
  p->nTurnOffUPS = 0;
  p->nTurnOffUPSTime = 2;
  p->nComPort = 1;
}

int ReadConfiguration(CfgData* p, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::printf("Read: Not open the file: TimeCfg.conf\n");
    SetDefaultValue(p);
    return 0;
  }
  // A shorter file replaces only the bytes it holds.
  BYTE buf[CFG_FILE_SIZE];
  PackCfgData(*p, buf);
  size_t n = std::fread(buf, 1, sizeof buf, f);
  (void)n;
  std::fclose(f);
  UnpackCfgData(buf, *p);
  if (p->nIdentifyHead != CFG_IDENTIFY_HEAD) {
    SetDefaultValue(p);
    std::printf("Read: Data head not agree the file: TimeCfg.conf\n");
  }
  return 1;
}

bool WriteConfiguration(const CfgData& cfg, const std::string& path) {
  BYTE buf[CFG_FILE_SIZE];
  PackCfgData(cfg, buf);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(buf, 1, sizeof buf, f) == sizeof buf;
  return std::fclose(f) == 0 && ok;
}

std::string EventLogName(time_t now) {
  tm t{};
  localtime_r(&now, &t);
  char name[64];
  std::snprintf(name, sizeof name, "TendrelEvent%04d%02d.log", t.tm_year + 1900, t.tm_mon + 1);
  return name;
}

bool AppendEventLog(const std::string& folder, const char* text, time_t now) {
  FILE* f = std::fopen((folder + EventLogName(now)).c_str(), "a");
  if (!f) return false;
  char stamp[32] = {};
  ctime_r(&now, stamp);
  stamp[std::strcspn(stamp, "\n")] = 0;
  std::fprintf(f, "%s: %s", stamp, text);
  return std::fclose(f) == 0;
}

CPidFile::~CPidFile() {
  if (m_nFd >= 0) close(m_nFd);
}

int CPidFile::FindProIsRun(const std::string& path, int* pOtherPid) {
  if (m_nFd >= 0) return 0;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) < 0) {
    char buf[32] = {};
    ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (pOtherPid) *pOtherPid = n > 0 ? std::atoi(buf) : 0;
    close(fd);
    return 1;
  }
  m_nFd = fd;
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%d", int(getpid()));
  if (ftruncate(fd, 0) < 0 || pwrite(fd, buf, size_t(n), 0) != n) return 0;
  return 0;
}

void CPidFile::MarkEnded() {
  if (m_nFd < 0) return;
  if (ftruncate(m_nFd, 0) == 0 && pwrite(m_nFd, "0", 1, 0) == 1) return;
}

char* GetCmdlineById(int Pid, char* Cmdline, int bufflen) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/cmdline", Pid);
  FILE* f = std::fopen(path, "rb");
  if (!f || !Cmdline || bufflen <= 0) {
    if (f) std::fclose(f);
    return nullptr;
  }
  size_t n = std::fread(Cmdline, 1, size_t(bufflen - 1), f);
  std::fclose(f);
  Cmdline[n] = 0;
  // The first argument ends at its NUL; everything up to its last '/' goes.
  char* slash = std::strrchr(Cmdline, '/');
  if (slash) std::memmove(Cmdline, slash + 1, std::strlen(slash + 1) + 1);
  return Cmdline;
}

int RunAgentScript(const std::string& folder, const std::string& name, const std::vector<std::string>& args,
                   bool bRoot, std::string* pError) {
  std::string path = folder + name;
  struct stat st {};
  if (stat(path.c_str(), &st) < 0) {
    if (pError) *pError = path + ": " + std::strerror(errno);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    if (pError) *pError = path + ": not a file";
    return -1;
  }
  if (bRoot && !vxp::OnlyRootCanChange(st)) {
    if (pError) *pError = path + ": refused, it must belong to root and be writable by root alone";
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
  std::string argv0 = "./" + name;
  auto spawn = [&](const char* exe, std::vector<std::string> list) {
    std::vector<char*> argv;
    for (auto& a : list) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, exe, &fa, nullptr, argv.data(), environ);
    return std::pair<int, pid_t>(rc, pid);
  };
  std::vector<std::string> list{argv0};
  list.insert(list.end(), args.begin(), args.end());
  auto [rc, pid] = spawn(path.c_str(), list);
  if (rc == ENOEXEC) {
    // A script without an interpreter line runs under sh, as the system's shell would.
    list.insert(list.begin(), "sh");
    std::tie(rc, pid) = spawn("/bin/sh", list);
  }
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    if (pError) *pError = path + ": " + std::strerror(rc);
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
