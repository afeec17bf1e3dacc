// Taking the terminal over and giving it back: the descriptors, the modes, the terminal
// library's screen, what the terminal description offers, the signal handlers, and a
// terminal that was asked to grow getting its old size back.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/fatal.h"
#include "platform/terminal_parts.h"

// ncurses after the standard headers: its macros must not meet them.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace vxq::platform {

namespace {

void WriteAll(int fd, std::string_view s) { platform::WriteAll(fd, s.data(), s.size()); }

// Button presses, all motion (for the text mouse cursor), SGR reports.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// The window-size report, then the primary device attributes that nearly every terminal
// answers: once that answer is in, a terminal that gave no size report gives none.
constexpr std::string_view kAskSize = "\x1b[18t\x1b[c";
// How long start-up waits for a terminal that answers neither.
constexpr int kAnswerWaitMs = 300;

// The length of a device-attributes answer (ESC [ ? ... c) at the start of b; 0 where none.
size_t AttributesAnswerLength(std::string_view b) {
  if (b.substr(0, 3) != "\x1b[?") return 0;
  for (size_t i = 3; i < b.size(); ++i) {
    if (b[i] == 'c') return i + 1;
    if ((b[i] < '0' || b[i] > '9') && b[i] != ';') return 0;
  }
  return 0;
}

std::string SizeRequest(int rows, int cols) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

}  // namespace

void FileCloser::operator()(FILE* f) const {
  if (f) std::fclose(f);
}

