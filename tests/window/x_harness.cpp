/*
 * Starts programs and a private Xvfb server, acts on that server as a user would, and compares the
 * pictures read back from it. TProcess spawns children and collects their exit status;
 * TXDisplay::Start uses it to run Xvfb on a free display number and keeps one Xlib connection,
 * through which windows are found, given input and captured. Xlib reports errors later than the
 * call that caused them, so methods that check for them clear gLastXError, send their requests,
 * call XSync and only then read it. That variable is shared by the whole process, so displays
 * belong on one thread. Waiting methods poll against a steady-clock deadline.
 */
#include "x_harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/png.h"

namespace vantor::wintest {

namespace {

using TClockPoint = std::chrono::steady_clock::time_point;

// The steady clock keeps a change of the system time from shortening or stretching a wait.
TClockPoint Deadline(TMs timeout) {
  return std::chrono::steady_clock::now() + timeout;
}
bool Passed(TClockPoint deadline) {
  return std::chrono::steady_clock::now() >= deadline;
}

// Xlib reports protocol errors through one process-wide handler that has no user data, so
// the last error code is kept here; the default handler would end the test program.
int gLastXError = 0;
// Runs while Xlib reads from the server, for instance inside XSync. A later error overwrites an
// earlier one, and nothing here resets the code, so zero means no error since the caller last
// cleared it.
int OnXError(Display*, XErrorEvent* event) {
  gLastXError = event->error_code;
  return 0;
}
// Xlib ends the process anyway if this handler returns. _Exit runs no static destructors or exit
// handlers, so none of them can touch the dead connection.
int OnXIoError(Display*) {
  std::fprintf(stderr, "x_harness: the connection to the X server was lost\n");
  std::_Exit(3);
}

// A file that cannot be opened reads as empty text; CpuSeconds then finds no parenthesis and
// returns nothing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// lstat does not follow links, so even a dangling symbolic link counts as a name in use.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Hex(uint32_t argb) {
  char text[16];
  std::snprintf(text, sizeof text, "#%08X", argb);
  return text;
}

// Counts the zero bits below a colour mask: 0xff0000 gives 16 and 0xff gives 0. A zero mask gives
// 0 instead of looping forever.
int MaskShift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

// ---- processes ---------------------------------------------------------------------------

std::unique_ptr<TProcess> TProcess::Start(const std::vector<std::string>& argv,
                                          const std::vector<std::string>& env,
                                          const std::string& logPrefix, std::string& error) {
  // argv[0] is both the program to run and part of the error text below, so it has to exist.
  if (argv.empty()) {
    error = "no program given";
    return nullptr;
  }
  std::vector<std::string> environment;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  // An inherited variable is kept only if `env` does not name it. With both entries in the list,
  // it would be up to the child which of the two it reads.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& extra : env) replaced = replaced || nameOf(extra) == nameOf(entry);
    if (!replaced) environment.push_back(entry);
  }
  for (const std::string& extra : env) {
    // An entry without '=' only removes: "NAME" drops the inherited variable and adds nothing,
    // while "NAME=" sets it to an empty value.
    if (extra.find('=') != std::string::npos) environment.push_back(extra);
  }

  // These arrays borrow the characters of `argv` and `environment`, so neither may change before
  // the spawn. Each ends with the null pointer that marks the end of the list.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const std::string out = logPrefix + ".out";
  const std::string err = logPrefix + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as its input, a program that reads standard input gets end of file at once
  // instead of waiting on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // O_TRUNC means that a second start with the same log prefix replaces the earlier output.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // Looks up a name without a slash, such as Xvfb, in PATH. The error number is the return value
  // rather than errno, hence strerror(rc).
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return nullptr;
  }
  return std::unique_ptr<TProcess>(new TProcess(pid, logPrefix));
}

// An empty status_ means the child has not been reaped, so pid_ still belongs to it even if it has
// ended. Once reaped, the number may go to another process and must not be signalled. The blocking
// waitpid leaves no zombie behind.
TProcess::~TProcess() {
  if (!status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) Reap(status);
  }
}

// Follows the shell's convention: exit code 3 gives 3, and death by SIGKILL (9) gives 128 + 9 =
// 137. Setting status_ also tells the other methods to leave the pid alone.
void TProcess::Reap(int status) {
  if (WIFEXITED(status)) {
    status_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    status_ = 128 + WTERMSIG(status);
  } else {
    status_ = -1;
  }
}

// Not a mere query: when the child has ended, this call reaps it and stores its status.
bool TProcess::Running() {
  if (status_) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) Reap(status);
  return !status_;
}

// Asks at least once even with a zero timeout, so a program that has already ended yields its
// status. After a timeout the child is killed and reaped and this call returns nothing, but a
// later call returns the stored status, normally 137.
std::optional<int> TProcess::WaitExit(TMs timeout) {
  const TClockPoint deadline = Deadline(timeout);
  while (Running()) {
    if (Passed(deadline)) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      if (::waitpid(pid_, &status, 0) == pid_) Reap(status);
      return std::nullopt;
    }
    std::this_thread::sleep_for(TMs(10));
  }
  return status_;
}

