/*
 * Plays scripted keys and clicks into an in-memory text screen and checks what the status row
 * shows while a message or question waits, and what is left there afterwards. The toolkit calls
 * block on input, so a test queues its script before the call that reads it. Looks queued with
 * Then run in the middle of that call; checks after it see the restored or overwritten row. A
 * script with nothing remaining shows that the ignored inputs were really read.
 */
#include "toolkit/status_line.h"

#include <gtest/gtest.h>

#include "platform/scripted_console.h"
#include "support/screen_text.h"

namespace vxq::toolkit {
namespace {

using platform::CharKey;
using platform::ScriptedConsole;
using platform::TextScreen;
namespace keys = platform::keys;

// Members are built in declaration order: the console is constructed from the screen and ui is
// bound to both, so screen has to stay first and ui last.
struct Fixture {
  explicit Fixture(int rows = 25, int mode = 3) : screen(rows, mode), console(screen) {}
  TextScreen screen;
  ScriptedConsole console;
  Ui ui{screen, console, {}};
};

TEST(StatusLine, ShowMessagePadsWaitsAndRestoresRow) {
  Fixture f;
  WriteStatus(f.ui, "Read configuration from VXMAIN.CFG", 25);
  f.screen.SetCursor(3, 7);
  std::string shown;
  int cursor_col = 0;
  // Runs while ShowMessage waits for its key: after the return the row and cursor are already put
  // back, so the message could not be seen then.
  f.console.Then([&](TextScreen& s) {
    shown = s.Text(25);
    cursor_col = s.CursorCol();
  });
  f.console.Key(keys::kF1);
  ShowMessage(f.ui, "Configure VX before using VXQINST");
  std::string expect = "Configure VX before using VXQINST. Press any key...";
  // The sentence is 51 characters long: 29 blanks fill the row, and the cursor waits in column 53,
  // one blank after the text.
  EXPECT_EQ(shown, expect + std::string(80 - expect.size(), ' '));
  EXPECT_EQ(cursor_col, static_cast<int>(expect.size()) + 2);
  EXPECT_EQ(f.console.Bells(), 1);
  EXPECT_EQ(testing::TextAt(f.screen, 25, 1, 34), "Read configuration from VXMAIN.CFG");
  EXPECT_TRUE(testing::AllAttr(f.screen, platform::Rect{25, 1, 25, 80}, 0x1F));
  EXPECT_EQ(f.screen.CursorRow(), 3);
  EXPECT_EQ(f.screen.CursorCol(), 7);
}

TEST(StatusLine, AskYesNoAnswers) {
  // A key wrongly taken as an answer would leave the rest of its script unread: after 'x' the
  // Enter has to be consumed too, or Remaining() is 1, not 0.
  struct Case {
    const char* name;
    std::vector<platform::Key> keys;
    bool mouse_left;
    bool expect;
  } cases[] = {
      {"enter takes default", {keys::kEnter}, false, true},
      {"escape is no", {keys::kEsc}, false, false},
      {"lower n is no", {platform::CharKey('n')}, false, false},
      {"lower y is yes", {platform::CharKey('y')}, false, true},
      {"arrow ignored then N", {keys::kUp, keys::kF1, platform::CharKey('N')}, false, false},
      {"other letter ignored", {platform::CharKey('x'), keys::kEnter}, false, true},
      {"left button takes default", {}, true, true},
      {"the wheel is no answer",
       {keys::kWheelDown, keys::kWheelUp, platform::CharKey('n')},
       false,
       false},
  };
  for (const auto& c : cases) {
    Fixture f;
    for (auto k : c.keys) f.console.Key(k);
    if (c.mouse_left) f.console.Click(10, 10);
    EXPECT_EQ(AskYesNo(f.ui, "Save changes to VXMAIN.CFG?", 'Y'), c.expect) << c.name;
    EXPECT_EQ(f.console.Remaining(), 0u) << c.name;
    // Unlike a message, the question stays on the row after its answer, with the default in
    // brackets.
    EXPECT_EQ(testing::TextAt(f.screen, 25, 1, 31), "Save changes to VXMAIN.CFG? [Y]") << c.name;
    EXPECT_EQ(f.console.Bells(), 0) << c.name;
  }
}

TEST(StatusLine, TheWheelDoesNotTakeAMessageAway) {
  Fixture f;
  std::vector<std::string> rows;
  auto record = [&](TextScreen& s) { rows.push_back(testing::TextAt(s, 25, 1, 12)); };
  f.console.Key(keys::kWheelDown).Then(record).Key(keys::kWheelUp).Then(record);
  f.console.Key(keys::kEsc);
  ShowMessage(f.ui, "No help for topic 9");
  EXPECT_EQ(rows, (std::vector<std::string>(2, "No help for ")));
  EXPECT_EQ(f.console.Remaining(), 0u);
  // The row was blank before the message, so restoring it gives blanks.
  EXPECT_EQ(testing::TextAt(f.screen, 25, 1, 12), std::string(12, ' '));
}

TEST(StatusLine, RightButtonIgnoredByAskYesNo) {
  Fixture f;
  // The click comes first, so if it counted as an answer the "y" would be left in the script.
  f.console.RightClick(1, 1).Type("y");
  EXPECT_TRUE(AskYesNo(f.ui, "Read VXMAIN.CFG?"));
  EXPECT_EQ(f.console.Remaining(), 0u);
}

TEST(StatusLine, StatusRowFollowsScreenHeightAndColours) {
  struct Case {
    int rows;
    int mode;
    uint8_t attr;
  } cases[] = {{25, 3, 0x1F}, {50, 3, 0x1F}, {43, 7, 0x70}};
  for (const auto& c : cases) {
    Fixture f(c.rows, c.mode);
    f.console.Key(keys::kEnter);
    ReportToolkitError(f.ui, 8);
    EXPECT_EQ(f.ui.StatusRow(), c.rows);
    // One character is written but column 80 is checked: the colour has to reach the end of the
    // row.
    WriteStatus(f.ui, "x", f.ui.StatusRow());
    EXPECT_EQ(testing::AttrAt(f.screen, c.rows, 80), c.attr);
  }
}

TEST(StatusLine, ToolkitErrorTexts) {
  Fixture f;
  std::string with_code, with_message;
  f.console.Then([&](TextScreen& s) { with_code = s.Text(25, 1, 35); }).Key(keys::kEnter);
  f.console.Then([&](TextScreen& s) { with_message = s.Text(25, 1, 33); }).Key(keys::kEnter);
  ReportToolkitError(f.ui, 8);
  // A text of its own takes the place of the code, which is then not shown.
  ReportToolkitError(f.ui, 8, "Invalid number");
  EXPECT_EQ(with_code, "Internal error 8. Press any key... ");
  EXPECT_EQ(with_message, "Invalid number. Press any key... ");
}

// A display shorter than the screen keeps the rows that wait for the user in sight: the
// prompt's and the message's row while they wait, and the status line's own text beside the
// cursor. A message gives the row back as it was, its standing included.
TEST(StatusLine, WaitingRowsAreMarkedForAShortDisplay) {
  Fixture f;
  std::vector<int> at_question, at_message;
  f.console.Then([&](TextScreen& s) { at_question = s.AttentionRows(); }).Key(CharKey('n'));
  f.console.Then([&](TextScreen& s) { at_message = s.AttentionRows(); }).Key(keys::kEnter);
  // Dismisses the second ShowMessage further down, which has no look of its own.
  f.console.Key(keys::kEnter);
  WriteStatus(f.ui, "Enter Drive:Path to use for mail packets", 25);
  EXPECT_EQ(f.screen.HintRow(), 25);
  EXPECT_FALSE(AskYesNo(f.ui, "Read VXMAIN.CFG?"));
  ShowMessage(f.ui, "Configure VX before using VXQINST");
  EXPECT_EQ(at_question, (std::vector<int>{25}));
  EXPECT_EQ(at_message, (std::vector<int>{25}));
  EXPECT_TRUE(f.screen.AttentionRows().empty());
  // The question wrote its own text over the row: that text is no hint any more, until the
  // row's owner writes it again. The message put back the text it replaced.
  EXPECT_EQ(f.screen.HintRow(), 0);
  WriteStatus(f.ui, "Enter Drive:Path to use for mail packets", 25);
  ShowMessage(f.ui, "Insufficient memory");
  EXPECT_EQ(f.screen.HintRow(), 25);
  EXPECT_TRUE(f.screen.AttentionRows().empty());
  WriteStatus(f.ui, "Vexmail Installation Program", 1);  // the title row is no hint
  EXPECT_EQ(f.screen.HintRow(), 25);
}

TEST(StatusLine, LongTextIsCutAtScreenWidth) {
  Fixture f;
  // Twenty characters more than the 80 columns hold; the excess is dropped from the row.
  WriteStatus(f.ui, std::string(100, 'x'), 25);
  EXPECT_EQ(f.screen.Text(25), std::string(80, 'x'));
}

}  // namespace
}  // namespace vxq::toolkit
