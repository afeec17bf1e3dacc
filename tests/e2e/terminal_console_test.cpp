// The platform layer on a real pseudo-terminal, through the probe program.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

RunOptions Probe(int rows = 25, int cols = 80) {
  RunOptions o;
  o.binary = VXQ_PROBE;
  o.rows = rows;
  o.cols = cols;
  return o;
}

TEST(TerminalConsole, Smoke) {
  PtyRun run(Probe());
  ASSERT_TRUE(run.WaitForText("\xe2\x98\xba")) << run.ScreenText();
  run.Settle();
  std::printf("%s\n", run.ScreenText().c_str());
  run.SendKey(platform::keys::kEsc);
  EXPECT_EQ(run.WaitExit(), 0);
  std::string out = run.Output();
  for (char& c : out) if (c == 27) c = 'E';
  std::printf("%s\n", out.c_str());
}

}  // namespace
}  // namespace vxq::testing
