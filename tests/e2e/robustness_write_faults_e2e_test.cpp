// Writes failing part-way in the real binary: the run starts under a file size limit with
// SIGXFSZ ignored, so the kernel refuses the write at that offset. The user sees the
// message, the program ends as it should, and no file holds a torn record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <memory>

#include "platform/keys.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

using platform::CharKey;
namespace keys = platform::keys;

// Starts the run with the limit, SIGXFSZ ignored, so the kernel refuses the write.
std::unique_ptr<PtyRun> StartLimited(const ReaderRig& rig, rlim_t limit) {
  RunOptions o = InDirectory(rig.dir.path());
  o.file_size_limit = limit;
  o.file_size_signal_ignored = true;
  return std::make_unique<PtyRun>(o);
}

TEST(RobustnessWriteFaultsEndToEnd, QuitWithTheDiskFullInsideTheMainRecordKeepsVxExe) {
  ReaderRig rig;
  const auto before = SnapshotDir(rig.dir.path());
  auto run = StartLimited(rig, static_cast<rlim_t>(rig.MainDataPos() + 300));
  ASSERT_TRUE(run->WaitForText("Quit            ")) << run->ScreenText();
  run->Settle();
  run->SendKey(CharKey('O'));
  ASSERT_TRUE(run->WaitForText(" Configuration Options "));
  run->Settle();
  run->SendKey(keys::kDown);
  run->Send("d:\\new\\work\\");
  run->Settle();
  run->SendKey(keys::kEsc);
  run->Settle();
  run->SendKey(CharKey('Q'));
  ASSERT_TRUE(run->WaitForText("Save changes to"));
  run->SendKey(CharKey('Y'));
  EXPECT_TRUE(run->WaitForText("Error writing to EXE file")) << run->ScreenText();
  run->SendKey(keys::kEnter);
  // The records the user asked to save are lost: not a normal end.
  EXPECT_EQ(run->WaitExit(), 1);
  const auto after = SnapshotDir(rig.dir.path());
  EXPECT_TRUE(ChangedFiles(before, after).empty()) << ChangedFiles(before, after).front();
}

TEST(RobustnessWriteFaultsEndToEnd, StoreWithTheDiskFullKeepsTheOldConfiguration) {
  ReaderRig rig;
  const auto before = SnapshotDir(rig.dir.path());
  auto run = StartLimited(rig, 400);
  ASSERT_TRUE(run->WaitForText("Quit            ")) << run->ScreenText();
  run->Settle();
  run->SendKey(CharKey('S'));
  ASSERT_TRUE(run->WaitForText("Save changes to VXMAIN.CFG?"));
  run->SendKey(CharKey('Y'));
  EXPECT_TRUE(run->WaitForText("Error writing")) << run->ScreenText();
  EXPECT_TRUE(run->WaitForText("VXMAIN.CFG file"));
  run->SendKey(keys::kEnter);
  run->Settle();
  run->SendKey(CharKey('Q'));
  EXPECT_EQ(run->WaitExit(), 0);
  const auto after = SnapshotDir(rig.dir.path());
  EXPECT_TRUE(ChangedFiles(before, after).empty()) << ChangedFiles(before, after).front();
}

}  // namespace
}  // namespace vxq::testing
