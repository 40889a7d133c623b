#include "VxShell.h"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include "VxAPI.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/RunFolder.h"

namespace {

constexpr const char* kModule = "VxShell.dll";
constexpr size_t kMaxServiceName = 31;

std::mutex gEnvLock;
CVxSysSrv::Environment& Env() {
  static CVxSysSrv::Environment env = CVxSysSrv::DefaultEnvironment();
  return env;
}
CVxSysSrv::Environment CurrentEnv() {
  std::lock_guard<std::mutex> g(gEnvLock);
  return Env();
}

std::mutex gCurrentLock;
CVxSysSrv* gCurrent = nullptr;
DWORD gCheckPoint = 1;

void Print(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Why a verb failed, for the operator who typed it.
void Reason(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Unit names allow only these characters; anything else is refused, not escaped.
bool ValidUnitName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' || c == '@'))
      return false;
  return true;
}

std::string UnitFile(const std::string& name) { return CurrentEnv().unitFolder + "/" + name + ".service"; }

// A path of the staged tree as it will be on the installed machine.
std::string Installed(const std::string& path) {
  const std::string& root = CurrentEnv().stagingRoot;
  if (!root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
    return path.substr(root.size());
  return path;
}

// systemctl for a staged tree: enabling and disabling work on its files alone; the
// manager's verbs have nothing to act on there.
vxp::RunResult RunStaged(const std::string& root, const std::vector<std::string>& argv) {
  if (argv.size() < 2 || argv[0] != "systemctl") return vxp::RunProgram(argv);
  if (argv[1] != "enable" && argv[1] != "disable") return vxp::RunResult{0, ""};
  std::vector<std::string> staged = {"systemctl", "--root=" + root};
  staged.insert(staged.end(), argv.begin() + 1, argv.end());
  return vxp::RunProgram(staged);
}

// The unit's state as systemctl names it; nothing when systemctl cannot be run.
std::optional<std::string> ActiveState(const std::string& name) {
  vxp::RunResult r = CurrentEnv().run({"systemctl", "is-active", name + ".service"});
  if (r.exitCode == -1) return std::nullopt;
  return Trimmed(r.output);
}

bool Running(const std::string& state) {
  return state == "active" || state == "activating" || state == "deactivating" || state == "reloading";
}

// Polls `stopping` at the poll interval, printing a dot for each pending poll.
bool WaitWhileStopping(const std::function<bool()>& stopping, bool dots) {
  CVxSysSrv::Environment env = CurrentEnv();
  for (int i = 0; i < env.maxStopPolls; ++i) {
    if (!stopping()) return true;
    if (dots) Print(".");
    std::this_thread::sleep_for(env.pollInterval);
  }
  return !stopping();
}

bool WaitUnitStopped(const std::string& name, bool dots) {
  return WaitWhileStopping([&] { return Running(ActiveState(name).value_or("")); }, dots);
}

std::vector<std::string> ReadCmdline() {
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(f, arg, '\0')) args.push_back(arg);
  return args;
}

}  // namespace

bool CVxSysSrv::m_bInstance = false;

CVxSysSrv::Environment CVxSysSrv::DefaultEnvironment() {
  Environment env;
  env.systemdRunning = [] {
    const char* off = getenv("WATTLORE_NO_SYSTEMD");
    if (off && *off && std::strcmp(off, "0") != 0) return false;
    struct stat st {};
    return lstat("/run/systemd/system", &st) == 0 && S_ISDIR(st.st_mode);
  };
  env.spawnDetached = [](const std::vector<std::string>& argv) {
    vxp::SpawnOptions o;
    o.detach = true;
    return vxp::SpawnProcess(argv, o);
  };
  // The installation step stages into $DESTDIR through this.
  const char* staging = getenv("WATTLORE_SYSTEMD_ROOT");
  if (staging && staging[0] == '/') {
    std::string root = staging;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    env.stagingRoot = root;
    env.unitFolder = root + "/etc/systemd/system";
    env.systemdRunning = [] { return false; };
    env.run = [root](const std::vector<std::string>& argv) { return RunStaged(root, argv); };
  }
  return env;
}

void CVxSysSrv::SetEnvironment(const Environment& env) {
  std::lock_guard<std::mutex> g(gEnvLock);
  Env() = env;
}

CVxSysSrv* CVxSysSrv::Current() {
  std::lock_guard<std::mutex> g(gCurrentLock);
  return gCurrent;
}

CVxSysSrv::CVxSysSrv(const char* serviceName, const char* program)
    : m_szServiceName(std::string(serviceName ? serviceName : "").substr(0, kMaxServiceName)),
      m_szProgram(program && *program ? vxp::NormalizePath(program) : vxp::ExecutablePath()) {
  std::lock_guard<std::mutex> g(gCurrentLock);
  gCurrent = this;
  m_bInstance = true;
}

CVxSysSrv::~CVxSysSrv() {
  ServiceStop();
  if (m_dispatcher.joinable()) m_dispatcher.join();
  if (m_wakeFd >= 0) {
    uint64_t one = 1;
    ssize_t w = write(m_wakeFd, &one, sizeof one);
    (void)w;
  }
  if (m_signals.joinable()) m_signals.join();
  if (m_signalFd >= 0) close(m_signalFd);
  if (m_wakeFd >= 0) close(m_wakeFd);
  // Only now has the program done its work: a stop request waiting on the lock may go on.
  if (m_pidFd >= 0) {
    unlink(m_pidPath.c_str());
    close(m_pidFd);
  }
  std::lock_guard<std::mutex> g(gCurrentLock);
  if (gCurrent == this) gCurrent = nullptr;
  m_bInstance = false;
}

int CVxSysSrv::InitInstance() { return InitInstance(ReadCmdline()); }

int CVxSysSrv::InitInstance(const std::vector<std::string>& args) {
  if (args.size() < 2) return 1;
  const std::string& verb = args[1];
  auto has = [&](const char* word) { return verb.find(word) != std::string::npos; };
  m_nExitCode = 0;
  auto done = [this](int ok) {
    m_nExitCode = ok ? 0 : 1;
    return 0;
  };
  if (has("install")) return done(InstallService());
  if (has("start")) return done(StartSysService());
  // Ends the program: going on would start a second instance in the console.
  if (has("stop")) return done(StopSysService());
  if (has("remove")) return done(RemoveServices());
  if (has("help") || has("?")) {
    Print("Parm Help:\n");
    Print("install: Install service\n");
    Print("remove:  remove service\n");
    Print("start:   start service\n");
    Print("stop:    stop service\n");
    return 0;
  }
  if (has("service")) {
    // SIGTERM and SIGINT become the stop control. They are blocked before the host
    // starts its threads, which inherit the mask, and read from a signalfd.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_signalFd = signalfd(-1, &set, SFD_CLOEXEC);
    m_wakeFd = eventfd(0, EFD_CLOEXEC);
    if (m_signalFd >= 0 && m_wakeFd >= 0) m_signals = std::thread([this] { SignalLoop(); });
    m_dispatcher = std::thread([this] { Thread(this); });
    return 1;
  }
  return 1;
}

void CVxSysSrv::SetStopCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> g(m_lock);
  m_stopCallback = std::move(callback);
}

