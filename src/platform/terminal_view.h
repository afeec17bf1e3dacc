#pragma once
// Which rows of the screen a terminal shorter than the screen shows. The screen keeps its
// rows (25 on an 80 x 24 terminal, or 43 after a 43-row terminal shrank); the terminal shows
// a window of its own height over them, chosen again at every flush so that whatever waits
// for the user is in sight, and moved as little as it can so that the picture stays calm.

#include <vector>

namespace vxq::platform {

// The smallest terminal the screen can be shown on: narrower or shorter gets a sentence.
inline constexpr int kMinTerminalRows = 24;
inline constexpr int kMinTerminalCols = 80;

// The screen's rows for a terminal of this height: 25, 43 or 50.
int ScreenRowsFor(int terminal_rows);

struct ViewFacts {
  int screen_rows = 25;
  int view_rows = 24;    // the terminal's height
  int previous_top = 1;  // the screen row the terminal's first row showed last time
  int cursor_row = 0;    // 0: no cursor to keep in sight (hidden, or off the screen)
  // Rows that hold a prompt or message waiting for the user, in the order they were marked.
  std::vector<int> attention;
  int hint_row = 0;  // a row kept beside the cursor where both fit (the status line's text)
};

// The screen row the terminal's first row shows. A waiting prompt or message wins over the
// cursor (the one marked last over older ones where not all fit), the cursor over the hint,
// and the hint over the first row (a title or header). Where not everything fits, the view
// moves only as far as it must.
int ChooseViewTop(const ViewFacts& facts);

}  // namespace vxq::platform
