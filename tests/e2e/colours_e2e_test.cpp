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

// VX.EXE carries the rig's record, so a byte taken from the wrong place shows.
fixtures::ExeSpec ColourExeSpec() {
  fixtures::ExeSpec spec;
  auto record = fixtures::ColourScreenRig::DistinctRecord();
  spec.screen_record.assign(record.begin(), record.end());
  return spec;
}

// A run in dir, where PATH names only dir: no file from elsewhere is found.
RunOptions InReaderDirectory(const fixtures::TempDir& dir, int rows) {
  RunOptions o;
  o.dir = dir.path();
  o.rows = rows;
  o.env = {"PATH=" + dir.path()};
  return o;
}

// "Colors" from the main menu.
void OpenColourScreen(PtyRun& run) {
  ASSERT_TRUE(run.WaitForText("Colors")) << run.ScreenText();
  run.Settle();
  run.Send("c");
  ASSERT_TRUE(run.WaitForText("Current color set name")) << run.ScreenText();
}

TEST(ColoursEndToEnd, ChangedRoleIsWrittenIntoTheExecutable) {
  fixtures::TempDir dir;
  const fixtures::ExeSpec spec = ColourExeSpec();
  const Bytes before = fixtures::BuildExe(spec);
  fixtures::WriteFile(dir / "VX.EXE", before);
  PtyRun run(InReaderDirectory(dir, 25));
  OpenColourScreen(run);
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

// The library on a tall terminal: created in the current directory when found nowhere,
// a set inserted under a centred name and shown again; the questions leave the bottom row
// as it was.
TEST(ColoursEndToEnd, LibraryCreatedInsertedAndShownOnATallTerminal) {
  fixtures::TempDir dir;
  const fixtures::ExeSpec spec = ColourExeSpec();
  const Bytes exe = fixtures::BuildExe(spec);
  fixtures::WriteFile(dir / "VX.EXE", exe);
  PtyRun run(InReaderDirectory(dir, 50));
  OpenColourScreen(run);
  run.Settle();
  run.Send("+");
  ASSERT_TRUE(run.WaitForTextAt(50, 1, "Create VXCOLORS.LIB ? [Y]")) << run.ScreenText();
  run.Send("y");
  run.Settle();
  EXPECT_EQ(run.RowText(50).find("Create"), std::string::npos) << run.ScreenText();
  EXPECT_EQ(fixtures::ReadFile(dir / "VXCOLORS.LIB"), fixtures::ColourLibraryFile({}));

  run.Send("\t");  // Ctrl I
  run.Send("abc");
  run.SendKey(keys::kEnter);
  const std::string name = std::string(9, ' ') + "ABC" + std::string(16, ' ');
  ASSERT_TRUE(run.WaitForTextAt(21, 26, name)) << run.ScreenText();
  run.Send("+");
  run.Settle();
  run.SendKey(keys::kEsc);  // a set was shown: that is a change
  ASSERT_TRUE(run.WaitForTextAt(50, 1, "Abandon your changes? [Y]")) << run.ScreenText();
  run.Send("n");
  run.Settle();
  EXPECT_EQ(run.RowText(50).find("Abandon"), std::string::npos) << run.ScreenText();
  ASSERT_TRUE(run.WaitForTextAt(25, 13, "<Ctrl E> edit this set")) << run.ScreenText();
  run.SendKey(keys::kEsc);
  ASSERT_TRUE(run.WaitForTextAt(50, 1, "Abandon your changes? [Y]")) << run.ScreenText();
  run.Send("y");
  ASSERT_TRUE(run.WaitForText("Quit")) << run.ScreenText();
  run.Settle();
  run.Send("q");  // the set's palette is the record's own: nothing to write
  EXPECT_EQ(run.WaitExit(), 0);

  Bytes entry(93, 0);
  entry[0] = 28;
  std::copy(name.begin(), name.end(), entry.begin() + 1);
  entry[29] = 1;
  std::copy(spec.screen_record.begin(), spec.screen_record.end(), entry.begin() + 30);
  EXPECT_EQ(fixtures::ReadFile(dir / "VXCOLORS.LIB"), fixtures::ColourLibraryFile({entry}));
  EXPECT_EQ(fixtures::ReadFile(dir / "VX.EXE"), exe);
}

}  // namespace
}  // namespace vxq::testing
