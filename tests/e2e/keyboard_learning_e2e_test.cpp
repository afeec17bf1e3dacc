// The real binary in a reader directory that has VX.EXE and VX.HLP but no VX.HLP.REF, as
// the reader is shipped: the positions are learned, written and used.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/demo.h"
#include "fixtures/keyboard_fixture.h"
#include "fixtures/reader_dir.h"
#include "keyboard/help_learning.h"
#include "keyboard/help_update.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

namespace keys = platform::keys;

TEST(KeyboardLearningEndToEnd, ShippedDirectoryGetsItsHelpFileUpdated) {
  fixtures::TempDir dir;
  fixtures::WriteDemoReaderDir(dir.path());
  std::remove((dir / "VX.HLP.REF").c_str());
  const std::vector<uint8_t> help = fixtures::ReadFile(dir / "VX.HLP");
  const keyboard::CommandRecords records = fixtures::DecodedRecords(fixtures::DemoKeyAssignments());
  const keyboard::LearnedReferences learned = keyboard::LearnHelpReferences(
      std::string_view(reinterpret_cast<const char*>(help.data()), help.size()), records);

  RunOptions o;
  o.dir = dir.path();
  o.env = {"PATH=" + (dir / "nowhere")};
  PtyRun run(o);
  EXPECT_TRUE(run.WaitForText("Keyboard"));
  run.Settle();
  run.Send("K");
  const std::string counts = "Learned from VX.HLP: " + std::to_string(learned.tied) +
                             " key fields tied, " + std::to_string(learned.untied) +
                             " left; function-key page found.";
  EXPECT_TRUE(run.WaitForTextAt(1, 1, counts)) << run.ScreenText();
  EXPECT_TRUE(
      run.WaitForTextAt(2, 1, "Written to VX.HLP.REF and used for this run. Press a key..."));
  run.Settle();
  EXPECT_TRUE(run.Running());  // waiting for the key
  run.SendKey(keys::kPgDn);    // a whole extended key
  EXPECT_TRUE(run.WaitForText("Perform fast entry of fully reconfigured keyboard?"));
  run.SendKey(keys::kEnter);
  EXPECT_TRUE(run.WaitForTextAt(5, 31, "<Rgt>"));
  run.SendKey(keys::kDown);
  run.SendKey(keys::kEnter);
  EXPECT_TRUE(run.WaitForText("accept edit"));
  run.Send("c");
  run.Send("\x0B");
  run.Send("\x02");
  EXPECT_TRUE(run.WaitForTextAt(5, 31, "<CtrlK><CtrlB>"));
  run.SendKey(keys::kEnter);
  EXPECT_TRUE(run.WaitForText("R-restore defaults"));
  run.SendKey(keys::kEsc);
  EXPECT_TRUE(run.WaitForText("W to update VX.EXE and VX.HLP files, Q to quit without writing:"));
  run.Send("w");
  EXPECT_TRUE(run.WaitForText("Customize key assignments"));
  run.Settle();
  run.Send("Q");
  EXPECT_EQ(run.WaitExit(), 0);

  // Every byte of the help file: the new key in each field of its slot, all else as it was
  // (the function-key page is rewritten with the same names).
  std::vector<uint8_t> want = help;
  const std::string field = keyboard::KeyReferenceField("\x0B\x02");
  const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
  ASSERT_EQ(learned.refs.positions[1][0], layout.positions[0][1]);
  for (uint32_t pos : layout.positions[0][1])
    std::copy(field.begin(), field.end(), want.begin() + pos);
  EXPECT_EQ(fixtures::ReadFile(dir / "VX.HLP"), want);
  const std::string text = keyboard::LearnedReferencesText(learned, records, "VX.HLP");
  EXPECT_EQ(fixtures::ReadFile(dir / "VX.HLP.REF"), std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace
}  // namespace vxq::testing
