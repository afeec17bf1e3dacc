// The mouse wheel and F1 in the real binary: the wheel reports a terminal sends once mouse
// tracking is on scroll the help window and move in the role list and the key editor.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/reader_dir.h"
#include "keyboard/command_names.h"
#include "platform/keys.h"
#include "support/demo_reader.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

namespace keys = platform::keys;

// What xterm sends for one notch of the wheel over (row, col) with SGR reports on: a press
// of button 4 (up) or 5 (down), and no release.
std::string WheelBytes(bool down, int row, int col) {
  return std::string("\x1b[<") + (down ? "65;" : "64;") + std::to_string(col) + ";" +
         std::to_string(row) + "M";
}

TEST(WheelEndToEnd, ScrollsTheHelpWindowAndMovesInTheRoleList) {
  fixtures::TempDir dir;
  const std::vector<uint8_t> exe = fixtures::BuildExe(fixtures::ExeSpec{});
  fixtures::WriteFile(dir / "VX.EXE", exe);
  RunOptions o;
  o.dir = dir.path();
  o.env = {"PATH=" + dir.path()};
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForText("Colors")) << run.ScreenText();
  run.Settle();
  // Tracking that reports buttons reports the wheel too.
  EXPECT_GE(run.MouseMode(), 1);
  run.Send("c");
  ASSERT_TRUE(run.WaitForText("Current color set name")) << run.ScreenText();
  run.Settle();

  run.SendKey(keys::kF1);
  ASSERT_TRUE(run.WaitForTextAt(7, 10, " Colors screen ")) << run.ScreenText();
  ASSERT_TRUE(run.WaitForTextAt(8, 9, "The Colors screen")) << run.ScreenText();
  run.Send(WheelBytes(true, 12, 40));
  ASSERT_TRUE(run.WaitForTextAt(8, 9, "  + / -")) << run.ScreenText();
  run.Send(WheelBytes(false, 12, 40));
  ASSERT_TRUE(run.WaitForTextAt(8, 9, "The Colors screen")) << run.ScreenText();
  run.SendKey(keys::kEsc);
  ASSERT_TRUE(run.WaitForTextAt(25, 13, "<Ctrl E> edit this set")) << run.ScreenText();
  run.Settle();

  // The role list: two notches down mark the third role, whose chooser then opens.
  run.Send("\x05");
  ASSERT_TRUE(run.WaitForText("Normal Text")) << run.ScreenText();
  run.Settle();
  run.Send(WheelBytes(true, 10, 10) + WheelBytes(true, 10, 10));
  ASSERT_TRUE(run.WaitForTextAt(10, 3, "\u25BA")) << run.ScreenText();  // the mark, 10h
  EXPECT_NE(run.Cell(8, 3).text, "\u25BA") << run.ScreenText();
  run.SendKey(keys::kEsc);
  run.Settle();
  run.SendKey(keys::kEsc);
  ASSERT_TRUE(run.WaitForText("Quit")) << run.ScreenText();
  run.Settle();
  run.Send("q");
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_EQ(fixtures::ReadFile(dir / "VX.EXE"), exe);
}

TEST(WheelEndToEnd, F1AndTheWheelInTheKeyEditor) {
  DemoReader reader;
  PtyRun run(reader.Options());
  ASSERT_TRUE(run.WaitForText("Keyboard")) << run.ScreenText();
  run.Settle();
  run.Send("K");
  ASSERT_TRUE(run.WaitForText("Perform fast entry of fully reconfigured keyboard?"));
  run.SendKey(keys::kEnter);
  ASSERT_TRUE(run.WaitForTextAt(4, 1, "Character left")) << run.ScreenText();
  run.Settle();

  run.SendKey(keys::kF1);
  ASSERT_TRUE(run.WaitForTextAt(7, 10, " Key editor ")) << run.ScreenText();
  run.SendKey(keys::kEsc);
  ASSERT_TRUE(run.WaitForTextAt(4, 1, "Character left")) << run.ScreenText();

  // Eight notches are 24 commands: past the bottom row, so the list has moved up three rows.
  std::string notches;
  for (int i = 0; i < 8; ++i) notches += WheelBytes(true, 12, 40);
  run.Send(notches);
  const std::string fourth(keyboard::CommandName(keyboard::kDisplayList[3]));
  ASSERT_TRUE(run.WaitForTextAt(4, 1, fourth)) << run.ScreenText();
  run.SendKey(keys::kEsc);
  ASSERT_TRUE(run.WaitForText("W to update VX.EXE and VX.HLP files, Q to quit without writing:"));
  run.Send("Q");
  ASSERT_TRUE(run.WaitForText("Customize key assignments")) << run.ScreenText();
  run.Settle();
  run.Send("q");
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_EQ(fixtures::ReadFile(reader / "VX.EXE"), reader.exe);
}

}  // namespace
}  // namespace vxq::testing
