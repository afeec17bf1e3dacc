// --restore through the real binary, after saves the settings command made.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/file_calls.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/run_to_end.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

RunResult RunCommand(const ReaderRig& rig, std::vector<std::string> args,
                     std::vector<std::string> env = {}) {
  RunOptions o = InRig(rig, std::move(env));
  o.args = std::move(args);
  return RunToEnd(o);
}

// Two saves in a row: the backup is one step back, and a restore from it undoes the second.
TEST(RestoreEndToEnd, UndoesTheLastSaveAndKeepsItAsTheBackup) {
  ReaderRig rig;
  ASSERT_EQ(RunCommand(rig, {"--set", "options.quote-prefix=\"AB>\""}).exit_code, 0);
  const Bytes after_first = fixtures::ReadFile(rig / "VX.EXE");
  ASSERT_EQ(RunCommand(rig, {"--set", "options.quote-prefix=\"CD>\""}).exit_code, 0);
  const Bytes after_second = fixtures::ReadFile(rig / "VX.EXE");
  ASSERT_NE(after_first, after_second);

  const RunResult restored = RunCommand(rig, {"--restore", "bak"});
  EXPECT_EQ(restored.exit_code, 0);
  EXPECT_EQ(restored.out,
            "Restored VX.EXE from VX.EXE.bak. The replaced file is now VX.EXE.bak.\n");
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.EXE"), after_first);
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.EXE.bak"), after_second);
}

// The first save keeps the file as it was for good: two saves later it is still there.
TEST(RestoreEndToEnd, FirstGoesBackToTheFileBeforeAnySave) {
  ReaderRig rig;
  ASSERT_EQ(RunCommand(rig, {"--set", "options.quote-prefix=\"AB>\""}).exit_code, 0);
  ASSERT_EQ(RunCommand(rig, {"--set", "options.quote-prefix=\"CD>\""}).exit_code, 0);
  const Bytes after_second = fixtures::ReadFile(rig / "VX.EXE");

  const RunResult restored = RunCommand(rig, {"--restore", "first"});
  EXPECT_EQ(restored.exit_code, 0);
  EXPECT_EQ(restored.out,
            "Restored VX.EXE from VX.EXE.vxqinst-first. The replaced file is now VX.EXE.bak.\n");
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.EXE"), rig.exe);
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.EXE.bak"), after_second);
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.EXE.vxqinst-first"), rig.exe);
}

// A key change writes VX.EXE and VX.HLP; the restore of both fails as VX.HLP's new copy is
// made (the disk full). VX.EXE.bak, the very copy VX.EXE comes back from, stays as it was,
// and so does everything else.
TEST(RestoreEndToEnd, AFailureWhilePreparingLeavesEveryFileAndCopyAsItWas) {
  auto prepared = [](ReaderRig& rig) {
    ASSERT_EQ(RunCommand(rig, {"--set", "keys.character-right.primary=<CtrlK><CtrlB>"}).exit_code,
              0);
    ASSERT_TRUE(std::filesystem::exists(rig / "VX.HLP.bak"));
  };
  // Which new copy of the run is VX.HLP's, counted among the opens of new copies.
  long hlp_copy = 0;
  {
    ReaderRig rig;
    prepared(rig);
    CallCounter counter;
    ASSERT_EQ(RunCommand(rig, {"--restore"}, counter.Env(rig.dir.path())).exit_code, 0);
    hlp_copy = counter.NewCopyNumber("VX.HLP");
    ASSERT_GT(hlp_copy, 1) << counter.Text();
  }
  ReaderRig rig;
  prepared(rig);
  const auto before = SnapshotDir(rig.dir.path());
  CallCounter counter;
  std::vector<std::string> env = counter.Env(rig.dir.path());
  const std::vector<std::string> fail = FailNewCopyEnv(hlp_copy, ENOSPC);
  env.insert(env.end(), fail.begin(), fail.end());
  const RunResult failed = RunCommand(rig, {"--restore"}, env);
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.out, "");
  const auto after = SnapshotDir(rig.dir.path());
  EXPECT_TRUE(ChangedFiles(before, after).empty()) << ChangedFiles(before, after).front();
}

}  // namespace
}  // namespace vxq::testing