void CVxSysSrv::SignalLoop() {
  pollfd fds[2] = {{m_signalFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
  for (;;) {
    int n = poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (fds[1].revents & POLLIN)) return;
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info {};
      if (read(m_signalFd, &info, sizeof info) != sizeof info) continue;
      std::function<void()> cb;
      bool first;
      {
        std::lock_guard<std::mutex> g(m_lock);
        cb = m_stopCallback;
        first = !m_bStopControlled;
        m_bStopControlled = true;
      }
      if (first) ServiceCtrl(SERVICE_CONTROL_STOP);
      if (cb) {
        // A repeat goes to the host too: killing it here would skip its clean-up.
        cb();
      } else {
        // No host stop: end as the signal would have.
        signal(static_cast<int>(info.ssi_signo), SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, static_cast<int>(info.ssi_signo));
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        raise(static_cast<int>(info.ssi_signo));
      }
    }
  }
}

std::string CVxSysSrv::UnitPath() const { return UnitFile(m_szServiceName); }

std::string CVxSysSrv::PidFilePath() const {
  std::string run = vxp::RunFolder();
  return run.empty() ? std::string() : run + m_szServiceName + ".pid";
}

std::string CVxSysSrv::UnitText(const Unit& unit) {
  std::string folder = Installed(vxp::ProgramFolder());
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return "[Unit]\n"
         "Description=" + unit.name + "\n"
         "After=network-online.target mariadb.service\n"
         "\n"
         "[Service]\n"
         "Type=simple\n"
         "ExecStart=" + unit.execStart + "\n"
         "WorkingDirectory=" + folder + "\n" +
         (unit.restartOnFailure ? "Restart=on-failure\n" : "") +
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

std::string CVxSysSrv::UnitFilePath(const std::string& name) { return UnitFile(name); }

int CVxSysSrv::InstallUnit(const Unit& unit) {
  // A line break or NUL would add directives of the caller's choosing to the unit.
  if (!ValidUnitName(unit.name) || unit.execStart.empty() ||
      unit.execStart.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    InitWatch(kModule, 400);
    Watch("InstallService: the unit name or command line cannot be written into a unit\n");
    errno = EINVAL;
    return 0;
  }
  Environment env = CurrentEnv();
  std::string path = UnitFile(unit.name);
  std::string tmp = path + ".tmp";
  {
    errno = 0;
    std::ofstream f(tmp, std::ios::trunc);
    f << UnitText(unit);
    f.flush();
    if (!f.good()) {
      int err = errno;
      unlink(tmp.c_str());
      InitWatch(kModule, 400);
      Watch("InstallService: cannot write %s\n", path.c_str());
      errno = err;
      return 0;
    }
  }
  chmod(tmp.c_str(), 0644);
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    unlink(tmp.c_str());
    errno = err;
    return 0;
  }
  env.run({"systemctl", "daemon-reload"});
  vxp::RunResult r = env.run({"systemctl", "enable", unit.name + ".service"});
  if (r.exitCode != 0) {
    InitWatch(kModule, 300);
    Watch("InstallService: systemctl enable failed (%d)\n", r.exitCode);
    errno = 0;
    return 0;
  }
  return 1;
}

