// What a user's terminal shows once the installer has ended, on terminals that keep one
// screen (the Linux console, a plain VT100) and therefore show whatever was drawn last.
#include <gtest/gtest.h>

#include <string>

#include "support/demo_reader.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

struct EndCase {
  const char* name;
  const char* term;
};

class TerminalAfterQuit : public ::testing::TestWithParam<EndCase> {};

// The menu, its shaded background and the title rows must all be gone: the last thing
// drawn is a cleared screen, not the menu the user just left.
TEST_P(TerminalAfterQuit, LeavesNoMenuBehind) {
  DemoReader reader;
  RunOptions o = reader.Options();
  o.term = GetParam().term;
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06"));
  ASSERT_TRUE(run.WaitForText("Quit"));
  run.Settle();
  run.SendKey(platform::CharKey('q'));
  ASSERT_EQ(run.WaitExit(), 0);
  run.Settle();
  const std::string screen = run.ScreenText();
  EXPECT_EQ(screen.find("Vexmail Installation Program"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Keyboard"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("\u2592"), std::string::npos) << screen;  // the shaded background
}

INSTANTIATE_TEST_SUITE_P(OneScreenTerminals, TerminalAfterQuit,
                         ::testing::Values(EndCase{"LinuxConsole", "linux"},
                                           EndCase{"Vt100", "vt100"}),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return i.param.name; });

}  // namespace
}  // namespace vxq::testing