void TerminalSession::Open(bool colour_screen, int need_rows, std::string& typed) {
  if (started_) return;
  std::fflush(stdout);  // start-up lines stay on the normal screen
  // Wide characters go out in the locale's encoding: Unicode glyphs need a UTF-8 one.
  if (opt_.utf8 && !LocaleIsUtf8() && std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
    opt_.utf8 = false;
  in_fd_ = opt_.in_fd;
  out_fd_ = opt_.out_fd;
  if (in_fd_ < 0 || out_fd_ < 0) {
    tty_.Reset(open("/dev/tty", O_RDWR | O_CLOEXEC));
    if (in_fd_ < 0) in_fd_ = tty_.valid() ? tty_.get() : STDIN_FILENO;
    if (out_fd_ < 0) out_fd_ = tty_.valid() ? tty_.get() : STDOUT_FILENO;
    // With no terminal anywhere there is nothing to show the screen on or read keys from.
    if (!isatty(in_fd_) || !isatty(out_fd_)) Fatal("Unable to use the terminal");
  }
  have_saved_ = tcgetattr(in_fd_, &saved_) == 0;

  if (opt_.handle_signals) signals_ = std::make_unique<TerminalSignals>();
  std::string term = opt_.term;
  if (term.empty()) {
    const char* t = std::getenv("TERM");
    term = t && *t ? t : "xterm";
  }
  out_file_.reset(fdopen(dup(out_fd_), "w"));
  in_file_.reset(fdopen(dup(in_fd_), "r"));
  if (!out_file_ || !in_file_) Fatal("Unable to use the terminal");
  scr_ = newterm(term.c_str(), out_file_.get(), in_file_.get());
  if (scr_ == nullptr) {
    signals_.reset();
    Fatal("Unable to use the terminal type " + term);
  }
  set_term(scr_);
  // A terminal that cannot move its cursor (such as "dumb") cannot show a single cell.
  if (Cap("cup").empty()) {
    endwin();
    delscreen(scr_);
    scr_ = nullptr;
    signals_.reset();
    Fatal("Unable to use the terminal type " + term);
  }
  raw();  // signal keys and flow control off: Ctrl C, Ctrl Z, Ctrl S and Ctrl Q are keys
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // Monochrome sends no colour at all: NO_COLOR means none.
  if (colour_screen && has_colors()) SetUpColours();
  ReadCaps(term);

  TakeSize();
  started_ = true;
  if (caps_.has_mouse) WriteAll(out_fd_, kMouseOn);
  // The handlers give the terminal back while start-up waits for its answers too; once it
  // was asked to grow they also give the old size back.
  ActivateSignals();
  AskToGrow(need_rows, typed);
  if (!grow_.empty()) ActivateSignals();
}

void TerminalSession::ActivateSignals() {
  if (!signals_) return;
  termios running{};
  if (tcgetattr(in_fd_, &running) != 0) running = saved_;
  std::string leave;
  if (caps_.has_mouse) leave += kMouseOff;
  leave += caps_.cursor_reset + caps_.orig_colours + Cap("sgr0") + Cap("cnorm") + Cap("rmcup");
  leave += shrink_;
  std::string enter = grow_ + Cap("smcup") + (caps_.has_mouse ? kMouseOn : "");
  signals_->Activate(out_fd_, saved_, running, leave, enter);
}

void TerminalSession::SetUpColours() {
  start_color();
  caps_.colour16 = COLORS >= 16 && COLOR_PAIRS >= 256;
  const int n = caps_.colour16 ? 16 : 8;
  for (int f = 0; f < n; ++f)
    for (int b = 0; b < n; ++b) {
      const int pair = (f ^ 7) * n + b;  // white on black is pair 0, the terminal's own
      if (pair != 0)
        init_pair(static_cast<short>(pair), static_cast<short>(f), static_cast<short>(b));
    }
  caps_.use_colour = true;
  caps_.palette_ok = caps_.colour16 && can_change_color();
}

void TerminalSession::ReadCaps(const std::string& term) {
  caps_.cursor_style = Cap("Ss");
  caps_.cursor_reset = Cap("Se");
  caps_.orig_colours = Cap("oc");
  const bool kmous = !Cap("kmous").empty();
  caps_.has_mouse = kmous || term.rfind("xterm", 0) == 0 || term.rfind("screen", 0) == 0 ||
                    term.rfind("tmux", 0) == 0 || term.rfind("rxvt", 0) == 0;
  // GNU screen holds a lone Esc back until the next key while any mouse reporting is on, so
  // Esc would need pressing twice. It is told by STY: TERM=screen is tmux's too.
  const char* sty = std::getenv("STY");
  if (sty != nullptr && *sty != '\0') caps_.has_mouse = false;
}

// Most terminals open one row short of the screen (80 x 24). One that can tell its size can
// usually be told one too: it is asked once, and the old size goes back at the end.
void TerminalSession::AskToGrow(int need_rows, std::string& typed) {
  if (rows_ >= need_rows && cols_ >= TextScreen::kCols) return;
  WriteAll(out_fd_, kAskSize);
  using Steady = std::chrono::steady_clock;
  const auto until = Steady::now() + std::chrono::milliseconds(kAnswerWaitMs);
  std::string got;
  WindowSizeReport size;
  std::string others;
  for (bool answered = false; !answered;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Steady::now()).count();
    if (left <= 0) break;
    pollfd p{in_fd_, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    char buf[256];
    const ssize_t r = read(in_fd_, buf, sizeof buf);
    if (r <= 0) break;
    got.append(buf, static_cast<size_t>(r));
    // The answers come whole and in order; anything else is what the user typed meanwhile.
    size_t i = 0;
    while (i < got.size() && !answered) {
      const std::string_view rest = std::string_view(got).substr(i);
      if (WindowSizeReport s = ParseWindowSizeReport(rest); s.length > 0) {
        size = s;
        i += s.length;
      } else if (size_t a = AttributesAnswerLength(rest); a > 0) {
        answered = true;
        i += a;
      } else if (rest[0] == '\x1b' && rest.size() < 16 && !answered) {
        break;  // perhaps the start of an answer: wait for the rest
      } else {
        others += got[i++];
      }
    }
    got.erase(0, i);
  }
  typed = others + got;
  // A report that disagrees with the tty's own size is not trusted with a request (tmux 3.3
  // answers with the width first, and ignores requests anyway).
  if (size.length == 0 || size.rows != rows_ || size.cols != cols_) return;
  const int want_rows = std::max(size.rows, need_rows);
  const int want_cols = std::max(size.cols, TextScreen::kCols);
  grow_ = SizeRequest(want_rows, want_cols);
  shrink_ = SizeRequest(size.rows, size.cols);
  WriteAll(out_fd_, grow_);
}

void TerminalSession::Close() {
  if (!started_) return;
  started_ = false;
  if (signals_) signals_->Deactivate();
  std::string extra;
  if (caps_.has_mouse) extra += kMouseOff;
  extra += caps_.cursor_reset;
  // The user's own colours come back with endwin, which resets every colour it was told to
  // change: sending the reset here as well would send it twice.
  WriteAll(out_fd_, extra);
  endwin();
  // The old size goes back unless the user has chosen another one meanwhile.
  winsize ws{};
  if (!shrink_.empty() && ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 &&
      SizeRequest(ws.ws_row, ws.ws_col) == grow_)
    WriteAll(out_fd_, shrink_);
  if (have_saved_) tcsetattr(in_fd_, TCSADRAIN, &saved_);
  if (signals_) DrainTerminalReplies(in_fd_);
  delscreen(scr_);
  scr_ = nullptr;
  out_file_.reset();
  in_file_.reset();
  signals_.reset();
  tty_.Reset();
}

void TerminalSession::TakeSize() {
  winsize ws{};
  int rows = opt_.rows, cols = opt_.cols;
  if (rows <= 0 || cols <= 0) {
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
    } else {
      rows = LINES;
      cols = COLS;
    }
  }
  if (rows != LINES || cols != COLS) resizeterm(rows, cols);
  rows_ = rows;
  cols_ = cols;
}

TerminalSession::Events TerminalSession::TakeEvents() {
  Events e;
  if (!signals_) return e;
  e.resized = signals_->TakeResized();
  e.resumed = signals_->TakeResumed();
  if (e.resized) TakeSize();
  return e;
}

int TerminalSession::WakeFd() const { return signals_ ? signals_->WakeFd() : -1; }

}  // namespace vxq::platform