std::optional<double> TProcess::CpuSeconds() {
  if (!Running()) return std::nullopt;
  const std::string stat = ReadFile("/proc/" + std::to_string(pid_) + "/stat");
  // The command name in parentheses may hold blanks; the fields after it start with the
  // state (field 3); utime and stime are fields 14 and 15, in clock ticks.
  const size_t close = stat.rfind(')');
  // The search runs from the end because the command name may itself contain a closing
  // parenthesis.
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // The index is tested before the read, so the stream stops after field 15. A shorter line leaves
  // it failed, which the check below turns into an empty result.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (index == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  if (!fields) return std::nullopt;
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (ticks <= 0) return std::nullopt;
  // For example, 150 user and 50 system ticks at 100 ticks per second make 2.0 seconds.
  return static_cast<double>(utime + stime) / static_cast<double>(ticks);
}

// Reads the log files as they stand, so it also works on a running program and then shows what has
// been written so far.
std::string TProcess::Output() const {
  return "--- standard output ---\n" + ReadFile(logPrefix_ + ".out") + "--- standard error ---\n" +
         ReadFile(logPrefix_ + ".err");
}

// ---- the display -------------------------------------------------------------------------

// SDL's X11 back end takes a key release that is followed, less than 2 ms later by the
// server's clock, by a press of the same key for the server's own key repetition: it drops the
// release and reports the press as a repeat, which is no key hit. No person presses a key
// again that fast, and neither does the harness: it leaves this much time between releasing a
// key and pressing it again.
constexpr TMs kRepressGap{20};

// Owns everything that one display needs: the server process, our connection to it, and the claim
// on its number. The destructor gives them up in an order that matters.
struct TXDisplay::TImpl {
  std::unique_ptr<TProcess> server;
  Display* display = nullptr;
  int lockFd = -1;  // our claim on the display number among concurrent test programs
  // When each key was last released, by the steady clock, after the server had taken it.
  std::map<unsigned, TClockPoint> released;

  // Sends one half of a key press and waits until the server has taken it; a press of a key
  // released less than kRepressGap ago waits for the rest of the gap first.
  bool SendKey(KeyCode code, bool down) {
    // KeyOf returns 0 for an unknown key name or a key that the keyboard lacks; real key codes
    // start at 8.
    if (code == 0) return false;
    if (down) {
      const auto it = released.find(code);
      // A key released at 100 ms and pressed again at 105 ms waits until 120 ms; a time already
      // past does not wait at all.
      if (it != released.end()) std::this_thread::sleep_until(it->second + kRepressGap);
    }
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
    // Recorded after XSync, so the time is not earlier than the server's own handling of the
    // release and the gap cannot come out too short.
    if (!down) released[code] = std::chrono::steady_clock::now();
    return true;
  }
  ~TImpl() {
    // The connection goes first: if the server ended before it, XCloseDisplay could run into
    // OnXIoError and take the whole test program down.
    if (display) XCloseDisplay(display);
    if (server && server->Running()) {
      ::kill(server->Pid(), SIGTERM);
      server->WaitExit(TMs(3000));  // killed outright if it does not end by then
    }
    // Closing the descriptor releases the lock; the file itself stays. This comes last, so nobody
    // can claim the number while our server still uses it.
    if (lockFd >= 0) ::close(lockFd);
  }
};

