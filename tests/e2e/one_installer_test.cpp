// One installer per reader directory: a second run is refused before its full screen, and a
// run that was killed does not block the next one.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/reader_dir.h"
#include "support/demo_reader.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

TEST(OneInstaller, ASecondRunIsRefusedAndAKilledOneBlocksNothing) {
  DemoReader reader;
  const RunOptions o = reader.Options();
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

// A restore would write under the full screen's feet: while one runs on the reader, a
// restore there is refused with the same line, and the files are left as they are.
TEST(OneInstaller, ARestoreIsRefusedWhileTheFullScreenRuns) {
  DemoReader reader;
  fixtures::WriteFile(reader / "VXEXTED.CFG.bak", std::vector<uint8_t>(269, 1));
  const auto before = fixtures::ReadFile(reader / "VXEXTED.CFG.bak");
  PtyRun first(reader.Options());
  ASSERT_TRUE(first.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06"));
  // Run from elsewhere, finding the reader along PATH: the lock is the reader directory's,
  // not that of the directory above it.
  fixtures::TempDir elsewhere;
  RunOptions r;
  r.dir = elsewhere.path();
  r.env = {"PATH=" + reader.dir.path()};
  r.args = {"--restore", "bak"};
  r.cols = 132;  // the line names the full path
  PtyRun restore(r);
  EXPECT_EQ(restore.WaitExit(), 1);
  EXPECT_TRUE(restore.WaitForText(" is being configured by another VXQINST (process id " +
                                  std::to_string(first.Pid()) + ")"))
      << restore.ScreenText();
  EXPECT_FALSE(std::filesystem::exists(reader / "VXEXTED.CFG"));
  EXPECT_EQ(fixtures::ReadFile(reader / "VXEXTED.CFG.bak"), before);
  first.Settle();
  first.SendKey(platform::CharKey('q'));
  EXPECT_EQ(first.WaitExit(), 0);
}

}  // namespace
}  // namespace vxq::testing
