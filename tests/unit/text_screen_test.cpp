/*
 * Checks the in-memory text screen by writing cells and reading them back: clipping, saving and
 * restoring, colour by mode, and scrolling within a window.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

namespace vxq::platform {
namespace {

TEST(TextScreen, WriteClipsAtRowEnd) {
  TextScreen s(25);
  s.Write(3, 78, "ABCDE", 0x1F);
  EXPECT_EQ(s.Text(3, 78, 3), "ABC");
  EXPECT_EQ(s.Get(4, 1).ch, ' ');
  EXPECT_EQ(s.Get(3, 80).attr, 0x1F);
}

TEST(TextScreen, SaveRestoreRoundTrip) {
  TextScreen s(25);
  s.Write(5, 10, "hello", 0x2E);
  SavedRect saved = s.Save(Rect{4, 8, 6, 20});
  s.Fill(Rect{1, 1, 25, 80}, 177, 0x07);
  s.Restore(saved);
  EXPECT_EQ(s.Text(5, 10, 5), "hello");
  EXPECT_EQ(s.Get(5, 10).attr, 0x2E);
  EXPECT_EQ(s.Get(3, 10).ch, 177);
}

TEST(TextScreen, ColourDecisionByMode) {
  struct Case {
    int mode;
    bool colour;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {7, false}};
  for (const auto& c : cases) EXPECT_EQ(TextScreen(25, c.mode).IsColour(), c.colour) << c.mode;
}

// The window covers rows 1 to 25 of 43. The line feed after "last" on row 25 has no row left to
// move to, so the window scrolls and "last" ends up on row 24.
TEST(TextScreen, TeletypeScrollsInsideWindow) {
  TextScreen s(43);
  s.SetWindow(Rect{1, 1, 25, 80});
  s.SetCursor(25, 1);
  s.Write(26, 1, "below", 0x07);
  s.TtyWrite("last\nnext");
  EXPECT_EQ(s.Text(24, 1, 4), "last");
  EXPECT_EQ(s.Text(25, 1, 4), "next");
  EXPECT_EQ(s.Text(26, 1, 5), "below");  // outside the window, untouched
}

}  // namespace
}  // namespace vxq::platform