std::unique_ptr<TXDisplay> TXDisplay::Start(const std::string& logDir, TMs timeout,
                                            std::string& error, const std::string& screen) {
  // Both handlers are process-wide and must be in place before the first request, as the default
  // ones end the program.
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIoError);
  std::filesystem::create_directories(logDir);
  const TClockPoint deadline = Deadline(timeout);
  // What the caller sees when every number was skipped. A failed server replaces the text, and
  // success clears it.
  error = "no free display number between :90 and :289";
  for (int number = 90; number < 290 && !Passed(deadline); ++number) {
    const std::string n = std::to_string(number);
    const std::string claim = "/tmp/vantor-xvfb-" + n + ".lock";
    // O_CLOEXEC keeps the descriptor out of Xvfb and the tested programs. A child that inherited
    // it would hold the lock for as long as it lived, even after ~TImpl closed ours.
    const int fd = ::open(claim.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    // Does not block: a number claimed by another test program, or by another TXDisplay in this
    // one, is passed over for the next.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    // Someone else's server (or its leftovers) holds this number.
    if (Exists("/tmp/.X" + n + "-lock") || Exists("/tmp/.X11-unix/X" + n)) {
      ::close(fd);
      continue;
    }
    std::unique_ptr<TXDisplay> result(new TXDisplay());
    result->impl_ = std::make_unique<TImpl>();
    // From here on ~TImpl closes the descriptor, so the exits below do not.
    result->impl_->lockFd = fd;
    result->name_ = ":" + n;
    // -noreset keeps the server from starting afresh when its last client disconnects. For display
    // :90 the logs are xvfb90.out and xvfb90.err.
    result->impl_->server = TProcess::Start(
        {"Xvfb", result->name_, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {},
        (logDir + "/xvfb").append(n), error);
    if (!result->impl_->server) return nullptr;  // no Xvfb at all: no other number helps
    // One number gets at most 15 s and never more than the overall deadline, so with a 30 s
    // timeout a server that hangs leaves time to try another.
    const TClockPoint serverDeadline = std::min(deadline, Deadline(TMs(15000)));
    while (!Passed(serverDeadline) && result->impl_->server->Running()) {
      if (Display* display = XOpenDisplay(result->name_.c_str())) {
        // A server that lost the race for this number ends at once; make sure ours runs.
        std::this_thread::sleep_for(TMs(100));
        if (!result->impl_->server->Running()) {
          XCloseDisplay(display);
          break;
        }
        result->impl_->display = display;
        error.clear();
        return result;
      }
      std::this_thread::sleep_for(TMs(20));
    }
    // The loop goes on with the next number; `result` goes out of scope first, which stops this
    // server and frees its claim.
    error = "Xvfb " + result->name_ + " did not accept connections:\n" +
            result->impl_->server->Output();
  }
  return nullptr;
}

TXDisplay::~TXDisplay() = default;

// Naming the X11 back ends and emptying WAYLAND_DISPLAY keeps SDL and GTK programs from opening
// their windows in the Wayland session of whoever runs the tests. NO_AT_BRIDGE keeps GTK off the
// accessibility bus.
std::vector<std::string> TXDisplay::ProgramEnv() const {
  return {DisplayEnv(), "SDL_VIDEODRIVER=x11", "GDK_BACKEND=x11", "NO_AT_BRIDGE=1",
          "WAYLAND_DISPLAY="};
}

TWindowId TXDisplay::Root() {
  return DefaultRootWindow(impl_->display);
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME. A window that vanished
// meanwhile gives an empty caption, just like one without a name.
std::string TXDisplay::Caption(TWindowId window) {
  Display* d = impl_->display;
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string caption;
  gLastXError = 0;
  // The length is counted in 32-bit units, so 4096 allows captions of up to 16384 bytes.
  if (XGetWindowProperty(d, window, netName, 0, 4096, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 8) {
    caption.assign(reinterpret_cast<char*>(data), count);
  }
  // Freed apart from the checks above, since Xlib may return memory for a property that failed
  // them.
  if (data) XFree(data);
  if (caption.empty()) {
    char* name = nullptr;
    if (XFetchName(d, window, &name) && name) {
      caption = name;
      XFree(name);
    }
  }
  return caption;
}

// Returns the first picture in the property, which may hold several sizes one after another; null
// when there is none or its data is inconsistent.
TPixmapPtr TXDisplay::Icon(TWindowId window) {
  Display* d = impl_->display;
  const Atom netIcon = XInternAtom(d, "_NET_WM_ICON", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  TPixmapPtr icon;
  gLastXError = 0;
  // Width, height, then width x height ARGB words; Xlib hands 32-bit items over as longs.
  if (XGetWindowProperty(d, window, netIcon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32 && count >= 2) {
    // Where long has 64 bits, each item takes eight bytes but carries 32 bits, so the data must
    // not be read as an array of uint32_t.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    const unsigned long width = items[0], height = items[1];
    // The limit of 1024 is tested first, so width * height cannot overflow. A 16x16 icon needs 256
    // words after the two sizes, so `count` must be at least 258.
    if (width > 0 && height > 0 && width <= 1024 && height <= 1024 && count - 2 >= width * height) {
      icon = CreatePixmap(static_cast<int>(width), static_cast<int>(height));
      for (unsigned long k = 0; icon && k < width * height; ++k) {
        // Items run row by row: with a width of 16, k = 17 is the pixel at x = 1, y = 1.
        icon->WritePixel(static_cast<int>(k % width), static_cast<int>(k / width),
                         static_cast<uint32_t>(items[2 + k] & 0xFFFFFFFFu));
      }
    }
  }
  if (data) XFree(data);
  return icon;
}

namespace {

// Viewable windows that are children of the root or of its children (a window manager, if
// one runs, puts top-level windows one level down).
std::vector<Window> ViewableTopLevels(Display* d) {
  std::vector<Window> found;
  auto children = [d](Window parent) {
    std::vector<Window> list;
    Window root = 0, up = 0;
    Window* kids = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, parent, &root, &up, &kids, &n) && kids) {
      list.assign(kids, kids + n);
      XFree(kids);
    }
    return list;
  };
  // A window can disappear between the listing and this query. The error then goes to OnXError,
  // the call returns 0, and the window is treated as not viewable.
  auto viewable = [d](Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
  };
  gLastXError = 0;
  for (Window top : children(DefaultRootWindow(d))) {
    // Nothing inside a hidden window can be viewable, so its children need no look.
    if (!viewable(top)) continue;
    found.push_back(top);
    for (Window inner : children(top)) {
      if (viewable(inner)) found.push_back(inner);
    }
  }
  return found;
}

}  // namespace

// The caption must match exactly, not just in part. Both a frame and the window inside it are
// returned if they carry the same caption.
std::vector<TWindowId> TXDisplay::WindowsCaptioned(const std::string& caption) {
  std::vector<TWindowId> result;
  for (Window w : ViewableTopLevels(impl_->display)) {
    if (Caption(w) == caption) result.push_back(w);
  }
  return result;
}

std::vector<std::string> TXDisplay::VisibleCaptions() {
  std::vector<std::string> result;
  for (Window w : ViewableTopLevels(impl_->display)) {
    const std::string caption = Caption(w);
    if (!caption.empty()) result.push_back(caption);
  }
  return result;
}

std::optional<TWindowId> TXDisplay::WaitForWindow(const std::string& caption, TMs timeout,
                                                  const std::vector<TWindowId>& except) {
  const TClockPoint deadline = Deadline(timeout);
  for (;;) {
    // The search comes before the deadline test, so a zero timeout still looks once.
    for (TWindowId w : WindowsCaptioned(caption)) {
      if (std::find(except.begin(), except.end(), w) == except.end()) return w;
    }
    if (Passed(deadline)) return std::nullopt;
    std::this_thread::sleep_for(TMs(50));
  }
}

// Gone means no longer among the viewable windows, so a window that was only hidden counts as much
// as one that was destroyed.
bool TXDisplay::WaitUntilGone(TWindowId window, TMs timeout) {
  const TClockPoint deadline = Deadline(timeout);
  for (;;) {
    const std::vector<Window> shown = ViewableTopLevels(impl_->display);
    if (std::find(shown.begin(), shown.end(), window) == shown.end()) return true;
    if (Passed(deadline)) return false;
    std::this_thread::sleep_for(TMs(50));
  }
}

bool TXDisplay::Focus(TWindowId window) {
  Display* d = impl_->display;
  XWindowAttributes attributes;
  gLastXError = 0;
  if (!XGetWindowAttributes(d, window, &attributes)) return false;
  XRaiseWindow(d, window);
  // The server refuses the focus to a window that is not viewable; that error arrives during XSync
  // and makes the result false. Should the window close later, the focus reverts to whatever lies
  // under the pointer.
  XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
  // Puts the pointer in the middle of the window, at (320, 240) for one of 640x480.
  XWarpPointer(d, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
  XSync(d, False);
  return gLastXError == 0;
}

// May also return None (0) or PointerRoot (1), which are not windows; WaitForFocus therefore
// accepts only larger values.
TWindowId TXDisplay::FocusedWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(impl_->display, &focus, &revert);
  return focus;
}

bool TXDisplay::WaitForFocus(TWindowId window, TMs timeout) {
  Display* d = impl_->display;
  // Woken by the window's focus events (an ancestor of the focus gets them too), so the
  // focus is seen the moment the server moves it; our other event masks on the window stay.
  XWindowAttributes attributes;
  gLastXError = 0;
  if (!XGetWindowAttributes(d, window, &attributes)) return false;
  if (!(attributes.your_event_mask & FocusChangeMask)) {
    // XSelectInput replaces this client's whole mask. Without the old bits, a window from
    // ShowPicture would stop reporting keys to ReceivedKeyEvents.
    XSelectInput(d, window, attributes.your_event_mask | FocusChangeMask);
  }
  auto focused = [&] {
    // The focus may be on a child of the window (a toolkit's own input window).
    for (Window w = FocusedWindow(); w > PointerRoot;) {
      if (w == window) return true;
      Window root = 0, parent = 0;
      Window* kids = nullptr;
      unsigned int n = 0;
      gLastXError = 0;
      // The focus window may vanish during the climb; that ends it, and the outer loop asks again.
      if (!XQueryTree(d, w, &root, &parent, &kids, &n)) break;
      if (kids) XFree(kids);
      // The climb ends at a direct child of the root, as nothing above it can be the wanted
      // window.
      if (parent == root) break;
      w = parent;
    }
    return false;
  };
  const TClockPoint deadline = Deadline(timeout);
  XEvent event;
  for (;;) {
    // Old focus events are dropped before the question is asked, so an event found after it points
    // to a move that the answer may have missed.
    while (XCheckWindowEvent(d, window, FocusChangeMask, &event)) {
    }
    if (focused()) return true;
    const auto left = std::chrono::duration_cast<TMs>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // A focus event read in with the replies above is looked at again at once; otherwise
    // the wait ends with the next data from the server (or after a while, to look again).
    if (XCheckWindowEvent(d, window, FocusChangeMask, &event)) continue;
    pollfd connection{ConnectionNumber(d), POLLIN, 0};
    ::poll(&connection, 1, static_cast<int>(std::min<int64_t>(left.count(), 100)));
  }
}

bool TXDisplay::MovePointer(int x, int y) {
  Display* d = impl_->display;
  gLastXError = 0;
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  XSync(d, False);
  return gLastXError == 0;
}

namespace {

// Takes X key names such as "Return" or "Control_L". The result is 0 both for an unknown name and
// for a key the keyboard lacks, and SendKey refuses 0.
KeyCode KeyOf(Display* d, const std::string& keysym) {
  const KeySym sym = XStringToKeysym(keysym.c_str());
  return sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
}

}  // namespace

// Takes no window: the key goes to whatever has the focus, so callers set that first. A hold
// longer than the server's repeat delay produces repeated presses.
bool TXDisplay::PressKey(const std::string& keysym, TMs hold) {
  if (!KeyDown(keysym)) return false;
  std::this_thread::sleep_for(hold);
  return KeyUp(keysym);
}

bool TXDisplay::KeyDown(const std::string& keysym) {
  return impl_->SendKey(KeyOf(impl_->display, keysym), true);
}

bool TXDisplay::KeyUp(const std::string& keysym) {
  return impl_->SendKey(KeyOf(impl_->display, keysym), false);
}

bool TXDisplay::PressChord(const std::vector<std::string>& keysyms) {
  Display* d = impl_->display;
  std::vector<KeyCode> codes;
  // All names are resolved before a key goes down, so an unknown one cannot leave the keys before
  // it held.
  for (const std::string& k : keysyms) {
    codes.push_back(KeyOf(d, k));
    if (codes.back() == 0) return false;
  }
  // For {"Control_L", "l"} Control goes down first and comes up last, so it covers the whole press
  // of l.
  for (KeyCode c : codes) {
    impl_->SendKey(c, true);
    std::this_thread::sleep_for(TMs(20));
  }
  std::this_thread::sleep_for(TMs(40));
  for (auto c = codes.rbegin(); c != codes.rend(); ++c) {
    impl_->SendKey(*c, false);
    std::this_thread::sleep_for(TMs(20));
  }
  return true;
}

// Types printable ASCII with the plain and the Shift level of the keyboard. It stops with false at
// the first character it cannot produce; those before it have already been typed.
bool TXDisplay::TypeText(const std::string& text) {
  Display* d = impl_->display;
  const KeyCode shift = KeyOf(d, "Shift_L");
  for (const char ch : text) {
    // The keysyms of printable ASCII characters are their codes.
    const auto sym = static_cast<KeySym>(static_cast<unsigned char>(ch));
    if (sym < 0x20 || sym > 0x7e) return false;
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) return false;
    bool shifted = false;
    // XKeysymToKeycode names the key but not the level. For 'a' level 0 matches and no Shift is
    // needed; 'A' is on level 1 of the same key and needs it. A character found on neither level
    // is refused.
    if (XkbKeycodeToKeysym(d, code, 0, 0) != sym) {
      if (XkbKeycodeToKeysym(d, code, 0, 1) != sym || shift == 0) return false;
      shifted = true;
    }
    if (shifted) impl_->SendKey(shift, true);
    // In a doubled letter such as "ll", SendKey delays the second press until kRepressGap has
    // passed since the first release, so it is not taken for key repetition.
    impl_->SendKey(code, true);
    impl_->SendKey(code, false);
    if (shifted) impl_->SendKey(shift, false);
    std::this_thread::sleep_for(TMs(5));
  }
  return true;
}

// Takes coordinates inside the window: the point (10, 20) of a window at (100, 50) becomes (110,
// 70) on the screen. Fails if the window no longer exists.
bool TXDisplay::MovePointer(TWindowId window, int x, int y) {
  Display* d = impl_->display;
  gLastXError = 0;
  int rootX = 0, rootY = 0;
  Window child = 0;
  if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rootX, &rootY, &child)) {
    return false;
  }
  XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
  XSync(d, False);
  return gLastXError == 0;
}

