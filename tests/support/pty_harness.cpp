/*
 * Starts a program in a new pseudo-terminal and plays both its keyboard and its screen. Bytes read
 * from the master side are kept in one growing buffer and fed from there to a libvterm emulator,
 * whose cells the text and colour queries read. Nothing reads in the background: the screen moves
 * on when a call pumps the master, as the waits do, so a test has to wait between sending a key
 * and looking at the result. Whether the program is idle is judged from the system call it is
 * blocked in, with a period of quiet output as the fallback.
 */
#include "support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/terminal_console.h"
#include "support/utf8.h"
#include "support/xterm_key_bytes.h"

extern char** environ;

namespace vxq::testing {

namespace {

#ifndef VXQ_DEFAULT_BINARY
// With no path from the build, a run that names no binary makes the constructor throw.
#define VXQ_DEFAULT_BINARY ""
#endif

// The terminal's colour index back to the PC's: red and blue swap places.
int IbmColour(int ansi) { return (ansi & 0xA) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// Compares names up to and including the '=', so "TERM=xterm" matches another "TERM=..." but not
// "TERMINFO=...".
bool HasName(const std::vector<std::string>& env, const std::string& entry) {
  const std::string name = entry.substr(0, entry.find('=') + 1);
  for (const std::string& e : env)
    if (e.compare(0, name.size(), name) == 0) return true;
  return false;
}

// The first line of a file under /proc; empty where it cannot be read.
std::string ProcLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// How often the process has been switched out: a sleeping process that has not woken keeps
// the same count.
uint64_t Switches(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  uint64_t total = 0;
  for (std::string line; std::getline(in, line);) {
    // Matches both the voluntary and the nonvoluntary line, and the two counts are added up. A
    // file that cannot be read gives 0.
    if (line.find("ctxt_switches:") == std::string::npos) continue;
    total += std::stoull(line.substr(line.find(':') + 1));
  }
  return total;
}

// Copies memory straight out of the running child. A partial copy counts as a failure, so callers
// use out only when all of it was filled.
bool ReadChild(int pid, uint64_t address, void* out, size_t size) {
  iovec local{out, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  return process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

}  // namespace

// The emulator and the modes its callbacks record. libvterm keeps a pointer to this object and to
// its callbacks member, so it must stay at one address, hence no copying.
struct PtyRun::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  bool alt_screen = false;
  int mouse = 0;
  // Stays -1 until the fork has succeeded; Output drops replies until then.
  int master = -1;

  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Impl*>(user);
    switch (prop) {
      case VTERM_PROP_ALTSCREEN:
        self->alt_screen = val->boolean;
        break;
      case VTERM_PROP_MOUSE:
        self->mouse = val->number;
        break;
      default:
        break;
    }
    // Tells libvterm that the property change is accepted.
    return 1;
  }
  // Replies of the emulated terminal (device attributes and the like) go back to the program.
  static void Output(const char* s, size_t len, void* user) {
    auto* self = static_cast<Impl*>(user);
    while (len > 0 && self->master >= 0) {
      ssize_t n = write(self->master, s, len);
      if (n <= 0) break;
      s += n;
      len -= static_cast<size_t>(n);
    }
  }
  VTermScreenCallbacks callbacks{};

  Impl(int rows, int cols) {
    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    // libvterm refuses the switch to the alternate screen unless that buffer is enabled, and
    // alt_screen would then stay false.
    vterm_screen_enable_altscreen(screen, 1);
    callbacks.settermprop = &SetTermProp;
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_output_set_callback(vt, &Output, this);
    vterm_screen_reset(screen, 1);
  }
  ~Impl() { vterm_free(vt); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
};

PtyRun::PtyRun(const RunOptions& options)
    : impl_(std::make_unique<Impl>(options.rows, options.cols)) {
  std::string binary = options.binary.empty() ? std::string(VXQ_DEFAULT_BINARY) : options.binary;
  if (binary.empty()) throw std::runtime_error("PtyRun: no binary to run");

  // Everything the child needs is prepared before the fork: the child only calls
  // async-signal-safe functions.
  std::vector<std::string> env;
  std::vector<std::string> wanted = options.env;
  wanted.push_back("TERM=" + options.term);
  // The emulator decodes UTF-8, so the run gets a UTF-8 locale unless the test picks one itself.
  if (!HasName(wanted, "LC_ALL=") && !HasName(wanted, "LANG=")) wanted.push_back("LC_ALL=C.UTF-8");
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // The test decides these; a developer's own settings (or the multiplexer the tests were
    // started in) must not leak into the run.
    if (HasName({"NO_COLOR=", "COLUMNS=", "LINES=", "TERM=", "LC_ALL=", "LANG=", "COLORTERM=",
                 "TMUX=", "STY="},
                entry))
      continue;
    // An inherited variable the test also sets is left out, so that the child does not get the
    // name twice.
    if (HasName(wanted, entry)) continue;
    env.push_back(entry);
  }
  for (const std::string& w : wanted) env.push_back(w);
  // envp and argv point into the strings of env and args, so neither vector may grow or change
  // between here and execve.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{binary};
  for (const std::string& a : options.args) args.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string dir = options.dir.empty() ? "." : options.dir;

  // Gives -1 for "leave it on the terminal". Files are opened before the fork, so a relative path
  // counts from the test's directory, not from options.dir. O_CLOEXEC closes this descriptor at
  // the exec, while the copy dup2 makes in the child stays open.
  auto open_redirect = [](const std::string& path) {
    if (path.empty()) return -1;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("PtyRun: cannot create " + path);
    return fd;
  };
  const int out_fd = open_redirect(options.stdout_path);
  const int err_fd = open_redirect(options.stderr_path);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  // The child gets the terminal as standard input, output and error and as its controlling
  // terminal, already at the requested size.
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) {
    // Saved first, as close may overwrite errno.
    const int err = errno;
    if (out_fd >= 0) close(out_fd);
    if (err_fd >= 0) close(err_fd);
    throw std::runtime_error(std::string("forkpty: ") + std::strerror(err));
  }
  if (pid_ == 0) {
    // Standard input stays on the terminal even when both outputs are redirected. Exit code 126
    // means this setup failed, 127 that execve did.
    if (out_fd >= 0 && dup2(out_fd, STDOUT_FILENO) < 0) _exit(126);
    if (err_fd >= 0 && dup2(err_fd, STDERR_FILENO) < 0) _exit(126);
    // Done in the child so that the test process keeps its own directory. A relative binary path
    // is therefore resolved from dir.
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (options.file_size_limit) {
      // An ignored signal stays ignored across execve, which is how the choice reaches the
      // program. When it is ignored, a write past the limit fails with EFBIG instead of ending the
      // process.
      signal(SIGXFSZ, options.file_size_signal_ignored ? SIG_IGN : SIG_DFL);
      struct rlimit rl {};
      if (getrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(126);
      // Lowers just the soft limit and keeps the hard one as inherited.
      rl.rlim_cur = static_cast<rlim_t>(*options.file_size_limit);
      if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(126);
    }
    if (options.open_file_limit) {
      struct rlimit rl {};
      if (getrlimit(RLIMIT_NOFILE, &rl) != 0) _exit(126);
      rl.rlim_cur = static_cast<rlim_t>(*options.open_file_limit);
      if (setrlimit(RLIMIT_NOFILE, &rl) != 0) _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  impl_->master = master_;
  char slave[64];
  if (ptsname_r(master_, slave, sizeof slave) == 0) slave_ = slave;
  // Taken from the environment the child was given, so that the limit Look compares with follows
  // an ESCDELAY set for this run.
  const char* escdelay = nullptr;
  for (const std::string& e : env)
    if (e.compare(0, 9, "ESCDELAY=") == 0) escdelay = e.c_str() + 9;
  escape_delay_ms_ = platform::EscapeDelayMs(escdelay);
  window_ops_ = options.window_ops;
  window_report_swapped_ = options.window_report_swapped;
  // Pump reads until the master has nothing left, and Send must get control back when the terminal
  // is full; a blocking descriptor would hang both.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyRun::~PtyRun() {
  // Once the child has been reaped its number may belong to another process, so exited_ must keep
  // this kill from running. waitpid then leaves no zombie behind.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
}

// Waits up to wait for the first bytes, then takes all that are there without waiting again. A
// wait of 0 just collects what has already arrived.
void PtyRun::Pump(std::chrono::milliseconds wait) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(wait.count())) < 0) return;
  char buf[8192];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;  // EAGAIN: drained; EIO: the child closed its side
    output_.append(buf, static_cast<size_t>(n));
    FeedEmulator();
  }
  vterm_screen_flush_damage(impl_->screen);
}