int CVxSysSrv::RemoveUnit(const std::string& name) {
  if (!ValidUnitName(name)) {
    errno = EINVAL;
    return 0;
  }
  Environment env = CurrentEnv();
  std::string unit = name + ".service";
  if (Running(ActiveState(name).value_or("")) && env.run({"systemctl", "stop", "--no-block", unit}).exitCode == 0)
    WaitUnitStopped(name, false);
  env.run({"systemctl", "disable", unit});
  bool deleted = unlink(UnitFile(name).c_str()) == 0;
  int err = errno;
  env.run({"systemctl", "daemon-reload"});
  if (deleted) return 1;
  errno = err;
  return 0;
}

CVxSysSrv::Unit CVxSysSrv::ServiceUnit() const {
  std::string quoted;
  for (char c : Installed(m_szProgram)) {
    if (c == '%') quoted += '%';  // systemd specifier escape
    quoted += c;
  }
  return {m_szServiceName, "\"" + quoted + "\"  -service", true};
}

std::string CVxSysSrv::UnitText() const { return UnitText(ServiceUnit()); }

int CVxSysSrv::InstallService() {
  if (m_szProgram.empty()) {
    Print("Unable to get appname\n");
    return 0;
  }
  if (m_szProgram.find_first_of("\"\n\\") != std::string::npos) {
    InitWatch(kModule, 400);
    Watch("InstallService: the program path cannot be written into a unit\n");
    return 0;
  }
  return InstallUnit(ServiceUnit());
}

