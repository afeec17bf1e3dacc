// The harness itself, on a plain shell script: what it reads back must be what was drawn.
#include "support/pty_harness.h"

#include <gtest/gtest.h>

namespace vxq::testing {
namespace {

RunOptions Shell(const std::string& script) {
  RunOptions o;
  o.binary = "/bin/sh";
  o.args = {"-c", script};
  return o;
}

TEST(PtyHarness, ReadsTextColoursAndExitCode) {
  // Red is ANSI 1 and IBM 4; intense blue background is ANSI 12 and IBM 9.
  PtyRun run(
      Shell("stty raw -echo; printf '\\033[31;104mhi\\033[0m there'; "
            "read -r x; [ \"$x\" = ok ] && exit 3; exit 4"));
  ASSERT_TRUE(run.WaitForText("hi there"));
  EXPECT_TRUE(run.WaitForTextAt(1, 4, "there"));
  TermCell c = run.Cell(1, 1);
  EXPECT_EQ(c.text, "h");
  EXPECT_EQ(c.fg, 4);
  EXPECT_EQ(c.bg, 9);
  EXPECT_EQ(run.Cell(1, 4).Attr(), 0x07);
  run.Send("ok\n");
  EXPECT_EQ(run.WaitExit(), 3);
}

TEST(PtyHarness, RunsInTheGivenDirectoryAndEnvironment) {
  RunOptions o = Shell("printf '%s|%s|%s' \"$(pwd)\" \"$VXQ_X\" \"$TERM\"; sleep 5");
  o.dir = "/tmp";
  o.env = {"VXQ_X=seen"};
  o.term = "screen-256color";
  PtyRun run(o);
  EXPECT_TRUE(run.WaitForText("/tmp|seen|screen-256color"));
}

TEST(PtyHarness, KillsWhatStillRunsAndReportsSignals) {
  PtyRun run(Shell("kill -TERM $$"));
  EXPECT_EQ(run.WaitExit(), -15);
  PtyRun stuck(Shell("sleep 30"));
  EXPECT_EQ(stuck.WaitExit(100ms), -1);  // the destructor ends it
}

TEST(PtyHarness, TracksTerminalModes) {
  PtyRun run(Shell("printf '\\033[?1049h\\033[?1000h\\033[?25lX'; sleep 5"));
  ASSERT_TRUE(run.WaitForText("X"));
  EXPECT_TRUE(run.AltScreen());
  EXPECT_EQ(run.MouseMode(), 1);
  EXPECT_FALSE(run.CursorVisible());
}

}  // namespace
}  // namespace vxq::testing
