// What start-up learns of the terminal before it takes the screen over: its size, its colours,
// the locale's character set; and the window-size report a terminal gives when asked.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/terminal_parts.h"

// ncurses after the standard headers: its macros must not meet them.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace vxq::platform {

bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

std::string Cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

TerminalInfo DecideTerminal(const TerminalFacts& f) {
  TerminalInfo info;
  info.terminal_rows = f.rows;
  info.terminal_cols = f.cols;
  info.colours = f.colours;
  info.no_color = f.no_color;
  info.utf8 = f.utf8;
  info.rows = ScreenRowsFor(f.rows);
  const bool mono = f.no_color || f.colours < 8;
  info.video_mode = mono ? 7 : 3;
  info.display_class = mono ? DisplayClass::kMono : DisplayClass::kVga;
  info.large_enough = f.rows >= kMinTerminalRows && f.cols >= kMinTerminalCols;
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

WindowSizeReport ParseWindowSizeReport(std::string_view b) {
  constexpr std::string_view kStart = "\x1b[8;";
  if (b.substr(0, kStart.size()) != kStart) return {};
  size_t i = kStart.size();
  // Two numbers of at most five digits, then 't'.
  int values[2] = {0, 0};
  for (int v = 0; v < 2; ++v) {
    const size_t first = i;
    while (i < b.size() && i - first < 5 && b[i] >= '0' && b[i] <= '9')
      values[v] = values[v] * 10 + (b[i++] - '0');
    if (i == first || i >= b.size()) return {};
    if (b[i++] != (v == 0 ? ';' : 't')) return {};
  }
  return WindowSizeReport{i, values[0], values[1]};
}

}  // namespace vxq::platform
