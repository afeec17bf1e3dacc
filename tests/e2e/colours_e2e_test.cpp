// The colour screen in the real binary: a role recoloured, saved, and written into VX.EXE.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/colours_fixture.h"
#include "fixtures/reader_dir.h"
#include "platform/keys.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

namespace keys = platform::keys;
using Bytes = std::vector<uint8_t>;

TEST(ColoursEndToEnd, ChangedRoleIsWrittenIntoTheExecutable) {
  fixtures::TempDir dir;
  fixtures::ExeSpec spec;
  auto record = fixtures::ColourScreenRig::DistinctRecord();
  spec.screen_record.assign(record.begin(), record.end());
  const Bytes before = fixtures::BuildExe(spec);
  fixtures::WriteFile(dir / "VX.EXE", before);

  RunOptions o;
  o.dir = dir.path();
  o.env = {"PATH=" + dir.path()};  // no file from elsewhere is found
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForText("Colors")) << run.ScreenText();
  run.Settle();
  run.Send("c");
  ASSERT_TRUE(run.WaitForText("Current color set name")) << run.ScreenText();
  ASSERT_TRUE(run.WaitForTextAt(15, 28, "This is the standard text color"));
  run.Settle();
  EXPECT_EQ(run.Cell(15, 28).Attr(), 0x50);
  // Role list, the first role, one step right in the chooser, keep it, close the list.
  run.Send("\x05");
  ASSERT_TRUE(run.WaitForText("Normal Text"));
  run.SendKey(keys::kEnter);
  ASSERT_TRUE(run.WaitForText("Choices"));
  run.SendKey(keys::kRight);
  run.SendKey(keys::kEnter);
  run.Settle();
  run.SendKey(keys::kEsc);
  run.Settle();
  EXPECT_EQ(run.Cell(15, 28).Attr(), 0x51) << run.ScreenText();
  run.SendKey(keys::kEnter);
  ASSERT_TRUE(run.WaitForText("Save the displayed colors? [Y]")) << run.ScreenText();
  run.Send("y");
  ASSERT_TRUE(run.WaitForText("Quit")) << run.ScreenText();
  run.Settle();
  run.Send("q");
  ASSERT_TRUE(run.WaitForText("Save changes to VX.EXE?")) << run.ScreenText();
  run.Send("y");
  EXPECT_EQ(run.WaitExit(), 0);

  // One byte differs: role 0 of the colour set, 23 bytes into the screen record.
  Bytes want = before;
  size_t screen_data = spec.screen_offset + 1 + sizeof(fixtures::kScreenId) - 1;
  want[screen_data + 23] = 0x51;
  EXPECT_EQ(fixtures::ReadFile(dir / "VX.EXE"), want);
  EXPECT_FALSE(std::filesystem::exists(dir / "VXCOLORS.LIB"));
}

}  // namespace
}  // namespace vxq::testing
