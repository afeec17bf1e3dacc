// --restore through the real binary, after saves the settings command made.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

struct CommandRun {
  int exit_code;
  std::string out;
};

CommandRun RunCommand(const ReaderRig& rig, const fixtures::TempDir& scratch,
                      std::vector<std::string> args) {
  RunOptions o;
  o.dir = rig.dir.path();
  o.env = {"PATH=" + (rig / "nowhere")};
  o.args = std::move(args);
  o.stdout_path = scratch / "stdout";
  PtyRun run(o);
  const int rc = run.WaitExit();
  const Bytes out = fixtures::ReadFile(scratch / "stdout");
  return {rc, std::string(out.begin(), out.end())};
}

// Two saves in a row: the backup is one step back, and a restore from it undoes the second.
TEST(RestoreEndToEnd, UndoesTheLastSaveAndKeepsItAsTheBackup) {
  ReaderRig rig;
  fixtures::TempDir scratch;
  ASSERT_EQ(RunCommand(rig, scratch, {"--set", "options.quote-prefix=\"AB>\""}).exit_code, 0);
  const Bytes after_first = fixtures::ReadFile(rig / "VX.EXE");
  ASSERT_EQ(RunCommand(rig, scratch, {"--set", "options.quote-prefix=\"CD>\""}).exit_code, 0);
  const Bytes after_second = fixtures::ReadFile(rig / "VX.EXE");
  ASSERT_NE(after_first, after_second);

  const CommandRun restored = RunCommand(rig, scratch, {"--restore", "bak"});
  EXPECT_EQ(restored.exit_code, 0);
  EXPECT_EQ(restored.out,
            "Restored VX.EXE from VX.EXE.bak. The replaced file is now VX.EXE.bak.\n");
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.EXE"), after_first);
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.EXE.bak"), after_second);
}

}  // namespace
}  // namespace vxq::testing