// Feeds the emulator what the program wrote; with window operations on, each window-size
// report is answered and each size request taken in the order the program sent them.
void PtyRun::FeedEmulator() {
  // Each round feeds up to the end of the next sequence ending in 't', so the emulator has seen
  // exactly what came before the request when it is handled. For "ab", ESC [ 18 t, "cd" the first
  // round stops at offset 7 and answers, and the second feeds "cd".
  while (fed_ < output_.size()) {
    size_t upto = output_.size();
    std::string params;
    // With window operations off the loop body never runs, and all pending output is fed in one
    // piece.
    for (size_t at = output_.find("\x1b[", fed_); window_ops_ && at != std::string::npos;
         at = output_.find("\x1b[", at + 1)) {
      size_t end = at + 2;
      while (end < output_.size() &&
             ((output_[end] >= '0' && output_[end] <= '9') || output_[end] == ';'))
        ++end;
      if (end < output_.size() && output_[end] == 't') {
        params = output_.substr(at + 2, end - at - 2);
        upto = end + 1;
        break;
      }
    }
    vterm_input_write(impl_->vt, output_.data() + fed_, upto - fed_);
    fed_ = upto;
    int rows = 0, cols = 0;
    vterm_get_size(impl_->vt, &rows, &cols);
    // Affects the report alone: a screen of 25 rows and 80 columns is then reported as 8;80;25. A
    // size request overwrites both variables below.
    if (window_report_swapped_) std::swap(rows, cols);
    if (params == "18") {
      const std::string reply = "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
      Impl::Output(reply.data(), reply.size(), impl_.get());
    } else if (std::sscanf(params.c_str(), "8;%d;%d", &rows, &cols) == 2 && rows > 0 && cols > 0) {
      Resize(rows, cols);
    }
  }
}

