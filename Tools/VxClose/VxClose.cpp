#include "VxClose.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "VxAPI.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Profile.h"

namespace vxclose {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kModule = "VxClose";
constexpr size_t kMaxWindows = 50;
constexpr size_t kRecordedTitle = 49;  // characters of the title as enumerated
constexpr size_t kReadTitle = 255;     // characters of the title when the window is dealt with

// The first `chars` characters of a UTF-8 text.
std::string Utf8Chars(const std::string& text, size_t chars) {
  size_t i = 0;
  for (size_t n = 0; i < text.size() && n < chars; ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

// ---- the record ------------------------------------------------------------------------

class Record {
 public:
  Record() : file_(vxp::ProgramFolder() + "CLOSEAPP.ini") {}

  void Start() {
    std::remove(file_.c_str());
    Write("Main", "AppNumber", "0");
    Write("Main", "ShowMsg", "1");
  }
  // The window's title as read now and as enumerated.
  void Title(const std::string& title, const std::string& recorded) {
    if (!files_.emplace(title, 0).second) return;
    Write("Main", "App" + std::to_string(titles_++), title);
    Write(Section(title), "Title", Value(recorded));
    Write(Section(title), "FileNumber", "0");
  }
  void File(const std::string& title, const std::string& recorded, const std::string& path) {
    int n = ++files_[title];
    Write(Section(title), "Title", Value(recorded));
    Write(Section(title), "File" + std::to_string(n - 1), path);
    Write(Section(title), "FileNumber", std::to_string(n));
  }
  void End() {
    Write("Main", "AppNumber", std::to_string(titles_));
    Write("Main", "ShowMsg", "1");
    Write("CloseOK", "CloseOK", "1");
  }

 private:
  // No title may open a section of its own or break a line of the file.
  static std::string Section(std::string title) {
    for (char& c : title)
      if (c == '[' || c == ']' || c == '\r' || c == '\n') c = '_';
    return title;
  }
  static std::string Value(std::string text) {
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    return text;
  }
  void Write(const std::string& section, const std::string& key, const std::string& value) {
    // The record is written as far as it goes; a failed write is not reported.
    vxp::ini::WriteString(file_, section, key, Value(value));
  }

  std::string file_;
  std::map<std::string, int> files_;  // file counter by title
  int titles_ = 0;
};

// ---- the display ---------------------------------------------------------------------

// Window calls fail when a window vanishes between two of them; that is expected here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Xlib's own handler ends the process on a lost display; this one returns, and the
// display's exit handler below marks the call's display as lost instead.
int ReturnOnIOError(Display*) { return 0; }
void DisplayLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

class Desktop {
 public:
  Desktop(Display* d, const Times& times) : d_(d), times_(times), root_(DefaultRootWindow(d)) {
    XSetIOErrorExitHandler(d_, DisplayLost, &lost_);
    for (auto& [name, atom] : atoms_) atom = XInternAtom(d_, name.c_str(), False);
    int ev, err, major, minor;
    xtest_ = XTestQueryExtension(d_, &ev, &err, &major, &minor);
    std::string wmSelection = "WM_S" + std::to_string(DefaultScreen(d_));
    wm_ = XGetSelectionOwner(d_, XInternAtom(d_, wmSelection.c_str(), False)) != None;
    ewmh_ = wm_ && Supported(A("_NET_ACTIVE_WINDOW"));
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    host_ = host;
  }

  ~Desktop() {
    KeySym none = NoSymbol;
    for (KeyCode code : lent_)
      if (!lost_) XChangeKeyboardMapping(d_, code, 1, &none, 1);
    if (!lost_) XSync(d_, False);
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  bool Lost() const { return lost_; }

  // Top-level client windows, top of the stacking order first, viewable or minimised.
  std::vector<Window> TopLevels() {
    std::vector<Window> result;
    Window rootRet, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d_, root_, &rootRet, &parent, &children, &n)) return result;
    for (unsigned i = n; i-- > 0;) {
      Window client = ClientOf(children[i]);
      if (client != None && (Viewable(client) || Iconic(client))) result.push_back(client);
    }
    if (children) XFree(children);
    return result;
  }

  std::string Title(Window w) {
    std::string title = Property(w, A("_NET_WM_NAME"), A("UTF8_STRING"));
    if (!title.empty()) return title;
    XTextProperty prop{};
    if (!XGetWMName(d_, w, &prop) || !prop.value) return {};
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(d_, &prop, &list, &count) >= Success && list && count > 0) title = list[0];
    if (list) XFreeStringList(list);
    XFree(prop.value);
    return title;
  }

  // Destroyed, or unmapped by its client.
  bool Gone(Window w) {
    XWindowAttributes a;
    if (lost_ || !XGetWindowAttributes(d_, w, &a)) return true;
    return a.map_state == IsUnmapped && !Iconic(w);
  }

  // The topmost viewable window that names `w` as the one it is transient for.
  Window PopupOf(Window w) {
    for (Window t : TopLevels()) {
      Window owner = None;
      if (t != w && Viewable(t) && XGetTransientForHint(d_, t, &owner) && owner == w) return t;
    }
    return None;
  }

  // A minimised window is restored maximised; then it becomes the active window.
  void Activate(Window w) {
    if (Iconic(w)) {
      XMapWindow(d_, w);
      if (wm_) {
        SendToRoot(w, A("_NET_WM_STATE"), {1, static_cast<long>(A("_NET_WM_STATE_MAXIMIZED_VERT")),
                                              static_cast<long>(A("_NET_WM_STATE_MAXIMIZED_HORZ")), 1});
      }
    }
    if (ewmh_) {
      // Source 2 (a pager): the user's own choice, which focus-stealing rules allow.
      SendToRoot(w, A("_NET_ACTIVE_WINDOW"), {2, CurrentTime, 0});
    } else {
      XRaiseWindow(d_, w);
      if (Viewable(w)) XSetInputFocus(d_, w, RevertToPointerRoot, CurrentTime);
    }
    XSync(d_, False);
  }

  bool Focused(Window w) {
    Window focus = None;
    int revert;
    XGetInputFocus(d_, &focus, &revert);
    return focus == w;
  }

  // Brings the pop-up forward (up to ten tries) so that keys reach it.
  void Raise(Window popup) {
    for (int i = 0; i < 10 && !lost_; ++i) {
      Activate(popup);
      if (WaitUntil(times_.raiseInterval, [&] { return Focused(popup) || Gone(popup); })) return;
    }
  }

  void Close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = A("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(A("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d_, w, False, NoEventMask, &e);
    XSync(d_, False);
  }

