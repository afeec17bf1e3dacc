// The real binary under the terminal's timing: an arrow key whose bytes come apart over a
// slow link, and a terminal that stops reading when an ending signal comes.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/keys.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

RunOptions Options(const ReaderRig& rig) { return InDirectory(rig.dir.path()); }

// ESCDELAY (milliseconds) sets how long an Esc waits for the rest of a sequence: Down sent
// as ESC, then "[B" while the program still waits, moves the menu bar with a long delay; with
// the default one, "[B" sent once the Esc was decided is two stray characters.
TEST(TerminalTiming, EscDelayKeepsASplitArrowKeyWhole) {
  struct Case {
    const char* escdelay;  // null: not set
    bool whole;            // the second half comes while the first waits
    const char* status;    // the status line afterwards
  };
  const Case cases[] = {{"ESCDELAY=60000", true, "Save configuration to VXMAIN.CFG"},
                        {nullptr, false, "Read configuration from VXMAIN.CFG"},
                        {"ESCDELAY=soon", false, "Read configuration from VXMAIN.CFG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escdelay ? c.escdelay : "unset");
    ReaderRig rig;
    RunOptions o = Options(rig);
    if (c.escdelay) o.env.push_back(c.escdelay);
    PtyRun run(o);
    ASSERT_TRUE(run.WaitForTextAt(25, 1, "Read configuration from VXMAIN.CFG")) << run.ScreenText();
    run.Settle();
    run.Send("\x1b");
    if (c.whole) {
      ASSERT_TRUE(run.WaitUntil([&] { return run.WaitsForRestOfSequence(); }));
    } else {
      ASSERT_TRUE(run.Settle()) << "the Esc was never decided";
    }
    run.Send("[B");
    ASSERT_TRUE(run.Settle());
    EXPECT_EQ(run.RowText(25).find(c.status), 0u) << run.RowText(25);
    run.SendKey(platform::CharKey('q'));
    EXPECT_EQ(run.WaitExit(), 0);
  }
}

// A terminal that has stopped reading (a hung ssh link, a paused emulator) fills up and
// the program's writes block. An ending signal must still end it: the terminal gets about
// a second to take the bytes that give it back, then the program ends anyway.
TEST(TerminalTiming, EndingSignalsEndTheProgramWhileTheTerminalStopsReading) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    ReaderRig rig;
    const auto before = SnapshotDir(rig.dir.path());
    PtyRun run(Options(rig));
    ASSERT_TRUE(run.WaitForText("Quit            ")) << run.ScreenText();
    run.Settle();
    // From here on nothing reads the terminal; every resize asks for a whole new screen,
    // until the program is held writing one.
    for (int i = 0; i < 5000 && run.Running() && !run.WaitsToWrite(); ++i) {
      run.Resize(i % 2 == 0 ? 26 : 25, 80);
      run.WaitExitWithoutReading(2ms);  // a moment to draw, still unread
    }
    ASSERT_TRUE(run.WaitsToWrite()) << "the terminal never filled up";
    kill(run.Pid(), sig);
    // The terminal gets about a second to take the bytes that give it back.
    EXPECT_EQ(run.WaitExitWithoutReading(10s), -sig) << "still running after the signal";
    EXPECT_TRUE(ChangedFiles(before, SnapshotDir(rig.dir.path())).empty());
  }
}

}  // namespace
}  // namespace vxq::testing
