// What start-up decides from the terminal it finds: rows, colour or monochrome.
#include <gtest/gtest.h>

#include "platform/key_decoder.h"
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
  } cases[] = {{25, 80, true}, {24, 80, true}, {23, 80, false}, {25, 79, false}, {60, 200, true}};
  for (auto c : cases) {
    TerminalFacts f;
    f.rows = c.rows;
    f.cols = c.cols;
    TerminalInfo info = DecideTerminal(f);
    EXPECT_EQ(info.large_enough, c.ok) << c.rows << "x" << c.cols;
    EXPECT_EQ(info.terminal_cols, c.cols);
  }
}

// The terminal's answer to the window-size report; anything else is left for the keys.
TEST(WindowSizeReport, OnlyAWholeReportCounts) {
  struct Case {
    const char* bytes;
    size_t length;
    int rows, cols;
  } cases[] = {
      {"\x1b[8;24;80t", 10, 24, 80},
      {"\x1b[8;24;80tq", 10, 24, 80},  // a key typed behind it stays
      {"\x1b[8;132;9999t", 13, 132, 9999},
      {"\x1b[8;24;80", 0, 0, 0},     // not whole yet
      {"\x1b[8;;80t", 0, 0, 0},      // a number missing
      {"\x1b[8;24;80;1t", 0, 0, 0},  // one number too many
      {"\x1b[4;600;800t", 0, 0, 0},  // the size in pixels
      {"\x1b[8;123456;80t", 0, 0, 0},
      {"\x1b[?1;2c", 0, 0, 0},
      {"q", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + 1);
    const WindowSizeReport r = ParseWindowSizeReport(c.bytes);
    EXPECT_EQ(r.length, c.length);
    if (c.length == 0) continue;
    EXPECT_EQ(r.rows, c.rows);
    EXPECT_EQ(r.cols, c.cols);
  }
}

// Answers that come after start-up stopped waiting for them reach the key decoder: they
// must not turn into keys.
TEST(WindowSizeReport, LateAnswersAreNoKeys) {
  for (const char* late : {"\x1b[8;24;80t", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "\x1b[?6c"}) {
    KeyDecoder d;
    d.Feed(late);
    d.Timeout();
    InputEvent e;
    EXPECT_FALSE(d.Pop(e)) << late + 1 << " gave key " << e.key.key;
  }
}

// ESCDELAY as the terminal library reads it: a whole number of milliseconds, else the
// decoder's own delay.
TEST(EscapeDelay, FromEscDelay) {
  const int def = KeyDecoder::kEscapeDelayMs;
  const std::pair<const char*, int> cases[] = {
      {nullptr, def}, {"", def},   {"200", 200},         {"0", 0},     {"1000", 1000}, {"-5", def},
      {"20ms", def},  {" 50", 50}, {"99999999999", def}, {"abc", def},
  };
  for (auto [value, ms] : cases) EXPECT_EQ(EscapeDelayMs(value), ms) << (value ? value : "unset");
}

}  // namespace
}  // namespace vxq::platform
