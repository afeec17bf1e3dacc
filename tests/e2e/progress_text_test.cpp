// The progress texts reach the terminal before the work they announce: each save runs under
// strace, which holds back every write to the file and every rename onto it for 3 s; while
// it waits the screen already shows the text and the file is still the old one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/keys.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

namespace keys = platform::keys;
using Clock = std::chrono::steady_clock;

constexpr char kStrace[] = "/usr/bin/strace";

// Whether the file is written in place or replaced by a new copy, the change waits.
RunOptions HeldChanges(const ReaderRig& rig, const std::string& file) {
  const std::string calls = "write,pwrite64,rename,renameat,renameat2";
  RunOptions o;
  o.dir = rig.dir.path();
  o.env = {"PATH=" + (rig / "nowhere")};
  o.binary = kStrace;
  // clang-format off
  o.args = {"-qq", "-o", "/dev/null", "-P", rig / file,
            "-e", "trace=" + calls, "-e", "inject=" + calls + ":delay_enter=3000000",
            VXQ_BINARY};
  // clang-format on
  return o;
}

using save_drives::Menu;

struct Save {
  const char* name;
  std::function<void(PtyRun&)> start;  // from the main menu to the answer that saves
  const char* text;
  int row;
  const char* file;
};

TEST(ProgressText, ShowsBeforeTheSaveWritesTheFile) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const Save saves[] = {
      {"Store",
       [](PtyRun& run) {
         run.SendKey(platform::CharKey('S'));
         ASSERT_TRUE(run.WaitForTextAt(25, 1, "Save changes to VXMAIN.CFG? [Y]"));
         run.SendKey(keys::kEnter);
       },
       "Storing new defaults...", 25, "VXMAIN.CFG"},
      {"Quit after Load",
       [](PtyRun& run) {
         run.SendKey(platform::CharKey('L'));
         ASSERT_TRUE(run.WaitForTextAt(25, 1, "Read VXMAIN.CFG? [Y]"));
         run.SendKey(keys::kEnter);
         Menu(run);
         run.SendKey(platform::CharKey('Q'));
         ASSERT_TRUE(run.WaitForTextAt(25, 1, "Save changes to VX.EXE? [Y]"));
         run.SendKey(platform::CharKey('y'));
       },
       "Storing new defaults...", 25, "VX.EXE"},
      {"Keyboard W",
       [](PtyRun& run) {
         run.Send("K");
         save_drives::IntoKeyEditor(run);
         save_drives::CharacterRightGetsCtrlKCtrlB(run);
         run.Send("w");
       },
       "Updating Help file...", 1, "VX.HLP"},
  };
  for (const Save& s : saves) {
    SCOPED_TRACE(s.name);
    ReaderRig rig;
    const Bytes old = fixtures::ReadFile(rig / s.file);
    PtyRun run(HeldChanges(rig, s.file));
    Menu(run);
    s.start(run);
    // Well inside the hold: the text is there and the file has not changed yet.
    EXPECT_TRUE(run.WaitForTextAt(s.row, 1, s.text, std::chrono::milliseconds(2500)))
        << run.ScreenText();
    EXPECT_EQ(fixtures::ReadFile(rig / s.file), old);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (fixtures::ReadFile(rig / s.file) == old && Clock::now() < until)
      run.WaitForText("\x01", std::chrono::milliseconds(50));
    EXPECT_NE(fixtures::ReadFile(rig / s.file), old) << "the save never happened";
  }
}

}  // namespace
}  // namespace vxq::testing
