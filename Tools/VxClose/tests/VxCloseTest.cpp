// The closer on a private Xvfb display, once without a window manager and once under
// openbox, against small Xlib clients in child processes that close, prompt or refuse.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool) come after the test framework's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VxClose.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/XvfbDisplay.h"

namespace {

using namespace std::chrono_literals;

enum class Behaviour {
  Closes,          // goes at the close request
  Saves,           // asks for a file name as often as `prompts`, saves each, then goes
  KeepsPrompting,  // shows a prompt that nothing closes
  EndsTheServer,   // kills the X server instead: the display is lost
  Ignores,         // takes no notice of the close request
};

struct Plan {
  std::string title;  // empty: no title
  Behaviour behaviour = Behaviour::Closes;
  int prompts = 1;
  uid_t uid = 0;  // 0: the test's own user
  bool iconic = false;
  pid_t server = -1;  // EndsTheServer: the server's pid
  long claimedPid = 0;   // _NET_WM_PID: 0 its own, -1 none
  std::string host{};    // WM_CLIENT_MACHINE: empty this host
  int windows = 1;       // more than one: titled "<title> 0", "<title> 1"... bottom up
};

bool WaitViewable(Display* d, Window w) {
  for (int i = 0; i < 2000; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return true;
    usleep(5000);
  }
  return false;
}

bool WaitIconic(Display* d, Window w) {
  Atom wmState = XInternAtom(d, "WM_STATE", False);
  for (int i = 0; i < 2000; ++i) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    bool iconic = XGetWindowProperty(d, w, wmState, 0, 2, False, wmState, &type, &format, &n, &after, &data) ==
                      Success && data && n >= 1 && *reinterpret_cast<long*>(data) == IconicState;
    if (data) XFree(data);
    if (iconic) return true;
    usleep(5000);
  }
  return false;
}

Window MakeWindow(Display* d, const std::string& title, Window owner, bool iconic, long claimedPid = 0,
                  const std::string& claimedHost = "") {
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 20, owner ? 240 : 320, owner ? 100 : 200, 0, 0, 0xFFFFFF);
  if (!title.empty()) {
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XStoreName(d, w, title.c_str());
  }
  Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, w, &del, 1);
  long pid = claimedPid ? claimedPid : getpid();
  if (pid > 0)
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
  char host[256] = {};
  if (claimedHost.empty())
    gethostname(host, sizeof host - 1);
  else
    snprintf(host, sizeof host, "%s", claimedHost.c_str());
  XChangeProperty(d, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace, reinterpret_cast<unsigned char*>(host),
                  static_cast<int>(strlen(host)));
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = iconic ? IconicState : NormalState;
  XSetWMHints(d, w, &hints);
  if (owner) XSetTransientForHint(d, w, owner);
  XSelectInput(d, w, KeyPressMask | StructureNotifyMask);
  XMapWindow(d, w);
  XSync(d, False);
  return w;
}

