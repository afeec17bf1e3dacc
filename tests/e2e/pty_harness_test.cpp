// The harness itself, on a plain shell script and on the platform probe: what it reads back
// must be what was drawn, and a settled screen is one the program has finished.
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

RunOptions Probe(std::vector<std::string> env = {}) {
  RunOptions o;
  o.binary = VXQ_PROBE;
  o.env = std::move(env);
  return o;
}

// Every key sent has been taken and drawn once Settle returns: no wait for the text itself.
TEST(PtyHarness, SettleWaitsUntilEveryKeySentIsDrawn) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  const std::pair<const char*, const char*> keys[] = {
      {"x", "key 2D78"}, {"\x1b[A", "key 4800"}, {"y", "key 1579"}, {"\x1b[1;5A", "key 8D00"}};
  for (int round = 0; round < 5; ++round) {
    for (auto [bytes, shown] : keys) {
      run.Send(bytes);
      ASSERT_TRUE(run.Settle());
      EXPECT_EQ(run.RowText(10).find(shown), 0u)
          << round << " " << shown << ": " << run.RowText(10);
    }
  }
  EXPECT_TRUE(run.WaitsForKey());
}

// A lone Esc keeps the program busy for the Escape delay, silent all the while: Settle waits
// it out (the probe then ends), where a wait for quiet output would have returned.
TEST(PtyHarness, SettleWaitsOutTheEscapeDelay) {
  PtyRun run(Probe({"ESCDELAY=1000"}));
  ASSERT_TRUE(run.WaitForTextAt(25, 80, "*"));
  ASSERT_TRUE(run.Settle());
  run.Send("\x1b");
  ASSERT_TRUE(run.WaitUntil([&] { return run.WaitsForRestOfSequence(); }));
  EXPECT_FALSE(run.WaitsForKey());
  ASSERT_TRUE(run.Settle());
  EXPECT_FALSE(run.Running());
  EXPECT_EQ(run.WaitExit(0ms), 0);
}

// Where the process cannot be looked into (a shell here), quiet output is all there is.
TEST(PtyHarness, SettleFallsBackToQuietOutput) {
  PtyRun run(Shell("printf ready; exec sleep 30"));
  ASSERT_TRUE(run.WaitForText("ready"));
  EXPECT_TRUE(run.Settle(50ms));
  EXPECT_FALSE(run.WaitsForKey());
}

}  // namespace
}  // namespace vxq::testing
