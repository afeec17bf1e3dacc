// The real binary under the terminal's timing: an arrow key whose bytes come apart over a
// slow link, and a terminal that stops reading when an ending signal comes.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/keys.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

using Clock = std::chrono::steady_clock;

RunOptions Options(const ReaderRig& rig) {
  RunOptions o;
  o.dir = rig.dir.path();
  o.env = {"PATH=" + (rig / "nowhere")};
  return o;
}

// ESCDELAY (milliseconds) sets how long an Esc waits for the rest of a sequence: Down sent
// as ESC, then "[B" 100 ms later, moves the menu bar with 200 ms and is Esc and two stray
// characters with the default wait.
TEST(TerminalTiming, EscDelayKeepsASplitArrowKeyWhole) {
  struct Case {
    const char* escdelay;  // null: not set
    const char* status;    // the status line afterwards
  };
  const Case cases[] = {{"ESCDELAY=200", "Save configuration to VXMAIN.CFG"},
                        {nullptr, "Read configuration from VXMAIN.CFG"},
                        {"ESCDELAY=soon", "Read configuration from VXMAIN.CFG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escdelay ? c.escdelay : "unset");
    ReaderRig rig;
    RunOptions o = Options(rig);
    if (c.escdelay) o.env.push_back(c.escdelay);
    PtyRun run(o);
    ASSERT_TRUE(run.WaitForTextAt(25, 1, "Read configuration from VXMAIN.CFG")) << run.ScreenText();
    run.Settle();
    run.Send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.Send("[B");
    run.Settle();
    EXPECT_TRUE(run.WaitForTextAt(25, 1, c.status)) << run.RowText(25);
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
    // From here on nothing reads the terminal; every resize asks for a whole new screen.
    for (int i = 0; i < 60; ++i) {
      run.Resize(i % 2 == 0 ? 26 : 25, 80);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto sent = Clock::now();
    kill(run.Pid(), sig);
    while (run.Running() && Clock::now() - sent < std::chrono::seconds(3))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto took = Clock::now() - sent;
    EXPECT_FALSE(run.Running()) << "still running 3 s after the signal";
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(run.WaitExit(std::chrono::milliseconds(100)), -sig);
    EXPECT_TRUE(ChangedFiles(before, SnapshotDir(rig.dir.path())).empty());
  }
}

}  // namespace
}  // namespace vxq::testing