// The character a key gives, as UTF-8: Latin-1 keysyms are their code points, the
// others are offset.
std::string Utf8(KeySym sym) {
  unsigned long cp = sym >= 0x1000000 ? sym - 0x1000000 : (sym >= 0x20 && sym <= 0xFF && sym != 0x7F) ? sym : 0;
  std::string out;
  if (cp == 0) return out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The client's life: its window, and what it does when asked to close. Returns its
// exit code.
int RunClient(const std::string& display, const Plan& plan, int ready) {
  if (plan.uid != 0) {
    if (setgid(plan.uid) != 0 || setuid(plan.uid) != 0) return 3;
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a change of user clears it
  }
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 2;
  Window w = None;
  for (int i = 0; i < plan.windows; ++i) {
    std::string title = plan.windows > 1 ? plan.title + " " + std::to_string(i) : plan.title;
    w = MakeWindow(d, title, None, plan.iconic, plan.claimedPid, plan.host);
    if (!(plan.iconic ? WaitIconic(d, w) : WaitViewable(d, w))) return 4;
  }
  int open = plan.windows;
  if (write(ready, "1", 1) != 1) return 5;
  Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False), del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  Window popup = None;
  std::string typed;
  int prompts = plan.prompts;
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MappingNotify) {
      XRefreshKeyboardMapping(&e.xmapping);
    } else if (e.type == ClientMessage && e.xclient.message_type == protocols &&
               static_cast<Atom>(e.xclient.data.l[0]) == del) {
      if (plan.behaviour == Behaviour::Closes) {
        if (--open == 0) return 0;
        XDestroyWindow(d, e.xclient.window);
        XSync(d, False);
        continue;
      }
      if (plan.behaviour == Behaviour::Ignores) continue;
      if (plan.behaviour == Behaviour::EndsTheServer) {
        kill(plan.server, SIGKILL);
        return 0;
      }
      if (popup == None) {
        popup = MakeWindow(d, "Save As", w, false);
        if (!WaitViewable(d, popup)) return 6;
      }
    } else if (e.type == KeyPress && e.xkey.window == popup && plan.behaviour == Behaviour::Saves) {
      char text[16] = {};
      KeySym sym = NoSymbol;
      XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
      if ((e.xkey.state & ControlMask) && sym == XK_a) {
        typed.clear();
      } else if (sym == XK_Return) {
        if (typed.empty()) continue;  // Enter alone does not close a save prompt
        std::ofstream(typed) << "document " << prompts << "\n";
        typed.clear();
        if (--prompts == 0) return 0;
        // The next prompt is up before this one goes, as a real program's would be.
        Window next = MakeWindow(d, "Save As", w, false);
        if (!WaitViewable(d, next)) return 6;
        XDestroyWindow(d, popup);
        XSync(d, False);
        popup = next;
      } else if (!(e.xkey.state & ControlMask)) {
        typed += Utf8(sym);
      }
    }
  }
}

class Client {
 public:
  Client(const std::string& display, const Plan& plan) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = wtest::ForkChild([&] {
      close(fds[0]);
      return RunClient(display, plan, fds[1]);
    });
    close(fds[1]);
    char c = 0;
    pollfd p{fds[0], POLLIN, 0};
    ready_ = poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1;
    close(fds[0]);
  }
  ~Client() {
    if (!exit_) {
      kill(pid_, SIGKILL);
      wtest::WaitChild(pid_);
    }
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Ready() const { return ready_; }
  // Its exit code or 128 + signal once it has ended; nothing while it runs.
  std::optional<int> Ended(std::chrono::milliseconds wait = 10s) {
    if (exit_) return exit_;
    int rc = -1;
    bool ended = wtest::WaitFor(
        [&] {
          int status = 0;
          if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
          rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return true;
        },
        wait);
    if (ended) exit_ = rc;
    return exit_;
  }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
  std::optional<int> exit_;
};

