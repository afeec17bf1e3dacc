// What start-up decides from the terminal it finds: rows, colour or monochrome.
#include <gtest/gtest.h>

#include "platform/terminal_console.h"

namespace vxq::platform {
namespace {

TEST(DecideTerminal, RowsAreTheLargestThatFit) {
  const std::pair<int, int> cases[] = {{10, 25}, {24, 25}, {25, 25}, {42, 25},
                                       {43, 43}, {49, 43}, {50, 50}, {200, 50}};
  for (auto [height, rows] : cases) {
    TerminalFacts f;
    f.rows = height;
    EXPECT_EQ(DecideTerminal(f).rows, rows) << height;
  }
}

TEST(DecideTerminal, MonochromeWithNoColorOrFewColours) {
  struct Case {
    int colours;
    bool no_color;
    int mode;
  } cases[] = {{256, false, 3}, {8, false, 3}, {16, false, 3}, {256, true, 7},
               {8, true, 7},    {2, false, 7}, {0, false, 7}};
  for (const Case& c : cases) {
    TerminalFacts f;
    f.colours = c.colours;
    f.no_color = c.no_color;
    TerminalInfo info = DecideTerminal(f);
    EXPECT_EQ(info.video_mode, c.mode) << c.colours << " " << c.no_color;
    EXPECT_EQ(info.display_class == DisplayClass::kMono, c.mode == 7);
  }
}

TEST(DecideTerminal, SmallTerminalIsNoted) {
  const struct {
    int rows, cols;
    bool ok;
  } cases[] = {{25, 80, true}, {24, 80, false}, {25, 79, false}, {60, 200, true}};
  for (auto c : cases) {
    TerminalFacts f;
    f.rows = c.rows;
    f.cols = c.cols;
    TerminalInfo info = DecideTerminal(f);
    EXPECT_EQ(info.large_enough, c.ok) << c.rows << "x" << c.cols;
    EXPECT_EQ(info.terminal_cols, c.cols);
  }
}

}  // namespace
}  // namespace vxq::platform
