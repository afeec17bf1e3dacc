// The platform layer on a real pseudo-terminal, through the probe program (see
// tests/e2e_probe/probe_main.cpp for what it draws and which keys it takes).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "platform/cp437.h"
#include "support/pty_harness.h"
#include "support/utf8.h"

namespace vxq::testing {
namespace {

using platform::keys::kEsc;

RunOptions Probe(int rows = 25, int cols = 80) {
  RunOptions o;
  o.binary = VXQ_PROBE;
  o.rows = rows;
  o.cols = cols;
  return o;
}

// The first byte of the output that is a control byte outside an escape sequence, other
// than CR, LF and BS; npos when there is none. Some terminal descriptions reset the
// character set with SI in their own sequences (sgr0): shifts allows SI and SO.
size_t StrayControlByte(const std::string& out, bool shifts = false) {
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == '\r' || c == '\n' || c == '\b') continue;
    if (shifts && (c == 0x0E || c == 0x0F)) continue;
    if (c == 0x7F) return i;
    if (c >= 0x20) continue;
    if (c != 0x1B || i + 1 >= out.size()) return i;
    const char kind = out[++i];
    if (kind == '[') {  // CSI: parameters and intermediates up to a final byte
      ++i;
      while (i < out.size() && (out[i] < 0x40 || out[i] > 0x7E)) {
        if (static_cast<unsigned char>(out[i]) < 0x20) return i;
        ++i;
      }
    } else if (kind == ']' || kind == 'P') {  // OSC and DCS end with BEL or ST
      ++i;
      while (i < out.size() && out[i] != '\a' &&
             !(out[i] == 0x1B && i + 1 < out.size() && out[i + 1] == '\\'))
        ++i;
      if (i < out.size() && out[i] == 0x1B) ++i;
    } else if (kind == '(' || kind == ')' || kind == '#' || kind == ' ') {
      ++i;  // one more byte names the set
    }
  }
  return std::string::npos;
}

// True when any SGR sequence of the output sets a colour, or a palette entry is loaded.
bool SetsColour(const std::string& out) {
  if (out.find("\x1b]4;") != std::string::npos) return true;
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
    size_t end = at + 2;
    while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
    if (end >= out.size() || out[end] != 'm') continue;
    std::string params = out.substr(at + 2, end - at - 2);
    size_t p = 0;
    while (p <= params.size()) {
      size_t q = params.find(';', p);
      if (q == std::string::npos) q = params.size();
      const int v = q > p ? std::stoi(params.substr(p, q - p)) : 0;
      if ((v >= 30 && v <= 38) || (v >= 40 && v <= 48) || (v >= 90 && v <= 107)) return true;
      p = q + 1;
    }
  }
  return false;
}

void ExpectRestored(PtyRun& run) {
  EXPECT_FALSE(run.AltScreen()) << "alternate screen still on";
  EXPECT_EQ(run.MouseMode(), 0) << "mouse reporting still on";
  EXPECT_TRUE(run.CursorVisible());
  EXPECT_EQ(StrayControlByte(run.Output()), std::string::npos);
}

TEST(TerminalConsole, ShowsEveryCodeAsItsGlyph) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  EXPECT_TRUE(run.AltScreen());
  for (int code = 0; code < 32; ++code)
    EXPECT_EQ(run.Cell(1, code + 1).text,
              Utf8(platform::Cp437ToUnicode(static_cast<uint8_t>(code))))
        << code;
  EXPECT_EQ(run.RowText(2).substr(0, 3 * 7), "⌂░▒▓╒═╕");
  for (int code = 128; code < 256; ++code) {
    const int k = code - 128;
    const std::string want =
        code == 255 ? " " : Utf8(platform::Cp437ToUnicode(static_cast<uint8_t>(code)));
    std::string got = run.Cell(5 + k / 64, 1 + k % 64).text;
    if (code == 255 && got == "\xc2\xa0") got = " ";
    EXPECT_EQ(got, want) << code;
  }
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
}