// The button stays down until ButtonUp, so pointer moves made in between act as a drag.
bool TXDisplay::ButtonDown(int button) {
  XTestFakeButtonEvent(impl_->display, static_cast<unsigned>(button), True, CurrentTime);
  XSync(impl_->display, False);
  return true;
}

bool TXDisplay::ButtonUp(int button) {
  XTestFakeButtonEvent(impl_->display, static_cast<unsigned>(button), False, CurrentTime);
  XSync(impl_->display, False);
  return true;
}

bool TXDisplay::Wheel(int notches, bool horizontal) {
  // X reports wheel notches as presses of buttons 4 (up), 5 (down), 6 (left) and 7 (right).
  const int button = horizontal ? (notches > 0 ? 7 : 6) : (notches > 0 ? 4 : 5);
  // Wheel(3, false) clicks button 4 three times, Wheel(-2, true) clicks button 6 twice, and zero
  // notches send nothing.
  for (int n = 0; n < std::abs(notches); ++n) {
    ButtonDown(button);
    ButtonUp(button);
  }
  return true;
}

namespace {

// Polls the window's geometry until `reached` holds for it; false when it has not within 5 s.
template <typename TReached>
bool WaitForGeometry(TXDisplay& x, TWindowId window, TReached reached) {
  const TClockPoint deadline = Deadline(TMs(5000));
  while (!Passed(deadline)) {
    const std::optional<TXDisplay::TGeometry> g = x.Geometry(window);
    // A failed query is not final; the loop asks again until the deadline.
    if (g && reached(*g)) return true;
    std::this_thread::sleep_for(TMs(10));
  }
  return false;
}

}  // namespace

