// Which screen rows a terminal shorter than the screen shows.
#include "platform/terminal_view.h"

#include <gtest/gtest.h>

#include "platform/text_screen.h"

namespace vxq::platform {
namespace {

// The heights chosen are 25, 43 and 50, and a size is taken only once it fits whole: 42 stays at
// 25 and 49 at 43. Below 25 the answer is still 25, which the terminal then shows through a view,
// and 200 is held at 50.
TEST(ScreenRowsFor, TheLargestScreenThatFitsOrTwentyFive) {
  const std::pair<int, int> cases[] = {{10, 25}, {24, 25}, {25, 25}, {42, 25},
                                       {43, 43}, {49, 43}, {50, 50}, {200, 50}};
  for (auto [height, rows] : cases) EXPECT_EQ(ScreenRowsFor(height), rows) << height;
}

// A view with top t shows rows t to t + view_rows - 1, so 24 rows of a 25-row screen leave only
// tops 1 and 2. Rows waiting for attention outrank the cursor, the newest mark outranks older
// ones, and a hint counts only if it fits along with the cursor. Row 1 is shown whenever the rows
// that win allow it. Otherwise the view moves just far enough: on 30 rows a cursor at 40 needs top
// 40 - 30 + 1 = 11.
TEST(ChooseViewTop, KeepsWhatWaitsInSightAndMovesAsLittleAsItCan) {
  struct Case {
    const char* what;
    ViewFacts facts;
    int top;
  };
  // Row 0 means no cursor or no hint, and attention lists its rows from oldest to newest.
  auto facts = [](int screen_rows, int view_rows, int previous, int cursor,
                  std::vector<int> attention = {}, int hint = 0) {
    ViewFacts f;
    f.screen_rows = screen_rows;
    f.view_rows = view_rows;
    f.previous_top = previous;
    f.cursor_row = cursor;
    f.attention = std::move(attention);
    f.hint_row = hint;
    return f;
  };
  const Case cases[] = {
      {"terminal as tall as the screen", facts(25, 25, 1, 25), 1},
      {"terminal taller than the screen", facts(25, 30, 3, 25), 1},
      {"nothing asks: the first row", facts(25, 24, 2, 0), 1},
      {"cursor on the bottom row: the header leaves", facts(25, 24, 1, 25), 2},
      {"cursor back above the bottom row: the header returns", facts(25, 24, 2, 24), 1},
      {"cursor in the middle", facts(25, 24, 2, 12), 1},
      {"prompt on the status line", facts(25, 24, 1, 0, {25}), 2},
      {"prompt on the status line, cursor on row 1", facts(25, 24, 1, 1, {25}), 2},
      {"message on row 1, cursor on the bottom row", facts(25, 24, 2, 25, {1}), 1},
      {"rows 1 and 2 waiting, cursor on row 25", facts(25, 24, 2, 25, {1, 2}), 1},
      {"the newest mark wins where both cannot show", facts(25, 24, 1, 12, {1, 25}), 2},
      {"the newest mark wins, the other way", facts(25, 24, 2, 12, {25, 1}), 1},
      {"hint beside the cursor, over the title", facts(25, 24, 1, 5, {}, 25), 2},
      {"no hint without a cursor", facts(25, 24, 2, 0, {}, 25), 1},
      {"hint where it cannot show with the cursor", facts(43, 30, 1, 4, {}, 43), 1},
      {"hint after a prompt that already moved", facts(25, 24, 1, 1, {25}, 25), 2},
      // Where the first row cannot come along, the view moves only as far as it must.
      {"a 43-row screen on 30 rows, cursor at 40", facts(43, 30, 1, 40), 11},
      {"a 43-row screen on 30 rows, up to 35", facts(43, 30, 11, 35), 11},
      {"a 43-row screen on 30 rows, down to 43", facts(43, 30, 11, 43), 14},
      {"a 43-row screen on 30 rows, up to 12", facts(43, 30, 14, 12), 1},
      {"a 50-row screen on 24 rows, status prompt", facts(50, 24, 1, 30, {50}), 27},
      {"a 50-row screen on 24 rows, status prompt, far cursor", facts(50, 24, 1, 3, {50}), 27},
      {"previous top past the end is clamped", facts(25, 24, 9, 25), 2},
      {"rows off the screen count for nothing", facts(43, 30, 5, 20, {0, 44}), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseViewTop(c.facts), c.top) << c.what;
}

TEST(AttentionMarks, NestAndTheLastMarkedComesLast) {
  TextScreen s;
  {
    AttentionMark outer(s, 25);
    {
      AttentionMark inner(s, 1);
      AttentionMark again(s, 25);
      // Row 25 is listed twice because each mark counts by itself. When the inner scope ends its
      // two marks go, and the outer mark on the same row has to remain. The order matters, as
      // ChooseViewTop prefers the last entry.
      EXPECT_EQ(s.AttentionRows(), (std::vector<int>{25, 1, 25}));
    }
    EXPECT_EQ(s.AttentionRows(), (std::vector<int>{25}));
  }
  EXPECT_TRUE(s.AttentionRows().empty());
  s.ClearAttention(7);  // never marked: nothing happens
  EXPECT_TRUE(s.AttentionRows().empty());
}

TEST(HintRow, AnyOtherWriteToTheRowDropsIt) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing and get their
    // screen as an argument.
    void (*write)(TextScreen&);
    bool kept;
  };
  const Case cases[] = {
      {"a cell on another row", [](TextScreen& s) { s.Put(24, 1, 'x', 7); }, true},
      {"the row's colour alone", [](TextScreen& s) { s.PutAttr(25, 3, 0x70); }, true},
      {"a cell on the row", [](TextScreen& s) { s.Put(25, 80, 'x', 7); }, false},
      {"a character on the row", [](TextScreen& s) { s.PutChar(25, 1, 'x'); }, false},
      {"the screen cleared", [](TextScreen& s) { s.Clear(); }, false},
      {"the rows scrolled",
       [](TextScreen& s) {
         s.ScrollWindowUp(Rect{20, 1, 25, 80}, 1, 7);
       },
       false},
  };
  for (const Case& c : cases) {
    // A dropped hint stays dropped, so every case starts from a new screen with the hint set
    // before the write.
    TextScreen s;
    s.SetHintRow(25);
    c.write(s);
    EXPECT_EQ(s.HintRow() == 25, c.kept) << c.what;
  }
}

// The order in which the guard puts things back matters: a character written to row 25 drops the
// hint, so the saved cells have to return before the hint does.
TEST(HintRow, SetAsideUntilTheGuardEndsAndBackAfterTheCells) {
  TextScreen s;
  s.SetHintRow(25);
  {
    ScreenStateGuard keep(s);
    keep.KeepCells(Rect{20, 1, 25, 80}).SetHintRowAside();
    EXPECT_EQ(s.HintRow(), 0);
    s.Put(25, 1, 'x', 7);
  }
  EXPECT_EQ(s.Get(25, 1), Cell{});
  EXPECT_EQ(s.HintRow(), 25);
}

TEST(SetRows, AFreshScreenOfTheNewHeight) {
  // Everything set up from here to the change of height must be gone after it. The 'x' sits on row
  // 3, which both heights have, so its loss shows that the cells are cleared and not carried over.
  TextScreen s(25);
  s.Put(3, 3, 'x', 0x1F);
  s.SetWindow(Rect{1, 1, 25, 80});
  s.MarkAttention(25);
  s.SetHintRow(25);
  s.SetRows(43);
  EXPECT_EQ(s.Rows(), 43);
  EXPECT_EQ(s.Window(), (Rect{1, 1, 43, 80}));
  EXPECT_EQ(s.Get(3, 3), Cell{});
  EXPECT_EQ(s.Get(43, 80), Cell{});
  // Writing to the last cell of the new bottom row checks that the taller screen really has
  // storage for it.
  s.Put(43, 80, 'y', 7);
  EXPECT_EQ(s.Get(43, 80).ch, 'y');
  EXPECT_TRUE(s.AttentionRows().empty());
  EXPECT_EQ(s.HintRow(), 0);
  s.SetRows(25);
  EXPECT_FALSE(s.InRange(26, 1));
}

}  // namespace
}  // namespace vxq::platform