TEST(TerminalConsole, ColoursMapBackToThePcAttributes) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  for (int fg = 0; fg < 16; ++fg) EXPECT_EQ(run.Cell(3, fg + 1).Attr(), 0x10 | fg) << fg;
  // Bit 7 blinks while the blink switch is on...
  for (int bg = 0; bg < 16; ++bg) {
    TermCell c = run.Cell(4, bg + 1);
    EXPECT_EQ(c.Attr(), ((bg & 7) << 4) | 0x0F) << bg;
    EXPECT_EQ(c.blink, bg >= 8) << bg;
  }
  // ...and makes the background intense once it is off.
  run.Send("b");
  run.Settle();
  for (int bg = 0; bg < 16; ++bg) {
    TermCell c = run.Cell(4, bg + 1);
    EXPECT_EQ(c.Attr(), (bg << 4) | 0x0F) << bg;
    EXPECT_FALSE(c.blink) << bg;
  }
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
}

TEST(TerminalConsole, EscapeLeavesAtOnceWithTheTerminalRestored) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  run.Settle();
  // Nothing follows the Esc: it is decided by the delay alone, not by a next key.
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
  // The start-up line and the closing line are on the normal screen.
  EXPECT_NE(run.ScreenText().find("probe: rows 25 mode 3"), std::string::npos) << run.ScreenText();
  EXPECT_NE(run.ScreenText().find("probe: done"), std::string::npos);
}

TEST(TerminalConsole, SignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    PtyRun run(Probe());
    ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
    EXPECT_TRUE(run.AltScreen());
    kill(run.Pid(), sig);
    EXPECT_EQ(run.WaitExit(), -sig) << sig;
    ExpectRestored(run);
  }
}

TEST(TerminalConsole, FatalEndsGiveTheTerminalBack) {
  {
    PtyRun run(Probe());
    ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
    run.Send("a");  // abort: a crash
    EXPECT_EQ(run.WaitExit(), -SIGABRT);
    ExpectRestored(run);
  }
  {
    PtyRun run(Probe());
    ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
    run.Send("f");  // the program's own fatal end: terminal back, then the line
    EXPECT_EQ(run.WaitExit(), 1);
    ExpectRestored(run);
    EXPECT_NE(run.ScreenText().find("Unable to open VX.EXE"), std::string::npos);
  }
}

TEST(TerminalConsole, SuspendGivesTheTerminalBackAndResumeRedraws) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  run.Settle();
  const size_t before = run.Output().size();
  // The probe leads its own session, where the kernel does not stop it: the handler gives
  // the terminal back and takes it again at once, as it does after a real stop.
  kill(run.Pid(), SIGTSTP);
  run.Settle();  // what was typed meanwhile is dropped with the terminal's replies
  run.Send("x");
  ASSERT_TRUE(run.WaitForText("key 2D78"));
  const std::string after = run.Output().substr(before);
  const size_t left = after.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(after.find("\x1b[?1049h", left), std::string::npos);
  EXPECT_TRUE(run.AltScreen());
  EXPECT_EQ(run.Cell(1, 2).text, "☺");  // drawn again
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
}

TEST(TerminalConsole, SignalKeysAreKeys) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  const std::pair<const char*, const char*> cases[] = {
      {"\x03", "key 2E03"}, {"\x1a", "key 2C1A"},      {"\x13", "key 1F13"},
      {"\x11", "key 1011"}, {"\x1c", "key 2B1C"},      {"\x1bx", "key 2D00"},
      {"\x7f", "key 0E08"}, {"\x1b[1;5A", "key 8D00"}, {"\x1b[24;3~", "key 8C00"},
  };
  for (auto [bytes, shown] : cases) {
    run.Send(bytes);
    EXPECT_TRUE(run.WaitForTextAt(10, 1, shown)) << shown << "\n" << run.RowText(10);
  }
  EXPECT_TRUE(run.Running());
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
}

// The rest of a sequence that comes while the program waits for it joins it; a lone Esc is
// decided by the delay alone. Each half is sent once the program is seen waiting, so neither
// depends on how fast the machine runs (the delay itself is counted in escape_delay_test).
TEST(TerminalConsole, SequenceSplitAcrossReadsStaysOneKey) {
  RunOptions o = Probe();
  o.env = {"ESCDELAY=60000"};
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  run.Send("\x1b[1;");
  ASSERT_TRUE(run.WaitUntil([&] { return run.WaitsForRestOfSequence(); })) << "not read alone";
  run.Send("5A");
  EXPECT_TRUE(run.WaitForTextAt(10, 1, "key 8D00")) << run.RowText(10);
  run.SendKey(kEsc);
  ASSERT_TRUE(run.WaitUntil([&] { return run.WaitsForRestOfSequence(); }));
  run.Send("x");  // within the delay: Alt X
  EXPECT_TRUE(run.WaitForTextAt(10, 1, "key 2D00")) << run.RowText(10);
  EXPECT_TRUE(run.Running());
}

