// Every save of the real binary under a shell's file size limit, with SIGXFSZ at its default
// action as a shell leaves it: the limit must become the save's write error. The program
// goes on (or ends with its own line), gives the terminal back, and leaves every file as
// it was with no scratch file beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <memory>

#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

namespace keys = platform::keys;

// Below the size of every file a save writes, above nothing that must be read.
constexpr rlim_t kLimit = 200;

// Starts the run under the limit with SIGXFSZ at its default.
std::unique_ptr<PtyRun> StartLimited(const ReaderRig& rig) {
  RunOptions o = InRig(rig);
  o.file_size_limit = kLimit;
  return std::make_unique<PtyRun>(o);
}

void CheckUnderLimit(const SaveDrive& save, const std::function<void(ReaderRig&)>& prepare) {
  ReaderRig rig;
  prepare(rig);
  const auto before = SnapshotDir(rig.dir.path());
  auto run = StartLimited(rig);
  save.lead_in(*run);
  run->Send(save.start);
  // Each message waits for a key; a fatal error ends the run by itself.
  bool told = false;
  for (int i = 0; i < 10 && run->Running(); ++i) {
    run->Settle();
    if (run->ScreenText().find("Press any k") == std::string::npos) break;
    told = told || run->ScreenText().find("rror") != std::string::npos;
    run->SendKey(keys::kEnter);
  }
  // A run that gave the full screen back is ending with its line.
  if (run->Running() && run->AltScreen()) {
    save.done(*run);
    save.end(*run);
  }
  const int code = run->WaitExit();
  EXPECT_GE(code, 0) << "ended by a signal";
  EXPECT_TRUE(told || run->Output().find("rror") != std::string::npos) << run->ScreenText();
  EXPECT_FALSE(run->AltScreen());
  EXPECT_EQ(run->MouseMode(), 0);
  EXPECT_TRUE(run->CursorVisible());
  // Nothing lost, nothing left: a backup of a file may stay, holding the file as it was.
  for (const auto& [name, bytes] : SnapshotDir(rig.dir.path())) {
    auto it = before.find(name);
    if (it != before.end()) {
      EXPECT_EQ(bytes, it->second) << name << " changed";
    } else {
      const bool backup = name.size() > 4 && name.compare(name.size() - 4, 4, ".bak") == 0;
      EXPECT_TRUE(backup) << "left behind: " << name;
      if (backup) {
        auto orig = before.find(name.substr(0, name.size() - 4));
        ASSERT_NE(orig, before.end()) << name;
        EXPECT_EQ(bytes, orig->second) << name;
      }
    }
  }
  for (const auto& [name, bytes] : before)
    EXPECT_TRUE(std::filesystem::exists(rig / name)) << name << " is gone";
}

class FileSizeLimit : public ::testing::TestWithParam<SaveDrive> {};

TEST_P(FileSizeLimit, BecomesTheWriteErrorWithNothingLost) {
  CheckUnderLimit(GetParam(), [](ReaderRig&) {});
}

// Written in place, the records' old bytes go back over a write the limit cut short.
TEST(FileSizeLimitInPlace, QuitLeavesVxExeAsItWas) {
  CheckUnderLimit(save_drives::QuitWritesVxExe(), DirectoryTakesNoFile);
}

INSTANTIATE_TEST_SUITE_P(EverySave, FileSizeLimit, ::testing::ValuesIn(save_drives::AllSaves()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vxq::testing