void PtyRun::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EAGAIN) {
        // The program may itself be stuck writing output nobody has read. Taking that output lets
        // it go on and read its input, which makes room here.
        Pump(5ms);
        continue;
      }
      // Any other error drops the remaining bytes without telling the caller.
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string PtyRun::KeyBytes(platform::Key key) { return XtermBytes(key); }

void PtyRun::SendKey(platform::Key key) {
  std::string bytes = XtermBytes(key);
  // Failing here is clearer than a later wait timing out on a key that was never sent.
  if (bytes.empty()) throw std::invalid_argument("PtyRun::SendKey: xterm cannot send this key");
  Send(bytes);
}

void PtyRun::Click(int row, int col, bool right) {
  // The SGR form puts the column before the row: a left click at row 5, column 10 sends 0;10;5
  // with M for the press and m for the release.
  const std::string at = std::to_string(col) + ";" + std::to_string(row);
  const char* button = right ? "2;" : "0;";
  Send(std::string("\x1b[<") + button + at + "M");
  Send(std::string("\x1b[<") + button + at + "m");
}

void PtyRun::Resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // The emulator changes size before the program hears of it, so the redraw that follows lands on
  // a screen of the new size.
  vterm_set_size(impl_->vt, rows, cols);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel tells the child with SIGWINCH
}

bool PtyRun::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Looked at before the clock, so even a timeout of 0 checks once. Rows are joined by '\n', so
    // text that runs over a row's end matches only with that character in it.
    if (ScreenText().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    Pump(10ms);
  }
}

bool PtyRun::WaitForTextAt(int row, int col, std::string_view text,
                           std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string got;
    int rows = 0, cols = 0;
    vterm_get_size(impl_->vt, &rows, &cols);
    // Lengths are in bytes while the loop steps by cell, so it stops once enough bytes are
    // gathered. Text that would run past the last column never matches.
    for (int c = col; c <= cols && got.size() < text.size(); ++c) got += Cell(row, c).text;
    if (got.compare(0, text.size(), text) == 0) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    Pump(10ms);
  }
}

bool PtyRun::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    Pump(10ms);
  }
}

bool PtyRun::IsTerminal(int fd) const {
  char target[64] = {};
  const std::string link = "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd);
  // readlink adds no terminator; the zeroed array and the byte held back provide it.
  if (readlink(link.c_str(), target, sizeof target - 1) <= 0) return false;
  // /dev/tty is the pseudo-terminal too: the run's controlling terminal.
  return target == slave_ || std::string_view(target) == "/dev/tty";
}