TEST(TerminalConsole, MouseButtonsAndTheTextMouseCursor) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  EXPECT_EQ(run.MouseMode(), 3);  // all motion, for the text mouse cursor
  run.Click(5, 10);
  EXPECT_TRUE(run.WaitForTextAt(10, 1, "key EF00 at 5,10"));
  run.Click(25, 80, true);
  EXPECT_TRUE(run.WaitForTextAt(10, 1, "key EE00 at 25,80"));
  run.Send("m");
  run.Send("\x1b[<35;20;8M");  // the pointer moves to row 8, column 20
  ASSERT_TRUE(run.WaitForTextAt(8, 20, "♦"));
  EXPECT_EQ(run.Cell(8, 20).Attr(), 0x4F);
  run.Send("\x1b[<35;21;8M");
  ASSERT_TRUE(run.WaitForTextAt(8, 21, "♦"));
  EXPECT_EQ(run.Cell(8, 20).text, " ");  // the cell under it comes back
  EXPECT_EQ(run.Cell(8, 20).Attr(), 0x07);
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
}

TEST(TerminalConsole, ScrollLockSubstituteToggles) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  run.Send("x");
  EXPECT_TRUE(run.WaitForTextAt(10, 1, "key 2D78 at 0,0 scroll 0"));
  run.Send("\x1b[24;6~y");  // Ctrl Shift F12, then a key to show the state
  EXPECT_TRUE(run.WaitForTextAt(10, 1, "key 1579 at 0,0 scroll 1")) << run.RowText(10);
  run.Send("\x1b[24;6~z");
  EXPECT_TRUE(run.WaitForTextAt(10, 1, "key 2C7A at 0,0 scroll 0")) << run.RowText(10);
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
}

TEST(TerminalConsole, RowsFollowTheTerminalHeight) {
  const std::pair<int, int> cases[] = {{25, 25}, {30, 25}, {43, 43}, {49, 43}, {50, 50}, {60, 50}};
  for (auto [height, rows] : cases) {
    PtyRun run(Probe(height, 80));
    ASSERT_TRUE(run.WaitForTextAt(rows, 80, "*")) << height;
    run.SendKey(kEsc);
    EXPECT_EQ(run.WaitExit(), 0);
    EXPECT_NE(run.ScreenText().find("probe: rows " + std::to_string(rows) + " "), std::string::npos)
        << height;
  }
}

TEST(TerminalConsole, SmallTerminalGetsASentenceUntilItGrows) {
  PtyRun run(Probe(20, 60));
  ASSERT_TRUE(run.WaitForText("The terminal is too small")) << run.ScreenText();
  EXPECT_TRUE(run.WaitForText("at least 80 columns")) << run.ScreenText();
  EXPECT_TRUE(run.WaitForText("24 rows.")) << run.ScreenText();
  run.Resize(25, 80);
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*")) << run.ScreenText();
  EXPECT_EQ(run.Cell(1, 2).text, "☺");
  EXPECT_EQ(run.ScreenText().find("too small"), std::string::npos);
  run.Resize(23, 100);
  EXPECT_TRUE(run.WaitForText("The terminal is too small"));
  run.Resize(24, 100);  // one row short of the screen: shown through a view
  ASSERT_TRUE(run.WaitForTextAt(1, 2, "☺")) << run.ScreenText();
  run.Resize(30, 100);  // larger than needed: the screen sits at the top left
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
}