  void Key(KeySym sym, bool shift = false, bool control = false) {
    if (!xtest_ || lost_) return;
    KeyCode code = XKeysymToKeycode(d_, sym);
    if (code == 0) {
      // No key gives this character: lend it a key without symbols. The loan lasts
      // until the end of the call, so the client still reads the key when it gets to it.
      code = SpareKeycode();
      if (code == 0) return;
      XChangeKeyboardMapping(d_, code, 1, &sym, 1);
      XSync(d_, False);
      lent_.push_back(code);
    } else if (XkbKeycodeToKeysym(d_, code, 0, 0) != sym && XkbKeycodeToKeysym(d_, code, 0, 1) == sym) {
      shift = true;
    }
    std::vector<KeyCode> mods;
    if (control) mods.push_back(XKeysymToKeycode(d_, XK_Control_L));
    if (shift) mods.push_back(XKeysymToKeycode(d_, XK_Shift_L));
    for (KeyCode m : mods) XTestFakeKeyEvent(d_, m, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    for (auto m = mods.rbegin(); m != mods.rend(); ++m) XTestFakeKeyEvent(d_, *m, False, CurrentTime);
    XSync(d_, False);
  }

  void Type(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
      // One UTF-8 sequence; Latin-1 keysyms equal their code points, others are offset.
      unsigned char c = static_cast<unsigned char>(text[i]);
      int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
      unsigned long cp = len == 1 ? c : c & (0x7F >> len);
      for (int k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      i += static_cast<size_t>(len);
      Key(cp < 0x100 ? static_cast<KeySym>(cp) : static_cast<KeySym>(0x1000000 + cp));
    }
  }

  // Polls `done` until it holds or `wait` has passed; the last answer.
  bool WaitUntil(milliseconds wait, const std::function<bool()>& done) {
    const auto until = Clock::now() + wait;
    for (;;) {
      if (lost_) return false;
      XSync(d_, False);
      if (done()) return true;
      if (Clock::now() >= until) return false;
      std::this_thread::sleep_for(std::min<Clock::duration>(milliseconds(10), until - Clock::now()));
    }
  }

  // Ends the window's process: only one of this host, of the calling user, never
  // the caller or init. True when a kill was sent.
  bool EndProcess(Window w) {
    std::string machine = Property(w, XA_WM_CLIENT_MACHINE, XA_STRING);
    long pid = Cardinal(w, A("_NET_WM_PID"));
    if (machine.empty() || machine != host_ || pid <= 1 || pid == getpid()) return false;
    int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0) return false;
    // Checked through the pid descriptor, so a reused pid cannot be hit.
    bool ours = false;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Uid:", 0) != 0) continue;
      unsigned real = 0, effective = 0;
      ours = std::sscanf(line.c_str(), "Uid: %u %u", &real, &effective) == 2 && real == getuid() &&
             effective == getuid();
      break;
    }
    bool sent = ours && syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0;
    close(fd);
    return sent;
  }

 private:
  Atom A(const std::string& name) {
    auto it = atoms_.find(name);
    if (it == atoms_.end()) it = atoms_.emplace(name, XInternAtom(d_, name.c_str(), False)).first;
    return it->second;
  }

  // A property of the wanted type: its bytes (format 8) or its items (format 32).
  struct PropertyValue {
    std::string bytes;
    std::vector<long> items;
  };
  PropertyValue Get(Window w, Atom property, Atom wanted, long length) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    PropertyValue value;
    if (XGetWindowProperty(d_, w, property, 0, length, False, wanted, &type, &format, &n, &after, &data) == Success &&
        data && type == wanted) {
      if (format == 8) value.bytes.assign(reinterpret_cast<const char*>(data), n);
      // Xlib hands 32-bit items out as longs.
      if (format == 32) value.items.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + n);
    }
    if (data) XFree(data);
    return value;
  }

  bool HasAtom(Window w, Atom property, Atom atom) {
    std::vector<long> atoms = Get(w, property, XA_ATOM, 4096).items;
    return std::find(atoms.begin(), atoms.end(), static_cast<long>(atom)) != atoms.end();
  }

  bool Supported(Atom atom) { return HasAtom(root_, A("_NET_SUPPORTED"), atom); }

  // A list of texts: the first.
  std::string Property(Window w, Atom property, Atom wanted) {
    std::string value = Get(w, property, wanted, 1024).bytes;
    return value.substr(0, value.find('\0'));
  }

  long Cardinal(Window w, Atom property) {
    std::vector<long> items = Get(w, property, XA_CARDINAL, 1).items;
    return items.size() == 1 ? items[0] : -1;
  }

  // WM_STATE of a window: -1 when it has none (not managed by a window manager).
  long WmState(Window w) {
    std::vector<long> items = Get(w, A("WM_STATE"), A("WM_STATE"), 2).items;
    return items.empty() ? -1 : items[0];
  }

  bool Hidden(Window w) { return HasAtom(w, A("_NET_WM_STATE"), A("_NET_WM_STATE_HIDDEN")); }

  bool Iconic(Window w) { return wm_ && (WmState(w) == IconicState || Hidden(w)); }

  bool Viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable;
  }

  // The client window of a child of the root: the one carrying WM_STATE below it, as
  // window managers reparent clients into frames; without a window manager the child
  // itself unless it is override-redirect.
  Window ClientOf(Window child) {
    std::vector<Window> level = {child};
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
      std::vector<Window> next;
      for (Window w : level) {
        if (WmState(w) != -1) return w;
        Window rootRet, parent, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(d_, w, &rootRet, &parent, &children, &n) && children) {
          next.insert(next.end(), children, children + n);
          XFree(children);
        }
      }
      level.swap(next);
    }
    if (wm_) return None;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d_, child, &a) || a.override_redirect) return None;
    return child;
  }

  void SendToRoot(Window w, Atom type, std::initializer_list<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    int i = 0;
    for (long v : data) e.xclient.data.l[i++] = v;
    XSendEvent(d_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }

  KeyCode SpareKeycode() {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(d_, &min, &max);
    KeySym* map = XGetKeyboardMapping(d_, static_cast<KeyCode>(min), max - min + 1, &per);
    KeyCode spare = 0;
    for (int k = max; map && k >= min && spare == 0; --k) {
      bool empty = true;
      for (int j = 0; j < per && empty; ++j) empty = map[(k - min) * per + j] == NoSymbol;
      if (empty) spare = static_cast<KeyCode>(k);
    }
    if (map) XFree(map);
    return spare;
  }

  Display* d_;
  const Times& times_;
  Window root_;
  std::map<std::string, Atom> atoms_ = {{"WM_PROTOCOLS", None}, {"WM_DELETE_WINDOW", None}, {"WM_STATE", None}};
  bool lost_ = false;
  bool xtest_ = false;
  bool wm_ = false;
  bool ewmh_ = false;
  std::string host_;
  std::vector<KeyCode> lent_;  // keys given a character for this call
};

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp/";
  if (folder.back() != '/') folder += '/';
  return folder;
}

