#pragma once
// The terminal console's parts, for its own files only: the session (taking the terminal
// over and giving it back), the renderer (cells to the terminal, only those that changed)
// and the input (bytes to keys). terminal_console.cpp glues them together. ncurses is not
// included here: its macros must not meet the headers that include this one.

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/key_decoder.h"
#include "platform/scroll_lock.h"
#include "platform/terminal_console.h"
#include "platform/terminal_signals.h"
#include "platform/terminal_view.h"
#include "platform/text_screen.h"
#include "platform/unique_fd.h"

struct screen;  // ncurses' SCREEN

namespace vxq::platform {

// True when the locale's character set is UTF-8 (sets LC_CTYPE from the environment).
bool LocaleIsUtf8();
// A terminal description string of the current terminal, or empty where it has none.
std::string Cap(const char* name);

// Closes a stream the console opened itself.
struct FileCloser {
  void operator()(FILE* f) const;
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// What the terminal description says the terminal can do.
struct TerminalCaps {
  bool use_colour = false;  // colour pairs are set up
  bool colour16 = false;    // 16 colours, so the intense colours need no bold
  bool palette_ok = false;  // the colours can be redefined
  bool has_mouse = false;
  std::string cursor_style, cursor_reset, orig_colours;
};

// The terminal taken over and given back: descriptors, modes, the terminal library's
// screen, the signal handlers, the size.
class TerminalSession {
 public:
  explicit TerminalSession(TerminalOptions options) : opt_(std::move(options)) {}
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Takes the terminal over (colour pairs only for a colour screen). A terminal smaller than
  // need_rows x 80 that can tell its size is asked to grow. Bytes the user typed while
  // start-up waited for the terminal's answers are left in typed.
  void Open(bool colour_screen, int need_rows, std::string& typed);
  // Gives the terminal back as it was.
  void Close();
  bool Started() const { return started_; }

  // Takes the size the terminal has now.
  void TakeSize();
  // What the signal handlers noted since the last call.
  struct Events {
    bool resized = false;
    bool resumed = false;
  };
  Events TakeEvents();

  const TerminalOptions& Options() const { return opt_; }
  const TerminalCaps& Caps() const { return caps_; }
  int InFd() const { return in_fd_; }
  int OutFd() const { return out_fd_; }
  int WakeFd() const;  // -1 without signal handling
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

 private:
  void SetUpColours();
  void ReadCaps(const std::string& term);
  void AskToGrow(int need_rows, std::string& typed);
  void ActivateSignals();

  TerminalOptions opt_;
  bool started_ = false;
  UniqueFd tty_;
  int in_fd_ = -1, out_fd_ = -1;
  FilePtr in_file_, out_file_;
  struct ::screen* scr_ = nullptr;
  termios saved_{};
  bool have_saved_ = false;
  std::unique_ptr<TerminalSignals> signals_;
  TerminalCaps caps_;
  int rows_ = 25, cols_ = 80;
  // Where start-up asked the terminal to grow: the sizes to ask for again after a stop and to
  // give back at the end.
  std::string grow_, shrink_;
};

// Shows the text screen on the terminal, sending only the cells that changed.
class TerminalRenderer {
 public:
  explicit TerminalRenderer(TextScreen& screen) : screen_(screen) {}

  // Draws everything again at the next flush.
  void Invalidate(bool palette_too);
  // The terminal came back from a stop, its cursor shown.
  void Resumed();
  // Shows the screen from row top on (the pointer in the terminal's rows); where the
  // terminal is too small, the paragraphs instead.
  void Flush(const TerminalSession& session, int top, int pointer_row, int pointer_col,
             const std::vector<std::string>& too_small);
  // True while the terminal is too small to show the screen through a view.
  bool TooSmall(const TerminalSession& session) const;
  bool ShowingSentence() const { return too_small_; }
  void Bell();

 private:
  void DrawCell(const TerminalSession& session, int row, int col, Cell cell);
  void ShowCursor(const TerminalSession& session, int top, int height);
  void SendCursorStyle(const TerminalSession& session);
  void LoadPalette();
  void DrawSentence(const TerminalSession& session, const std::vector<std::string>& paragraphs);

  TextScreen& screen_;
  bool too_small_ = false;
  std::vector<std::string> shown_sentence_;
  bool full_redraw_ = true;
  std::vector<Cell> last_;  // what the terminal's rows show, as the cells drawn there
  bool last_colour_ = true, last_blink_ = true;
  TextScreen::Palette loaded_{};
  bool palette_loaded_ = false;
  std::optional<CursorShape> shown_shape_;  // the style last sent
  bool cursor_hidden_ = false;
};

// Bytes from the terminal to keys, the pointer's cell and the Scroll Lock state.
class TerminalInput {
 public:
  explicit TerminalInput(const TerminalOptions& options);

  // The keys the terminal description names, for those the decoder's own table lacks.
  void AddTerminalKeys();
  // Watches the keyboard LEDs of in_fd where it has them.
  void Attach(int in_fd);
  // Waits up to timeout_ms (-1: no limit) for bytes or a signal and decodes what came.
  void Pump(const TerminalSession& session, int timeout_ms);
  // Bytes that came before the keys were read (answers awaited at start-up).
  void Feed(const std::string& bytes);

  std::deque<KeyEvent>& Keys() { return keys_; }
  platform::ScrollLock& Lock() { return scroll_lock_; }
  // True once since the last ClearToggled: the Scroll Lock state changed.
  bool Toggled() const { return scroll_toggled_; }
  void ClearToggled() { scroll_toggled_ = false; }
  // The screen row the terminal's first row shows: mouse rows are the screen's from here on.
  void SetViewTop(int top) { view_top_ = top; }
  // Where the pointer was last reported, in the terminal's rows; 0 before any report.
  int PointerRow() const { return pointer_row_; }
  int PointerCol() const { return pointer_col_; }
  int EscapeDelayMs() const { return escape_delay_ms_; }

 private:
  void Deliver();
  int64_t SinceLastByteMs() const;

  KeyDecoder decoder_;
  int escape_delay_ms_;
  const Clock& clock_;
  Clock::TimePoint last_byte_at_;
  std::deque<KeyEvent> keys_;
  platform::ScrollLock scroll_lock_;
  bool scroll_toggled_ = false;
  bool scroll_state_ = false;  // as last seen, to tell a change
  int pointer_row_ = 0, pointer_col_ = 0;
  int view_top_ = 1;
};

}  // namespace vxq::platform