// A terminal shorter than the screen shows the rows the cursor and a waiting row need, moves
// as little as it can, and a click lands on the screen row that was shown where it came.
TEST(TerminalConsole, AShortTerminalShowsTheScreenThroughAView) {
  struct Step {
    const char* keys;  // probe keys, sent one by one
    int top;           // the screen row the terminal's first row then shows
  };
  struct Case {
    const char* what;
    int screen_rows, rows;  // the probe's screen (from the start-up height) and the terminal
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"80 x 24, cursor to the bottom row and back",
       25,
       24,
       {{"", 1}, {"z", 2}, {"h", 2}, {"t", 1}}},
      {"a waiting first row wins over the cursor on the last", 25, 24, {{"zw", 1}, {"w", 2}}},
      {"a 50-row screen in a terminal shrunk to 30 rows", 50, 30, {{"", 1}, {"z", 21}, {"t", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyRun run(Probe(c.screen_rows, 80));
    ASSERT_TRUE(run.WaitForTextAt(c.screen_rows, 80, "*")) << run.ScreenText();
    if (c.rows != c.screen_rows) run.Resize(c.rows, 80);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(std::string("after '") + step.keys + "'");
      for (const char* k = step.keys; *k != '\0'; ++k) {
        run.Send(std::string(1, *k));
        run.Settle();
      }
      run.Settle();
      // Row 1 of the screen starts with the smiling face; its last cell holds '*'.
      const int last_shown = step.top + c.rows - 1;
      EXPECT_EQ(run.Cell(1, 2).text == "☺", step.top == 1) << run.ScreenText();
      EXPECT_EQ(run.Cell(c.rows, 80).text == "*", last_shown == c.screen_rows) << run.ScreenText();
      // The key line is screen row 10, wherever the view shows it.
      if (step.top > 10 || last_shown < 10) continue;
      run.Click(5, 7);
      const std::string line = "key EF00 at " + std::to_string(5 + step.top - 1) + ",7";
      EXPECT_TRUE(run.WaitForTextAt(10 - step.top + 1, 1, line)) << line << "\n"
                                                                 << run.ScreenText();
    }
    run.SendKey(kEsc);
    EXPECT_EQ(run.WaitExit(), 0);
    ExpectRestored(run);
  }
}

// Keys typed at the sentence would act on a screen the user cannot see (Enter takes the
// default of a question nobody read): all but those that leave are dropped until the screen
// shows again.
TEST(TerminalConsole, KeysTypedAtTheSmallTerminalSentenceDoNothing) {
  PtyRun run(Probe(20, 60));
  ASSERT_TRUE(run.WaitForText("The terminal is too small")) << run.ScreenText();
  run.Send("x");
  run.Click(5, 10);
  run.SendKey(platform::keys::kEnter);
  run.Send("\x1a\x1c");  // Ctrl Z and Ctrl \ are keys here, and dropped too
  run.SendKey(platform::keys::kF10);
  run.Settle();
  EXPECT_TRUE(run.Running()) << "a key reached the hidden screen";
  run.Resize(25, 80);
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*")) << run.ScreenText();
  run.Settle();
  EXPECT_EQ(run.RowText(10).find("key"), std::string::npos) << run.RowText(10);
  run.Send("y");
  EXPECT_TRUE(run.WaitForTextAt(10, 1, "key 1579"));
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
}

TEST(TerminalConsole, NoColorGivesMonochrome) {
  RunOptions o = Probe();
  o.env = {"NO_COLOR=1"};
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  run.Send("h");  // the highlight bar in 70h: reverse video
  run.Settle();
  EXPECT_EQ(run.Cell(13, 1).Attr(), 0x70);
  EXPECT_EQ(run.Cell(3, 9).Attr(), 0x0F);  // intense shows as bold
  EXPECT_EQ(run.Cell(3, 2).Attr(), 0x07);
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
  EXPECT_NE(run.ScreenText().find("probe: rows 25 mode 7"), std::string::npos);
  EXPECT_FALSE(SetsColour(run.Output()));
}

TEST(TerminalConsole, EightColourTerminalShowsIntenseAsBold) {
  RunOptions o = Probe();
  o.term = "xterm";  // eight colours
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  for (int fg = 0; fg < 16; ++fg) EXPECT_EQ(run.Cell(3, fg + 1).Attr(), 0x10 | fg) << fg;
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
}

// The descriptions of other terminals drive the same emulator well enough to show that the
// console keeps to what each description says.
TEST(TerminalConsole, RunsUnderOtherTerminalDescriptions) {
  for (const char* term : {"screen-256color", "tmux-256color", "rxvt-unicode-256color", "linux"}) {
    RunOptions o = Probe();
    o.term = term;
    PtyRun run(o);
    ASSERT_TRUE(run.WaitForTextAt(25, 80, "*")) << term;
    EXPECT_EQ(run.Cell(1, 2).text, "☺") << term;
    EXPECT_EQ(run.Cell(3, 5).Attr(), 0x14) << term;
    run.Send("\x1b[A");
    EXPECT_TRUE(run.WaitForTextAt(10, 1, "key 4800")) << term;
    run.SendKey(kEsc);
    EXPECT_EQ(run.WaitExit(), 0) << term;
    EXPECT_FALSE(run.AltScreen()) << term;
    EXPECT_EQ(run.MouseMode(), 0) << term;
    const size_t stray = StrayControlByte(run.Output(), /*shifts=*/true);
    EXPECT_EQ(stray, std::string::npos)
        << term << ": byte " << (stray < run.Output().size() ? int(run.Output()[stray]) : -1)
        << " in " << ::testing::PrintToString(run.Output().substr(stray > 20 ? stray - 20 : 0, 40));
  }
}

TEST(TerminalConsole, AsciiOutsideUtf8) {
  RunOptions o = Probe();
  o.env = {"LC_ALL=C"};
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  EXPECT_EQ(run.RowText(2).substr(0, 7), "^.%#+=+");
  for (unsigned char c : run.Output()) EXPECT_LT(c, 0x80);
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
}

TEST(TerminalConsole, MovingAHighlightSendsOnlyTheChangedRows) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  run.Send("h");
  run.Settle();
  const size_t before = run.Output().size();
  run.Send("h");  // one row back to 07h, the next to 70h, and the key line
  ASSERT_TRUE(run.WaitForTextAt(14, 1, " "));
  run.Settle();
  const size_t sent = run.Output().size() - before;
  EXPECT_EQ(run.Cell(14, 40).Attr(), 0x70);
  EXPECT_EQ(run.Cell(13, 40).Attr(), 0x07);
  // Two rows of 80 blanks and a short line, with a colour change each: far below a screen.
  EXPECT_LT(sent, 600u) << sent;
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
}

