// The installer outside a UTF-8 locale, where the line and block characters are drawn
// with plain ASCII: what those stand-ins must still tell the user apart.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/demo_reader.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

RunOptions AsciiRun(const DemoReader& reader) { return reader.Options({"LANG=C", "LC_ALL=C"}); }

// The options window's right border is a scroll bar: the slider must stand out from the
// bar, or the user cannot see where in the long form the cursor is.
TEST(AsciiDisplay, ScrollBarSliderStandsOutFromItsBar) {
  DemoReader reader;
  PtyRun run(AsciiRun(reader));
  ASSERT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06"));
  run.Settle();
  run.SendKey(platform::CharKey('o'));
  ASSERT_TRUE(run.WaitForText("General Configuration Options"));
  run.Settle();
  std::multiset<std::string> glyphs;
  for (int row = 4; row <= 17; ++row) glyphs.insert(run.Cell(row, 79).text);
  std::set<std::string> kinds(glyphs.begin(), glyphs.end());
  ASSERT_EQ(kinds.size(), 2u) << "bar and slider look alike";
  for (const std::string& g : kinds) {
    EXPECT_EQ(g.size(), 1u);  // plain ASCII
    EXPECT_NE(g, "%");        // and not the menu's shaded background either
  }
  run.SendKey(platform::keys::kEsc);
  run.Settle();
  run.SendKey(platform::CharKey('q'));
  run.Settle();
  if (run.Running()) run.SendKey(platform::CharKey('n'));
  EXPECT_EQ(run.WaitExit(), 0);
}

// The colour chooser marks its cursor (0Fh) and its start cell (FEh) on a grid of 07h:
// all three must look different, or the cursor is lost on the grid.
TEST(AsciiDisplay, ColourChooserCursorStandsOutFromItsGrid) {
  DemoReader reader;
  PtyRun run(AsciiRun(reader));
  ASSERT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06"));
  run.Settle();
  run.SendKey(platform::CharKey('c'));
  ASSERT_TRUE(run.WaitForText("Standard Window"));
  run.Settle();
  run.SendKey(platform::CtrlKey('e'));
  ASSERT_TRUE(run.WaitForText("Normal Text"));
  run.Settle();
  run.SendKey(platform::keys::kEnter);
  ASSERT_TRUE(run.WaitForText("Choices"));
  run.Settle();
  // Find the start cell, then move the cursor one step right of it (wrapping at 15).
  int start_row = 0, start_col = 0;
  const std::string grid = run.Cell(6, 32).text;
  for (int row = 6; row <= 21 && !start_row; ++row)
    for (int col = 32; col <= 47; ++col)
      if (run.Cell(row, col).text != grid) start_row = row, start_col = col;
  ASSERT_NE(start_row, 0) << run.ScreenText();
  run.SendKey(platform::keys::kRight);
  run.Settle();
  const int cursor_col = start_col == 47 ? 32 : start_col + 1;
  const int other_col = cursor_col == 47 ? 32 : cursor_col + 1;
  const std::string cursor = run.Cell(start_row, cursor_col).text;
  EXPECT_NE(cursor, run.Cell(start_row, other_col).text) << run.ScreenText();
  EXPECT_NE(cursor, run.Cell(start_row, start_col).text) << run.ScreenText();
  EXPECT_NE(run.Cell(start_row, start_col).text, run.Cell(start_row, other_col).text);
  run.SendKey(platform::keys::kEsc);  // chooser: the old colour back
  run.Settle();
  run.SendKey(platform::keys::kEsc);  // role list
  run.Settle();
  run.SendKey(platform::keys::kEsc);  // colour screen, nothing changed
  ASSERT_TRUE(run.WaitForText("Quit"));
  run.Settle();
  run.SendKey(platform::CharKey('q'));
  EXPECT_EQ(run.WaitExit(), 0);
}

}  // namespace
}  // namespace vxq::testing