int CVxSysSrv::StartSysService() {
  Environment env = CurrentEnv();
  if (!env.systemdRunning || !env.systemdRunning()) {
    // No service manager: run the named program detached in its service mode.
    if (m_szProgram.empty() || !env.spawnDetached || env.spawnDetached({m_szProgram, "-service"}) <= 0) {
      Reason("cannot start " + (m_szProgram.empty() ? m_szServiceName : m_szProgram) + ": " + std::strerror(errno));
      return 0;
    }
    Print("Start Service Successed\n");
    return 1;
  }
  vxp::RunResult r = env.run({"systemctl", "start", "--no-block", m_szServiceName + ".service"});
  if (r.exitCode == -1) {
    Print("OpenSCManager failed.\n");
    return 0;
  }
  if (r.exitCode != 0) {
    Reason("systemctl start " + m_szServiceName + ".service: " + Trimmed(r.output));
    return 0;
  }
  Print("Start Service Successed\n");
  return 1;
}

// Without systemd the running service holds a lock on its pid file until it has ended.
int CVxSysSrv::StopByPidFile() {
  std::string pidPath = PidFilePath();
  int fd = pidPath.empty() ? -1 : open(pidPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  bool running = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
  char buf[32] = {};
  pid_t pid = 0;
  if (running && pread(fd, buf, sizeof buf - 1, 0) > 0) pid = static_cast<pid_t>(std::atoi(buf));
  std::string failure;
  if (!running)
    failure = m_szServiceName + " is not running";
  else if (pid <= 0)
    failure = "the pid file " + pidPath + " names no process";
  else if (kill(pid, SIGTERM) != 0)
    failure = "cannot signal " + m_szServiceName + " (pid " + std::to_string(pid) + "): " + std::strerror(errno);
  if (!failure.empty()) {
    if (fd >= 0) close(fd);
    Print("OpenService failed.\n");
    Reason(failure);
    return 0;
  }
  Print("Stopping JexService.");
  bool stopped = WaitWhileStopping([&] { return flock(fd, LOCK_EX | LOCK_NB) != 0; }, true);
  close(fd);
  Print(stopped ? "\nJexService stopped.\n" : "\nFailed to stop JexService.\n");
  if (!stopped) Reason(m_szServiceName + " (pid " + std::to_string(pid) + ") is still running");
  return stopped ? 1 : 0;
}

int CVxSysSrv::StopSysService() {
  Environment env = CurrentEnv();
  if (env.systemdRunning && env.systemdRunning()) {
    std::optional<std::string> state = ActiveState(m_szServiceName);
    if (!state) {
      Print("OpenSCManager failed.\n");
      Reason("systemctl cannot be run");
      return 0;
    }
    // A unit that is not active may still be a service started by hand.
    if (Running(*state)) {
      const std::string unit = m_szServiceName + ".service";
      vxp::RunResult r = env.run({"systemctl", "stop", "--no-block", unit});
      if (r.exitCode == -1) {
        Print("OpenSCManager failed.\n");
        return 0;
      }
      if (r.exitCode != 0) {
        Print("OpenService failed.\n");
        Reason("systemctl stop " + unit + ": " + Trimmed(r.output));
        return 0;
      }
      Print("Stopping JexService.");
      bool stopped = WaitUnitStopped(m_szServiceName, true);
      std::string now = ActiveState(m_szServiceName).value_or("");
      stopped = stopped && (now == "inactive" || now == "failed");
      Print(stopped ? "\nJexService stopped.\n" : "\nFailed to stop JexService.\n");
      if (!stopped) Reason(unit + " is still " + now);
      return stopped ? 1 : 0;
    }
  }
  return StopByPidFile();
}

int CVxSysSrv::RemoveServices() { return RemoveUnit(m_szServiceName); }

int CVxSysSrv::ReportStatusToSCMgr(DWORD state, DWORD exitCode, DWORD waitHint) {
  std::lock_guard<std::mutex> g(m_lock);
  m_ssStatus.dwCurrentState = state;
  m_ssStatus.dwWin32ExitCode = exitCode;
  m_ssStatus.dwWaitHint = waitHint;
  m_ssStatus.dwControlsAccepted = state == SERVICE_START_PENDING ? 0u : static_cast<DWORD>(SERVICE_ACCEPT_STOP);
  m_ssStatus.dwCheckPoint = (state == SERVICE_RUNNING || state == SERVICE_STOPPED) ? 0 : gCheckPoint++;
  return 1;
}

SERVICE_STATUS CVxSysSrv::Status() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_ssStatus;
}

