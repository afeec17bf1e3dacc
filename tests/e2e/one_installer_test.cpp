// One installer per reader directory: a second run is refused before its full screen, and a
// run that was killed does not block the next one.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "demo/demo_dir.h"
#include "fixtures/reader_dir.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

TEST(OneInstaller, ASecondRunIsRefusedAndAKilledOneBlocksNothing) {
  fixtures::TempDir dir;
  demo::WriteDemoReaderDir(dir.path());
  RunOptions o;
  o.dir = dir.path();
  o.env = {"PATH=" + (dir / "nowhere")};
  PtyRun first(o);
  ASSERT_TRUE(first.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06"));
  {
    PtyRun second(o);
    EXPECT_EQ(second.WaitExit(), 1);
    const std::string line = "VX.EXE is being configured by another VXQINST (process id " +
                             std::to_string(first.Pid()) + ")";
    EXPECT_TRUE(second.WaitForText(line)) << second.ScreenText();
    EXPECT_FALSE(second.AltScreen());  // told before the full screen started
  }
  ::kill(first.Pid(), SIGKILL);
  first.WaitExit();
  PtyRun third(o);
  EXPECT_TRUE(third.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06"));
  third.Settle();
  third.SendKey(platform::CharKey('q'));
  EXPECT_EQ(third.WaitExit(), 0);
}

}  // namespace
}  // namespace vxq::testing