class WindowManager {
 public:
  explicit WindowManager(const std::string& display) {
    pid_ = wtest::ForkChild([&] {
      int null = open("/dev/null", O_RDWR);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      setenv("DISPLAY", display.c_str(), 1);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      return 127;
    });
    // Ready once it manages windows: a map request made early in its start-up can go
    // unanswered, so the probe window is mapped again until it carries WM_STATE.
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return;
    Atom selection = XInternAtom(d, "WM_S0", False), wmState = XInternAtom(d, "WM_STATE", False);
    Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    for (int i = 0; i < 100 && !ready_; ++i) {
      if (XGetSelectionOwner(d, selection) != None) {
        XUnmapWindow(d, probe);
        XMapWindow(d, probe);
        XSync(d, False);
      }
      ready_ = wtest::WaitFor(
          [&] {
            Atom type;
            int format;
            unsigned long n = 0, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(d, probe, wmState, 0, 2, False, wmState, &type, &format, &n, &after, &data);
            bool managed = data && n >= 1 && *reinterpret_cast<long*>(data) == NormalState;
            if (data) XFree(data);
            return managed;
          },
          200ms);
    }
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
  }
  ~WindowManager() {
    kill(pid_, SIGTERM);
    wtest::WaitChild(pid_, 10s);
  }
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Restores an environment variable at the end of the test.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

vxclose::Times Quick() {
  vxclose::Times t;
  t.closeWait = 5s;  // ends early when the window goes or prompts
  t.enterWait = 100ms;
  t.raiseInterval = 200ms;
  t.passWait = 500ms;
  t.typeWait = 20ms;
  return t;
}

class CloserTest : public wtest::ProgramFolderTest {
 protected:
  std::string Record() const { return folder_.File("CLOSEAPP.ini"); }
  std::string Value(const std::string& section, const std::string& key) const {
    return vxp::ini::ReadString(Record(), section, key, "(missing)");
  }
  void ExpectEmptyDesktop() {
    EXPECT_EQ(vxp::ini::Sections(Record()), (std::vector<std::string>{"Main", "CloseOK"}));
    EXPECT_EQ(vxp::ini::Keys(Record(), "Main"), (std::vector<std::string>{"AppNumber", "ShowMsg"}));
    EXPECT_EQ(Value("Main", "AppNumber"), "0");
    EXPECT_EQ(Value("Main", "ShowMsg"), "1");
    EXPECT_EQ(Value("CloseOK", "CloseOK"), "1");
  }
};

TEST_F(CloserTest, WithoutAnXDisplayTheDesktopIsEmpty) {
  struct Case {
    const char* what;
    const char* display;
  } cases[] = {
      {"DISPLAY unset", nullptr},
      {"display refused", "unix:/nonexistent/wattlore-no-x:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.WriteFile("CLOSEAPP.ini", "[Old]\r\nApp0=stale\r\n");
    EnvVar display("DISPLAY", c.display);
    VxCloseApp();
    ExpectEmptyDesktop();
  }
}

class DesktopTest : public CloserTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<wtest::XvfbDisplay>();
    display_ = std::make_unique<EnvVar>("DISPLAY", xvfb_->Name().c_str());
    tmp_ = folder_.Path() + "tmp/";
    mkdir(tmp_.c_str(), 0777);
    chmod(tmp_.c_str(), 0777);  // clients of another user save here too
    tmpdir_ = std::make_unique<EnvVar>("TMPDIR", tmp_.c_str());
    if (GetParam()) {
      wm_ = std::make_unique<WindowManager>(xvfb_->Name());
      ASSERT_TRUE(wm_->Ready()) << "openbox did not start (package openbox)";
    }
  }
  void TearDown() override {
    clients_.clear();
    wm_.reset();
    xvfb_.reset();
  }
  Client& Start(const Plan& plan) {
    clients_.push_back(std::make_unique<Client>(xvfb_->Name(), plan));
    EXPECT_TRUE(clients_.back()->Ready()) << plan.title;
    return *clients_.back();
  }
  // The files saved for a title, with what each holds.
  std::vector<std::string> SavedFiles(const std::string& section, const std::string& folder) {
    std::vector<std::string> contents;
    int n = vxp::ini::ReadInt(Record(), section, "FileNumber", -1);
    for (int i = 0; i < n; ++i) {
      std::string path = Value(section, "File" + std::to_string(i));
      EXPECT_EQ(path.rfind(folder, 0), 0u) << path;
      // A stamp, and a number when two saves fall in one second.
      std::string name = path.substr(std::min(path.size(), folder.size()));
      EXPECT_TRUE(name.size() == 18 || (name.size() == 20 && name[14] == '-')) << path;
      contents.push_back(wtest::ReadWholeFile(path));
    }
    return contents;
  }

  std::unique_ptr<wtest::XvfbDisplay> xvfb_;
  std::unique_ptr<EnvVar> display_, tmpdir_;
  std::unique_ptr<WindowManager> wm_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::string tmp_;
};

TEST_P(DesktopTest, NoWindowGivesAnEmptyRecord) {
  vxclose::CloseApps(Quick());
  ExpectEmptyDesktop();
}