bool TXDisplay::ResizeWindow(TWindowId window, int width, int height) {
  Display* d = impl_->display;
  gLastXError = 0;
  XResizeWindow(d, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(d, False);
  // No X error only means that the server accepted the request. A window manager or the program
  // may still delay or change the size, so success waits for the real geometry.
  return gLastXError == 0 && WaitForGeometry(*this, window, [&](const TGeometry& g) {
           return g.width == width && g.height == height;
         });
}

bool TXDisplay::PlaceWindow(TWindowId window, int x, int y, int width, int height) {
  Display* d = impl_->display;
  gLastXError = 0;
  XMoveResizeWindow(d, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(d, False);
  // Geometry reports positions on the screen, while the request counts from the window's parent.
  // The two agree for a borderless window that is a direct child of the root.
  return gLastXError == 0 && WaitForGeometry(*this, window, [&](const TGeometry& g) {
           return g.x == x && g.y == y && g.width == width && g.height == height;
         });
}

// Asks the program to close the window, as a window manager's close button does, rather than
// destroying it. True means that the request was sent; the program may still show a question or
// stay open, so callers wait with WaitUntilGone.
bool TXDisplay::RequestClose(TWindowId window) {
  Display* d = impl_->display;
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  gLastXError = 0;
  Atom* list = nullptr;
  int count = 0;
  bool takesDelete = false;
  if (XGetWMProtocols(d, window, &list, &count) && list) {
    takesDelete = std::find(list, list + count, deleteWindow) != list + count;
    XFree(list);
  }
  // A window that does not list WM_DELETE_WINDOW would not understand the message, so none is
  // sent.
  if (!takesDelete) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(d, window, False, NoEventMask, &event);
  XSync(d, False);
  return gLastXError == 0;
}

std::optional<TXDisplay::TGeometry> TXDisplay::Geometry(TWindowId window) {
  Display* d = impl_->display;
  XWindowAttributes attributes;
  gLastXError = 0;
  if (!XGetWindowAttributes(d, window, &attributes)) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // The position in the attributes is relative to the parent, which may be a window manager's
  // frame, so the window's origin is translated to the root.
  if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  XSync(d, False);
  if (gLastXError != 0) return std::nullopt;
  return TGeometry{x, y, attributes.width, attributes.height};
}

TPixmapPtr TXDisplay::Screenshot(TWindowId window) {
  Display* d = impl_->display;
  XWindowAttributes attributes;
  gLastXError = 0;
  // Reading the image of an unmapped window is a protocol error, so such a window gives null
  // before it is tried.
  if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable) {
    return nullptr;
  }
  // The server can only read what lies on the screen: a window that reaches past its edges
  // (a file chooser larger than the screen) gives the part that is on it.
  int left = 0, top = 0;
  Window child = 0;
  XTranslateCoordinates(d, window, attributes.root, 0, 0, &left, &top, &child);
  XWindowAttributes rootAttributes;
  if (!XGetWindowAttributes(d, attributes.root, &rootAttributes)) return nullptr;
  // On a screen 1000 wide, a window 300 wide at -50 gives x0 = 50 and a width of min(300, 1050) -
  // 50 = 250. At 900 it gives x0 = 0 and a width of min(300, 100) = 100.
  const int x0 = std::max(0, -left), y0 = std::max(0, -top);
  const int width = std::min(attributes.width, rootAttributes.width - left) - x0;
  const int height = std::min(attributes.height, rootAttributes.height - top) - y0;
  if (width <= 0 || height <= 0) return nullptr;
  XImage* image = XGetImage(d, window, x0, y0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  XSync(d, False);
  // The window can still close or move after the checks above; the request then fails and the
  // caller gets null.
  if (!image) return nullptr;
  // From here on the attributes hold the size of the captured part, which the loops below run
  // over.
  attributes.width = width;
  attributes.height = height;
  TPixmapPtr shot = CreatePixmap(attributes.width, attributes.height);
  if (shot && image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
      image->red_mask == 0xff0000 && image->green_mask == 0xff00 && image->blue_mask == 0xff) {
    // The usual 24-bit visual: bytes blue, green, red, unused.
    for (int y = 0; y < attributes.height; ++y) {
      // Rows are found through bytes_per_line, since a row may be padded beyond width * 4 bytes.
      const auto* s = reinterpret_cast<const uint8_t*>(image->data) +
                      static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
      uint8_t* p = shot->Row(y);
      for (int x = 0; x < attributes.width; ++x, s += 4, p += 4) {
        p[0] = s[2];
        p[1] = s[1];
        p[2] = s[0];
        // The fourth byte from the server carries no meaning. A fixed opaque alpha keeps it from
        // making equal pictures differ.
        p[3] = 255;
      }
    }
  } else if (shot) {
    // Any other layout goes through XGetPixel, which handles byte order and pixel size but is
    // slower; the masks then pick out the channels.
    const int rs = MaskShift(image->red_mask), gs = MaskShift(image->green_mask),
              bs = MaskShift(image->blue_mask);
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        shot->WritePixel(x, y,
                         Argb(255, static_cast<uint8_t>((p & image->red_mask) >> rs),
                              static_cast<uint8_t>((p & image->green_mask) >> gs),
                              static_cast<uint8_t>((p & image->blue_mask) >> bs)));
      }
    }
  }
  // Also reached when no pixmap could be created, as both branches are skipped then; it frees the
  // image together with its data.
  XDestroyImage(image);
  return shot;
}

