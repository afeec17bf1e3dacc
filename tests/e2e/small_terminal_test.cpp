// The real binary in a terminal too small even for a view of its screen (under 80 x 24, as
// an 80 x 24 terminal inside tmux with its status line on is): the sentence says how large
// the terminal is and how to leave, and leaving never drops unsaved changes without a second
// Ctrl C.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/keys.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

using platform::CharKey;
using platform::CtrlKey;
using platform::Key;
namespace keys = platform::keys;

RunOptions Options(const ReaderRig& rig, int rows) {
  RunOptions o = InDirectory(rig.dir.path());
  o.rows = rows;
  return o;
}

// The screen's rows without their trailing blanks, joined by one blank, so a sentence
// reads the same however the terminal's width wrapped it.
std::string Flat(const PtyRun& run) {
  std::string out;
  for (int r = 1; r <= run.Rows(); ++r) {
    std::string row = run.RowText(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (row.empty()) continue;
    if (!out.empty()) out += ' ';
    out += row;
  }
  return out;
}

bool WaitForFlat(PtyRun& run, const std::string& text) {
  return run.WaitUntil([&] { return Flat(run).find(text) != std::string::npos; });
}

void ExpectTerminalRestored(const PtyRun& run) {
  EXPECT_FALSE(run.AltScreen()) << "alternate screen still on";
  EXPECT_EQ(run.MouseMode(), 0) << "mouse reporting still on";
  EXPECT_TRUE(run.CursorVisible()) << "cursor left hidden";
}

TEST(SmallTerminal, EscQAndCtrlCLeaveWithTheSentencePrinted) {
  struct Case {
    const char* how;
    int start_rows;  // the terminal at start-up
    int rows;        // and when the key comes
    int need_rows;
  };
  const Case cases[] = {{"opened at 80 x 23", 23, 23, 24},
                        {"shrunk from 50 to 23 rows", 50, 23, 24}};
  const std::pair<const char*, Key> leaving[] = {
      {"Esc", keys::kEsc}, {"q", CharKey('q')}, {"Ctrl C", CtrlKey('C')}};
  for (const Case& c : cases) {
    for (const auto& [key_name, key] : leaving) {
      SCOPED_TRACE(std::string(c.how) + ", " + key_name);
      ReaderRig rig;
      const auto before = SnapshotDir(rig.dir.path());
      PtyRun run(Options(rig, c.start_rows));
      if (c.rows != c.start_rows) {
        ASSERT_TRUE(run.WaitForText("Quit            ")) << run.ScreenText();
        run.Resize(c.rows, 80);
      }
      const std::string size = "The terminal is too small: it has 80 columns and " +
                               std::to_string(c.rows) +
                               " rows, and VXQINST needs at least 80 columns and " +
                               std::to_string(c.need_rows) + " rows.";
      ASSERT_TRUE(WaitForFlat(run, size)) << Flat(run);
      EXPECT_TRUE(WaitForFlat(run, "Enlarge the terminal, or press Esc to leave.")) << Flat(run);
      EXPECT_EQ(Flat(run).find("tmux"), std::string::npos);
      run.Settle();
      run.SendKey(key);
      EXPECT_EQ(run.WaitExit(), 1);
      run.Settle();
      ExpectTerminalRestored(run);
      // Printed on the normal screen, after the start-up lines.
      EXPECT_TRUE(WaitForFlat(run, "Initializing ... " + size)) << Flat(run);
      EXPECT_EQ(Flat(run).find("Enlarge"), std::string::npos) << Flat(run);
      EXPECT_TRUE(ChangedFiles(before, SnapshotDir(rig.dir.path())).empty());
    }
  }
}

// Changes loaded from VXMAIN.CFG and not yet written to VX.EXE: Esc and q no longer leave,
// one Ctrl C asks again, and only a second one in a row ends the run, saying what was lost.
TEST(SmallTerminal, UnsavedChangesLeaveOnlyOnASecondCtrlC) {
  ReaderRig rig;
  const auto before = SnapshotDir(rig.dir.path());
  PtyRun run(Options(rig, 25));
  ASSERT_TRUE(run.WaitForText("Quit            ")) << run.ScreenText();
  run.SendKey(CharKey('L'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Read VXMAIN.CFG? [Y]"));
  run.SendKey(keys::kEnter);
  run.Settle();
  run.Resize(23, 80);
  const std::string unsaved =
      "Your changes are not saved yet. Enlarge the terminal to go on with them, or press Ctrl C "
      "twice to leave without saving them.";
  ASSERT_TRUE(WaitForFlat(run, unsaved)) << Flat(run);
  run.SendKey(keys::kEsc);
  run.SendKey(CharKey('q'));
  run.Settle();
  EXPECT_TRUE(run.Running());
  run.SendKey(CtrlKey('C'));
  EXPECT_TRUE(WaitForFlat(run, "Press Ctrl C again to leave without saving your changes"))
      << Flat(run);
  run.SendKey(CharKey('x'));  // anything between the two starts the question over
  EXPECT_TRUE(WaitForFlat(run, unsaved)) << Flat(run);
  run.SendKey(CtrlKey('C'));
  ASSERT_TRUE(WaitForFlat(run, "Press Ctrl C again")) << Flat(run);
  run.SendKey(CtrlKey('C'));
  EXPECT_EQ(run.WaitExit(), 1);
  run.Settle();
  ExpectTerminalRestored(run);
  EXPECT_TRUE(WaitForFlat(run,
                          "The terminal is too small: it has 80 columns and 23 rows, and VXQINST "
                          "needs at least 80 columns and 24 rows. Left without saving: the "
                          "changes were dropped."))
      << Flat(run);
  EXPECT_TRUE(ChangedFiles(before, SnapshotDir(rig.dir.path())).empty());
}

// Grown again, the run goes on where it was, with the changes.
TEST(SmallTerminal, GrownAgainTheRunGoesOnWithItsChanges) {
  ReaderRig rig;
  PtyRun run(Options(rig, 25));
  ASSERT_TRUE(run.WaitForText("Quit            ")) << run.ScreenText();
  run.SendKey(CharKey('L'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Read VXMAIN.CFG? [Y]"));
  run.SendKey(keys::kEnter);
  run.Settle();
  run.Resize(23, 80);
  ASSERT_TRUE(WaitForFlat(run, "Your changes are not saved yet.")) << Flat(run);
  run.SendKey(CtrlKey('C'));
  ASSERT_TRUE(WaitForFlat(run, "Press Ctrl C again")) << Flat(run);
  run.Resize(25, 80);
  ASSERT_TRUE(run.WaitForText("Quit            ")) << run.ScreenText();
  run.Settle();
  run.SendKey(CharKey('Q'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Save changes to VX.EXE? [Y]"));
  run.SendKey(CharKey('y'));
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_NE(fixtures::ReadFile(rig / "VX.EXE"), rig.exe);
}

// A stand-in for tmux on PATH: it notes how it was asked and answers as told.
struct FakeTmux {
  explicit FakeTmux(const std::string& body) {
    const std::string path = dir / "tmux";
    std::ofstream(path) << "#!/bin/sh\necho \"$*\" >> \"$0.asked\"\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }
  std::string Asked() const {
    std::ifstream f(dir / "tmux.asked");
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  fixtures::TempDir dir;
};

// The hint names the tmux setting only where the status line is really on; a tmux that does
// not answer is not waited for, and none is asked outside tmux.
TEST(SmallTerminal, InsideTmuxTheSentenceSaysHowToMakeRoomWhereTheStatusLineIsOn) {
  const std::string one_row =
      "The tmux status line takes one of the window's rows: \"tmux set status off\" gives it to "
      "VXQINST, \"tmux set status on\" brings the status line back.";
  struct Case {
    const char* what;
    bool in_tmux;
    const char* answer;  // the fake tmux's script body
    std::string hint;    // empty: no tmux hint at all
    bool asked;
  };
  const Case cases[] = {
      {"status on", true, "echo on", one_row, true},
      {"status off", true, "echo off", "", true},
      {"two status lines", true, "echo 2",
       "The tmux status line takes 2 of the window's rows: \"tmux set status off\" gives them "
       "to VXQINST",
       true},
      {"tmux fails", true, "echo on; exit 1", "", true},
      {"tmux hangs", true, "exec sleep 30", "", true},
      {"not inside tmux", false, "echo on", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderRig rig;
    FakeTmux tmux(c.answer);
    RunOptions o = Options(rig, 23);
    o.env = {"PATH=" + tmux.dir.path()};
    if (c.in_tmux) o.env.push_back("TMUX=/tmp/tmux-0/default,1234,0");
    PtyRun run(o);
    // A tmux that hangs (for 30 s) is not waited for: the sentence comes well before.
    ASSERT_TRUE(WaitForFlat(run, "press Esc to leave.")) << Flat(run);
    run.Settle();
    if (c.hint.empty()) {
      EXPECT_EQ(Flat(run).find("tmux"), std::string::npos) << Flat(run);
    } else {
      EXPECT_NE(Flat(run).find(c.hint), std::string::npos) << Flat(run);
    }
    EXPECT_EQ(tmux.Asked().find("display-message -p #{status}") != std::string::npos, c.asked)
        << tmux.Asked();
    run.SendKey(keys::kEsc);
    EXPECT_EQ(run.WaitExit(), 1);
    if (!c.hint.empty()) {
      EXPECT_TRUE(WaitForFlat(run, "\"tmux set status off\"")) << Flat(run);
    }
  }
}

// A terminal that can tell its size is asked once for the missing row and gets its old size
// back at the end; one that cannot is not asked to change; one large enough is not asked.
TEST(SmallTerminal, ATerminalThatTellsItsSizeIsAskedToGrow) {
  struct Case {
    const char* what;
    int rows;
    bool window_ops;
    bool swapped;
    bool asks_size, asks_grow;
  };
  const Case cases[] = {{"answers, 24 rows", 24, true, false, true, true},
                        {"does not answer, 24 rows", 24, false, false, true, false},
                        {"answers width first, 24 rows", 24, true, true, true, false},
                        {"answers, 25 rows", 25, true, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderRig rig;
    RunOptions o = Options(rig, c.rows);
    o.window_ops = c.window_ops;
    o.window_report_swapped = c.swapped;
    PtyRun run(o);
    // Grown or not, the menu shows: a terminal left at 24 rows gets it through a view.
    ASSERT_TRUE(run.WaitForText("Quit            ")) << run.ScreenText();
    run.Settle();
    run.SendKey(CharKey('q'));
    EXPECT_EQ(run.WaitExit(), 0);
    const std::string& out = run.Output();
    EXPECT_EQ(out.find("\x1b[18t") != std::string::npos, c.asks_size);
    const size_t grow = out.find("\x1b[8;25;80t");
    const size_t shrink = out.find("\x1b[8;24;80t");
    EXPECT_EQ(grow != std::string::npos, c.asks_grow);
    EXPECT_EQ(shrink != std::string::npos, c.asks_grow);
    if (c.asks_grow) {
      // The old size comes back after the normal screen does.
      EXPECT_GT(shrink, out.rfind("\x1b[?1049l"));
      EXPECT_EQ(run.Rows(), 24) << "the terminal kept the row it was given";
    }
    ExpectTerminalRestored(run);
  }
}

}  // namespace
}  // namespace vxq::testing