PtyRun::Doing PtyRun::Look(uint64_t* switches) {
  if (!Running()) return Doing::kEnded;
  // Counted before the call is read, so a wake between the two shows up as a higher count in the
  // next Look.
  if (switches != nullptr) *switches = Switches(pid_);
  // "running", or the number of the call the process is blocked in and its arguments.
  const std::string line = ProcLine("/proc/" + std::to_string(pid_) + "/syscall");
  if (line.rfind("running", 0) == 0) return Doing::kBusy;
  std::istringstream words(line);
  long number = -1;
  uint64_t arg[3] = {};
  // The call number is decimal and the arguments hexadecimal. An unreadable file, or a process
  // blocked outside a system call, yields too few fields and ends as kUnknown.
  words >> number >> std::hex >> arg[0] >> arg[1] >> arg[2];
  if (!words) return Doing::kUnknown;
  if (number == SYS_write || number == SYS_writev)
    return IsTerminal(static_cast<int>(arg[0])) ? Doing::kWriting : Doing::kUnknown;
  int timeout_ms = -1;
  if (number == SYS_poll) {
    // The timeout is a 32-bit int in a 64-bit register: 0xFFFFFFFF becomes -1, a wait without
    // limit.
    timeout_ms = static_cast<int32_t>(arg[2] & 0xFFFFFFFFu);
  } else if (number == SYS_ppoll) {
    timespec ts{};
    // A null timespec means no limit, so timeout_ms stays -1. A tv_nsec of 20000000 gives 20 ms.
    if (arg[2] != 0) {
      if (!ReadChild(pid_, arg[2], &ts, sizeof ts)) return Doing::kUnknown;
      timeout_ms = static_cast<int>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
    }
  } else {
    return Doing::kUnknown;
  }
  pollfd fds[8];
  // fds has room for eight entries; a longer list is reported as kUnknown rather than read in
  // part.
  if (arg[1] == 0 || arg[1] > 8 || !ReadChild(pid_, arg[0], fds, arg[1] * sizeof(pollfd)))
    return Doing::kUnknown;
  for (uint64_t i = 0; i < arg[1]; ++i) {
    if (fds[i].fd < 0 || !IsTerminal(fds[i].fd)) continue;
    // Waiting for room to write means output is held up, so this wins even if the same entry also
    // asks for input.
    if (fds[i].events & POLLOUT) return Doing::kWriting;
    if (!(fds[i].events & POLLIN)) continue;
    // A wait no longer than the Escape delay is for the rest of a sequence.
    return timeout_ms >= 0 && timeout_ms <= escape_delay_ms_ ? Doing::kWaitingForSequence
                                                             : Doing::kWaitingForKey;
  }
  return Doing::kBusy;  // a wait for something else (tmux's answer, say)
}

bool PtyRun::WaitsForRestOfSequence() { return Look() == Doing::kWaitingForSequence; }
bool PtyRun::WaitsToWrite() { return Look() == Doing::kWriting; }

// Two looks with the same switch count bracket the checks, which proves the program slept through
// them. One look could catch it just before it wakes for a byte already sent.
bool PtyRun::WaitsForKey() {
  uint64_t before = 0, after = 0;
  if (Look(&before) != Doing::kWaitingForKey) return false;
  // Bytes sent may still sit in the kernel on their way to the program; polling the
  // terminal's own side moves them into its queue, where a waiting program would wake.
  const int slave = open(slave_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) return false;
  pollfd p{slave, POLLIN, 0};
  const int unread = poll(&p, 1, 0);
  close(slave);
  // Zero means nothing is unread; unread input and a failed poll both count as not waiting.
  if (unread != 0) return false;
  Pump(0ms);  // what it wrote before it began to wait
  // It must not have woken in between.
  return Look(&after) == Doing::kWaitingForKey && after == before;
}

// Returns as soon as the process is seen to wait for a key or to have ended. The quiet time
// matters only while Look cannot tell.
bool PtyRun::Settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + timeout;
  auto quiet_since = Clock::now();
  size_t seen = output_.size();
  for (;;) {
    const Doing doing = Look();
    if (doing == Doing::kEnded) {
      Pump(0ms);
      return true;
    }
    if (doing == Doing::kWaitingForKey && WaitsForKey()) return true;
    const auto now = Clock::now();
    // A known state or new output restarts the quiet period, so with the default of 150 ms it
    // takes that long of kUnknown without a new byte to succeed.
    if (doing != Doing::kUnknown || output_.size() != seen) {
      seen = output_.size();
      quiet_since = now;
    } else if (now - quiet_since >= quiet) {
      return true;
    }
    if (now >= until) return false;
    Pump(doing == Doing::kUnknown ? 10ms : 2ms);
  }
}

