// Terminal types the installer cannot draw on: it must say so and end, not leave the user
// in front of a screen it cannot place a single cell on.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/demo.h"
#include "fixtures/reader_dir.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

TEST(TerminalType, WithoutCursorMovementIsRefusedWithItsName) {
  fixtures::TempDir dir;
  fixtures::WriteDemoReaderDir(dir.path());
  const std::vector<uint8_t> exe = fixtures::ReadFile(dir / "VX.EXE");
  RunOptions o;
  o.dir = dir.path();
  o.term = "dumb";
  o.env = {"PATH=" + (dir / "nowhere")};
  PtyRun run(o);
  EXPECT_EQ(run.WaitExit(), 1);
  EXPECT_TRUE(run.WaitForText("Unable to use the terminal type dumb")) << run.ScreenText();
  EXPECT_EQ(fixtures::ReadFile(dir / "VX.EXE"), exe);
}

}  // namespace
}  // namespace vxq::testing
