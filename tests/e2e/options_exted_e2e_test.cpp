// The options screen and the external editor setup through the real binary: keys in,
// every byte of the files out.
#include <gtest/gtest.h>

#include <vector>

#include "areas/main_record.h"
#include "fixtures/exted_fixture.h"
#include "fixtures/reader_dir.h"
#include "platform/keys.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

using platform::CharKey;
namespace keys = platform::keys;

// Holds a temporary reader directory containing just VX.EXE. The spec and the built bytes are
// kept, so a test can rebuild the expected file from an altered spec or compare with the original.
// Declare it before the PtyRun, so that the run is destroyed first.
struct Reader {
  explicit Reader(const std::string& work = "C:\\VX\\WORK\\") {
    spec.main_record = fixtures::ConfiguredMainRecord(work);
    spec.screen_record.assign(63, 0x17);
    exe = fixtures::BuildExe(spec);
    fixtures::WriteFile(dir / "VX.EXE", exe);
  }
  RunOptions Options() const {
    RunOptions o;
    o.dir = dir.path();
    return o;
  }
  fixtures::TempDir dir;
  fixtures::ExeSpec spec;
  std::vector<uint8_t> exe;
};

TEST(OptionsEndToEnd, NewWorkPathReachesTheExecutableOnQuit) {
  Reader r;
  PtyRun run(r.Options());
  ASSERT_TRUE(run.WaitForText("Quit            "));
  run.Settle();
  run.SendKey(CharKey('O'));
  ASSERT_TRUE(run.WaitForText(" Configuration Options ")) << run.ScreenText();
  run.Settle();
  run.SendKey(keys::kDown);
  ASSERT_TRUE(run.WaitForText("Enter Drive:Path to use for mail packets"));
  // The typed text replaces the old path instead of being added to it, and Esc leaves the screen
  // without dropping it.
  run.Send("d:\\new\\work\\");
  run.Settle();
  run.SendKey(keys::kEsc);
  run.Settle();
  run.SendKey(CharKey('Q'));
  ASSERT_TRUE(run.WaitForText("Save changes to"));
  run.SendKey(CharKey('Y'));
  EXPECT_EQ(run.WaitExit(), 0);

  fixtures::ExeSpec want = r.spec;
  want.main_record = fixtures::ConfiguredMainRecord("D:\\NEW\\WORK\\");
  EXPECT_EQ(fixtures::ReadFile(r.dir / "VX.EXE"), fixtures::BuildExe(want));
}

TEST(ExtedEndToEnd, CreatesTheFileThroughTheScreen) {
  Reader r;
  PtyRun run(r.Options());
  ASSERT_TRUE(run.WaitForText("Quit            "));
  run.Settle();
  run.SendKey(CharKey('E'));
  // The directory has no VXEXTED.CFG yet, so the notice comes first and needs a key of its own.
  ASSERT_TRUE(run.WaitForText("Did not locate VXEXTED.CFG. Press any key..."));
  run.SendKey(keys::kEnter);
  ASSERT_TRUE(run.WaitForText("Configure for external editor? [Y]"));
  run.SendKey(keys::kEnter);
  ASSERT_TRUE(run.WaitForText(" External editor setup ")) << run.ScreenText();
  run.Settle();
  run.SendKey(keys::kTab);
  run.Send("/bin/sh");  // a host file: found, so nothing is reported
  run.SendKey(keys::kEnter);
  run.Settle();
  run.SendKey(keys::kEsc);
  ASSERT_TRUE(run.WaitForText("Save this information? [Y]"));
  run.SendKey(keys::kEnter);
  run.Settle();
  // No save question is answered here: with VX.EXE unchanged, Q alone ends the run.
  run.SendKey(CharKey('Q'));
  EXPECT_EQ(run.WaitExit(), 0);

  // Both text file names come from the Work path that Reader puts in VX.EXE by default, so
  // changing that default breaks this expectation. The typed /bin/sh is stored in upper case.
  fixtures::ExtedSpec want;
  want.refer = "C:\\VX\\WORK\\REFER.TXT";
  want.message = "C:\\VX\\WORK\\MESSAGE.TXT";
  want.ed_spec = "/BIN/SH";
  EXPECT_EQ(fixtures::ReadFile(r.dir / "VXEXTED.CFG"), fixtures::BuildExtedFile(want));
  EXPECT_EQ(fixtures::ReadFile(r.dir / "VX.EXE"), r.exe);  // the editor screen owns no record
}

TEST(ExtedEndToEnd, NoToSavingLeavesTheFileUnchanged) {
  Reader r;
  fixtures::ExtedSpec spec;
  spec.ed_spec = "C:\\ED\\Q.EXE";
  spec.swapping = true;
  std::vector<uint8_t> before = fixtures::BuildExtedFile(spec);
  fixtures::WriteFile(r.dir / "VXEXTED.CFG", before);
  PtyRun run(r.Options());
  ASSERT_TRUE(run.WaitForText("Quit            "));
  run.Settle();
  run.SendKey(CharKey('E'));
  ASSERT_TRUE(run.WaitForText("Edit configuration for external editor? [Y]"));
  run.SendKey(CharKey('y'));
  ASSERT_TRUE(run.WaitForText(" External editor setup ")) << run.ScreenText();
  run.Settle();
  // A real edit is needed here: without one, the file could be saved and still compare equal.
  run.SendKey(CharKey('n'));  // Use 2 file names
  run.Settle();
  run.SendKey(keys::kEsc);
  ASSERT_TRUE(run.WaitForText("Save this information? [Y]"));
  // Enter would take the offered Y, so the refusal has to be typed.
  run.SendKey(CharKey('n'));
  run.Settle();
  run.SendKey(CharKey('Q'));
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_EQ(fixtures::ReadFile(r.dir / "VXEXTED.CFG"), before);
}

}  // namespace
}  // namespace vxq::testing