TEST_P(DesktopTest, AWindowThatClosesAtOnceIsRecordedWithoutFiles) {
  Client& untitled = Start({"", Behaviour::Closes});
  Client& editor = Start({"Editor", Behaviour::Closes});
  vxclose::CloseApps(Quick());
  EXPECT_EQ(editor.Ended(), 0);
  // The untitled window was never asked to close.
  EXPECT_EQ(untitled.Ended(0ms), std::nullopt);
  EXPECT_EQ(vxp::ini::Sections(Record()), (std::vector<std::string>{"Main", "Editor", "CloseOK"}));
  EXPECT_EQ(vxp::ini::Keys(Record(), "Main"), (std::vector<std::string>{"AppNumber", "ShowMsg", "App0"}));
  EXPECT_EQ(vxp::ini::Keys(Record(), "Editor"), (std::vector<std::string>{"Title", "FileNumber"}));
  EXPECT_EQ(Value("Main", "AppNumber"), "1");
  EXPECT_EQ(Value("Main", "App0"), "Editor");
  EXPECT_EQ(Value("Editor", "Title"), "Editor");
  EXPECT_EQ(Value("Editor", "FileNumber"), "0");
  EXPECT_EQ(Value("CloseOK", "CloseOK"), "1");
}

TEST_P(DesktopTest, FiftyWindowsAreTakenAndTheLowestAreLeft) {
  Plan many{"Window", Behaviour::Closes};
  many.windows = 53;
  Client& client = Start(many);
  vxclose::CloseApps(Quick());
  // The three lowest windows keep their program running.
  EXPECT_EQ(client.Ended(0ms), std::nullopt);
  EXPECT_EQ(Value("Main", "AppNumber"), "50");
  EXPECT_EQ(Value("Main", "App0"), "Window 52");
  EXPECT_EQ(Value("Main", "App49"), "Window 3");
  EXPECT_EQ(Value("Main", "App50"), "(missing)");
}

TEST_P(DesktopTest, AWindowThatIgnoresTheRequestWithoutAPromptIsLeftAlone) {
  Client& deaf = Start({"Deaf", Behaviour::Ignores});
  Client& after = Start({"After", Behaviour::Closes});
  vxclose::Times t = Quick();
  t.closeWait = 200ms;  // it never answers, so the wait only sets how long this takes
  vxclose::CloseApps(t);
  EXPECT_EQ(after.Ended(), 0);
  EXPECT_EQ(deaf.Ended(0ms), std::nullopt);
  EXPECT_EQ(Value("Main", "AppNumber"), "2");
  EXPECT_EQ(Value("Main", "App1"), "Deaf");
  EXPECT_EQ(Value("Deaf", "FileNumber"), "0");
}

TEST_P(DesktopTest, WindowsAreTakenTopFirstAndAMinimisedOneToo) {
  // Only a window manager minimises; without one the middle window is an ordinary one.
  const bool wm = GetParam();
  Client& lower = Start({"Lower", Behaviour::Closes});
  Client& middle = Start({"Middle", Behaviour::Closes, 1, 0, wm});
  Client& upper = Start({"Upper", Behaviour::Closes});
  vxclose::CloseApps(Quick());
  for (Client* c : {&lower, &middle, &upper}) EXPECT_EQ(c->Ended(), 0);
  EXPECT_EQ(Value("Main", "App0"), "Upper");
  EXPECT_EQ(Value("Main", "App1"), "Middle");
  EXPECT_EQ(Value("Main", "App2"), "Lower");
  EXPECT_EQ(Value("Main", "AppNumber"), "3");
}

