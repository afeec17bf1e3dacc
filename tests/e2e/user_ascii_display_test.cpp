// The installer outside a UTF-8 locale, where the line and block characters are drawn
// with plain ASCII: what those stand-ins must still tell the user apart.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fixtures/demo.h"
#include "fixtures/reader_dir.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

RunOptions AsciiRun(const fixtures::TempDir& dir) {
  RunOptions o;
  o.dir = dir.path();
  o.env = {"PATH=" + (dir / "nowhere"), "LANG=C", "LC_ALL=C"};
  return o;
}

// The options window's right border is a scroll bar: the slider must stand out from the
// bar, or the user cannot see where in the long form the cursor is.
TEST(AsciiDisplay, ScrollBarSliderStandsOutFromItsBar) {
  fixtures::TempDir dir;
  fixtures::WriteDemoReaderDir(dir.path());
  PtyRun run(AsciiRun(dir));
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

}  // namespace
}  // namespace vxq::testing