TEST(TerminalConsole, PaletteIsLoadedAndTheUsersColoursComeBack) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  // Register 1 (blue, the terminal's colour 4) is set to 3Fh: white.
  run.Send("p");
  ASSERT_TRUE(run.WaitForText("key 1970"));
  run.Settle();
  EXPECT_NE(run.Output().find("\x1b]4;4;rgb:FF/FF/FF"), std::string::npos);
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  const std::string out = run.Output();
  const size_t reset = out.rfind("\x1b]104");  // the terminal's own colours again
  ASSERT_NE(reset, std::string::npos);
  EXPECT_GT(reset, out.rfind("\x1b]4;"));
}

// The way out gives each thing back once: a palette reset sent twice, say, is a second
// reset of colours the user may have set meanwhile in another program's place.
TEST(TerminalConsole, EveryWayOutGivesEachThingBackOnce) {
  auto count = [](const std::string& out, std::string_view what) {
    size_t n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  enum class Way { kEscKey, kFatal, kTerm };
  for (Way way : {Way::kEscKey, Way::kFatal, Way::kTerm}) {
    PtyRun run(Probe());
    ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
    run.Settle();
    if (way == Way::kEscKey) run.SendKey(kEsc);
    if (way == Way::kFatal) run.Send("f");
    if (way == Way::kTerm) kill(run.Pid(), SIGTERM);
    run.WaitExit();
    const std::string& out = run.Output();
    const int w = static_cast<int>(way);
    EXPECT_EQ(count(out, "\x1b]104"), 1u) << "palette reset, way " << w;
    EXPECT_EQ(count(out, "\x1b[?1000l"), 1u) << "mouse off, way " << w;
    EXPECT_EQ(count(out, "\x1b[?1049l"), 1u) << "normal screen, way " << w;
    ExpectRestored(run);
  }
}

TEST(TerminalConsole, CursorShapes) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  run.Settle();
  EXPECT_TRUE(run.CursorVisible());
  run.Send("c");  // hidden
  run.Settle();
  EXPECT_FALSE(run.CursorVisible());
  run.Send("c");  // half
  run.Settle();
  EXPECT_TRUE(run.CursorVisible());
  EXPECT_NE(run.Output().find("\x1b[1 q"), std::string::npos);
  run.SendKey(kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  ExpectRestored(run);
}

}  // namespace
}  // namespace vxq::testing