// Takes 1-based positions, where libvterm counts from 0. A position off the screen gives the
// default cell, whose text is empty.
TermCell PtyRun::Cell(int row, int col) const {
  TermCell out;
  VTermScreenCell cell{};
  VTermPos pos{row - 1, col - 1};
  if (!vterm_screen_get_cell(impl_->screen, pos, &cell)) return out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    AppendUtf8(out.text, static_cast<char32_t>(cell.chars[i]));
  // A cell never written to reads as a space, which keeps later columns in place in RowText.
  if (out.text.empty()) out.text = " ";
  auto colour = [](const VTermColor& c, int fallback, bool is_default) {
    // Default colours, direct RGB and palette entries above 15 have no PC number and take the
    // fallback.
    if (is_default || !VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return fallback;
    // The intensity bit is kept and the other three are mapped: bright red, 9, becomes 8 | 4 = 12.
    return (c.indexed.idx & 8) | IbmColour(c.indexed.idx & 7);
  };
  out.fg = colour(cell.fg, 7, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  out.bg = colour(cell.bg, 0, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  out.bold = cell.attrs.bold;
  out.reverse = cell.attrs.reverse;
  out.blink = cell.attrs.blink;
  // Terminals with eight colours show an intense foreground as bold.
  if (out.bold && out.fg < 8) out.fg |= 8;
  if (out.reverse) std::swap(out.fg, out.bg);
  return out;
}

int PtyRun::Rows() const {
  int rows = 0, cols = 0;
  vterm_get_size(impl_->vt, &rows, &cols);
  return rows;
}

std::string PtyRun::RowText(int row) const {
  int rows = 0, cols = 0;
  vterm_get_size(impl_->vt, &rows, &cols);
  std::string out;
  // Cells are joined as UTF-8, so a byte offset in the result equals the column only while the
  // cells before it are ASCII.
  for (int c = 1; c <= cols; ++c) out += Cell(row, c).text;
  return out;
}

std::string PtyRun::ScreenText() const {
  int rows = 0, cols = 0;
  vterm_get_size(impl_->vt, &rows, &cols);
  std::string out;
  for (int r = 1; r <= rows; ++r) {
    if (r > 1) out.push_back('\n');
    out += RowText(r);
  }
  return out;
}

// Also reaps the child and stores its status, which can happen once; exited_ keeps later calls
// away from waitpid. A process killed by SIGKILL is stored as -9.
bool PtyRun::Running() {
  if (exited_) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    exited_ = true;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return false;
  }
  return true;
}

int PtyRun::WaitExit(std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= until) return -1;
    // Reading goes on during the wait, as a program blocked on a full terminal could not end.
    Pump(10ms);
  }
  Pump(0ms);  // what the program wrote last, before it closed the terminal
  return exit_status_;
}

int PtyRun::WaitExitWithoutReading(std::chrono::milliseconds timeout) {
  if (!Running()) return exit_status_;
  // The process's own descriptor turns readable when it ends: no polling of its state.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  // Without a process descriptor the answer is the same as for a timeout.
  if (pidfd < 0) return -1;
  pollfd p{pidfd, POLLIN, 0};
  poll(&p, 1, static_cast<int>(timeout.count()));
  close(pidfd);
  // The poll result is not needed: Running decides, and fetches the status if the process has
  // ended.
  return Running() ? -1 : exit_status_;
}

bool PtyRun::AltScreen() const { return impl_->alt_screen; }
int PtyRun::MouseMode() const { return impl_->mouse; }
// From the program's own mode changes (CSI ? ... 25 h or l), the last one winning. libvterm
// also saves the visibility with the cursor (ESC 7), and so brings back a hidden cursor when
// the alternate screen ends; xterm saves only the position and the pen there, and keeps the
// cursor the program showed last.
bool PtyRun::CursorVisible() const {
  // A terminal shows its cursor until told otherwise.
  bool visible = true;
  for (size_t at = output_.find("\x1b[?"); at != std::string::npos;
       at = output_.find("\x1b[?", at + 3)) {
    const size_t end = output_.find_first_not_of("0123456789;", at + 3);
    // Skips a sequence cut off at the end of the output and those with another final byte.
    if (end == std::string::npos || (output_[end] != 'h' && output_[end] != 'l')) continue;
    // The added semicolons make 25 match as a whole parameter: ";1049;25;" contains ";25;",
    // ";125;" does not.
    const std::string params = ";" + output_.substr(at + 3, end - at - 3) + ";";
    if (params.find(";25;") != std::string::npos) visible = output_[end] == 'h';
  }
  return visible;
}

int PtyRun::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  // libvterm counts from 0, the harness from 1.
  return pos.row + 1;
}

int PtyRun::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return pos.col + 1;
}

}  // namespace vxq::testing
