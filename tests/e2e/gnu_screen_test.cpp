// The real binary inside GNU screen, in the pseudo-terminal harness. While a program inside
// screen has mouse reporting on, screen holds a lone Esc back until the next key arrives, so
// Esc would have to be pressed twice; the program leaves mouse reporting off there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/keys.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

using platform::CharKey;
namespace keys = platform::keys;

// GNU screen from the usual places, or empty.
std::string ScreenBinary() {
  for (const char* p : {"/usr/bin/screen", "/bin/screen", "/usr/local/bin/screen"})
    if (access(p, X_OK) == 0) return p;
  return {};
}

TEST(GnuScreen, OneEscLeavesOptionsAndOneEscAnswersAPrompt) {
  const std::string screen = ScreenBinary();
  ASSERT_FALSE(screen.empty()) << "GNU screen is not installed (scripts/install-deps.sh)";
  ReaderRig rig;
  const auto before = SnapshotDir(rig.dir.path());
  // Screen's sockets and settings of its own, so no user's session or screenrc takes part.
  fixtures::TempDir home;
  const std::string sockets = home / "sockets";
  ASSERT_EQ(mkdir(sockets.c_str(), 0700), 0);
  std::ofstream(home / "screenrc") << "startup_message off\n";
  RunOptions o = InDirectory(rig.dir.path(), {"SCREENDIR=" + sockets, "HOME=" + home.path()});
  o.binary = screen;
  o.args = {"-c", home / "screenrc", "-S", "vxqinst-test", VXQ_BINARY};
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForText("Quit            ", 10s)) << run.ScreenText();
  run.Settle();

  run.SendKey(CharKey('O'));
  ASSERT_TRUE(run.WaitForText(" Configuration Options ")) << run.ScreenText();
  run.Settle();
  run.SendKey(keys::kEsc);
  run.Settle(400ms);
  EXPECT_EQ(run.ScreenText().find(" Configuration Options "), std::string::npos)
      << "one Esc did not leave Options\n"
      << run.ScreenText();

  run.SendKey(CharKey('L'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Read VXMAIN.CFG? [Y]")) << run.ScreenText();
  run.Settle();
  run.SendKey(keys::kEsc);
  run.Settle(400ms);
  EXPECT_EQ(run.ScreenText().find("Read VXMAIN.CFG?"), std::string::npos)
      << "one Esc did not answer the question\n"
      << run.ScreenText();

  // Esc answered no: nothing was loaded, so Quit writes nothing.
  run.SendKey(CharKey('Q'));
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_TRUE(ChangedFiles(before, SnapshotDir(rig.dir.path())).empty());
}

}  // namespace
}  // namespace vxq::testing