// Settled means two equal captures about 50 ms apart, so an animation that rests longer than that
// between frames also counts.
TPixmapPtr TXDisplay::WaitSettled(TWindowId window, TMs timeout) {
  const TClockPoint deadline = Deadline(timeout);
  TPixmapPtr previous = Screenshot(window);
  while (!Passed(deadline)) {
    std::this_thread::sleep_for(TMs(50));
    TPixmapPtr current = Screenshot(window);
    // Both captures must exist, so a window that has gone never counts as settled and the call
    // ends in null.
    if (previous && current && *previous == *current) return current;
    previous = std::move(current);
  }
  return nullptr;
}

bool TXDisplay::WaitForPicture(TWindowId window, const TPixmap& expected, TMs timeout,
                               TPixmapPtr& last) {
  const TClockPoint deadline = Deadline(timeout);
  for (;;) {
    TPixmapPtr shot = Screenshot(window);
    if (shot && *shot == expected) {
      last = std::move(shot);
      return true;
    }
    // Keeps the newest capture, so there is still a picture to report if the window disappears
    // later.
    if (shot) last = std::move(shot);
    if (Passed(deadline)) break;
    std::this_thread::sleep_for(TMs(50));
  }
  // Allows up to 2 s beyond the timeout, so that the reported picture is a finished one and not
  // half drawn. The window may still pass if it settles on the expected picture.
  if (TPixmapPtr settled = WaitSettled(window, TMs(2000))) last = std::move(settled);
  return last && *last == expected;
}