// The temporary folder + local time "%Y%m%d%H%M%S.tmp". Two saves within one second
// would share that name and the second would overwrite the first document, so a name
// that is taken gets a number.
std::string SavePath(std::set<std::string>& used) {
  char stamp[32] = {};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  const std::string base = TempFolder() + stamp;
  std::string path = base + ".tmp";
  struct stat st {};
  for (int n = 1; used.count(path) || lstat(path.c_str(), &st) == 0; ++n) path = base + "-" + std::to_string(n) + ".tmp";
  used.insert(path);
  return path;
}

// Presses Enter on the pop-up up to three times while it is there.
void PressEnter(Desktop& desk, Window popup, const Times& times) {
  for (int i = 0; i < 3 && !desk.Gone(popup); ++i) {
    desk.Raise(popup);
    desk.Key(XK_Return);
    desk.WaitUntil(times.enterWait, [&] { return desk.Gone(popup); });
  }
}

void CloseWindow(Desktop& desk, Record& record, Window w, const std::string& recorded, const Times& times,
                 std::set<std::string>& paths) {
  desk.Activate(w);
  const std::string title = Utf8Chars(desk.Title(w), kReadTitle);
  record.Title(title, recorded);
  desk.Close(w);
  // A prompt shows that the request is not handled yet; no need to wait further.
  if (desk.WaitUntil(times.closeWait, [&] { return desk.Gone(w) || desk.PopupOf(w) != None; }) && desk.Gone(w))
    return;
  for (int pass = 1; !desk.Lost(); ++pass) {
    if (Window popup = desk.PopupOf(w)) PressEnter(desk, popup, times);
    if (desk.WaitUntil(times.passWait, [&] { return desk.Gone(w); })) return;
    if (Window popup = desk.PopupOf(w)) {
      // A prompt that Enter did not close is taken as a save prompt. X11 has no
      // dialog class by which its file-name field could be found, so the name goes
      // into its focused field.
      const std::string path = SavePath(paths);
      desk.Raise(popup);
      desk.Key(XK_a, false, true);
      desk.Type(path);
      desk.WaitUntil(times.typeWait, [] { return false; });
      record.File(title, recorded, path);
      PressEnter(desk, popup, times);
      if (!desk.Gone(popup)) {
        desk.Raise(popup);
        desk.Key(XK_Return);
      }
    }
    if (desk.WaitUntil(times.passWait, [&] { return desk.Gone(w); })) return;
    if (pass >= times.killPass) {
      // A window whose process may not be ended is left as it is.
      if (desk.EndProcess(w)) desk.WaitUntil(times.passWait, [&] { return desk.Gone(w); });
      return;
    }
    if (desk.PopupOf(w) == None) return;
  }
}

}  // namespace

