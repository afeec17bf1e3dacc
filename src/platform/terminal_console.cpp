#include "platform/terminal_console.h"

// ncurses after the standard headers: its macros must not meet them.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "platform/fatal.h"
#include "platform/key_decoder.h"
#include "platform/scroll_lock.h"
#include "platform/signal_hold.h"
#include "platform/terminal_signals.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace vxq::platform {

namespace {

bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// A terminal description string, or empty where the terminal has none.
std::string Cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// The PC's colour number to the terminal's: red and blue trade places.
int AnsiColour(int ibm) { return (ibm & 0xA) | ((ibm & 1) << 2) | ((ibm & 4) >> 2); }

// An EGA palette value (rgbRGB: bits 5-3 one third, bits 2-0 two thirds of red, green,
// blue) as ncurses' 0-1000 components.
void EgaToRgb(uint8_t v, short* r, short* g, short* b) {
  auto part = [v](int high_bit, int low_bit) {
    int level = ((v >> high_bit) & 1) * 2 + ((v >> low_bit) & 1);
    return static_cast<short>(level * 1000 / 3);
  };
  *r = part(2, 5);
  *g = part(1, 4);
  *b = part(0, 3);
}

void WriteAll(int fd, std::string_view s) { platform::WriteAll(fd, s.data(), s.size()); }

// The has_mouse modes: button presses, all motion (for the text has_mouse cursor), SGR reports.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// Terminal description keys that the built-in table may lack, with the PC key each is.
struct NamedKey {
  const char* cap;
  Key key;
};
constexpr NamedKey kTerminfoKeys[] = {
    {"kcuu1", keys::kUp},        {"kcud1", keys::kDown},
    {"kcub1", keys::kLeft},      {"kcuf1", keys::kRight},
    {"khome", keys::kHome},      {"kend", keys::kEnd},
    {"kpp", keys::kPgUp},        {"knp", keys::kPgDn},
    {"kich1", keys::kIns},       {"kdch1", keys::kDel},
    {"kcbt", keys::kShiftTab},   {"kUP5", keys::kCtrlUp},
    {"kDN5", keys::kCtrlDown},   {"kLFT5", keys::kCtrlLeft},
    {"kRIT5", keys::kCtrlRight}, {"kHOM5", keys::kCtrlHome},
    {"kEND5", keys::kCtrlEnd},   {"kPRV5", keys::kCtrlPgUp},
    {"kNXT5", keys::kCtrlPgDn},  {"kIC5", keys::kCtrlIns},
    {"kDC5", keys::kCtrlDel},    {"kUP3", keys::kAltUp},
    {"kDN3", keys::kAltDown},    {"kLFT3", keys::kAltLeft},
    {"kRIT3", keys::kAltRight},  {"kHOM3", keys::kAltHome},
    {"kEND3", keys::kAltEnd},    {"kPRV3", keys::kAltPgUp},
    {"kNXT3", keys::kAltPgDn},   {"kIC3", keys::kAltIns},
    {"kDC3", keys::kAltDel},     {"kb2", 0x4C00},
};

// The function keys by number: kf1-12 plain, kf13-24 Shift, kf25-36 Ctrl, kf49-60 Alt.
Key FunctionKey(int n) {
  static constexpr uint8_t kPlain[12] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
  static constexpr uint8_t kShift[12] = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
  static constexpr uint8_t kCtrl[12] = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
  static constexpr uint8_t kAlt[12] = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};
  const int i = (n - 1) % 12;
  switch ((n - 1) / 12) {
    case 0:
      return ExtKey(kPlain[i]);
    case 1:
      return ExtKey(kShift[i]);
    case 2:
      return ExtKey(kCtrl[i]);
    case 4:
      return ExtKey(kAlt[i]);
    default:
      return 0;
  }
}

// Closes a descriptor the console opened itself.
struct OwnedFd {
  int fd = -1;
  OwnedFd() = default;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() { Reset(); }
  void Reset(int v = -1) {
    if (fd >= 0) close(fd);
    fd = v;
  }
};

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace

