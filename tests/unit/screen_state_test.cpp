/*
 * Checks that a guard over a text screen puts back, when its scope ends, the parts it was told to
 * keep and leaves the others alone. Each test names those parts through chained Keep calls, lets
 * Scribble change the screen, and compares once the scope has closed, first by reaching its end
 * and then by an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/text_screen.h"

namespace vxq::platform {
namespace {

// Changes every part of the state a guard can keep.
void Scribble(TextScreen& s) {
  s.Fill(Rect{1, 1, 3, 80}, 'x', 0x4E);
  s.SetWindow(Rect{2, 2, 10, 40});
  s.SetTextAttr(0x1F);
  s.SetCursor(9, 9);
  s.SetCursorShape(CursorShape::kBlock);
}

TEST(ScreenStateGuard, GivesBackOnlyWhatItKept) {
  TextScreen s;
  s.Write(2, 1, "before", 0x07);
  s.SetCursor(4, 5);
  s.SetCursorShape(CursorShape::kHidden);
  {
    ScreenStateGuard keep(s);
    // Rect is top, left, bottom, right with both ends counted: {2, 1, 2, 6} is row 2, columns 1 to
    // 6, the six letters written above. The fill in Scribble covers rows 1 to 3 and so overwrites
    // them.
    keep.KeepCells(Rect{2, 1, 2, 6}).KeepTextAttr().KeepCursorShape();
    Scribble(s);
  }
  EXPECT_EQ(s.Text(2, 1, 6), "before");
  EXPECT_EQ(s.Text(2, 7, 1), "x");  // outside the kept rectangle
  EXPECT_EQ(s.Get(2, 1).attr, 0x07);
  EXPECT_EQ(s.TextAttr(), 0x07);
  EXPECT_EQ(s.GetCursorShape(), CursorShape::kHidden);
  // Not kept, so left as the guarded code set them.
  EXPECT_EQ(s.Window(), (Rect{2, 2, 10, 40}));
  EXPECT_EQ(s.CursorRow(), 9);
  EXPECT_EQ(s.CursorCol(), 9);
}

TEST(ScreenStateGuard, GivesBackEverythingWhenTheCodeThrows) {
  TextScreen s(43);
  const SavedRect all = s.Save(Rect{1, 1, 43, 80});
  const Rect window = s.Window();
  try {
    ScreenStateGuard keep(s);
    keep.KeepCells(Rect{1, 1, 43, 80}).KeepWindow().KeepTextAttr().KeepCursor().KeepCursorShape();
    Scribble(s);
    throw std::runtime_error("left early");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(s.Save(Rect{1, 1, 43, 80}).cells, all.cells);
  EXPECT_EQ(s.Window(), window);
  EXPECT_EQ(s.TextAttr(), 0x07);
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorCol(), 1);
  EXPECT_EQ(s.GetCursorShape(), CursorShape::kNormal);
}

}  // namespace
}  // namespace vxq::platform