void CloseApps(const Times& times) {
  Record record;
  record.Start();
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    InitWatch(kModule, WATCH_WARNING);
    Watch("no X display: nothing to close\n");
    record.End();
    return;
  }
  XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
  XIOErrorHandler previousIO = XSetIOErrorHandler(ReturnOnIOError);
  {
    Desktop desk(d, times);
    std::set<std::string> paths;  // file names given out in this call
    std::vector<std::pair<Window, std::string>> windows;
    for (Window w : desk.TopLevels()) {
      if (windows.size() == kMaxWindows) break;
      windows.emplace_back(w, Utf8Chars(desk.Title(w), kRecordedTitle));
    }
    for (const auto& [w, recorded] : windows) {
      if (desk.Lost()) break;
      if (recorded.empty() || desk.Gone(w)) continue;
      CloseWindow(desk, record, w, recorded, times, paths);
    }
    if (desk.Lost()) {
      InitWatch(kModule, WATCH_ERROR);
      Watch("the X display was lost\n");
    }
  }
  XCloseDisplay(d);
  XSetIOErrorHandler(previousIO);
  XSetErrorHandler(previous);
  record.End();
}

}  // namespace vxclose

extern "C" void VxCloseApp() { vxclose::CloseApps(vxclose::Times{}); }