void CVxSysSrv::ServiceMain(int, char**) {
  CVxSysSrv* self = Current();
  if (!self) return;
  if (!self->ReportStatusToSCMgr(SERVICE_START_PENDING, 0, 3000)) {
    self->ReportStatusToSCMgr(SERVICE_STOPPED, 0, 0);
    return;
  }
  self->ServiceStart();
}

int CVxSysSrv::ServiceStart() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_bStopEvent = true;
  }
  // The pid file's lock tells a stop request without systemd that we run.
  std::string pidPath = PidFilePath();
  if (!pidPath.empty() && m_pidFd < 0) {
    m_pidPath = pidPath;
    m_pidFd = open(pidPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0640);
    if (m_pidFd >= 0 && flock(m_pidFd, LOCK_EX | LOCK_NB) == 0) {
      std::string pid = std::to_string(getpid()) + "\n";
      if (ftruncate(m_pidFd, 0) == 0 && pwrite(m_pidFd, pid.data(), pid.size(), 0) < 0) {
      }
    } else if (m_pidFd >= 0) {
      close(m_pidFd);
      m_pidFd = -1;
    }
  }
  if (!ReportStatusToSCMgr(SERVICE_RUNNING, 0, 0)) return 0;
  {
    std::unique_lock<std::mutex> g(m_lock);
    m_stopCv.wait(g, [this] { return m_bStop; });
  }
  ReportStatusToSCMgr(SERVICE_STOPPED, 0, 0);
  return 1;
}

void CVxSysSrv::ServiceCtrl(DWORD control) {
  CVxSysSrv* self = Current();
  if (!self) return;
  switch (control) {
    case SERVICE_CONTROL_STOP:
      self->ReportStatusToSCMgr(SERVICE_STOP_PENDING, 0, 0);
      self->ServiceStop();
      break;
    case SERVICE_CONTROL_PAUSE:
      self->ReportStatusToSCMgr(SERVICE_PAUSE_PENDING, 0, 0);
      break;
    case SERVICE_CONTROL_CONTINUE:
      self->ReportStatusToSCMgr(SERVICE_CONTINUE_PENDING, 0, 0);
      break;
    case SERVICE_CONTROL_INTERROGATE: {
      SERVICE_STATUS s = self->Status();
      self->ReportStatusToSCMgr(s.dwCurrentState, s.dwWin32ExitCode, s.dwWaitHint);
      break;
    }
    default:
      break;
  }
}

void CVxSysSrv::ServiceStop() {
  std::lock_guard<std::mutex> g(m_lock);
  m_bStop = true;
  m_stopCv.notify_all();
}

unsigned CVxSysSrv::Thread(void*) {
  ServiceMain(0, nullptr);
  return 0;
}

// ---- CVxFileVersion ----------------------------------------------------------------

