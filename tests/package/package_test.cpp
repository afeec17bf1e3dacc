// The installed layout as the Debian package lays it out: the binary in usr/bin finds its
// help file in usr/share/vxqinst, with nothing of the build tree to help it.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/reader_dir.h"
#include "support/demo_reader.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

TEST(Package, UnpackedBinaryRunsTheDemoReaderWithItsInstalledHelpFile) {
  const std::string root = VXQ_DEB_ROOT;
  ASSERT_TRUE(std::filesystem::is_regular_file(root + "/usr/share/vxqinst/VXQINST.HLP"));
  ASSERT_FALSE(std::filesystem::exists(root + "/usr/bin/VXQINST.HLP"));
  DemoReader reader;

  RunOptions o = reader.Options();
  o.binary = root + "/usr/bin/vxqinst";
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06")) << run.Output();
  run.Settle();
  // No VXMAIN.CFG yet: "Store" is the current item, and F1 shows its topic from the file.
  run.SendKey(platform::keys::kF1);
  EXPECT_TRUE(run.WaitForText("Saves the options and colors")) << run.ScreenText();
  run.SendKey(platform::keys::kEsc);
  run.Settle();
  run.Send("Q");
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_EQ(fixtures::ReadFile(reader / "VX.EXE"), reader.exe);
}

}  // namespace
}  // namespace vxq::testing