TEST_P(DesktopTest, SavePromptsGetAFileNameInTheTemporaryFolder) {
  struct Case {
    const char* title;
    int prompts;
    const char* folder;  // below the test's temporary folder
  } cases[] = {{"Notes", 1, ""}, {"Ledger", 2, ""}, {"Sketch", 1, "Entwürfe 临时/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string folder = tmp_ + c.folder;
    std::filesystem::create_directories(folder);
    EnvVar tmpdir("TMPDIR", folder.c_str());
    Client& client = Start({c.title, Behaviour::Saves, c.prompts});
    vxclose::CloseApps(Quick());
    EXPECT_EQ(client.Ended(), 0);
    EXPECT_EQ(Value("Main", "App0"), c.title);
    EXPECT_EQ(Value(c.title, "FileNumber"), std::to_string(c.prompts));
    std::vector<std::string> expected;
    for (int i = c.prompts; i > 0; --i) expected.push_back("document " + std::to_string(i) + "\n");
    // Each prompt saved its document under its own name.
    EXPECT_EQ(SavedFiles(c.title, folder), expected);
  }
}

TEST_P(DesktopTest, AWindowThatKeepsPromptingIsEndedAtPassThirtyWhenItIsOurs) {
  struct Case {
    Plan plan;
    bool ended;
  } cases[] = {
      {{"Stuck", Behaviour::KeepsPrompting}, true},
      {{"Another user", Behaviour::KeepsPrompting, 1, 65534}, false},
      {{"Claims the caller", Behaviour::KeepsPrompting, 1, 0, false, -1, getpid()}, false},
      {{"Another host", Behaviour::KeepsPrompting, 1, 0, false, -1, 0, "elsewhere.example"}, false},
      {{"No pid", Behaviour::KeepsPrompting, 1, 0, false, -1, -1}, false},
  };
  std::vector<Client*> clients;
  for (const Case& c : cases) {
    // Only root can start a client of another user; for anyone else the row stays out.
    if (c.plan.uid != 0 && geteuid() != 0) {
      clients.push_back(nullptr);
      continue;
    }
    clients.push_back(&Start(c.plan));
  }
  vxclose::Times t = Quick();
  // The prompts never go, so the waits only set how long this takes.
  t.enterWait = 5ms;
  t.passWait = 5ms;
  vxclose::CloseApps(t);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].plan.title);
    if (!clients[i]) continue;
    EXPECT_EQ(clients[i]->Ended(cases[i].ended ? 10s : 0ms), cases[i].ended ? std::optional<int>(128 + SIGKILL)
                                                                            : std::nullopt);
    // One file name typed in each pass, up to the last one.
    EXPECT_EQ(Value(cases[i].plan.title, "FileNumber"), "30");
  }
  EXPECT_EQ(Value("Main", "AppNumber"), std::to_string(std::count(clients.begin(), clients.end(), nullptr) ? 4 : 5));
  EXPECT_EQ(Value("CloseOK", "CloseOK"), "1");
}

TEST_P(DesktopTest, TitlesCannotBreakTheRecord) {
  std::string chinese;
  for (int i = 0; i < 30; ++i) chinese += "不间断电源";  // 150 characters
  Client& odd = Start({"Report [draft]\nv2", Behaviour::Closes});
  Client& longer = Start({chinese, Behaviour::Closes});
  vxclose::CloseApps(Quick());
  EXPECT_EQ(odd.Ended(), 0);
  EXPECT_EQ(longer.Ended(), 0);
  std::string longSection = chinese;  // read in full up to 255 characters
  std::string recorded;
  for (int i = 0; i < 9; ++i) recorded += "不间断电源";
  recorded += "不间断电";  // 49 characters
  EXPECT_EQ(vxp::ini::Sections(Record()),
            (std::vector<std::string>{"Main", longSection, "Report _draft__v2", "CloseOK"}));
  EXPECT_EQ(Value("Main", "App0"), longSection);
  EXPECT_EQ(Value(longSection, "Title"), recorded);
  EXPECT_EQ(Value("Main", "App1"), "Report [draft] v2");
  EXPECT_EQ(Value("Report _draft__v2", "Title"), "Report [draft] v2");
  EXPECT_EQ(Value("Report _draft__v2", "FileNumber"), "0");
  // Every line is a section or a key.
  for (const std::string& line : wtest::SplitLines(wtest::ReadWholeFile(Record()))) {
    std::string l = line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
    EXPECT_TRUE(l.empty() || (l.front() == '[' && l.back() == ']') || l.find('=') != std::string::npos) << l;
  }
}

TEST_P(DesktopTest, ALostDisplayEndsTheCallWithTheRecordClosed) {
  Client& lower = Start({"Lower", Behaviour::Closes});
  Client& ender = Start({"Ender", Behaviour::EndsTheServer, 1, 0, false, xvfb_->Pid()});
  vxclose::CloseApps(Quick());
  EXPECT_EQ(ender.Ended(), 0);
  EXPECT_EQ(Value("Main", "AppNumber"), "1");
  EXPECT_EQ(Value("Main", "App0"), "Ender");
  EXPECT_EQ(Value("Main", "App1"), "(missing)");
  EXPECT_EQ(Value("CloseOK", "CloseOK"), "1");
  // The lower window lost its server too, and was never asked to close.
  EXPECT_NE(lower.Ended(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Openbox" : "NoWindowManager";
                         });

}  // namespace