std::optional<TWindowId> TXDisplay::ShowPicture(const std::string& caption,
                                                const TPixmap& picture) {
  Display* d = impl_->display;
  const int screen = DefaultScreen(d);
  gLastXError = 0;
  const Window w =
      XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(picture.Width()),
                          static_cast<unsigned>(picture.Height()), 0, 0, 0);
  // Sets both caption properties, the older one and the UTF-8 one, so that Caption and other
  // clients find it either way.
  XStoreName(d, w, caption.c_str());
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False),
                  8, PropModeReplace, reinterpret_cast<const unsigned char*>(caption.data()),
                  static_cast<int>(caption.size()));
  // Without the key masks the server would send this connection no key events, and
  // ReceivedKeyEvents would stay empty.
  XSelectInput(d, w, KeyPressMask | KeyReleaseMask | StructureNotifyMask);

  // The picture becomes the window's background, so the server repaints it by itself.
  const int depth = DefaultDepth(d, screen);
  Pixmap background =
      XCreatePixmap(d, w, static_cast<unsigned>(picture.Width()),
                    static_cast<unsigned>(picture.Height()), static_cast<unsigned>(depth));
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(depth), ZPixmap,
                               0, nullptr, static_cast<unsigned>(picture.Width()),
                               static_cast<unsigned>(picture.Height()), 32, 0);
  if (!image) return std::nullopt;
  // Created without data first, because XCreateImage works out bytes_per_line, padding included.
  // The buffer must come from malloc, as XDestroyImage frees it.
  image->data = static_cast<char*>(
      std::malloc(static_cast<size_t>(image->bytes_per_line) * picture.Height()));
  const int rs = MaskShift(image->red_mask), gs = MaskShift(image->green_mask),
            bs = MaskShift(image->blue_mask);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      // Pixels read as ARGB, so 0xFF102030 has red 0x10, green 0x20 and blue 0x30. Each is moved
      // to where the visual's mask wants it, and alpha is dropped.
      const uint32_t p = picture.ReadPixel(x, y);
      XPutPixel(image, x, y,
                (static_cast<unsigned long>((p >> 16) & 255) << rs) |
                    (static_cast<unsigned long>((p >> 8) & 255) << gs) |
                    (static_cast<unsigned long>(p & 255) << bs));
    }
  }
  GC gc = XCreateGC(d, background, 0, nullptr);
  XPutImage(d, background, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture.Width()),
            static_cast<unsigned>(picture.Height()));
  XFreeGC(d, gc);
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(d, w, background);
  // The server keeps the pixmap alive for as long as the window uses it as its background, so our
  // name for it can go at once.
  XFreePixmap(d, background);
  // Mapped only after the background is set, so the window never appears without the picture.
  XMapWindow(d, w);
  XSync(d, False);
  if (gLastXError != 0) return std::nullopt;
  return w;
}

