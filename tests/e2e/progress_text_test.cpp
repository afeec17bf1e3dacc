// The progress texts reach the terminal before the work they announce: each save runs with
// the counting library preloaded, which parks the first call that would change the file (a
// write to it in place, a rename or link onto its name) until the test lets it go. While the
// run is parked there the screen already shows the text and the file is still the old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "platform/keys.h"
#include "support/file_calls.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

namespace keys = platform::keys;

// Every call that changes the bytes found under a name, whether the file is written in place
// or replaced by a new copy.
constexpr char kChanges[] =
    "write,pwrite,pwrite64,ftruncate,ftruncate64,fallocate,sendfile,copy_file_range,"
    "rename,renameat,renameat2,link,linkat,unlink,unlinkat,truncate";

// The run parks before the first change to file until gate exists.
RunOptions HeldChanges(const ReaderRig& rig, const CallCounter& calls, const std::string& file,
                       const std::string& gate) {
  RunOptions o = InRig(rig, calls.Env(rig.dir.path()));
  o.env.push_back(std::string("VXQ_HOLD_CALL=") + kChanges);
  o.env.push_back("VXQ_HOLD_PATH=/" + file);
  o.env.push_back("VXQ_HOLD_UNTIL=" + gate);
  return o;
}

bool NameListed(const std::string& name) {
  return (std::string(",") + kChanges + ",").find("," + name + ",") != std::string::npos;
}

// Whether the run has reached a held call on file (the library logs a call before it waits).
bool Parked(const CallCounter& calls, const std::string& file) {
  const std::vector<FileCall> log = calls.Parse();
  return std::any_of(log.begin(), log.end(), [&](const FileCall& c) {
    return c.path.ends_with("/" + file) && NameListed(c.name);
  });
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
    CallCounter calls;
    fixtures::TempDir gate_dir;
    const std::string gate = gate_dir / "go";
    const Bytes old = fixtures::ReadFile(rig / s.file);
    PtyRun run(HeldChanges(rig, calls, s.file, gate));
    Menu(run);
    s.start(run);
    // A run that never reaches the hold proves nothing about the order.
    ASSERT_TRUE(run.WaitUntil([&] { return Parked(calls, s.file); }, 10s))
        << "the save never came to " << s.file << "\n"
        << calls.Text();
    // Parked, the program writes nothing more: the text is already on its way or never comes.
    EXPECT_TRUE(run.WaitForTextAt(s.row, 1, s.text)) << run.ScreenText();
    EXPECT_EQ(fixtures::ReadFile(rig / s.file), old);
    fixtures::WriteFile(gate, {});
    EXPECT_TRUE(run.WaitUntil([&] { return fixtures::ReadFile(rig / s.file) != old; }, 10s))
        << "the save never happened";
  }
}

}  // namespace
}  // namespace vxq::testing