namespace {

constexpr const char* kSectionName = ".wattlore_version";
constexpr size_t kMaxRecord = 4096;

bool ReadAt(int fd, uint64_t offset, void* out, size_t size) {
  return pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// The version section of an ELF64 file, read with every offset checked.
bool ReadVersionSection(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = false;
  Elf64_Ehdr eh {};
  if (fstat(fd, &st) == 0 && ReadAt(fd, 0, &eh, sizeof eh) && memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 &&
      eh.e_ident[EI_CLASS] == ELFCLASS64 && eh.e_shentsize == sizeof(Elf64_Shdr) && eh.e_shnum > 0 &&
      eh.e_shnum < 4096 && eh.e_shstrndx < eh.e_shnum) {
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    std::vector<Elf64_Shdr> sh(eh.e_shnum);
    if (eh.e_shoff <= size && sh.size() * sizeof(Elf64_Shdr) <= size - eh.e_shoff &&
        ReadAt(fd, eh.e_shoff, sh.data(), sh.size() * sizeof(Elf64_Shdr))) {
      const Elf64_Shdr& strs = sh[eh.e_shstrndx];
      std::string names(std::min<uint64_t>(strs.sh_size, 1 << 20), '\0');
      if (strs.sh_offset <= size && names.size() <= size - strs.sh_offset &&
          ReadAt(fd, strs.sh_offset, names.data(), names.size())) {
        for (const Elf64_Shdr& s : sh) {
          if (s.sh_name >= names.size() || strcmp(names.c_str() + s.sh_name, kSectionName) != 0) continue;
          if (s.sh_type == SHT_NOBITS || s.sh_size > kMaxRecord || s.sh_offset > size ||
              s.sh_size > size - s.sh_offset)
            break;
          out.assign(s.sh_size, '\0');
          ok = ReadAt(fd, s.sh_offset, out.data(), out.size());
          break;
        }
      }
    }
  }
  close(fd);
  return ok;
}

}  // namespace

int CVxFileVersion::Open(const char* path) {
  m_bOpened = true;
  m_values.clear();
  std::string file = path ? vxp::NormalizePath(path) : std::string("/proc/self/exe");
  std::string record;
  if (!ReadVersionSection(file, record)) return 0;
  // "WLVER1", then "key=value" texts, each NUL-ended, up to an empty text.
  size_t pos = 0;
  auto next = [&](std::string& text) {
    size_t end = record.find('\0', pos);
    if (end == std::string::npos) return false;
    text = record.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  std::string text;
  if (!next(text) || text != "WLVER1") return 0;
  while (next(text) && !text.empty()) {
    size_t eq = text.find('=');
    if (eq != std::string::npos) m_values.emplace_back(text.substr(0, eq), text.substr(eq + 1));
  }
  return 1;
}

const char* CVxFileVersion::Get(const char* key, bool version) {
  if (!m_bOpened) Open(nullptr);
  m_szResult.clear();
  for (const auto& [k, v] : m_values) {
    if (k != key) continue;
    if (!version) {
      m_szResult = v;
      break;
    }
    // Four 16-bit parts, as the fixed version record holds them.
    unsigned p[4] = {0, 0, 0, 0};
    int n = std::sscanf(v.c_str(), "%u.%u.%u.%u", &p[0], &p[1], &p[2], &p[3]);
    if (n < 1) break;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", p[0] & 0xFFFF, p[1] & 0xFFFF, p[2] & 0xFFFF, p[3] & 0xFFFF);
    m_szResult = buf;
    break;
  }
  return m_szResult.c_str();
}

const char* CVxFileVersion::GetProductName() { return Get("ProductName", false); }
const char* CVxFileVersion::GetLegalCopyright() { return Get("LegalCopyright", false); }
const char* CVxFileVersion::GetFileVersion() { return Get("FileVersion", true); }
const char* CVxFileVersion::GetProductVersion() { return Get("ProductVersion", true); }