// False when the window no longer exists, as the server then reports an error.
bool TXDisplay::DestroyPicture(TWindowId window) {
  gLastXError = 0;
  XDestroyWindow(impl_->display, window);
  XSync(impl_->display, False);
  return gLastXError == 0;
}

// Uses up the queued events, releases included, so a following call to either method returns only
// what arrived since.
std::vector<std::string> TXDisplay::ReceivedKeys(TWindowId window) {
  std::vector<std::string> keys;
  for (const TKeyEvent& event : ReceivedKeyEvents(window)) {
    if (event.press) keys.push_back(event.keysym);
  }
  return keys;
}

std::vector<TXDisplay::TKeyEvent> TXDisplay::ReceivedKeyEvents(TWindowId window) {
  std::vector<TKeyEvent> events;
  XEvent event;
  // Takes this window's key events and leaves all others queued. It does not wait, so keys still
  // on their way are not included.
  while (XCheckWindowEvent(impl_->display, window, KeyPressMask | KeyReleaseMask, &event)) {
    // Index 0 is the unshifted symbol: a typed 'A' shows up as "Shift_L" and then "a". A key
    // without a symbol is listed as "?".
    const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
    events.push_back({name ? name : "?", event.type == KeyPress, event.xkey.time});
  }
  return events;
}

// ---- pictures ----------------------------------------------------------------------------

std::string TPixelDiff::Describe() const {
  // Returns early because `count` is -1 in this case and would make no sense in the text.
  if (!sameSize) return "the pictures differ in size";
  std::string text = std::to_string(count) + " pixels differ";
  for (const std::string& s : samples) text += "\n  " + s;
  // The dots show that there are more differing pixels than samples, as with 50 differences and 10
  // samples.
  if (static_cast<int64_t>(samples.size()) < count) text += "\n  ...";
  return text;
}

TPixelDiff ComparePixmaps(const TPixmap& actual, const TPixmap& expected, size_t maxSamples) {
  TPixelDiff diff;
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
    diff.sameSize = false;
    // -1 marks that no pixels were compared, so it cannot be read as zero differences.
    diff.count = -1;
    diff.samples.push_back(
        "actual " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height()) +
        ", expected " + std::to_string(expected.Width()) + "x" + std::to_string(expected.Height()));
    return diff;
  }
  for (int y = 0; y < actual.Height(); ++y) {
    for (int x = 0; x < actual.Width(); ++x) {
      const uint32_t a = actual.ReadPixel(x, y), e = expected.ReadPixel(x, y);
      if (a == e) continue;
      // Only the samples are limited; the count goes on over the whole picture.
      if (diff.samples.size() < maxSamples) {
        diff.samples.push_back("(" + std::to_string(x) + "," + std::to_string(y) + ") actual " +
                               Hex(a) + " expected " + Hex(e));
      }
      ++diff.count;
    }
  }
  return diff;
}

std::string SaveFailureImages(const std::string& dir, const std::string& name,
                              const TPixmap& actual, const TPixmap& expected) {
  std::filesystem::create_directories(dir);
  std::string base = name;
  for (char& c : base) {
    // A slash in the name would point into a folder that does not exist. "Suite.Test/0_step"
    // becomes "Suite_Test_0_step". The cast matters because isalnum is undefined for negative
    // values.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
  }
  SavePng(actual, dir + "/" + base + "_actual.png");
  SavePng(expected, dir + "/" + base + "_expected.png");
  // The diff is as large as the larger picture in each direction, so an area that only one of them
  // has shows up in red.
  const int w = std::max(actual.Width(), expected.Width());
  const int h = std::max(actual.Height(), expected.Height());
  if (TPixmapPtr diff = CreatePixmap(w, h)) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool inA = x < actual.Width() && y < actual.Height();
        const bool inE = x < expected.Width() && y < expected.Height();
        if (inA && inE && actual.ReadPixel(x, y) == expected.ReadPixel(x, y)) {
          // Equal pixels are drawn at a quarter of their brightness, 200 becoming 50, so the red
          // ones stand out while the scene stays recognizable.
          const uint32_t e = expected.ReadPixel(x, y);
          diff->WritePixel(x, y,
                           Argb(255, static_cast<uint8_t>(((e >> 16) & 255) / 4),
                                static_cast<uint8_t>(((e >> 8) & 255) / 4),
                                static_cast<uint8_t>((e & 255) / 4)));
        } else {
          diff->WritePixel(x, y, Argb(255, 255, 0, 0));
        }
      }
    }
    SavePng(*diff, dir + "/" + base + "_diff.png");
  }
  // This is a pattern for the three files, for use in a message, and not a path that can be
  // opened.
  return dir + "/" + base + "_{actual,expected,diff}.png";
}

void SleepFor(TMs duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace vantor::wintest
