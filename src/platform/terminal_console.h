#pragma once
// The console on a real terminal, through ncursesw. It shows the TextScreen on the
// alternate screen, sending only the cells that changed since the last flush; every PC
// character goes out as its Unicode glyph (ASCII stand-ins outside UTF-8 locales), PC colour
// numbers as the terminal's (red and blue swap places), bit 7 as blink or as an intense
// background. Keys are decoded by KeyDecoder, a lone Esc waiting ESCDELAY milliseconds where
// that is set; Ctrl Shift F12 stands in for Scroll Lock where the keyboard LEDs cannot be
// read. A terminal shorter than the screen, but of at least 80 x 24, shows it through a view
// that keeps the cursor and any waiting prompt in sight (see terminal_view.h); one that can
// tell its size is asked once at start-up to grow by the missing rows. A smaller terminal
// shows a sentence instead, and Esc, q or Ctrl C there end the program (see
// terminal_too_small.h). Inside GNU screen (STY set) mouse reporting stays off: screen would
// hold every lone Esc back until the next key. Signal keys are off while it runs, and the
// terminal is given back on every way out (see TerminalSignals). The parts are in
// terminal_parts.h.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace vxq::platform {

class Clock;
class KeyDecoder;

// Gives the decoder the key sequences a terminal description names, for the keys its
// built-in table may lack: the description of term, or the one set up last when term is
// empty. An unknown term adds nothing.
void AddTerminfoFallbacks(KeyDecoder& decoder, const std::string& term = {});

// What start-up learns of the terminal before it takes the screen over.
struct TerminalInfo {
  int rows = 25;       // 25, 43 or 50, from the terminal's height (ScreenRowsFor)
  int video_mode = 3;  // 3 colour, 7 monochrome (NO_COLOR or fewer than 8 colours)
  DisplayClass display_class = DisplayClass::kVga;
  // What the decision was made from.
  int terminal_rows = 25;
  int terminal_cols = 80;
  int colours = 8;
  bool no_color = false;
  bool utf8 = true;
  // False when the terminal is smaller than 80 x 24: it gets a sentence until it grows.
  bool large_enough = true;
};

// The facts the decision is made from; tests give their own, the program gathers them
// from the tty, the terminal description and the environment.
struct TerminalFacts {
  int rows = 25;
  int cols = 80;
  int colours = 8;        // the terminal description's "colors"; 0 when unknown
  bool no_color = false;  // NO_COLOR set to a non-empty value
  bool utf8 = true;       // the locale's character set is UTF-8
};
TerminalInfo DecideTerminal(const TerminalFacts& facts);
TerminalFacts GatherTerminalFacts();
TerminalInfo ProbeTerminal();  // DecideTerminal(GatherTerminalFacts())

// How long a lone Esc waits for the rest of a sequence, from ESCDELAY's value (milliseconds,
// read as the terminal library reads it); null or not a number: the decoder's own delay.
int EscapeDelayMs(const char* escdelay);

// A window-size report (ESC [ 8 ; rows ; cols t) at the start of the bytes: its length,
// rows and columns; length 0 where the bytes hold none.
struct WindowSizeReport {
  size_t length = 0;
  int rows = 0, cols = 0;
};
WindowSizeReport ParseWindowSizeReport(std::string_view bytes);

// Where the console runs; the defaults are the program's tty.
struct TerminalOptions {
  int in_fd = -1;                // -1: the controlling tty (or stdin)
  int out_fd = -1;               // -1: the same tty (or stdout)
  std::string term;              // empty: $TERM
  bool handle_signals = true;    // false for a console over a pipe (benchmarks)
  int rows = 0, cols = 0;        // the terminal's size where out_fd cannot tell it; 0: ask it
  bool utf8 = true;              // glyphs as Unicode; false: the ASCII stand-ins
  int escape_delay_ms = -1;      // -1: ESCDELAY's, as EscapeDelayMs reads it
  const Clock* clock = nullptr;  // what the Escape delay is counted by; null: the steady clock
};

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(TextScreen& screen);
  TerminalConsole(TextScreen& screen, TerminalOptions options);
  ~TerminalConsole() override;

  // Takes the terminal over: alternate screen, keys raw, signal keys off, mouse on.
  void Start();
  // Gives the terminal back as it was; safe to call twice, and on every way out.
  void Stop();

  KeyEvent ReadKey() override;
  bool WaitForKey(int timeout_ms) override;
  bool KeyPending() override;
  bool ScrollLock() override;
  void Bell() override;
  void Flush() override;
  bool HasMouse() const override;
  bool CanChangePalette() const override;
  // The rows the terminal's height calls for now.
  int PreferredRows() override;

  // The screen cell the pointer was last reported over (1-based); 0 before any report.
  int PointerRow() const;
  int PointerCol() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vxq::platform