TerminalInfo DecideTerminal(const TerminalFacts& f) {
  TerminalInfo info;
  info.terminal_rows = f.rows;
  info.terminal_cols = f.cols;
  info.colours = f.colours;
  info.no_color = f.no_color;
  info.utf8 = f.utf8;
  info.rows = f.rows >= 50 ? 50 : f.rows >= 43 ? 43 : 25;
  const bool mono = f.no_color || f.colours < 8;
  info.video_mode = mono ? 7 : 3;
  info.display_class = mono ? DisplayClass::kMono : DisplayClass::kVga;
  info.large_enough = f.rows >= 25 && f.cols >= 80;
  return info;
}

TerminalFacts GatherTerminalFacts() {
  TerminalFacts f;
  f.utf8 = LocaleIsUtf8();
  const char* nc = std::getenv("NO_COLOR");
  f.no_color = nc != nullptr && *nc != '\0';
  int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  const int query = fd >= 0 ? fd : STDOUT_FILENO;
  winsize ws{};
  if (ioctl(query, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    f.rows = ws.ws_row;
    f.cols = ws.ws_col;
  }
  // The description alone, without taking the terminal over.
  int err = 0;
  TERMINAL* before = cur_term;
  if (setupterm(nullptr, query, &err) == OK) {
    f.colours = tigetnum("colors");
    if (f.colours < 0) f.colours = 0;
    TERMINAL* probe = cur_term;
    set_curterm(before);
    del_curterm(probe);
  } else {
    f.colours = 0;
  }
  if (fd >= 0) close(fd);
  return f;
}

TerminalInfo ProbeTerminal() { return DecideTerminal(GatherTerminalFacts()); }

struct TerminalConsole::Impl {
  explicit Impl(TextScreen& s, TerminalOptions o)
      : screen(s), opt(std::move(o)), scroll_lock(-1, platform::ScrollLock::KernelLeds()) {}

  TextScreen& screen;
  TerminalOptions opt;
  bool started = false;
  OwnedFd tty;
  int in_fd = -1, out_fd = -1;
  FilePtr in_file, out_file;
  SCREEN* scr = nullptr;
  termios saved{};
  bool have_saved = false;
  std::unique_ptr<TerminalSignals> signals;

  KeyDecoder decoder;
  std::chrono::steady_clock::time_point last_byte_at;
  std::deque<KeyEvent> keys;
  platform::ScrollLock scroll_lock;
  bool scroll_toggled = false;
  bool scroll_state = false;  // as last seen, to tell a change
  int pointer_row = 0, pointer_col = 0;

  int term_rows = 25, term_cols = 80;
  bool too_small = false;
  bool full_redraw = true;
  std::vector<Cell> last;  // what the terminal shows, as the cells it was drawn from
  bool last_colour = true, last_blink = true;
  bool use_colour = false, colour16 = false, palette_ok = false, has_mouse = false;
  TextScreen::Palette loaded{};
  bool palette_loaded = false;
  std::optional<CursorShape> shown_shape;  // the style last sent
  bool cursor_hidden = false;
  std::string cursor_style, cursor_reset, orig_colours;

  // Start-up and shutdown.
  void Start();
  void Stop();
  // Rendering.
  void Flush();
  void DrawCell(int row, int col, Cell cell);
  void ShowCursor();
  void LoadPalette();
  void DrawTooSmall();
  void TakeSize();
  // Input.
  void Pump(int timeout_ms);
  void Deliver();
  // While the terminal shows the too-small sentence, keys would act on a screen the user
  // cannot see: they are read and dropped.
  void DropKeysWhileHidden() {
    if (too_small) keys.clear();
  }
  void HandleSignals();
};

void TerminalConsole::Impl::Start() {
  if (started) return;
  std::fflush(stdout);  // start-up lines stay on the normal screen
  // Wide characters go out in the locale's encoding: Unicode glyphs need a UTF-8 one.
  if (opt.utf8 && !LocaleIsUtf8() && std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
    opt.utf8 = false;
  in_fd = opt.in_fd;
  out_fd = opt.out_fd;
  if (in_fd < 0 || out_fd < 0) {
    tty.Reset(open("/dev/tty", O_RDWR | O_CLOEXEC));
    if (in_fd < 0) in_fd = tty.fd >= 0 ? tty.fd : STDIN_FILENO;
    if (out_fd < 0) out_fd = tty.fd >= 0 ? tty.fd : STDOUT_FILENO;
    // With no terminal anywhere there is nothing to show the screen on or read keys from.
    if (!isatty(in_fd) || !isatty(out_fd)) Fatal("Unable to use the terminal");
  }
  have_saved = tcgetattr(in_fd, &saved) == 0;
  scroll_lock = platform::ScrollLock(in_fd, platform::ScrollLock::KernelLeds());
  scroll_state = scroll_lock.Get();  // also learns whether the real key can be seen here

  if (opt.handle_signals) signals = std::make_unique<TerminalSignals>();
  std::string term = opt.term;
  if (term.empty()) {
    const char* t = std::getenv("TERM");
    term = t && *t ? t : "xterm";
  }
  out_file.reset(fdopen(dup(out_fd), "w"));
  in_file.reset(fdopen(dup(in_fd), "r"));
  if (!out_file || !in_file) Fatal("Unable to use the terminal");
  scr = newterm(term.c_str(), out_file.get(), in_file.get());
  if (scr == nullptr) {
    signals.reset();
    Fatal("Unable to use the terminal type " + term);
  }
  set_term(scr);
  // A terminal that cannot move its cursor (such as "dumb") cannot show a single cell.
  if (Cap("cup").empty()) {
    endwin();
    delscreen(scr);
    scr = nullptr;
    signals.reset();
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
  if (screen.IsColour() && has_colors()) {
    start_color();
    colour16 = COLORS >= 16 && COLOR_PAIRS >= 256;
    const int n = colour16 ? 16 : 8;
    for (int f = 0; f < n; ++f)
      for (int b = 0; b < n; ++b) {
        const int pair = (f ^ 7) * n + b;  // white on black is pair 0, the terminal's own
        if (pair != 0)
          init_pair(static_cast<short>(pair), static_cast<short>(f), static_cast<short>(b));
      }
    use_colour = true;
    palette_ok = colour16 && can_change_color();
  }
  cursor_style = Cap("Ss");
  cursor_reset = Cap("Se");
  orig_colours = Cap("oc");
  std::string kmous = Cap("kmous");
  const std::string t = term;
  has_mouse = !kmous.empty() || t.rfind("xterm", 0) == 0 || t.rfind("screen", 0) == 0 ||
              t.rfind("tmux", 0) == 0 || t.rfind("rxvt", 0) == 0;
  for (const NamedKey& k : kTerminfoKeys) decoder.AddFallback(Cap(k.cap), k.key);
  for (int n = 1; n <= 60; ++n) {
    std::string name = "kf" + std::to_string(n);
    if (Key k = FunctionKey(n)) decoder.AddFallback(Cap(name.c_str()), k);
  }

  TakeSize();
  started = true;
  full_redraw = true;
  palette_loaded = false;
  shown_shape.reset();
  if (has_mouse) WriteAll(out_fd, kMouseOn);

  if (signals) {
    termios running{};
    if (tcgetattr(in_fd, &running) != 0) running = saved;
    std::string leave;
    if (has_mouse) leave += kMouseOff;
    leave += cursor_reset + orig_colours + Cap("sgr0") + Cap("cnorm") + Cap("rmcup");
    std::string enter = Cap("smcup") + (has_mouse ? kMouseOn : "");
    signals->Activate(out_fd, saved, running, leave, enter);
  }
}

void TerminalConsole::Impl::Stop() {
  if (!started) return;
  // A signal that would end the program waits until the terminal is given back; it then
  // takes its default course with nothing left to restore.
  SignalHold held(/*stop_too=*/true);
  // A terminal without a second screen keeps what was drawn last: make that the cleared
  // screen of the end, not the menu it replaced.
  Flush();
  started = false;
  if (signals) signals->Deactivate();
  std::string extra;
  if (has_mouse) extra += kMouseOff;
  extra += cursor_reset;
  // The user's own colours come back with endwin, which resets every colour it was told to
  // change: sending the reset here as well would send it twice.
  WriteAll(out_fd, extra);
  endwin();
  if (have_saved) tcsetattr(in_fd, TCSADRAIN, &saved);
  if (signals) DrainTerminalReplies(in_fd);
  delscreen(scr);
  scr = nullptr;
  out_file.reset();
  in_file.reset();
  signals.reset();
  tty.Reset();
}

void TerminalConsole::Impl::TakeSize() {
  winsize ws{};
  int rows = opt.rows, cols = opt.cols;
  if (rows <= 0 || cols <= 0) {
    if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
    } else {
      rows = LINES;
      cols = COLS;
    }
  }
  if (rows != LINES || cols != COLS) resizeterm(rows, cols);
  term_rows = rows;
  term_cols = cols;
}

void TerminalConsole::Impl::HandleSignals() {
  if (!signals) return;
  const bool resized = signals->TakeResized();
  const bool resumed = signals->TakeResumed();
  if (resized) TakeSize();
  if (resized || resumed) {
    full_redraw = true;
    if (resumed) palette_loaded = false;  // the palette was reset while stopped
    shown_shape.reset();
    if (resumed) {
      // The terminal was given back with its cursor shown; tell the library so.
      curs_set(0);
      curs_set(1);
      cursor_hidden = false;
    }
  }
}

void TerminalConsole::Impl::DrawTooSmall() {
  attrset(A_NORMAL);
  erase();
  const std::string text = "The terminal is too small: VXQINST needs at least 80 columns and " +
                           std::to_string(screen.Rows()) + " rows.";
  // Word-wrapped into whatever width there is.
  int row = 0;
  size_t pos = 0;
  const size_t width = term_cols > 0 ? static_cast<size_t>(term_cols) : 1;
  while (pos < text.size() && row < term_rows) {
    size_t len = std::min(width, text.size() - pos);
    if (pos + len < text.size()) {
      size_t space = text.rfind(' ', pos + len);
      if (space != std::string::npos && space > pos) len = space - pos;
    }
    mvaddnstr(row++, 0, text.c_str() + pos, static_cast<int>(len));
    pos += len;
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
  curs_set(0);
  cursor_hidden = true;
}

void TerminalConsole::Impl::LoadPalette() {
  const TextScreen::Palette& p = screen.GetPalette();
  if (palette_loaded && p == loaded) return;
  for (int i = 0; i < 16; ++i) {
    short r, g, b;
    EgaToRgb(p[i], &r, &g, &b);
    init_color(static_cast<short>(AnsiColour(i)), r, g, b);
  }
  loaded = p;
  palette_loaded = true;
}

void TerminalConsole::Impl::DrawCell(int row, int col, Cell cell) {
  const uint8_t a = cell.attr;
  int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  uint8_t ch = cell.ch;
  if (a & 0x80) {
    if (screen.Blink())
      attrs |= A_BLINK;
    else
      bg |= 8;
  }
  if (!screen.IsColour() || !use_colour) {
    // The monochrome adapter's attributes: reverse, underline, intense, invisible.
    if ((bg & 7) == 7 && (fg & 7) == 0)
      attrs |= A_REVERSE;
    else if ((fg & 7) == 0 && (bg & 7) == 0)
      ch = ' ';
    else if ((fg & 7) == 1 && (bg & 7) == 0)
      attrs |= A_UNDERLINE;
    if (fg & 8) attrs |= A_BOLD;
  } else if (colour16) {
    pair = static_cast<short>((AnsiColour(fg) ^ 7) * 16 + AnsiColour(bg));
  } else {
    pair = static_cast<short>((AnsiColour(fg & 7) ^ 7) * 8 + AnsiColour(bg & 7));
    if (fg & 8) attrs |= A_BOLD;
  }
  wchar_t text[2] = {
      opt.utf8 ? static_cast<wchar_t>(Cp437ToUnicode(ch)) : static_cast<wchar_t>(Cp437ToAscii(ch)),
      0};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvadd_wch(row - 1, col - 1, &cc);  // the bottom right cell reports an error but is drawn
}

void TerminalConsole::Impl::ShowCursor() {
  const CursorShape shape = screen.GetCursorShape();
  const int row = screen.CursorRow(), col = screen.CursorCol();
  if (shape == CursorShape::kHidden || !screen.InRange(row, col)) {
    if (!cursor_hidden) curs_set(0);
    cursor_hidden = true;
    return;
  }
  move(row - 1, col - 1);
  if (!cursor_hidden && shown_shape == shape) return;
  // Without cursor styles the terminal still has a normal and a very visible cursor.
  curs_set(cursor_style.empty() && shape != CursorShape::kNormal ? 2 : 1);
  cursor_hidden = false;
}

void TerminalConsole::Impl::Flush() {
  if (!started) return;
  HandleSignals();
  const bool small = term_rows < screen.Rows() || term_cols < TextScreen::kCols;
  if (small) {
    if (!too_small || full_redraw) {
      DrawTooSmall();
      clearok(curscr, TRUE);
      wnoutrefresh(stdscr);
      doupdate();
    }
    too_small = true;
    full_redraw = false;
    last.clear();
    return;
  }
  if (too_small) full_redraw = true;
  too_small = false;
  if (use_colour && palette_ok && screen.IsColour()) LoadPalette();
  if (scroll_lock.Real()) scroll_lock.Get();  // a console output hold is released before we write

  const size_t n = static_cast<size_t>(screen.Rows() * TextScreen::kCols);
  // Every cell is drawn after a full redraw: no cell value can stand for "not shown yet".
  const bool draw_all = full_redraw || last.size() != n || last_colour != screen.IsColour() ||
                        last_blink != screen.Blink();
  if (draw_all) {
    attrset(A_NORMAL);
    erase();
    clearok(curscr, TRUE);
    last.assign(n, Cell{});
    full_redraw = false;
  }
  last_colour = screen.IsColour();
  last_blink = screen.Blink();
  const bool mouse_drawn = screen.MouseCursorShown() && screen.InRange(pointer_row, pointer_col);
  for (int r = 1; r <= screen.Rows(); ++r) {
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      Cell want = screen.Get(r, c);
      if (mouse_drawn && r == pointer_row && c == pointer_col)
        want = Cell{screen.MouseCursorChar(), screen.MouseCursorAttr()};
      Cell& had = last[static_cast<size_t>((r - 1) * TextScreen::kCols + (c - 1))];
      if (!draw_all && want == had) continue;
      DrawCell(r, c, want);
      had = want;
    }
  }
  ShowCursor();
  wnoutrefresh(stdscr);
  doupdate();
  const CursorShape shape = screen.GetCursorShape();
  if (!cursor_style.empty() && !cursor_hidden && shown_shape != shape) {
    // A blinking underline for the normal cursor, as the PC's cursor blinks; a blinking and
    // a steady block for the other two.
    const int style = shape == CursorShape::kNormal ? 3 : shape == CursorShape::kHalf ? 1 : 2;
    const char* s = tiparm(cursor_style.c_str(), style);
    if (s) WriteAll(out_fd, s);
  }
  if (!cursor_hidden) shown_shape = shape;
}

void TerminalConsole::Impl::Deliver() {
  InputEvent e;
  while (decoder.Pop(e)) {
    switch (e.kind) {
      case InputEvent::Kind::kKey:
        if (e.key.IsMouse()) {
          pointer_row = e.key.row;
          pointer_col = e.key.col;
        }
        keys.push_back(e.key);
        break;
      case InputEvent::Kind::kPointer:
        pointer_row = e.key.row;
        pointer_col = e.key.col;
        break;
      case InputEvent::Kind::kScrollLockToggle:
        scroll_lock.Toggle();
        scroll_state = !scroll_state;
        scroll_toggled = true;
        break;
    }
  }
}

void TerminalConsole::Impl::Pump(int timeout_ms) {
  if (!started) return;
  using Clock = std::chrono::steady_clock;
  pollfd fds[2] = {{in_fd, POLLIN, 0}, {signals ? signals->WakeFd() : -1, POLLIN, 0}};
  // Bytes of a sequence wait at most the Escape delay, counted from the last byte that came,
  // however often the program looks.
  int wait = timeout_ms;
  int escape_left = -1;
  if (decoder.Waiting()) {
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_byte_at);
    escape_left = std::max(0, KeyDecoder::kEscapeDelayMs - static_cast<int>(since.count()));
    if (wait < 0 || wait > escape_left) wait = escape_left;
  }
  // On the Linux console the Scroll Lock key sends nothing: its LED is looked at instead.
  constexpr int kLedLookMs = 50;
  const bool leds = scroll_lock.Real();
  if (leds && (wait < 0 || wait > kLedLookMs)) wait = kLedLookMs;
  int n = poll(fds, 2, wait);
  if (leds) {
    const bool before = scroll_state;
    scroll_state = scroll_lock.Get();
    if (scroll_state != before) scroll_toggled = true;
  }
  if (n < 0) return;  // a signal: the caller flushes and comes back
  if (n == 0) {
    if (decoder.Waiting() && wait == escape_left) {
      decoder.Timeout();
      Deliver();
    }
    return;
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    unsigned char buf[512];
    ssize_t got = read(in_fd, buf, sizeof buf);
    if (got > 0) {
      last_byte_at = Clock::now();
      for (ssize_t i = 0; i < got; ++i) decoder.Feed(buf[i]);
      Deliver();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal went away: end as a hang-up does, terminal given back on the way.
      std::raise(SIGHUP);
    }
  }
}

TerminalConsole::TerminalConsole(TextScreen& screen)
    : TerminalConsole(screen, [] {
        TerminalOptions o;
        o.utf8 = LocaleIsUtf8();
        return o;
      }()) {}

TerminalConsole::TerminalConsole(TextScreen& screen, TerminalOptions options)
    : Console(screen), impl_(std::make_unique<Impl>(screen, std::move(options))) {}

TerminalConsole::~TerminalConsole() { Stop(); }

void TerminalConsole::Start() { impl_->Start(); }
void TerminalConsole::Stop() { impl_->Stop(); }

KeyEvent TerminalConsole::ReadKey() {
  for (;;) {
    Flush();
    impl_->DropKeysWhileHidden();
    if (!impl_->keys.empty()) {
      KeyEvent k = impl_->keys.front();
      impl_->keys.pop_front();
      return k;
    }
    if (!impl_->started) return KeyEvent{keys::kEsc};  // nothing to read from
    impl_->Pump(-1);
  }
}

bool TerminalConsole::WaitForKey(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  impl_->scroll_toggled = false;
  for (;;) {
    Flush();
    impl_->DropKeysWhileHidden();
    if (!impl_->keys.empty()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0 || !impl_->started) return false;
    impl_->Pump(static_cast<int>(left));
    if (impl_->scroll_toggled) return !impl_->keys.empty();  // let the caller look at it
  }
}

bool TerminalConsole::KeyPending() {
  impl_->Pump(0);
  impl_->DropKeysWhileHidden();
  return !impl_->keys.empty();
}

bool TerminalConsole::ScrollLock() { return impl_->scroll_lock.Get(); }

void TerminalConsole::Bell() {
  if (impl_->started) beep();
}

void TerminalConsole::Flush() { impl_->Flush(); }

bool TerminalConsole::HasMouse() const { return impl_->has_mouse; }

bool TerminalConsole::CanChangePalette() const { return impl_->palette_ok; }

int TerminalConsole::PointerRow() const { return impl_->pointer_row; }
int TerminalConsole::PointerCol() const { return impl_->pointer_col; }

}  // namespace vxq::platform
