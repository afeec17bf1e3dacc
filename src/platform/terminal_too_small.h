#pragma once
// A terminal too small for the screen shows a sentence instead: how large it is, how large
// it must be, and how to leave. Leaving there must never drop changes silently: with nothing
// unsaved Esc, Ctrl C and q leave; with unsaved changes only a second Ctrl C in a row does.
// Every other key is dropped, since it would act on a screen the user cannot see.

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal_view.h"

namespace vxq::platform {

struct TooSmallFacts {
  int rows = 23, cols = 80;  // the terminal's
  int need_rows = kMinTerminalRows, need_cols = kMinTerminalCols;
  int tmux_status_rows = 0;  // rows the tmux status line takes from the window
  bool unsaved = false;
  bool asked_again = false;  // one Ctrl C came with unsaved changes
};
TooSmallFacts TooSmallNow(int rows, int cols, int tmux_status_rows, bool unsaved, bool asked_again);

// The text cut into rows of at most width characters, at blanks where it has them.
std::vector<std::string> WrapText(const std::string& text, size_t width);

// The paragraphs the terminal shows.
std::vector<std::string> TooSmallSentence(const TooSmallFacts& f);
// The lines printed after the terminal is given back, when the user left at the sentence,
// wrapped to the terminal's width.
std::string TooSmallFarewell(const TooSmallFacts& f);

class TooSmallKeys {
 public:
  enum class Outcome { kDropped, kLeave };
  Outcome Take(Key key, bool unsaved);
  bool AskedAgain() const { return asked_again_; }
  void Reset() { asked_again_ = false; }

 private:
  bool asked_again_ = false;
};

}  // namespace vxq::platform
